// Pieces of the desktop's group/key text files: the line rule and the trim.
#include "platform/core/DesktopText.h"

#include <gtest/gtest.h>

namespace {

using V = std::vector<std::string_view>;

TEST(DesktopLines, OnlyLineFeedEndsALine) {
    EXPECT_EQ(win::DesktopLines("[A]\nk=v\n"), (V{"[A]", "k=v"}));
    EXPECT_EQ(win::DesktopLines("a\n\nb"), (V{"a", "", "b"}));
    // A lone CR is part of the line; the CR of a CR LF stays for a rewrite
    // and the trim drops it.
    EXPECT_EQ(win::DesktopLines("a\rb\r\nc"), (V{"a\rb\r", "c"}));
    EXPECT_EQ(win::TrimDesktopBlanks("\t k=v \r"), "k=v");
    EXPECT_TRUE(win::DesktopLines("").empty());
    EXPECT_EQ(win::DesktopLines("\n"), (V{""}));
}

} // namespace
