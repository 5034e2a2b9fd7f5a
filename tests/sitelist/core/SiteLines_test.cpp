// The line grammar of the site file: depths, fields, copy names, ports, and
// the texts that cannot be stored.
#include "sitelist/core/SiteLines.h"

#include "sitelist/core/SiteListFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

using namespace sitelist;

TEST(SiteListGrammar, LineDepthFieldsAndCopyNames) {
    // The depth is the number of dashes for a folder line; a site line gets one less, which is the
    // depth of the folder that holds it.
    EXPECT_EQ(ParseLineDepth("--/x").Depth, 2);
    EXPECT_FALSE(ParseLineDepth("--/x").IsSite);
    EXPECT_TRUE(ParseLineDepth("--//x").IsSite);
    EXPECT_EQ(ParseLineDepth("--//x").Depth, 1);
    EXPECT_EQ(ParseLineDepth("/").Depth, 0);

    // pos moves past each ';', so an empty middle field reads as "", and a read at the end of the
    // text also gives "".
    std::size_t pos = 0;
    EXPECT_EQ(ReadField("a;;b", pos), "a");
    EXPECT_EQ(ReadField("a;;b", pos), "");
    EXPECT_EQ(ReadField("a;;b", pos), "b");
    EXPECT_EQ(ReadField("a;;b", pos), "");

    const std::string p = NewPrefix();
    // The first copy gets the prefix; a copy already carrying it gets (2); a number is raised by
    // one (9 to 10); a non-numeric "(z)" is treated as part of the plain name and gets a new
    // prefix in front.
    EXPECT_EQ(MakeCopyName("X", p), p + " - X");
    EXPECT_EQ(MakeCopyName(p + " - X", p), p + " (2) - X");
    EXPECT_EQ(MakeCopyName(p + " (9) - X", p), p + " (10) - X");
    EXPECT_EQ(MakeCopyName(p + " (z) - X", p), p + " - " + p + " (z) - X");

    EXPECT_EQ(PortNumber("2323"), 2323);
    // A port that is not a number, or is empty, falls back to 23.
    EXPECT_EQ(PortNumber("abc"), 23);
    EXPECT_EQ(PortNumber(""), 23);
}

TEST(SiteListGrammar, RefusedInputsAndRemarkLineBreaks) {
    // The alias, address and port may not hold ';' or line breaks, but a remark may hold ';'
    // because it is the last field on the line.
    EXPECT_FALSE(CheckSiteFields({"a;b", "h", "23", ""}).empty());
    EXPECT_FALSE(CheckSiteFields({"a", "h\n", "23", ""}).empty());
    EXPECT_FALSE(CheckSiteFields({"a", "h", "2;3", ""}).empty());
    EXPECT_TRUE(CheckSiteFields({"a", "h", "23", "remarks; may hold them"}).empty());
    // A folder name may not start with '/' or hold a line break, but a '/' inside the name is
    // allowed.
    EXPECT_FALSE(CheckFolderName("/x").empty());
    EXPECT_FALSE(CheckFolderName("a\r\nb").empty());
    EXPECT_TRUE(CheckFolderName("a/b").empty());
    EXPECT_EQ(OneLineRemark("one\r\ntwo\nthree\r\n"), "one two three");

    TSiteList list = Load("/A\r\n-//s;h;23;\r\n");
    EXPECT_FALSE(list.RenameFolder(0, "/B").empty());
    EXPECT_FALSE(list.RenameSite(1, "x;y").empty());
    EXPECT_FALSE(list.SetSite(1, {"s", "h;2", "23", ""}));
    // None of the refused edits, nor the empty name that reverts, marks the list as modified.
    EXPECT_TRUE(list.RenameFolder(0, "").empty()); // an empty name reverts
    EXPECT_FALSE(list.Modified);
    EXPECT_TRUE(list.SetSite(1, {"s", "h", "23", "a\nb\n"}));
    EXPECT_EQ(list.Text(), "/A\r\n-//s;h;23;a b\r\n");
    // The stored remark is already "a b" after its line breaks were flattened, so this SetSite
    // finds nothing to change and returns false.
    EXPECT_FALSE(list.SetSite(1, {"s", "h", "23", "a b"})); // unchanged values change nothing
}
