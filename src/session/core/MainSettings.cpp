// Brannoc.ini: defaults, reading with the stored files' quirks, writing.
#include "session/core/MainSettings.h"

#include "platform/core/Big5.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <string_view>

// Indexed by toolbar number. Each name is both that toolbar's visibility key and the prefix of its
// position keys in the ToolBar section.
const std::array<const char*, tbCount> ToolbarPrefixes = {"Connection", "Function", "Shortcut",
                                                          "SpeedBtn", "Line"};

// Connection and Function share the first row of the top dock, Shortcut and
// SpeedBtn the second; the line bar sits alone on the bottom dock.
const std::array<TToolbarSettings, tbCount> DesignedToolbars = {{
    {true, 0, 0, 0, 1, 0, 0},
    {true, 0, 0, 0, 1, 0, 1},
    {true, 0, 0, 0, 1, 1, 0},
    {true, 0, 0, 0, 1, 1, 1},
    {true, 0, 0, 0, 2, 0, 0},
}};

const std::array<TColor, 16> DefaultPalette = {
    0,       168, 43008, 43176, 11010048, 11010216, 11053056, 12566463,
    8553090, 255, 65280, 65535, 16711680, 16711935, 16776960, 16777215,
};

const char* const BuiltInHost = "ptt.cc";

namespace {

// Section names that the key table enters several times.
const char* const W = "Windows";
const char* const TB = "ToolBar";

// Host keys as the history writes them: "h" + a decimal number without
// leading zeros. Returns -1 for any other key.
long HostKeyIndex(std::string_view key) {
    // Accepts 'h' in either case. The leading-zero check lets "h0" through but rejects "h01".
    // Examples: "h12" gives 12, "H3" gives 3, and both "h" and "hx" give -1.
    if (key.size() < 2 || key.size() > 11 || (key[0] != 'h' && key[0] != 'H')) return -1;
    if (key[1] == '0' && key.size() > 2) return -1;
    long n = 0;
    for (std::size_t i = 1; i < key.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(key[i]))) return -1;
        n = n * 10 + (key[i] - '0');
    }
    return n <= INT_MAX ? n : -1;
}

// Key names built by appending (GCC 12 warns falsely on string + literal).
std::string Key(std::string_view a, std::string_view b) {
    std::string k(a);
    k.append(b);
    return k;
}
std::string Key(std::string_view a, int n) {
    return Key(a, std::to_string(n));
}

// The rows of a table, added in file order.
struct TKeyList {
    std::vector<TMainKey> Rows;
    std::string Section;

    // Sets the section for every following Add until the next call, so the table reads like the
    // file: a section, then its keys.
    TKeyList& In(std::string section) {
        Section = std::move(section);
        return *this;
    }
    // The returned reference points into Rows and is valid only until the next push_back, so
    // callers set Clamp or Written on it at once.
    TMainKey& Add(std::string key, TKeyFormat format, decltype(TMainKey::Field) field) {
        Rows.push_back({Section, std::move(key), format, field});
        return Rows.back();
    }
    TMainKey& Flag(std::string key, bool& f) { return Add(std::move(key), TKeyFormat::Flag, &f); }
    TMainKey& Number(std::string key, int& f, TKeyClamp clamp = {}) {
        TMainKey& k = Add(std::move(key), TKeyFormat::Number, &f);
        k.Clamp = clamp;
        return k;
    }
    TMainKey& Colour(std::string key, TColor& f) {
        return Add(std::move(key), TKeyFormat::Colour, &f);
    }
    TMainKey& Text(std::string key, std::string& f) {
        return Add(std::move(key), TKeyFormat::Text, &f);
    }
};

TKeyClamp InRange(int low, int high) {
    return {TKeyClamp::InRange, low, high};
}

// Turns a read number into the value kept. InRange falls back to the default outside Low..High, so
// CRLF 5 against 0..2 reads as the default. NotNegative raises negatives to 0, and
// NoWiderThanScreen caps the value at the screen width. FrameCorner turns -7..-1 into 0.
int Clamped(int v, int def, const TKeyClamp& c, const TSettingsEnvironment& env) {
    switch (c.Kind) {
    case TKeyClamp::None:
        return v;
    case TKeyClamp::InRange:
        return v < c.Low || v > c.High ? def : v;
    case TKeyClamp::NotNegative:
        return std::max(0, v);
    case TKeyClamp::NoWiderThanScreen:
        return std::min(v, env.ScreenWidth);
    case TKeyClamp::FrameCorner:
        return v >= -7 && v <= -1 ? 0 : v;
    }
    return v;
}

// Reads one key into its field, which holds the key's default.
void ReadKey(const win::TIniText& ini, const TMainKey& k, int maxHosts,
             const TSettingsEnvironment& env) {
    std::string v;
    const bool found = ini.Find(k.Section, k.Key, &v);
    // Unparsable text falls back to the same default as a missing key.
    auto number = [&](int def) { return found ? win::StrToIntDef(v, def) : def; };
    switch (k.Format) {
    case TKeyFormat::Flag: {
        bool& f = *std::get<bool*>(k.Field);
        f = number(f) != 0;
        break;
    }
    case TKeyFormat::Number: {
        int& f = *std::get<int*>(k.Field);
        f = Clamped(number(f), f, k.Clamp, env);
        break;
    }
    case TKeyFormat::Seconds: {
        int& f = *std::get<int*>(k.Field);
        // Stored in seconds but held in milliseconds. The default is converted down, and the read
        // value is clamped so that multiplying by 1000 cannot overflow int. Examples: "5" gives
        // 5000 and "-3" gives 0.
        f = std::clamp(number(f / 1000), 0, INT_MAX / 1000) * 1000;
        break;
    }
    case TKeyFormat::Colour: {
        TColor& f = *std::get<TColor*>(k.Field);
        f = static_cast<TColor>(number(static_cast<int>(f)));
        break;
    }
    case TKeyFormat::Text:
        if (found) *std::get<std::string*>(k.Field) = v;
        break;
    case TKeyFormat::Letter: {
        std::string& f = *std::get<std::string*>(k.Field);
        // Keeps only the first character; an empty or missing value leaves the default.
        if (found && !v.empty()) f.assign(1, v[0]);
        break;
    }
    case TKeyFormat::HostList: {
        // Only existing keys below MaxHostNumber are visited, in number
        // order, so a huge MaxHostNumber costs nothing.
        std::map<long, std::string> hosts;
        for (const std::string& key : ini.Keys(k.Section)) {
            long n = HostKeyIndex(key);
            // Skips keys that are not host keys, numbers at or past maxHosts, and a second key
            // with the same number such as h5 and H5. The first one in file order wins.
            if (n < 0 || n >= maxHosts || hosts.count(n)) continue;
            std::string host;
            ini.Find(k.Section, key, &host);
            // A host of "*" is dropped. The survivors are appended in number order, which closes
            // gaps, so h0 and h3 become entries 0 and 1.
            if (host != "*") hosts[n] = host;
        }
        auto& f = *std::get<std::vector<std::string>*>(k.Field);
        for (auto& [n, host] : hosts)
            f.push_back(host);
        break;
    }
    }
}

// Writes one key; def is the same key bound to a default struct.
void WriteKey(win::TIniText& ini, const TMainKey& k, const TMainKey& def) {
    auto set = [&](const std::string& value) { ini.Set(k.Section, k.Key, value); };
    switch (k.Format) {
    case TKeyFormat::Flag:
        set(*std::get<bool*>(k.Field) ? "1" : "0");
        break;
    case TKeyFormat::Number:
        set(std::to_string(*std::get<int*>(k.Field)));
        break;
    case TKeyFormat::Seconds:
        set(std::to_string(*std::get<int*>(k.Field) / 1000));
        break;
    case TKeyFormat::Colour:
        set(std::to_string(static_cast<int>(*std::get<TColor*>(k.Field))));
        break;
    case TKeyFormat::Text:
        set(*std::get<std::string*>(k.Field));
        break;
    case TKeyFormat::Letter: {
        const std::string& f = *std::get<std::string*>(k.Field);
        set(f.empty() ? *std::get<std::string*>(def.Field) : f.substr(0, 1));
        break;
    }
    case TKeyFormat::HostList: {
        const auto& hosts = *std::get<std::vector<std::string>*>(k.Field);
        // Hosts are written renumbered from h0, matching the gap-free list that reading produced.
        for (std::size_t i = 0; i < hosts.size(); ++i)
            ini.Set(k.Section, Key(k.Key, static_cast<int>(i)), hosts[i]);
        // Hosts removed this run stay removed; one pass however many go.
        ini.DeleteKeys(k.Section, [&](std::string_view key) {
            // Every host key numbered at or past the count is deleted, so a list shrunk to 3
            // leaves no h3, h4, and so on behind.
            return HostKeyIndex(key) >= static_cast<long>(hosts.size());
        });
        break;
    }
    }
}

// Writes the rows of a table bound to s (a copy, so the table may bind it).
template <class Table> void WriteKeys(win::TIniText& ini, TMainSettings s, Table table) {
    // A default-built struct binds the second table, which gives WriteKey each row's default by
    // index.
    TMainSettings defaults;
    const std::vector<TMainKey> rows = table(s), defs = table(defaults);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Written) WriteKey(ini, rows[i], defs[i]);
}

} // namespace

// Example: group 2 gives "SpeedButton2".
std::string SpeedGroupSection(int group) {
    return Key("SpeedButton", group);
}

// Both Load and Save go through this table, so a key added here is read and written without
// further code. The W section is entered several times, and each row simply records the section
// that was current when it was added.
std::vector<TMainKey> MainSettingsKeys(TMainSettings& s) {
    TKeyList k;
    k.In(W).Flag("Ask", s.Ask).Written = false; // the start-up offer writes it
    k.Flag("ShowConnectionList1", s.ShowConnectionList1);
    k.Number("ConnectionList1Height", s.ConnectionList1Height);
    k.Flag("ShowConnectionList2", s.ShowConnectionList2);
    k.Number("ConnectionList2Width", s.ConnectionList2Width, {TKeyClamp::NoWiderThanScreen});
    k.Flag("ScrollBarVisible", s.ScrollBarVisible);
    k.Flag("ApplyDefaultSetting", s.ApplyDefaultSetting);
    k.Flag("Max", s.Max);
    k.Flag("MoveToLeftTopWhenConnection", s.MoveToLeftTopWhenConnection);
    k.Flag("DontLogin", s.DontLogin);
    k.Flag("Focus", s.Focus);
    k.Flag("ForeDontAutoKey", s.ForeDontAutoKey);
    k.Flag("BackDontAutoKey", s.BackDontAutoKey);
    k.Flag("AutoSaveFontSize", s.AutoSaveFontSize);
    k.Flag("MDI.Transparent", s.MdiTransparent);
    k.Flag("MDI.Picture", s.MdiPicture);
    k.Number("MDI.PictureStyle", s.MdiPictureStyle, InRange(0, 2));
    k.Text("MDI.PictureFilename", s.MdiPictureFilename);
    // A maximised window is stored a few pixels off the screen's corner.
    k.Number("Top", s.Top, {TKeyClamp::FrameCorner});
    k.Number("Left", s.Left, {TKeyClamp::FrameCorner});
    k.Number("Width", s.Width);
    k.Number("Height", s.Height);

    k.In(TB);
    // The visibility flags come first, then the status bar, then each toolbar's position keys
    // under its prefix, such as "Shortcut.DockRow".
    for (int t = 0; t < tbCount; ++t)
        k.Flag(ToolbarPrefixes[t], s.Toolbars[t].Visible);
    k.Flag("StatusBar", s.StatusBar);
    for (int t = 0; t < tbCount; ++t) {
        std::string p = ToolbarPrefixes[t];
        TToolbarSettings& b = s.Toolbars[t];
        k.Number(Key(p, ".Left"), b.Left);
        k.Number(Key(p, ".Top"), b.Top);
        k.Number(Key(p, ".FloatingWidth"), b.FloatingWidth);
        k.Number(Key(p, ".Dock"), b.Dock);
        k.Number(Key(p, ".DockRow"), b.DockRow);
        k.Number(Key(p, ".DockPos"), b.DockPos);
    }
    k.Flag("Line.Lock", s.LineLock);

    // MaxHostNumber must be read before the host list, which Load ensures by reading the HostList
    // row in a second pass.
    k.In(W).Number("MaxHostNumber", s.MaxHostNumber, {TKeyClamp::NotNegative});
    k.Number("MaxBufferRows", s.MaxBufferRows);
    k.Number("CRLF", s.CRLF, InRange(0, 2));
    k.Number("DelayInterval", s.DelayInterval, {TKeyClamp::NotNegative});
    k.Flag("Caption", s.Caption);
    k.Flag("ShowID", s.ShowID);
    k.Flag("CopyMark", s.CopyMark);
    k.Flag("RightBtnCopy", s.RightBtnCopy);
    k.Flag("DecodeQP", s.DecodeQP);
    k.Flag("DisconnectQuery", s.DisconnectQuery);
    k.Flag("Remove", s.Remove);
    k.Flag("ReConnect", s.ReConnect);
    k.Flag("Magnetic", s.Magnetic);

    k.In("Font").Flag("Global", s.FontGlobal);
    k.Text("Name", s.FontName);
    k.Number("Size", s.FontSize);
    k.Flag("Bold", s.FontBold);
    k.Flag("Italic", s.FontItalic);
    k.Number("SpaceV", s.FontSpaceV);
    // Rows interleave across two sections: f0 under ForegroundColor, b0 under BackgroundColor,
    // then f1, b1, and so on, with In switching section on each step.
    for (int i = 0; i < 16; ++i) {
        k.In("ForegroundColor").Colour(Key("f", i), s.FgColors[i]);
        k.In("BackgroundColor").Colour(Key("b", i), s.BgColors[i]);
    }

    k.In(W).Colour("wwwHyperlinkColor", s.WwwHyperlinkColor);
    k.Colour("ftpHyperlinkColor", s.FtpHyperlinkColor);
    k.Colour("emailHyperlinkColor", s.EmailHyperlinkColor);
    k.Flag("GlobalPicture", s.GlobalPicture);
    k.Flag("Picture", s.Picture);
    k.Text("PictureFilename", s.PictureFilename);
    k.Number("PictureStyle", s.PictureStyle);
    k.Flag("Transparent", s.Transparent);
    k.Number("Transparency", s.Transparency);
    k.Colour("Color", s.Color);
    k.Flag("Punctuation", s.Punctuation);
    k.Flag("Big5BackSpace", s.Big5BackSpace);
    k.Flag("Big5Delete", s.Big5Delete);
    k.Flag("Big5Arrow", s.Big5Arrow);
    // Seconds has no helper in TKeyList, so this row goes through Add directly.
    k.Add("ClearBeepInterval", TKeyFormat::Seconds, &s.ClearBeepInterval);
    k.Number("BeepKind", s.BeepKind);
    k.Flag("Flash", s.Flash);
    k.Text("BeepFilename", s.BeepFilename);
    k.Flag("CaretType", s.CaretType);
    k.Number("CaretHeight", s.CaretHeight);
    k.Text("CaretImageFilename", s.CaretImageFilename);
    k.Number("AnsiCode", s.AnsiCode, InRange(0, 2));
    k.Add("AnsiCtrl", TKeyFormat::Letter, &s.AnsiCtrl);

    // This single row stands for the whole h0, h1, ... family, which HostList reads and writes as
    // one.
    k.In("Hosts").Add("h", TKeyFormat::HostList, &s.Hosts);
    k.In(W).Text("Port", s.Port);

    k.In("Archie").Text("FTPFile", s.FTPFile);
    k.Text("DownloadDir", s.DownloadDir);
    k.Number("DownloadMethod", s.DownloadMethod);
    k.In(W).Text("BrowserFilename", s.BrowserFilename);
    k.Colour("BmpListBox.Color", s.BmpListBoxColor);
    k.Colour("BmpListBox.FontColor", s.BmpListBoxFontColor);
    k.In("Window").Number("MoveToX", s.MoveToX);
    k.Number("MoveToY", s.MoveToY);
    // KeyGroup picks the SpeedButton section that SpeedGroupKeys binds. A value outside 1..5 reads
    // as the default.
    k.In("SpeedButton").Number("KeyGroup", s.KeyGroup, InRange(1, 5));
    return std::move(k.Rows);
}

std::vector<TMainKey> SpeedGroupKeys(TMainSettings& s) {
    TKeyList k;
    // The section comes from s.KeyGroup at the moment the table is built, so KeyGroup must be
    // loaded first.
    k.In(SpeedGroupSection(s.KeyGroup));
    for (int i = 0; i < 12; ++i) {
        k.Text(Key("Label", i), s.SpeedLabels[i]);
        k.Text(Key("Key", i), s.SpeedKeys[i]);
    }
    return std::move(k.Rows);
}

TMainSettings::TMainSettings() : TMainSettings(TSettingsEnvironment{}) {}

TMainSettings::TMainSettings(const TSettingsEnvironment& env)
    : Width(env.ScreenWidth), Height(env.ScreenHeight), FontName(win::Utf8ToBig5("細明體")),
      DownloadDir(env.ProgramFolder) {}

void TMainSettings::LoadSpeedGroup(const win::TIniText& ini) {
    for (TMainKey& k : SpeedGroupKeys(*this)) {
        std::string& f = *std::get<std::string*>(k.Field);
        // Cleared before reading, so a missing key reads as empty instead of keeping text from the
        // previously loaded group.
        f.clear();
        ReadKey(ini, k, 0, {});
    }
}

void TMainSettings::Load(const win::TIniText& ini, const TSettingsEnvironment& env) {
    *this = TMainSettings(env);
    const std::vector<TMainKey> keys = MainSettingsKeys(*this);
    // The host history reads up to MaxHostNumber, so it comes last.
    for (const TMainKey& k : keys)
        if (k.Format != TKeyFormat::HostList) ReadKey(ini, k, 0, env);
    for (const TMainKey& k : keys)
        if (k.Format == TKeyFormat::HostList) ReadKey(ini, k, MaxHostNumber, env);
    // Runs after the main keys because its section depends on the KeyGroup just read.
    LoadSpeedGroup(ini);
}

void TMainSettings::Save(win::TIniText& ini) const {
    // The shown group's number only: the groups' labels and keys belong to
    // the speed-key editor, which writes them when its changes are taken (a
    // second instance may have done so since this one read them).
    WriteKeys(ini, *this, MainSettingsKeys);
}

void TMainSettings::SaveSpeedGroup(win::TIniText& ini) const {
    WriteKeys(ini, *this, SpeedGroupKeys);
}

TRect PlaceMainWindow(TRect r, const std::vector<TRect>& screens) {
    // Without any screens, a 1024 by 768 primary at the origin is assumed.
    TRect primary = screens.empty() ? TRect{0, 0, 1024, 768} : screens.front();
    // The size is clamped between the minimum and the primary screen's size. When the screen is
    // smaller than the minimum, the minimum wins.
    r.Width = std::clamp(r.Width, kMinWindowWidth, std::max(kMinWindowWidth, primary.Width));
    r.Height = std::clamp(r.Height, kMinWindowHeight, std::max(kMinWindowHeight, primary.Height));
    // Visible means some of the title bar's area lies on a screen.
    auto onScreen = [&](const TRect& s) {
        // The title bar is taken as the top 24 pixels of the window. At least 32 pixels of its
        // width must overlap some screen. The sums use long long so that an edge plus a size
        // cannot overflow int.
        long long left = std::max<long long>(r.Left, s.Left);
        long long right = std::min<long long>(static_cast<long long>(r.Left) + r.Width,
                                              static_cast<long long>(s.Left) + s.Width);
        long long top = std::max<long long>(r.Top, s.Top);
        long long bottom = std::min<long long>(static_cast<long long>(r.Top) + 24,
                                               static_cast<long long>(s.Top) + s.Height);
        return right - left >= 32 && bottom > top;
    };
    // A window that lies on no screen moves to the primary screen's top-left corner and keeps its
    // clamped size.
    if (std::none_of(screens.begin(), screens.end(), onScreen) || screens.empty()) {
        r.Left = primary.Left;
        r.Top = primary.Top;
    }
    return r;
}
