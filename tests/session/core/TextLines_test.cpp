// The line rule every reader of text files uses (CR LF, LF or CR; whether
// the last line had an end) and the bytes an upload sends.
#include "session/core/TextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ScriptFileLines, EveryLineEndAndNoStrayCarriageReturn) {
    using V = std::vector<std::string>;
    EXPECT_EQ(textlines::SplitLines("a\r\nb\nc\rd"), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(textlines::SplitLines("a\r\n"), (V{"a"}));
    // CR CR LF: one empty line between, no CR left in a line.
    EXPECT_EQ(textlines::SplitLines("a\r\r\nb"), (V{"a", "", "b"}));
    EXPECT_EQ(textlines::SplitLines("\n\n"), (V{"", ""}));
    EXPECT_TRUE(textlines::SplitLines("").empty());

    // Whether the last line had an end, for a writer that keeps it.
    bool ended = false;
    EXPECT_EQ(textlines::SplitLines("a\rb", &ended), (V{"a", "b"}));
    EXPECT_FALSE(ended);
    EXPECT_EQ(textlines::SplitLines("a\r", &ended), (V{"a"}));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(textlines::SplitLines("", &ended).empty());
    EXPECT_TRUE(ended);
}

TEST(UploadText, LineEndsBecomeOneCrAndNoFinalCr) {
    EXPECT_EQ(textlines::UploadBytes("a\r\nb\r\nc\r\n"), "a\rb\rc");
    EXPECT_EQ(textlines::UploadBytes("a\nb\nc"), "a\rb\rc");
    EXPECT_EQ(textlines::UploadBytes("a\rb\rc\r"), "a\rb\rc");
    EXPECT_EQ(textlines::UploadBytes("a\n\nb"), "a\r\rb");
    EXPECT_EQ(textlines::UploadBytes(""), "");
    // Bytes of the lines pass untouched (Big5, control bytes, NUL).
    const std::string odd("\xA4\x40\x1B[1m\0x", 8);
    EXPECT_EQ(textlines::UploadBytes(odd + "\n" + odd), odd + "\r" + odd);
}

} // namespace
