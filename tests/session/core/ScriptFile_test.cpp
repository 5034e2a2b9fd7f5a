// Script files: words, blocks and their fields, bad input, and
// the file history kept in the settings file.
#include "platform/core/IniFile.h"
#include "session/core/ScriptFile.h"

#include <gtest/gtest.h>

using session::kScriptNoPosition;
using session::ReadScriptBlocks;
using session::TScriptBlock;

namespace {

// pos starts at 1 to skip the head's '#'. Only blanks separate words, so the tab stays inside
// "a\tb". Once past the last word, NextWord returns empty and leaves pos at the line's end.
TEST(ScriptFileWords, BlanksOnlySeparateAndTabsBelongToWords) {
    std::size_t pos = 1;
    const std::string line = "#  a\tb   host  ";
    EXPECT_EQ(session::NextWord(line, pos), "a\tb");
    EXPECT_EQ(session::NextWord(line, pos), "host");
    EXPECT_EQ(session::NextWord(line, pos), "");
    EXPECT_EQ(pos, line.size());
    EXPECT_EQ(session::NextWord(line, pos), ""); // at the end stays there
    EXPECT_EQ(pos, line.size());
}

// A head with only a name leaves the host empty, the port at "23", no login, trigger 0 and no
// position.
TEST(ScriptFileBlocks, HeadAloneIsTheNameAsTyped) {
    const auto b = ReadScriptBlocks("#mysite");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].Name, "mysite");
    EXPECT_EQ(b[0].Host, "");
    EXPECT_EQ(b[0].Port, "23");
    EXPECT_FALSE(b[0].LoginGiven);
    EXPECT_EQ(b[0].Login, "");
    EXPECT_EQ(b[0].Trigger, 0);
    EXPECT_EQ(b[0].Left, kScriptNoPosition);
}

// The head's words are, in order, name, host, port and keyword, and a keyword sets Trigger to 1.
// The following lines are joined with "^M": A, the empty line and B give "A^M^MB".
TEST(ScriptFileBlocks, LoginLinesJoinAndEmptyLinesAreEnters) {
    const auto b = ReadScriptBlocks("#n h 3000 kw\r\nA\r\n\r\nB\r\n");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].Host, "h");
    EXPECT_EQ(b[0].Port, "3000");
    EXPECT_EQ(b[0].KeyWord, "kw");
    EXPECT_EQ(b[0].Trigger, 1);
    EXPECT_TRUE(b[0].LoginGiven);
    EXPECT_EQ(b[0].Login, "A^M^MB");
}

// A position, login text and %DEFAULT before the first '#' head belong to no block and are
// dropped.
TEST(ScriptFileBlocks, LinesBeforeTheFirstHeadAreDiscarded) {
    const auto b = ReadScriptBlocks("%position 10 20\nlogin\n%DEFAULT\n#a h\n");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].Left, kScriptNoPosition);
    EXPECT_EQ(b[0].Top, kScriptNoPosition);
    EXPECT_FALSE(b[0].LoginGiven);
    EXPECT_FALSE(b[0].ApplyDefault);
}

TEST(ScriptFileBlocks, NothingCarriesOverFromTheBlockBefore) {
    // The second block names no keyword, no login and no position: it must
    // not wait for the first site's keyword or send its login.
    const auto b = ReadScriptBlocks("#a h1 23 kw\nuser\n%POSITION 5 6\n%DEFAULT\n#b h2\n");
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].KeyWord, "kw");
    EXPECT_EQ(b[0].Login, "user");
    EXPECT_EQ(b[0].Left, 5);
    EXPECT_EQ(b[0].Top, 6);
    EXPECT_TRUE(b[0].ApplyDefault);
    TScriptBlock second;
    second.Name = "b";
    second.Host = "h2";
    // A block built by default, with only Name and Host set, must equal the second block, so every
    // other field is left at its default.
    EXPECT_EQ(b[1], second);
}

// %default matches in lower case, and "% POSITION 1" still counts with a blank after the '%'. The
// login lines on either side of a directive are still joined.
TEST(ScriptFileBlocks, DirectivesAnywhereInTheBlock) {
    const auto b = ReadScriptBlocks("#a\nx\n%default\ny\n% POSITION 1\n");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_TRUE(b[0].ApplyDefault);
    EXPECT_EQ(b[0].Login, "x^My");
    EXPECT_EQ(b[0].Left, 1);
    EXPECT_EQ(b[0].Top, 0); // a missing y is 0
}

// 99999999999 does not fit and reads 0, while -5 is kept. Words with non-digits read 0. A bare
// %POSITION sets Left to 0 but leaves Top unset, and the directive line adds no login.
TEST(ScriptFileBlocks, PositionValuesOutOfRangeOrNotNumbersAreZero) {
    auto b = ReadScriptBlocks("#a\n%POSITION 99999999999 -5\n");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].Left, 0);
    EXPECT_EQ(b[0].Top, -5);
    b = ReadScriptBlocks("#a\n%POSITION x1 12y\n");
    EXPECT_EQ(b[0].Left, 0);
    EXPECT_EQ(b[0].Top, 0);
    b = ReadScriptBlocks("#a\n%POSITION\n");
    EXPECT_EQ(b[0].Left, 0);
    EXPECT_EQ(b[0].Top, kScriptNoPosition);
    EXPECT_FALSE(b[0].LoginGiven);
}

// Unknown directives, a bare "#" or "# ", a line starting with a blank and a lone "%" all become
// login text. The backquote line is left out of it.
TEST(ScriptFileBlocks, UnknownDirectivesHeadsWithoutNameAndLeadingBlanksAreLogin) {
    const auto b = ReadScriptBlocks("#a\n%HELLO x\n#\n# \n #b\n`note\n%\n");
    ASSERT_EQ(b.size(), 1u) << "a head without a name opens no block";
    EXPECT_EQ(b[0].Login, "%HELLO x^M#^M# ^M #b^M%");
}

// The length 31 keeps the NUL bytes in the string. A lone CR ends a line, the tab stays in the
// name, and the NULs stay in the host and the login.
TEST(ScriptFileBlocks, TabsNulBytesAndCarriageReturnsStayOutOfWords) {
    const std::string text = std::string("#a\tb h\0st 23\rlog\0in\r#c h2 23 k\r\n", 31);
    const auto b = ReadScriptBlocks(text);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].Name, "a\tb");
    EXPECT_EQ(b[0].Host, std::string("h\0st", 4));
    EXPECT_EQ(b[0].Port, "23");
    EXPECT_EQ(b[0].Login, std::string("log\0in", 6));
    EXPECT_EQ(b[1].KeyWord, "k");
}

// A login line of 1 << 20 bytes reads back at its full length.
TEST(ScriptFileBlocks, BigBlockKeepsEveryByte) {
    std::string big(1 << 20, 'x');
    const auto b = ReadScriptBlocks(std::string("#a h\n").append(big));
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].Login.size(), big.size());
}

// Line returns the previous block only when the next head arrives. Finish hands out the last open
// block once and nothing after that.
TEST(ScriptFileBlocks, ReaderClosesEachBlockAtTheNextHead) {
    session::TScriptReader r;
    EXPECT_FALSE(r.Line("#a"));
    EXPECT_FALSE(r.Line("x"));
    const auto first = r.Line("#b");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Name, "a");
    const auto last = r.Finish();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Name, "b");
    EXPECT_FALSE(r.Finish());
}

// The history is read from keys s0 upward. The "*" at s1 and the gap at s2 are skipped, s30 is
// past the thirty keys, and x is ignored. Storing replaces the whole Script section, which removes
// x and s3 but keeps Other.
TEST(ScriptHistory, ReadSkipsStarsAndHolesAndStoreReplacesTheSection) {
    win::TIniText ini(
        "[Script]\r\ns0=a.txt\r\ns1=*\r\ns3=b.txt\r\ns30=late\r\nx=1\r\n[Other]\r\nk=v\r\n");
    EXPECT_EQ(session::ReadScriptHistory(ini), (std::vector<std::string>{"a.txt", "b.txt"}));
    session::StoreScriptHistory(ini, {"c.txt", "a.txt"});
    std::string v;
    EXPECT_FALSE(ini.Find("Script", "x", &v));
    EXPECT_FALSE(ini.Find("Script", "s3", &v));
    EXPECT_TRUE(ini.Find("Other", "k", &v));
    EXPECT_EQ(session::ReadScriptHistory(ini), (std::vector<std::string>{"c.txt", "a.txt"}));
}

// The list holds f0 to f29. Adding "new" at the front drops f29, so f28 is last. Adding the
// existing f10 moves it to the front without adding a second copy.
TEST(ScriptHistory, ThirtyKeptNewestFirstAndNoDuplicates) {
    std::vector<std::string> h;
    for (int i = 0; i < 30; ++i)
        h.push_back(std::string(1, 'f').append(std::to_string(i)));
    session::AddScriptHistory(h, "new");
    ASSERT_EQ(h.size(), 30u);
    EXPECT_EQ(h.front(), "new");
    EXPECT_EQ(h.back(), "f28");
    session::AddScriptHistory(h, "f10");
    EXPECT_EQ(h.size(), 30u);
    EXPECT_EQ(h[0], "f10");
    EXPECT_EQ(h[1], "new");
    EXPECT_EQ(std::count(h.begin(), h.end(), "f10"), 1);
    // Storing more than thirty writes thirty.
    h.push_back("extra");
    win::TIniText ini;
    session::StoreScriptHistory(ini, h);
    EXPECT_EQ(session::ReadScriptHistory(ini).size(), 30u);
}

} // namespace
