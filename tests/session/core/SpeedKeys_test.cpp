// Speed-key strings (caret notation, Big5 characters whole), the five groups
// and their [SpeedButton<n>] table.
#include "session/core/SpeedKeys.h"

#include <gtest/gtest.h>

namespace {

using session::DecodeSpeedKey;

TEST(SpeedKey, CaretNotation) {
    EXPECT_EQ(DecodeSpeedKey("^[[A"), "\x1b[A");
    EXPECT_EQ(DecodeSpeedKey("ls^M"), "ls\r");
    EXPECT_EQ(DecodeSpeedKey("^c"), "\x03") << "lower case letters mask the same way";
    EXPECT_EQ(DecodeSpeedKey("a^^b"), "a^b") << "^^ is a plain caret here";
    EXPECT_EQ(DecodeSpeedKey("^^^^"), "^^");
    EXPECT_EQ(DecodeSpeedKey("x^"), "x^") << "a last caret stands for itself";
    EXPECT_EQ(DecodeSpeedKey("^"), "^");
    EXPECT_EQ(DecodeSpeedKey(""), "");
    EXPECT_EQ(DecodeSpeedKey("^@"), std::string(1, '\0')) << "NUL is a byte like any other";
}

TEST(SpeedKey, Big5CharactersAreWhole) {
    // 乞 is A4 5E: its second byte is a caret but not a caret character.
    EXPECT_EQ(DecodeSpeedKey("\xA4\x5E"
                             "A"),
              "\xA4\x5E"
              "A");
    EXPECT_EQ(DecodeSpeedKey("\xA4\x5E^M"), "\xA4\x5E\r");
    // A caret before a two-byte character has nothing to mask.
    EXPECT_EQ(DecodeSpeedKey("^\xA4\x40"), "^\xA4\x40");
    EXPECT_EQ(DecodeSpeedKey("^\xA4\x5E^["), "^\xA4\x5E\x1b");
    // A lone lead byte at the end passes as it is.
    EXPECT_EQ(DecodeSpeedKey("a\xA4"), "a\xA4");
    EXPECT_EQ(DecodeSpeedKey("^\xA4"), "^\xA4");
}

TEST(SpeedKey, LongHandEditedValueDecodesWhole) {
    std::string in;
    for (int i = 0; i < 1000; ++i)
        in += "^M";
    EXPECT_EQ(DecodeSpeedKey(in), std::string(1000, '\r'));
}

TEST(SpeedGroup, WrapsAndFileValuesAreChecked) {
    EXPECT_EQ(session::NextSpeedGroup(5), 1);
    EXPECT_EQ(session::PreviousSpeedGroup(1), 5);
    EXPECT_EQ(session::NextSpeedGroup(3), 4);
    EXPECT_EQ(session::ValidSpeedGroup(9), 1);
    EXPECT_EQ(session::ValidSpeedGroup(0), 1);
    EXPECT_EQ(session::ValidSpeedGroup(5), 5);
    EXPECT_EQ(session::SpeedKeyHint(11, "ls^M"), "F12:ls^M");
}

TEST(SpeedTable, RoundTripThroughOneText) {
    win::TIniText ini("[SpeedButton3]\r\nLabel4=\xB4\xFA\r\nKey4=^[[A\r\n[Other]\r\nx=1\r\n");
    session::TSpeedTable t = session::ReadSpeedTable(ini);
    EXPECT_EQ(t[2].Labels[4], "\xB4\xFA");
    EXPECT_EQ(t[2].Keys[4], "^[[A");
    EXPECT_EQ(t[0].Keys[0], "") << "missing keys read empty";
    t[4].Keys[11] = "bye^M";
    session::WriteSpeedTable(ini, t);
    win::TIniText again(ini.Text());
    EXPECT_EQ(session::ReadSpeedTable(again), t);
    std::string v;
    EXPECT_TRUE(again.Find("Other", "x", &v)) << "other sections stay";
    EXPECT_TRUE(again.Find("SpeedButton1", "Label0", &v)) << "every pair is written";
}

} // namespace
