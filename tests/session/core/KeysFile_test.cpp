// The key-map file: key names and the keypad rule, caret notation, the
// "Default" map completed but never overwritten, and replacing a map.
#include "session/core/KeysFile.h"

#include "session/core/KeysFixture.h"

#include <gtest/gtest.h>

using namespace session;

TEST(KeysFile, KeyNamesAndTheKeypadRule) {
    // A name is the three-digit scan code, a dash, four flag digits and the key text in brackets,
    // and the extended flag is the last digit.
    EXPECT_EQ(MakeKeyName(72, true, "Up", false, false, false), "072-0001(Up)");
    EXPECT_EQ(MakeKeyName(71, false, "7", true, false, false), "071-1000(7)");
    EXPECT_EQ(MakeKeyName(71, true, "Home", true, false, false), "071-0001(Home)")
        << "an extended key is never the keypad digit";
    // Scan 74 with the keypad flag set still writes a 0 keypad digit, unlike scan 71.
    EXPECT_EQ(MakeKeyName(74, false, "-", true, false, false), "074-0000(-)");
    // Shift and ctrl fill the middle two digits, giving 0110.
    EXPECT_EQ(MakeKeyName(30, false, "A", false, true, true), "030-0110(A)");
    EXPECT_EQ(MakeKeyName(13, false, "=", false, false, false), "013-0000(_)")
        << "a \"=\" would end the key name";
    auto k = ParseKeyName("071-1011(x)");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->Scan, 71);
    // Reading uses the same digit order: 1011 is keypad, no shift, ctrl and extended.
    EXPECT_TRUE(k->Keypad && !k->Shift && k->Ctrl && k->Extended);
    auto shortName = ParseKeyName("059-1");
    ASSERT_TRUE(shortName) << "missing flags are clear";
    EXPECT_TRUE(shortName->Keypad && !shortName->Shift && !shortName->Extended);
    // These are rejected: scan 0, a non-digit in the scan, a name too short, scan 256 above one
    // byte, and empty text.
    for (const char* bad : {"000-0000(zero)", "99x-0000", "12", "256-0000", ""})
        EXPECT_FALSE(ParseKeyName(bad)) << bad;
}

TEST(KeysFile, CaretNotation) {
    // Each caret pair here gives the low five bits of its second character: [ becomes ESC (0x1B),
    // M becomes CR and ^ becomes 0x1E.
    EXPECT_EQ(DecodeCaretText("^[[A"), "\x1B[A");
    EXPECT_EQ(DecodeCaretText("^M"), "\r");
    // A caret with nothing after it stays as it is.
    EXPECT_EQ(DecodeCaretText("ab^"), "ab^");
    EXPECT_EQ(DecodeCaretText("^^"), "\x1E");
    EXPECT_EQ(DecodeCaretText("\x7F"), "\x7F");
    // 乞 (A4 5E) followed by "M" is a character and a letter, not a CR.
    EXPECT_EQ(DecodeCaretText("\xA4\x5EM"), "\xA4\x5EM");
    // Decoded text stops at 50 bytes, even when a two-byte character starts at the fiftieth byte.
    EXPECT_EQ(DecodeCaretText(std::string(80, 'x')).size(), 50u);
    EXPECT_EQ(DecodeCaretText(std::string(49, 'x') + "\xA4\x5E").size(), 50u);
}

TEST(KeysFile, DefaultMapIsCompletedNotOverwritten) {
    win::TIniText t("[Default]\r\n072-0001(Up)=^[OA\r\n080-0001(Down)=\r\n");
    // Up keeps its stored value, Down's empty value is filled in, and the map grows to 21 keys.
    // Section lookup ignores case, and a second call returns false.
    EXPECT_TRUE(EnsureDefaultKeyMap(t));
    EXPECT_EQ(t.Keys("Default").size(), 21u);
    std::string v;
    t.Find("Default", "072-0001(Up)", &v);
    EXPECT_EQ(v, "^[OA");
    t.Find("Default", "080-0001(Down)", &v);
    EXPECT_EQ(v, "^[[B");
    t.Find("default", "014-0000(Back)", &v);
    EXPECT_EQ(v, "\x7F");
    EXPECT_FALSE(EnsureDefaultKeyMap(t));
}

TEST(KeysFile, ReplaceDropsEmptyValuesAndKeepsOthers) {
    win::TIniText t = Fixture();
    // The empty PgUp value is dropped and the spaces around y are kept. The Many section and a
    // line before any section both survive.
    ReplaceKeyMap(t, "Odd",
                  {{"072-0001(Up)", "x"}, {"073-0001(PgUp)", ""}, {"074-0000(-)", " y "}});
    win::TIniText back(t.Text());
    auto pairs = ReadKeyMap(back, "odd");
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1].second, " y ");
    EXPECT_EQ(ReadKeyMap(back, "Many").size(), 70u);
    std::string stray;
    EXPECT_NE(back.Text().find("stray=before any section"), std::string::npos);
}
