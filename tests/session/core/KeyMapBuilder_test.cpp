// The key-table builder the editor and the connect share: at most 64 keys,
// hand-edited names and empty values skipped.
#include "session/core/KeyMapBuilder.h"

#include "session/core/KeysFile.h"
#include "session/core/KeysFixture.h"

#include <gtest/gtest.h>

using namespace session;

TEST(KeyMapBuilder, FillsAtMost64AndReportsTheRest) {
    win::TIniText t = Fixture();
    TKeyTable table{};
    TKeyMapBuild r = BuildKeyTable(ReadKeyMap(t, "Many"), table);
    EXPECT_EQ(r.Filled, 64);
    EXPECT_TRUE(r.Overflow);
    EXPECT_EQ(table[63].ScanCode, 64);
    EXPECT_EQ(table[63].Text(), "v63");

    auto pairs = ReadKeyMap(t, "Many");
    pairs.resize(64);
    r = BuildKeyTable(pairs, table);
    EXPECT_EQ(r.Filled, 64);
    EXPECT_FALSE(r.Overflow) << "exactly 64 keys fit";
}

TEST(KeyMapBuilder, SkipsHandEditedNamesAndEmptyValues) {
    win::TIniText t = Fixture();
    TKeyTable table{};
    table.fill(TKeyMapEntry());
    table[10].ScanCode = 99;
    TKeyMapBuild r = BuildKeyTable(ReadKeyMap(t, "Odd"), table);
    ASSERT_EQ(r.Filled, 3);
    EXPECT_EQ(table[0].ScanCode, 59);
    EXPECT_EQ(table[0].Keypad, 1);
    EXPECT_EQ(table[0].Text(), "fewflags");
    EXPECT_EQ(table[1].ScanCode, 72);
    EXPECT_EQ(table[1].Extended, 1);
    EXPECT_EQ(table[1].Text(), "\x1B[A");
    EXPECT_EQ(table[2].ScanCode, 30);
    EXPECT_EQ(table[2].Shift, ssShift);
    EXPECT_EQ(table[2].Text(), "\xA4\x5E\r");
    EXPECT_EQ(table[10].ScanCode, 0) << "entries after the last are cleared";

    // All values empty: everything cleared; the loader's own rule keeps the
    // table for a missing section (no keys at all).
    table[0].ScanCode = 5;
    r = BuildKeyTable(ReadKeyMap(t, "Empty"), table);
    EXPECT_EQ(r.Filled, 0);
    EXPECT_EQ(table[0].ScanCode, 0);
    EXPECT_TRUE(ReadKeyMap(t, "Missing").empty());
}
