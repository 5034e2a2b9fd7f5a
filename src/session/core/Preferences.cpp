/*
 * The preferences dialog's decisions as pure functions over plain values: palette captions,
 * copying half of the default palette, packing the bell bits, parsing the transparency text,
 * enabling rules for the controls, and the per-session update. On OK, Compare reduces the settings
 * before and after to change flags. PlanSession then combines those flags with the new settings
 * and each open session's own look to decide what that session needs.
 */
#include "session/core/Preferences.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace prefs {

namespace {
const char* const kColorNames[8] = {"黑", "紅", "綠", "黃", "藍", "紫", "靛", "白"};
}

std::string PaletteCaption(int entry) {
    // An out-of-range entry is clamped, so 20 becomes 15 and -3 becomes 0, and both the hex digit
    // string and the name table stay in bounds.
    entry = std::clamp(entry, 0, kPaletteSize - 1);
    std::string s = "屬性&";
    s.push_back("0123456789ABCDEF"[entry]);
    s += "(";
    // The eight names repeat for the high half, so entry 9 gets entry 1's name.
    s += kColorNames[entry % 8];
    s += ")";
    return s;
}

void SetDefaultColors(std::array<TColor, 16>& fg, std::array<TColor, 16>& bg, bool highlight) {
    // Only one half of each table is reset; the other eight entries keep their values.
    const int from = highlight ? 8 : 0;
    for (int i = from; i < from + 8; ++i) {
        fg[static_cast<std::size_t>(i)] = DefaultPalette[static_cast<std::size_t>(i)];
        bg[static_cast<std::size_t>(i)] = DefaultPalette[static_cast<std::size_t>(i)];
    }
}

int BeepKind(bool on, int source, int oldKind) {
    using session::kBeepSound, session::kBeepWave;
    // Only the two bell bits are cleared; any other bits of oldKind pass through. A source of 1
    // sets the wave bit even when on is false.
    int kind = oldKind & ~(kBeepSound | kBeepWave);
    if (on) kind |= kBeepSound;
    if (source == 1) kind |= kBeepWave;
    return kind;
}

int ParseTransparency(std::string_view text) {
    std::string s(text);
    // Blanks around the number are what a user leaves; anything else is not one.
    const auto b = s.find_first_not_of(' ');
    // Empty text or text of blanks only reads as 0.
    if (b == std::string::npos) return 0;
    // Only spaces are trimmed, so a tab or other character around the digits makes the text fail
    // below.
    s = s.substr(b, s.find_last_not_of(' ') - b + 1);
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    // The check rejects text with no digits, trailing characters ("12%"), overflow reported
    // through errno, and a long outside int range; all of these give 0, while " 40 " gives 40.
    if (end == s.c_str() || *end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX) return 0;
    return static_cast<int>(v);
}

TRuleOutput ApplyRules(const TRuleInput& in) {
    TRuleOutput o;
    o.BeepGroup = in.Beep;
    // The three sound controls need both the bell on and the sound card chosen.
    o.SoundBlack = in.Beep && in.BeepSource == 1;
    o.SoundChoose = in.Beep && in.BeepSource == 1;
    o.SoundPlayClear = in.BeepSource == 1 && in.Beep;
    o.FtpControls = in.DownloadMethod == 0;
    o.CaretHeight = in.CaretType == 0;
    o.CaretImage = in.CaretType != 0;
    o.FontGroup = in.ApplyFont;
    o.FontCaptionRed = in.ApplyFont;
    o.PictureGroups = in.ApplyPicture;
    o.PictureCaptionRed = in.ApplyPicture;
    o.PictureControls = in.Picture && in.ApplyPicture;
    o.PanelInTransparent = in.Transparent;
    o.TransparencyVisible = in.Picture || in.Transparent;
    const bool both = in.Picture && in.Transparent;
    // The tint is usable only while a picture is applied and picture and transparency are not both
    // on.
    o.TintEnabled = in.ApplyPicture && !both;
    o.TintCaptionGrey = both || !in.ApplyPicture;
    o.StrengthCaption = in.Picture && !in.Transparent;
    return o;
}

// Only these fields are compared; a change anywhere else, including FontSpaceV, raises no flag.
TChanges Compare(const TMainSettings& a, const TMainSettings& b) {
    TChanges c;
    c.BufferRows = a.MaxBufferRows != b.MaxBufferRows;
    c.Font = a.FontName != b.FontName || a.FontSize != b.FontSize || a.FontBold != b.FontBold ||
             a.FontItalic != b.FontItalic;
    c.ClearBeepInterval = a.ClearBeepInterval != b.ClearBeepInterval;
    c.CaretType = a.CaretType != b.CaretType;
    c.CaretHeight = a.CaretHeight != b.CaretHeight;
    c.Caption = a.Caption != b.Caption;
    return c;
}

TSessionPlan PlanSession(const TChanges& c, const TMainSettings& s, const TSessionLook& look) {
    TSessionPlan p;
    p.SetBufferRows = c.BufferRows;
    p.SetBeepInterval = c.ClearBeepInterval;
    // Font and spacing are compared against the session's own look rather than c.Font, so a
    // session that differs from the global font is set even when OK left the font unchanged.
    if (s.FontGlobal) {
        p.SetFont = look.FontName != s.FontName || look.FontSize != s.FontSize ||
                    look.FontBold != s.FontBold || look.FontItalic != s.FontItalic;
        p.SetSpaceV = look.SpaceV != s.FontSpaceV;
        p.Refit = p.SetFont || p.SetSpaceV;
    }
    if (s.GlobalPicture) {
        p.SetPictureLook = true;
        if (s.Picture) {
            // A session that already shows the same file keeps its picture (PictureKeep).
            if (!look.Picture || look.PictureFilename != s.PictureFilename)
                p.Picture = TSessionPlan::PictureOn;
        } else {
            p.Picture = TSessionPlan::PictureOff;
        }
    }
    // The caret image is loaded or dropped only when the caret type itself changed.
    if (c.CaretType) {
        p.CaretImageLoad = s.CaretType;
        p.CaretImageDrop = !s.CaretType;
    }
    p.SetCaretHeight = c.CaretHeight;
    return p;
}

// The result is the frame plus the client shortfall; for example, client 600x400, need 640x380 and
// frame 620x460 give 660x460.
TSize GrowToFit(TSize client, TSize need, TSize frame) {
    const int dw = std::max(0, need.Width - client.Width);
    const int dh = std::max(0, need.Height - client.Height);
    return {frame.Width + dw, frame.Height + dh};
}

} // namespace prefs
