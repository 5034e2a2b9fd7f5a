// Text typed or pasted into a session, split as an edit control splits it.
#include "platform/core/EditLines.h"

#include <gtest/gtest.h>

using Lines = std::vector<std::string>;

TEST(EditLines, EndsAtCrLfOrBareLfAndKeepsALoneCr) {
    EXPECT_EQ(win::EditLines(""), Lines{""});
    EXPECT_EQ(win::EditLines("one"), Lines{"one"});
    EXPECT_EQ(win::EditLines("one\r\ntwo\nthree"), (Lines{"one", "two", "three"}));
    // A lone CR is no line end, also right before the end of the text.
    EXPECT_EQ(win::EditLines("a\rb\r"), Lines{"a\rb\r"});
    // An end at the very end leaves the caret on an empty last line.
    EXPECT_EQ(win::EditLines("a\r\n"), (Lines{"a", ""}));
    EXPECT_EQ(win::EditLines("\n\n"), (Lines{"", "", ""}));
    // CR CR LF: the first CR stays in its line.
    EXPECT_EQ(win::EditLines("a\r\r\nb"), (Lines{"a\r", "b"}));
    // Big5 bytes pass untouched (a trail byte may be 0x40..0x7E, never CR or LF).
    EXPECT_EQ(win::EditLines("\xA4\xA4\n\xA4\x40"), (Lines{"\xA4\xA4", "\xA4\x40"}));
}
