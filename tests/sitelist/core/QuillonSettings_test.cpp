// Quillon.ini: defaults, the round trip of every key, the saved bytes, and
// a window kept on a screen.
#include "sitelist/core/QuillonSettings.h"

#include "platform/core/IniFile.h"
#include "platform/core/TempDir.h"
#include "support/ScratchFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <variant>
#include <vector>

using namespace sitelist;
using testsupport::FixturePath;

TEST(QuillonSettings, DefaultsRoundTripAndToolBarKeysKeptAsRead) {
    TTempDir dir;
    TQuillonSettings s;
    // Loading from a file that does not exist gives the defaults, with the window placed at 0,0
    // and sized to the 1024 by 768 screen passed in.
    s.Load(dir / "Quillon.ini", 1024, 768);
    EXPECT_EQ(s.Window, (TRect{0, 0, 1024, 768}));
    EXPECT_EQ(s.TreeWidth, 220);
    EXPECT_EQ(s.ColWidth[2], 50);
    // The ToolBar keys and a section the settings do not use are loaded over the same object, so
    // the save below must write them back unchanged.
    TTempDir::Put(dir / "Quillon.ini",
                  "[ToolBar]\r\nDock=0\r\nFloatingWidth=333\r\n[Other]\r\nx=1\r\n");
    s.Load(dir / "Quillon.ini", 1024, 768);
    s.KeyWord = "\xA4\x40";
    // An ItemIndex of -1 means no row is selected, so the key is left out of the file instead of
    // being written as -1.
    s.ItemIndex = -1;
    s.Save(dir / "Quillon.ini");
    std::string text = TTempDir::Get(dir / "Quillon.ini");
    // Each key that was read comes back in the saved text as it was read, including x=1 from the
    // foreign [Other] section.
    EXPECT_NE(text.find("Dock=0\r\n"), std::string::npos);
    EXPECT_NE(text.find("FloatingWidth=333\r\n"), std::string::npos);
    EXPECT_NE(text.find("x=1\r\n"), std::string::npos);
    EXPECT_EQ(text.find("ItemIndex"), std::string::npos); // nothing selected
    TQuillonSettings back;
    // The screen passed in is only 1 by 1, yet the window comes back as 0,0,1024,768: a window
    // read from the file is not replaced by the screen size.
    back.Load(dir / "Quillon.ini", 1, 1);
    EXPECT_EQ(back.KeyWord, "\xA4\x40");
    EXPECT_EQ(back.Window, (TRect{0, 0, 1024, 768}));
}

// Each case is saved into a missing file and compared byte for byte with a fixture, then the
// fixture is read back and must equal the object that wrote it.
TEST(QuillonSettings, SavedBytesStayAsTheyWere) {
    // What the program wrote for the defaults and for every key changed,
    // into a missing file; both read back as they were saved.
    TTempDir dir;
    TQuillonSettings def;
    def.Load(dir / "none.ini", 1024, 768);
    TQuillonSettings changed;
    // Every field gets a value away from its default, so a key that is written or read wrongly
    // shows up in one of the two comparisons.
    changed.Window = {11, 21, 801, 601};
    changed.KeyWord = "\xA4\x40key";
    changed.TreeWidth = 221;
    changed.ItemIndex = 5;
    for (int i = 0; i < 4; ++i)
        changed.ColWidth[i] = 70 + i;
    changed.ToolBarVisible = false;
    changed.ToolBarDock = "2";
    changed.ToolBarLeft = "12";
    changed.ToolBarTop = "13";
    changed.ToolBarFloatingWidth = "333";
    changed.ToolBarDockPos = "4";
    const std::pair<const char*, TQuillonSettings> cases[] = {
        {"settings/Quillon-default.ini", def},
        {"settings/Quillon-changed.ini", changed},
    };
    for (const auto& [file, s] : cases) {
        SCOPED_TRACE(file);
        // Removing the file makes each case save from scratch, so nothing from the previous case
        // can carry over into the bytes.
        std::filesystem::remove(dir / "Quillon.ini");
        s.Save(dir / "Quillon.ini");
        EXPECT_EQ(TTempDir::Get(dir / "Quillon.ini"), TTempDir::Get(FixturePath(file)));
        TQuillonSettings back;
        // The fixture is loaded on a 1 by 1 screen, so the comparison also shows that a saved
        // window survives loading unchanged.
        back.Load(FixturePath(file), 1, 1);
        EXPECT_EQ(back, s);
    }
}

TEST(QuillonSettings, EveryKeyOfTheTableRoundTripsAwayFromItsDefault) {
    // Each key set to its own value away from the default: a key left out of
    // the reading or the writing comes back as its default and shows.
    TTempDir dir;
    TQuillonSettings s;
    s.Load(dir / "none.ini", 1024, 768);
    const TQuillonSettings defaults = s;
    // The key table holds pointers into s, so the loop below changes s itself through each entry.
    const std::vector<TQuillonKey> keys = QuillonKeys(s);
    int n = 0;
    for (const TQuillonKey& k : keys) {
        // n differs for each key, so no two keys change the same way; for example, the third key,
        // if it is an int, grows by 3 and, if it is a string, gets "3" appended; a bool is simply
        // flipped.
        ++n;
        if (auto* b = std::get_if<bool*>(&k.Field)) **b = !**b;
        if (auto* i = std::get_if<int*>(&k.Field)) **i += n;
        if (auto* t = std::get_if<std::string*>(&k.Field)) **t += std::to_string(n);
    }
    s.Save(dir / "Quillon.ini");
    // Every key in the table must appear in the saved text under its own section, or the key is
    // named in the failure.
    const win::TIniText saved(TTempDir::Get(dir / "Quillon.ini"));
    for (const TQuillonKey& k : keys)
        EXPECT_TRUE(saved.Find(k.Section, k.Key, nullptr)) << k.Section << "/" << k.Key;
    TQuillonSettings back;
    back.Load(dir / "Quillon.ini", 1, 1);
    EXPECT_EQ(back, s);
    // This guards against a table that changed nothing, which would let the round trip pass
    // trivially.
    EXPECT_NE(back, defaults);
}

// There are two screens side by side, so the second one runs from x 1920 to 3200.
TEST(QuillonSettings, WindowOffEveryScreenMovesToTheNearest) {
    std::vector<TRect> screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    EXPECT_EQ(FitOnScreens({100, 100, 800, 600}, screens), (TRect{100, 100, 800, 600}));
    // A window at x 5000 and 800 wide is moved to 3200 - 800 = 2400, the right edge of the nearest
    // screen; its y and size are kept.
    EXPECT_EQ(FitOnScreens({5000, 100, 800, 600}, screens), (TRect{2400, 100, 800, 600}));
    // A window larger than every screen has its width cut to 1920, the width of the first screen.
    EXPECT_EQ(FitOnScreens({-5000, -5000, 4000, 4000}, screens).Width, 1920);
}
