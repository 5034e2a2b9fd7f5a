// Choosing how a site reaches the terminal, and the start-road argument.
#include "sitelist/core/SendRoad.h"

#include "session/core/CommandLine.h"

#include <gtest/gtest.h>

using namespace sitelist;

TEST(StartArgument, BlanksAndAliasColonsBecomeFullWidth) {
    // The full-width blank and colon (A1 40, A1 47) as UTF-8.
    EXPECT_EQ(StartArgument("My BBS", "host", 23), "telnet://My\xE3\x80\x80"
                                                   "BBS;host;23");
    EXPECT_EQ(StartArgument("a:b", "host:2323", 2323), "telnet://a\xEF\xBC\x9A"
                                                       "b;host:2323;2323");
    // A Big5 pair passes whole, as its character.
    EXPECT_EQ(StartArgument("\xA4\x40", "h", 0), "telnet://\xE4\xB8\x80;h;0");
    EXPECT_EQ(StartArgument("plain", "127.0.0.1", 23), "telnet://plain;127.0.0.1;23");
}

// Big5 aliases whose bytes also read as UTF-8 (職 C2 BE, 讀 C5 AA, 羅 C3 B9
// ...) reach the terminal as they are: it reads the argument as UTF-8 and
// gets these very bytes back. Every Big5 pair is tried; a pair without an
// exact UTF-8 form leaves the argument in Big5, as it always was.
TEST(StartArgument, TheTerminalReadsBackTheSameBig5Bytes) {
    int utf8 = 0, big5 = 0;
    for (int lead = 0x82; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string alias = "BBS" + pair + " x";
            const std::string arg = StartArgument(alias, "127.0.0.1", 2323);
            const std::string sent = "telnet://BBS" + pair + "\xA1\x40x;127.0.0.1;2323";
            if (arg == sent) {
                ++big5;
                continue;
            }
            ++utf8;
            ASSERT_EQ(ArgumentToBig5(arg), sent) << std::hex << lead << " " << trail;
        }
    EXPECT_GT(utf8, 13000) << "the characters of code page 950 go as UTF-8";
    EXPECT_GT(big5, 0);
    EXPECT_EQ(ArgumentToBig5(StartArgument("BBS\xC2\xBE", "h", 23)), "telnet://BBS\xC2\xBE;h;23");
}

TEST(SendRoad, RecordsGoOnlyToAKnownTerminalAndOnlyWhole) {
    EXPECT_EQ(ChooseSendRoad(true, true, "host"), TSendRoad::Record);
    EXPECT_EQ(ChooseSendRoad(true, false, "host"), TSendRoad::Start);
    EXPECT_EQ(ChooseSendRoad(false, true, "host"), TSendRoad::Start);
    EXPECT_EQ(ChooseSendRoad(true, true, std::string(30, 'h')), TSendRoad::Record);
    EXPECT_EQ(ChooseSendRoad(true, true, std::string(31, 'h')), TSendRoad::Start);
    EXPECT_EQ(ChooseSendRoad(true, true, ""), TSendRoad::None);
    EXPECT_EQ(ChooseSendRoad(false, false, ""), TSendRoad::None);
}

TEST(SendRoad, CutsKeepWholeCharacters) {
    EXPECT_EQ(CutAtCharBoundary(std::string(40, 'a'), 30), std::string(30, 'a'));
    std::string s = std::string(29, 'a') + "\xA4\x40";
    EXPECT_EQ(CutAtCharBoundary(s, 30), std::string(29, 'a'));
    EXPECT_EQ(CutAtCharBoundary("short", 30), "short");
}
