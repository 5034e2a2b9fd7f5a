/*
 * Loads and saves the site-list window's settings in an ini file, and moves a window rectangle
 * back onto a screen. QuillonKeys builds one table of section, key, format and field pointer,
 * which both Load and Save walk, so adding a key there covers reading and writing. Load starts
 * from defaults and overrides only the keys the file holds. Save rewrites the listed keys into the
 * existing file text and writes the result in one step.
 */
#include "sitelist/core/QuillonSettings.h"

#include "platform/core/Files.h"
#include "platform/core/IniFile.h"

#include <algorithm>
#include <climits>

namespace sitelist {

// The pointers refer into s, so the table is only usable while s lives.
std::vector<TQuillonKey> QuillonKeys(TQuillonSettings& s) {
    using F = TQuillonFormat;
    std::vector<TQuillonKey> keys = {
        {"Windows", "Left", F::Number, &s.Window.Left},
        {"Windows", "Top", F::Number, &s.Window.Top},
        {"Windows", "Width", F::Number, &s.Window.Width},
        {"Windows", "Height", F::Number, &s.Window.Height},
        {"Windows", "KeyWord", F::Text, &s.KeyWord},
        {"TreeView", "Width", F::Number, &s.TreeWidth},
        {"TreeView", "ItemIndex", F::Index, &s.ItemIndex},
    };
    // ColWidth1 to ColWidth4 hold ColWidth[0] to ColWidth[3].
    for (int i = 0; i < 4; ++i)
        keys.push_back({"ListView", "ColWidth" + std::to_string(i + 1), F::Number, &s.ColWidth[i]});
    keys.insert(keys.end(), {
                                {"ToolBar", "Visible", F::Flag, &s.ToolBarVisible},
                                {"ToolBar", "Dock", F::Text, &s.ToolBarDock},
                                {"ToolBar", "Left", F::Text, &s.ToolBarLeft},
                                {"ToolBar", "Top", F::Text, &s.ToolBarTop},
                                {"ToolBar", "FloatingWidth", F::Text, &s.ToolBarFloatingWidth},
                                {"ToolBar", "DockPos", F::Text, &s.ToolBarDockPos},
                            });
    return keys;
}

namespace {

// The file parsed; a missing or unreadable one reads as empty.
win::TIniText ReadSettingsFile(const std::string& path) {
    std::string bytes;
    try {
        if (win::ReadWholeFile(path, bytes)) return win::TIniText(bytes);
    } catch (const win::EFileError&) {
        // Read as empty; a save rewrites it with the settings alone.
    }
    return {};
}

} // namespace

void TQuillonSettings::Load(const std::string& path, int screenWidth, int screenHeight) {
    *this = TQuillonSettings();
    Window.Width = screenWidth;
    Window.Height = screenHeight;
    const win::TIniText ini = ReadSettingsFile(path);
    for (const TQuillonKey& k : QuillonKeys(*this)) {
        std::string v;
        if (!ini.Find(k.Section, k.Key, &v)) continue; // the field holds the default
        if (auto* text = std::get_if<std::string*>(&k.Field)) **text = v;
        // A value that does not parse keeps the current default; for example, "abc" leaves Width
        // at screenWidth.
        if (auto* number = std::get_if<int*>(&k.Field)) **number = win::StrToIntDef(v, **number);
        if (auto* flag = std::get_if<bool*>(&k.Field)) **flag = win::StrToIntDef(v, **flag) != 0;
    }
}

void TQuillonSettings::Save(const std::string& path) const {
    // Starting from the file's own text keeps any sections and keys not in the table.
    win::TIniText text = ReadSettingsFile(path);
    // The copy gives QuillonKeys writable pointers while this object stays const.
    TQuillonSettings s = *this;
    for (const TQuillonKey& k : QuillonKeys(s)) {
        if (auto* v = std::get_if<std::string*>(&k.Field)) text.Set(k.Section, k.Key, **v);
        if (auto* v = std::get_if<bool*>(&k.Field)) text.Set(k.Section, k.Key, **v ? "1" : "0");
        if (auto* v = std::get_if<int*>(&k.Field)) {
            // A negative index is not written, so the file keeps its earlier value.
            if (k.Format == TQuillonFormat::Index && **v < 0) continue;
            text.Set(k.Section, k.Key, std::to_string(**v));
        }
    }
    win::WriteFileAtomic(path, text.Text());
}

namespace {

long long Overlap(const TRect& a, const TRect& b) {
    // long long keeps Left + Width from overflowing int.
    long long w = std::min<long long>(a.Left + a.Width, b.Left + b.Width) -
                  std::max<long long>(a.Left, b.Left);
    long long h =
        std::min<long long>(a.Top + a.Height, b.Top + b.Height) - std::max<long long>(a.Top, b.Top);
    return w > 0 && h > 0 ? w * h : 0;
}

// Distance between the rectangles' centres, squared.
long long Distance(const TRect& a, const TRect& b) {
    // Doubled centres keep the distance an exact integer with no halving.
    long long dx = (2LL * a.Left + a.Width) - (2LL * b.Left + b.Width);
    long long dy = (2LL * a.Top + a.Height) - (2LL * b.Top + b.Height);
    return dx * dx + dy * dy;
}

} // namespace

// If the window overlaps any screen, it is returned unchanged; otherwise it is fitted into the
// screen with the nearest centre. For example, window {3000,100,800,600} on screen {0,0,1920,1080}
// becomes {1120,100,800,600}.
TRect FitOnScreens(const TRect& window, const std::vector<TRect>& screens) {
    if (screens.empty()) return window;
    const TRect* nearest = &screens.front();
    for (const TRect& s : screens) {
        if (Overlap(window, s) > 0) return window;
        if (Distance(window, s) < Distance(window, *nearest)) nearest = &s;
    }
    TRect r = window;
    // The size is clamped before the position so that the position's range on the lines below is
    // not reversed.
    r.Width = std::clamp(r.Width, 1, std::max(1, nearest->Width));
    r.Height = std::clamp(r.Height, 1, std::max(1, nearest->Height));
    r.Left = std::clamp(r.Left, nearest->Left, nearest->Left + nearest->Width - r.Width);
    r.Top = std::clamp(r.Top, nearest->Top, nearest->Top + nearest->Height - r.Height);
    return r;
}

} // namespace sitelist
