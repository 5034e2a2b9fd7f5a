// Brannoc.ini model: defaults, clamps and quirks of stored files, the
// round trip of every key, and what a save leaves alone.
#include "platform/core/Big5.h"
#include "session/core/MainSettings.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <set>

using testsupport::FixturePath;
using testsupport::TScratchFolder;

namespace {

// The screen and program folder are fixed so that defaults derived from them are known: an empty
// file gives a 1280 by 1024 window and the program folder as the download folder.
TSettingsEnvironment Env() {
    TSettingsEnvironment e;
    e.ScreenWidth = 1280;
    e.ScreenHeight = 1024;
    e.ProgramFolder = "/opt/bp/";
    return e;
}

TMainSettings Read(const std::string& text) {
    TMainSettings s;
    s.Load(win::TIniText(text), Env());
    return s;
}

// Every field of the struct away from its default (written out by hand, so
// a key the file's table forgets still shows against the stored bytes).
TMainSettings Changed() {
    TMainSettings s(Env());
    s.Ask = true;
    s.ShowConnectionList1 = false;
    s.ConnectionList1Height = 61;
    s.ShowConnectionList2 = false;
    s.ConnectionList2Width = 201;
    s.ScrollBarVisible = false;
    s.ApplyDefaultSetting = true;
    s.Max = false;
    s.MoveToLeftTopWhenConnection = false;
    s.DontLogin = true;
    s.Focus = false;
    s.ForeDontAutoKey = true;
    s.BackDontAutoKey = true;
    s.AutoSaveFontSize = false;
    s.MdiTransparent = true;
    s.MdiPicture = true;
    s.MdiPictureStyle = 2;
    s.MdiPictureFilename = win::Utf8ToBig5("/圖片/背景.png");
    s.Top = 11;
    s.Left = 21;
    s.Width = 701;
    s.Height = 501;
    s.MaxHostNumber = 6;
    s.MaxBufferRows = 3001;
    s.CRLF = 2;
    s.DelayInterval = 51;
    s.Caption = true;
    s.ShowID = false;
    s.CopyMark = true;
    s.RightBtnCopy = true;
    s.DecodeQP = true;
    s.DisconnectQuery = true;
    s.Remove = true;
    s.ReConnect = false;
    s.Magnetic = true;
    s.WwwHyperlinkColor = 123456;
    s.FtpHyperlinkColor = 654321;
    s.EmailHyperlinkColor = 0x80000008;
    s.GlobalPicture = true;
    s.Picture = true;
    s.PictureFilename = "/pic.bmp";
    s.PictureStyle = 4;
    s.Transparent = true;
    s.Transparency = 55;
    s.Color = 0x80000005;
    s.Punctuation = false;
    s.Big5BackSpace = false;
    s.Big5Delete = false;
    s.Big5Arrow = true;
    s.ClearBeepInterval = 7000;
    s.BeepKind = 1;
    s.Flash = false;
    s.BeepFilename = "/bell.wav";
    s.CaretType = true;
    s.CaretHeight = 4;
    s.CaretImageFilename = "/caret.bmp";
    s.AnsiCode = 1;
    s.AnsiCtrl = "X";
    s.Port = "2323";
    s.BrowserFilename = "/usr/bin/browser";
    s.BmpListBoxColor = 0x00112233;
    s.BmpListBoxFontColor = 0x80000009;
    for (int t = 0; t < tbCount; ++t)
        s.Toolbars[t] = {false, 5 + t, 6 + t, 300 + t, 3 - t % 3, 3 + t, 66 + t};
    s.StatusBar = false;
    s.LineLock = true;
    s.FontGlobal = true;
    s.FontName = win::Utf8ToBig5("標楷體");
    s.FontSize = 16;
    s.FontBold = true;
    s.FontItalic = true;
    s.FontSpaceV = 3;
    for (int i = 0; i < 16; ++i) {
        // Foreground and background start at 1000 and 2000, so a swapped palette shows.
        s.FgColors[i] = 1000 + i;
        s.BgColors[i] = 2000 + i;
    }
    // One host is Big5 text, so non-ASCII bytes must pass through the host list.
    s.Hosts = {win::Utf8ToBig5("批踢踢"), "127.0.0.1", "bbs.example"};
    s.FTPFile = "/usr/bin/ftp";
    s.DownloadDir = "/dl/";
    s.DownloadMethod = 2;
    s.MoveToX = 40;
    s.MoveToY = -30;
    s.KeyGroup = 3;
    for (int i = 0; i < 12; ++i) {
        // The index suffix keeps the twelve labels and the twelve keys apart.
        s.SpeedLabels[i] = win::Utf8ToBig5("回覆") + std::to_string(i);
        s.SpeedKeys[i] = "^M" + std::to_string(i);
    }
    return s;
}

std::string Value(const win::TIniText& ini, const char* section, const char* key) {
    // <missing> tells an absent key apart from one stored with an empty value.
    std::string v;
    return ini.Find(section, key, &v) ? v : "<missing>";
}

TEST(MainSettings, EmptyFileGivesTheDefaults) {
    TMainSettings s = Read("");
    // An empty file loads to exactly the struct built from the environment.
    EXPECT_EQ(s, TMainSettings(Env()));
    EXPECT_EQ(s.Width, 1280);
    EXPECT_EQ(s.Height, 1024);
    EXPECT_EQ(s.DownloadDir, "/opt/bp/");
    EXPECT_EQ(s.FontName, win::Utf8ToBig5("細明體"));
    EXPECT_EQ(s.ClearBeepInterval, 5000);
    EXPECT_EQ(s.AnsiCtrl, "U");
    EXPECT_EQ(s.Toolbars[tbLine].Dock, 2);
    EXPECT_EQ(s.Toolbars[tbConnection].Dock, 1);
    // -2147483643 read as an unsigned 32-bit value is 0x80000005.
    EXPECT_EQ(s.BmpListBoxColor, static_cast<TColor>(-2147483643));
    EXPECT_EQ(s.BmpListBoxFontColor, 8388608u);
    // The palettes are the file's 16 values, not a terminal's ANSI table.
    EXPECT_EQ(s.FgColors[1], 168u);
    EXPECT_EQ(s.BgColors[15], 16777215u);
    // Both palettes default to the same 16 values.
    EXPECT_EQ(s.FgColors, s.BgColors);
    EXPECT_TRUE(s.Hosts.empty());
}

TEST(MainSettings, OutOfRangeValuesReadAsTheirDefaults) {
    // Each key is outside its range: picture style 7, CRLF 5, AnsiCode 9, an empty AnsiCtrl, Top
    // and Left of -4, and a width far past the screen.
    TMainSettings s = Read("[Windows]\r\nMDI.PictureStyle=7\r\nCRLF=5\r\nAnsiCode=9\r\n"
                           "AnsiCtrl=\r\nTop=-4\r\nLeft=-4\r\nConnectionList2Width=99999\r\n");
    EXPECT_EQ(s.MdiPictureStyle, 1);
    EXPECT_EQ(s.CRLF, 0);
    EXPECT_EQ(s.AnsiCode, 0);
    EXPECT_EQ(s.AnsiCtrl, "U");
    EXPECT_EQ(s.Top, 0);
    EXPECT_EQ(s.Left, 0);
    // The over-wide list is cut to the 1280 screen width.
    EXPECT_EQ(s.ConnectionList2Width, 1280);
    EXPECT_EQ(Read("[Windows]\nCRLF=-1\n").CRLF, 0);
    // A Top of -8 is kept, unlike the -4 above, so not every negative position resets.
    EXPECT_EQ(Read("[Windows]\nTop=-8\nLeft=-1\n").Top, -8);
    // Text that is not a number also reads as the default.
    EXPECT_EQ(Read("[Windows]\nMDI.PictureStyle=abc\n").MdiPictureStyle, 1);
    EXPECT_EQ(Read("[Windows]\nAnsiCtrl=Q\n").AnsiCtrl, "Q");
}

TEST(MainSettings, ValuesThatWouldOverflowAreClamped) {
    // The interval is stored in seconds and held in milliseconds. 2147483647 seconds times 1000
    // would overflow an int, so it is clamped to 2147483 seconds, which is 2147483000 ms.
    TMainSettings s = Read("[Windows]\nClearBeepInterval=2147483647\nDelayInterval=-5\n"
                           "MaxHostNumber=-3\n");
    EXPECT_EQ(s.ClearBeepInterval, 2147483 * 1000);
    // A negative delay and a negative host limit both clamp to zero.
    EXPECT_EQ(s.DelayInterval, 0);
    EXPECT_EQ(s.MaxHostNumber, 0);
    EXPECT_EQ(Read("[Windows]\nClearBeepInterval=-10\n").ClearBeepInterval, 0);
}

TEST(MainSettings, HostHistoryReadsOnlyKeysBelowTheLimit) {
    std::string text = "[Windows]\nMaxHostNumber=20\n[Hosts]\n";
    for (int i = 0; i < 30; ++i) {
        std::string n = std::to_string(i);
        text.append("h").append(n).append("=host").append(n).append("\n");
    }
    TMainSettings s = Read(text);
    // Only h0 to h19 fall below the limit of 20, so the thirty keys give twenty hosts.
    ASSERT_EQ(s.Hosts.size(), 20u);
    EXPECT_EQ(s.Hosts.front(), "host0");
    EXPECT_EQ(s.Hosts.back(), "host19");

    // Stars and gaps are skipped; keys are taken in number order, not file order.
    s = Read("[Hosts]\nh2=c\nh0=a\nh1=*\nh05=x\nhx=y\n");
    // h1 holds a star and is dropped, while h05 and hx are not read. h2 comes before h0 in the
    // file but lands after it.
    EXPECT_EQ(s.Hosts, (std::vector<std::string>{"a", "c"}));

    // A huge limit costs only the keys that exist.
    s = Read("[Windows]\nMaxHostNumber=2147483647\n[Hosts]\nh0=a\nh2147483646=z\n");
    // h2147483646 is just under the 2147483647 limit, so it is read.
    EXPECT_EQ(s.Hosts, (std::vector<std::string>{"a", "z"}));
    // A limit of zero reads no hosts at all.
    EXPECT_TRUE(Read("[Windows]\nMaxHostNumber=0\n[Hosts]\nh0=a\n").Hosts.empty());
}

TEST(MainSettings, EveryKeyRoundTrips) {
    TMainSettings s(Env());
    s.ShowConnectionList1 = false;
    s.ConnectionList1Height = 60;
    s.ConnectionList2Width = 200;
    s.ScrollBarVisible = false;
    s.ApplyDefaultSetting = true;
    s.Max = false;
    s.MdiPicture = true;
    s.MdiPictureStyle = 2;
    s.MdiPictureFilename = win::Utf8ToBig5("/圖片/背景.png");
    s.Top = 10;
    s.Left = 20;
    s.Width = 700;
    s.Height = 500;
    s.MaxHostNumber = 5;
    s.MaxBufferRows = 3000;
    s.CRLF = 2;
    s.DelayInterval = 50;
    s.Caption = true;
    s.ReConnect = false;
    s.WwwHyperlinkColor = 123456;
    s.Color = 0x80000005;
    s.Picture = true;
    s.PictureFilename = "/pic.bmp";
    s.PictureStyle = 4;
    s.Transparency = 55;
    s.Big5Arrow = true;
    s.ClearBeepInterval = 7000;
    s.BeepFilename = "/bell.wav";
    s.CaretType = true;
    s.CaretHeight = 4;
    s.CaretImageFilename = "/caret.bmp";
    s.AnsiCode = 1;
    s.AnsiCtrl = "X";
    s.Port = "2323";
    s.BrowserFilename = "/usr/bin/browser";
    s.BmpListBoxColor = 0x00112233;
    s.BmpListBoxFontColor = 0x80000008;
    s.Toolbars[tbSpeedBtn] = {false, 5, 6, 300, 0, 3, 66};
    s.StatusBar = false;
    s.LineLock = true;
    s.FontGlobal = true;
    s.FontName = win::Utf8ToBig5("標楷體");
    s.FontSize = 16;
    s.FontBold = true;
    s.FontItalic = true;
    s.FontSpaceV = 3;
    s.FgColors[3] = 1;
    s.BgColors[0] = 0xFFFFFF;
    s.Hosts = {win::Utf8ToBig5("批踢踢"), "127.0.0.1", "bbs.example"};
    s.FTPFile = "/usr/bin/ftp";
    s.DownloadDir = "/dl/";
    s.DownloadMethod = 2;
    s.MoveToX = 40;
    s.MoveToY = -30;
    s.KeyGroup = 3;
    s.SpeedLabels[0] = win::Utf8ToBig5("回覆");
    s.SpeedKeys[11] = "^M";

    win::TIniText ini;
    // The struct is saved into an empty file and loaded back into a fresh struct with the same
    // environment.
    s.Save(ini);
    TMainSettings back;
    back.Load(ini, Env());
    // The speed-key groups are the editor's to write, not the close's.
    s.SpeedLabels = {};
    s.SpeedKeys = {};
    EXPECT_EQ(back, s);
    // 7000 ms is written as 7 seconds.
    EXPECT_EQ(Value(ini, "Windows", "ClearBeepInterval"), "7");
    // 0x80000005 is written as the signed value -2147483643.
    EXPECT_EQ(Value(ini, "Windows", "Color"), "-2147483643");
    // Save does not write Ask.
    EXPECT_EQ(Value(ini, "Windows", "Ask"), "<missing>");
    EXPECT_EQ(Value(ini, "SpeedButton", "KeyGroup"), "3");
    // Save does not write the speed-button groups, though it writes KeyGroup.
    EXPECT_EQ(Value(ini, "SpeedButton3", "Label0"), "<missing>");
}

// A value of the key's field other than its default (and, by idx, other than
// the values the neighbouring keys get, so two keys read into each other's
// fields show), within what reading keeps.
void SetAwayFromDefault(const TMainKey& k, std::size_t idx) {
    // n runs from 1 to 40 and differs for neighbouring keys.
    const int n = static_cast<int>(idx % 40) + 1;
    switch (k.Format) {
    case TKeyFormat::Flag:
        *std::get<bool*>(k.Field) = !*std::get<bool*>(k.Field);
        break;
    case TKeyFormat::Number: {
        int& f = *std::get<int*>(k.Field);
        // The value moves forward by 1 + n % (size - 1), which lies between 1 and size - 1, and
        // wraps. A value already in range therefore stays in range and always changes: with Low 0,
        // High 3, f 1 and n 2, the result is (1 + 1 + 2) % 4 = 0.
        if (k.Clamp.Kind == TKeyClamp::InRange) {
            const int size = k.Clamp.High - k.Clamp.Low + 1;
            f = k.Clamp.Low + (f - k.Clamp.Low + 1 + n % (size - 1)) % size;
        } else {
            f += n;
        }
        break;
    }
    case TKeyFormat::Seconds:
        *std::get<int*>(k.Field) += 1000 * n;
        break;
    case TKeyFormat::Colour:
        *std::get<TColor*>(k.Field) += static_cast<TColor>(n);
        break;
    case TKeyFormat::Text:
        *std::get<std::string*>(k.Field) += "v" + std::to_string(idx);
        break;
    case TKeyFormat::Letter: {
        std::string& f = *std::get<std::string*>(k.Field);
        // This toggles between Q and R, so the letter always changes, and the default U becomes Q.
        f = f == "Q" ? "R" : "Q";
        break;
    }
    case TKeyFormat::HostList:
        *std::get<std::vector<std::string>*>(k.Field) = {"127.0.0.1", win::Utf8ToBig5("批踢踢")};
        break;
    }
}

TEST(MainSettings, EveryKeyOfTheTableRoundTripsAwayFromItsDefault) {
    // Every field of both tables set away from its default: a key left out
    // of the reading or the writing comes back as its default and shows.
    TMainSettings s(Env());
    const TMainSettings defaults = s;
    // Each table entry holds a pointer into s, so SetAwayFromDefault changes s itself.
    std::vector<TMainKey> keys = MainSettingsKeys(s);
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i].Written) SetAwayFromDefault(keys[i], i);
    std::vector<TMainKey> speed = SpeedGroupKeys(s);
    for (std::size_t i = 0; i < speed.size(); ++i)
        SetAwayFromDefault(speed[i], i);
    keys.insert(keys.end(), speed.begin(), speed.end());

    // The close writes the main table; the speed-key editor writes the group.
    win::TIniText ini;
    s.Save(ini);
    s.SaveSpeedGroup(ini);
    // The text is parsed again so the checks see only what was written.
    const win::TIniText saved(ini.Text());
    std::set<std::pair<std::string, std::string>> seen;
    for (const TMainKey& k : keys) {
        SCOPED_TRACE(k.Section + "/" + k.Key);
        // Each section and key pair appears once across both tables together.
        EXPECT_TRUE(seen.insert({k.Section, k.Key}).second) << "a key twice in the table";
        // A host list is stored as numbered keys, and with two hosts set, Key + "1" is its second
        // entry.
        const std::string key = k.Format == TKeyFormat::HostList ? k.Key + "1" : k.Key;
        // A key is in the file exactly when its table entry marks it as written.
        EXPECT_EQ(saved.Find(k.Section, key, nullptr), k.Written);
    }
    TMainSettings back;
    back.Load(saved, Env());
    EXPECT_EQ(back, s);
    // This fails if the setters changed nothing.
    EXPECT_NE(back, defaults);
    // AnsiCtrl, U by default, was toggled to Q.
    EXPECT_EQ(Value(saved, "Windows", "AnsiCtrl"), "Q");
}

TEST(MainSettings, SavedBytesStayAsTheyWere) {
    // What the program wrote for the default and for a changed struct into an
    // empty file, keys in their order; loading them back gives the struct
    // (the speed-key groups are the editor's to write, so they read as
    // their defaults).
    const std::pair<const char*, TMainSettings> cases[] = {
        {"settings/Brannoc-default.ini", TMainSettings(Env())},
        {"settings/Brannoc-changed.ini", Changed()},
    };
    for (const auto& [file, s] : cases) {
        SCOPED_TRACE(file);
        win::TIniText ini;
        s.Save(ini);
        // Saving into an empty file must give the stored file byte for byte, key order included.
        EXPECT_EQ(ini.Text(), TScratchFolder::Read(FixturePath(file)));
        TMainSettings back;
        back.Load(win::TIniText(TScratchFolder::Read(FixturePath(file))), Env());
        TMainSettings want = s;
        want.Ask = false; // only the start-up offer writes it
        TMainSettings unwritten;
        // The speed-group defaults come from loading an empty file, because Save leaves those
        // groups out.
        unwritten.LoadSpeedGroup(win::TIniText{});
        want.SpeedLabels = unwritten.SpeedLabels;
        want.SpeedKeys = unwritten.SpeedKeys;
        EXPECT_EQ(back, want);
    }
}

TEST(MainSettings, SaveKeepsForeignSectionsAndDropsRemovedHosts) {
    // The input holds a comment, foreign sections, an unknown key, Ask and a Hosts key that is not
    // numbered.
    std::string before =
        "; kept comment\r\n[DirectoryDialog]\r\nSelected=" + win::Utf8ToBig5("站台") +
        "\r\n[Windows]\r\nAsk=1\r\nUnknownKey=stays\r\n"
        "[Hosts]\r\nh0=a\r\nh1=b\r\nh2=c\r\nh3=d\r\nnote=x\r\n[Find]\r\nText=q\r\n";
    win::TIniText ini(before);
    TMainSettings s;
    s.Load(ini, Env());
    ASSERT_EQ(s.Hosts.size(), 4u);
    // Four hosts become two, so h2 and h3 must go.
    s.Hosts = {"b", "a"};
    s.Save(ini);
    std::string after = ini.Text();
    // rfind from position 0 checks for a prefix: the text through Ask and UnknownKey stays
    // unchanged.
    EXPECT_EQ(
        after.rfind("; kept comment\r\n[DirectoryDialog]\r\nSelected=" + win::Utf8ToBig5("站台") +
                        "\r\n[Windows]\r\nAsk=1\r\nUnknownKey=stays\r\n",
                    0),
        0u);
    EXPECT_NE(after.find("[Find]\r\nText=q\r\n"), std::string::npos);
    EXPECT_EQ(Value(ini, "Hosts", "h0"), "b");
    EXPECT_EQ(Value(ini, "Hosts", "h1"), "a");
    EXPECT_EQ(Value(ini, "Hosts", "h2"), "<missing>");
    EXPECT_EQ(Value(ini, "Hosts", "h3"), "<missing>");
    // A Hosts key that is not numbered stays.
    EXPECT_EQ(Value(ini, "Hosts", "note"), "x");
    TMainSettings again;
    again.Load(ini, Env());
    EXPECT_EQ(again.Hosts, s.Hosts);
    // Ask comes back true because Save leaves it as it was read.
    EXPECT_TRUE(again.Ask);
}

TEST(MainSettings, MainWindowIsPlacedOnAScreenAtAUsableSize) {
    // The screens sit side by side: 1280 by 1024 at the origin and 1024 by 768 from x 1280.
    std::vector<TRect> screens = {{0, 0, 1280, 1024}, {1280, 0, 1024, 768}};
    EXPECT_EQ(PlaceMainWindow({10, 20, 800, 600}, screens), (TRect{10, 20, 800, 600}));
    // x 1400 lies on the second screen, so the rectangle is kept.
    EXPECT_EQ(PlaceMainWindow({1400, 100, 800, 600}, screens), (TRect{1400, 100, 800, 600}));
    // A window off every screen moves to 0,0 and keeps its size.
    EXPECT_EQ(PlaceMainWindow({5000, 5000, 800, 600}, screens), (TRect{0, 0, 800, 600}));
    EXPECT_EQ(PlaceMainWindow({-3000, 10, 800, 600}, screens), (TRect{0, 0, 800, 600}));
    // A too-small or negative size grows to the minimum.
    EXPECT_EQ(PlaceMainWindow({0, 0, 10, -5}, screens),
              (TRect{0, 0, kMinWindowWidth, kMinWindowHeight}));
    // An oversized window shrinks to 1280 by 1024.
    EXPECT_EQ(PlaceMainWindow({0, 0, 99999, 99999}, screens), (TRect{0, 0, 1280, 1024}));
    // A position and size near the int maximum still place the window at x 0.
    EXPECT_EQ(PlaceMainWindow({2147483000, 2147483000, 2147483647, 2147483647}, screens).Left, 0);
}

} // namespace
