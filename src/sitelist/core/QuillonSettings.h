// Quillon.ini: the site-list window's settings.
//
// The file is described once, by the key table (QuillonKeys): section, key,
// field and format. Load, Save and the tests walk it; a field's initial
// value is its key's default (the window's size defaults to the screen's).
#pragma once
#include <string>
#include <variant>
#include <vector>

namespace sitelist {

struct TRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TRect&) const = default;
};

struct TQuillonSettings;

// How a key of Quillon.ini is stored.
enum class TQuillonFormat {
    Flag,   // "1" or "0"; any non-zero number reads as on
    Number, // a decimal integer; anything else reads as the default
    Text,   // the bytes as stored
    Index,  // a Number left out of the file when negative (nothing selected)
};

// One key of the file, bound to a field of one settings struct.
struct TQuillonKey {
    const char* Section;
    std::string Key;
    TQuillonFormat Format;
    std::variant<bool*, int*, std::string*> Field;
};

// Every key of Quillon.ini bound to the fields of s, in the order Save
// writes them.
std::vector<TQuillonKey> QuillonKeys(TQuillonSettings& s);

struct TQuillonSettings {
    TRect Window;        // [Windows] Left, Top, Width, Height
    std::string KeyWord; // [Windows] KeyWord, Big5
    int TreeWidth = 220; // [TreeView] Width
    int ItemIndex = 0;   // [TreeView] ItemIndex; -1: none selected (not written)
    int ColWidth[4] = {200, 100, 50, 100};
    bool ToolBarVisible = true;
    // [ToolBar] place of the toolbar, kept as text: the window reads and
    // writes them. DockPos (its place in the row) is absent from older
    // files and reads as the designed 0.
    std::string ToolBarDock = "1", ToolBarLeft = "0", ToolBarTop = "0", ToolBarFloatingWidth = "0",
                ToolBarDockPos = "0";

    // Reads the file; the window defaults to the given screen size.
    void Load(const std::string& path, int screenWidth, int screenHeight);
    // Writes every key in one atomic write; throws win::EFileError.
    void Save(const std::string& path) const;

    bool operator==(const TQuillonSettings&) const = default;
};

// The window moved onto the nearest of the screens when it lies on none of
// them (a screen removed since it was stored); unchanged otherwise.
TRect FitOnScreens(const TRect& window, const std::vector<TRect>& screens);

} // namespace sitelist
