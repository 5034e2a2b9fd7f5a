/*
 * Fills a session's site-dependent values and the form's host fields for a connect.
 * ApplySiteSettings first copies the program-wide picture preferences, then ChooseSitePath picks
 * one of three sources: the default site, a section read from the book, or the dialog's shown
 * site. One path function applies that source, setting size, font, options, login, anti-idle
 * sending, the picture unless it is global, host, port and the host hint. On every path the saved
 * trigger is set alongside the live one.
 */
#include "session/core/SiteSettings.h"

#include "platform/core/Big5.h"

#include <algorithm>
#include <limits>

namespace session {

namespace {

unsigned char FoldAscii(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

bool SameAlias(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // A Big5 lead byte and the byte after it are compared exactly, so a second byte that falls
        // in the ASCII letter range is not case-folded; a lead byte in the last position falls
        // back to the ASCII comparison.
        if (win::IsBig5Lead(x) && i + 1 < a.size()) {
            if (x != y || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (FoldAscii(x) != FoldAscii(y)) {
            return false;
        }
    }
    return true;
}

// Seconds as the milliseconds of a timer, never overflowing.
int IntervalMs(int seconds) {
    // kMax is INT_MAX / 1000 (2147483 with a 32-bit int), so the product cannot overflow; negative
    // seconds give 0, and 30 gives 30000.
    constexpr int kMax = std::numeric_limits<int>::max() / 1000;
    return std::clamp(seconds, 0, kMax) * 1000;
}

void ClearLogin(TSessionSiteValues& s) {
    s.LoginScript.clear();
    s.KeyWord.clear();
    s.TriggerCnt = 0;
    s.SavedTriggerCnt = 0;
    s.SavedKeyWord.clear();
}

void ArmLogin(TSessionSiteValues& s, const std::string& text, const std::string& keyWord) {
    s.LoginScript = text;
    s.KeyWord = keyWord;
    s.TriggerCnt = 1;
    s.SavedTriggerCnt = 1;
    s.SavedKeyWord = keyWord;
}

// A script block with login lines: its keyword and trigger, unless the user
// turned automatic login off. The login text itself reached the session
// when it was created.
void ScriptLogin(const TSiteSettingsInput& in, TSessionSiteValues& s) {
    // DontLogin zeroes only the triggers; the login script and keyword are left as they were.
    if (in.DontLogin) {
        s.TriggerCnt = 0;
        s.SavedTriggerCnt = 0;
        return;
    }
    s.KeyWord = in.Script.KeyWord;
    s.TriggerCnt = in.Script.Trigger;
    s.SavedTriggerCnt = in.Script.Trigger;
    s.SavedKeyWord = s.KeyWord;
}

bool PasswordAgrees(const TSiteSettingsInput& in) {
    // An unset callback counts as a refusal and is never called; callers test the site's Login
    // flag first, so the password is asked only when a login would be armed.
    return in.CheckPassword && in.CheckPassword();
}

void GlobalFont(const TSiteSettingsInput& in, TSessionSiteValues& s) {
    s.Font = in.Prefs.Font;
    s.SpaceV = in.Prefs.SpaceV;
}

void SiteFont(const TSite& site, TSessionSiteValues& s) {
    s.Font = TFontSpec{site.FontName, site.FontSize, site.FontBold, site.FontItalic};
    s.SpaceV = site.SpaceV;
}

void Options(const TSite& site, TSessionSiteValues& s) {
    s.LocalEcho = site.LocalEcho;
    s.Monochrome = site.Monochrome;
    s.AutoWrap = site.AutoWrap;
    s.Hyperlink = site.Hyperlink;
    s.KeyType = site.KeyType;
}

void AutoSend(const TSite& site, TSessionSiteValues& s) {
    s.ForeAutoSendKey = site.ForeAutoSendKey;
    s.BackAutoSendKey = site.BackAutoSendKey;
    s.SendKeyInterval = IntervalMs(site.SendKeyInterval);
    s.AutoKey = site.AutoSendKey;
}

void SitePicture(const TSite& site, TSessionSiteValues& s) {
    s.GlyphVisible = site.Picture;
    s.PictureFileName = site.PictureFilename;
    s.BackStyle = BackStyleOf(site.PictureStyle);
    s.TranspColor = site.Color;
    s.Transparent = site.Transparent;
    s.Transparency = site.Transparency;
}

void DefaultPath(const TSiteSettingsInput& in, TSessionSiteValues& s, TSiteFormFields& f) {
    const TSite& r = in.Directory.DefaultSite;
    s.UsesDefaultSite = 1;
    s.Rows = r.Rows();
    s.Columns = r.Columns();
    if (in.Prefs.GlobalFont)
        GlobalFont(in, s);
    else
        SiteFont(r, s);
    Options(r, s);

    // Without a script login, the default site's own login is armed or cleared outright, with no
    // password check. With a script login, its text stays and DontLogin zeroes only the trigger.
    if (!in.Script.LoginGiven) {
        if (r.Login) {
            // The default site's own login needs no password question.
            s.LoginScript = r.LoginText;
            s.KeyWord = r.TriggerStr;
            s.TriggerCnt = 1;
        } else {
            s.LoginScript.clear();
            s.KeyWord.clear();
            s.TriggerCnt = 0;
        }
    } else if (in.DontLogin) {
        s.TriggerCnt = 0;
    }
    s.SavedTriggerCnt = s.TriggerCnt;
    s.SavedKeyWord = s.KeyWord;

    AutoSend(r, s);
    if (!in.Prefs.GlobalPicture) SitePicture(r, s);

    const int i = FindAlias(in.Directory.Aliases, in.HostText);
    if (i >= 0) {
        // A book site under the default settings: its own address, the
        // default site's login (its stored login text stays untouched).
        const std::string& alias = in.Directory.Aliases[static_cast<std::size_t>(i)];
        std::string v;
        // The host name comes from the alias's section, or is empty when that key is missing. The
        // port falls back from a given port to the section's Port and then to 23.
        s.HostName = in.Directory.Book.Find(alias, "Hostname", &v) ? v : std::string();
        s.Port = in.PortGiven                                ? in.PortText
                 : in.Directory.Book.Find(alias, "Port", &v) ? v
                                                             : std::string("23");
    } else if (in.Script.Host.empty()) {
        // The pending host is the address behind an alias shown in the host box, so when set it
        // wins over the box text.
        s.HostName = in.PendingHost.empty() ? in.HostText : in.PendingHost;
        s.Port = in.PortText;
    } else {
        // A script block for a host outside the book.
        s.HostName = in.Script.Host;
        s.Port = in.Script.Port;
        s.KeyWord = in.Script.KeyWord;
        s.TriggerCnt = in.DontLogin ? 0 : in.Script.Trigger;
        s.SavedTriggerCnt = s.TriggerCnt;
        s.SavedKeyWord = s.KeyWord;
        // Clearing ScriptHost marks the script's host as used; every other case hands the input's
        // value back unchanged.
        f.ScriptHost.clear();
    }
    f.HostHint = s.HostName;
}

void SitePath(const TSiteSettingsInput& in, const std::string& section, TSessionSiteValues& s,
              TSiteFormFields& f) {
    // ReadConnectSite is used rather than ReadSite, so a section without auto-send flags sends the
    // anti-idle string in both states.
    const TSite site = ReadConnectSite(in.Directory.Book, section, in.Directory.DefaultFontSize);
    s.UsesDefaultSite = 0;
    s.Rows = site.Rows();
    s.Columns = site.Columns();
    if (in.Prefs.GlobalFont)
        GlobalFont(in, s);
    else
        SiteFont(site, s);
    Options(site, s);

    if (in.Script.LoginGiven)
        ScriptLogin(in, s);
    else if (site.Login && PasswordAgrees(in))
        ArmLogin(s, site.LoginText, site.TriggerStr);
    else
        ClearLogin(s);

    AutoSend(site, s);
    if (!in.Prefs.GlobalPicture) SitePicture(site, s);
    s.HostName = site.Hostname;
    // A port from a link or the command line beats the section's port; the dialog path below takes
    // the dialog's port without this check.
    s.Port = in.PortGiven ? in.PortText : site.Port;
    f.HostHint = s.HostName;
}

void DialogPath(const TSiteSettingsInput& in, TSessionSiteValues& s, TSiteFormFields& f) {
    const TSite& d = in.Directory.Shown;
    s.UsesDefaultSite = 0;
    s.Rows = d.Rows();
    s.Columns = d.Columns();
    if (in.Prefs.GlobalFont)
        GlobalFont(in, s);
    else
        SiteFont(d, s);
    Options(d, s);
    AutoSend(d, s);

    if (in.Script.LoginGiven)
        ScriptLogin(in, s);
    else if (d.Login && PasswordAgrees(in))
        ArmLogin(s, d.LoginText, d.TriggerStr);
    else
        ClearLogin(s);

    if (!in.Prefs.GlobalPicture) SitePicture(d, s);
    s.HostName = d.Hostname;
    s.Port = d.Port;
    f.HostHint = d.Hostname;
}

} // namespace

int FindAlias(const std::vector<std::string>& aliases, std::string_view text) {
    for (std::size_t i = 0; i < aliases.size(); ++i)
        if (SameAlias(aliases[i], text)) return static_cast<int>(i);
    return -1;
}

TSite ReadConnectSite(const win::TIniText& book, std::string_view alias, int defaultFontSize) {
    TSite site = ReadSite(book, alias, defaultFontSize);
    std::string v;
    // Only a missing key is turned on; a key that is present keeps the value ReadSite gave it.
    if (!book.Find(alias, "ForeAutoSendKey", &v)) site.ForeAutoSendKey = true;
    if (!book.Find(alias, "BackAutoSendKey", &v)) site.BackAutoSendKey = true;
    return site;
}

int BackStyleOf(int pictureStyle) {
    return pictureStyle >= 0 && pictureStyle <= 3 ? pictureStyle : 4;
}

TSitePath ChooseSitePath(const TSiteSettingsInput& in, std::string* section) {
    // Order matters here. The default-site menu overrides everything, and a connect from the
    // dialog always uses its controls. A host box naming the dialog's shown item also takes the
    // dialog path, so unsaved edits apply, and an unknown host falls to the default path.
    if (in.ApplyDefaultSetting) return TSitePath::Default;
    if (in.FromDirectory) return TSitePath::Dialog;
    const int i = FindAlias(in.Directory.Aliases, in.HostText);
    if (i < 0) return TSitePath::Default;
    if (i == in.Directory.ItemIndex) return TSitePath::Dialog;
    // The section is the host box text as typed, which may differ in letter case from the list's
    // item, since FindAlias folds ASCII.
    if (section) *section = in.HostText;
    return TSitePath::Site;
}

TSitePath ApplySiteSettings(const TSiteSettingsInput& in, TSessionSiteValues& s,
                            TSiteFormFields& f) {
    f.PendingHost = in.PendingHost;
    f.ScriptHost = in.Script.Host;
    f.HostHint.clear();

    const TSitePreferences& p = in.Prefs;
    if (p.GlobalPicture) {
        s.PictureFileName = p.PictureFilename;
        s.GlyphVisible = p.Picture;
        // A picture style outside 0..4 leaves the session's back style as it was. The paths skip
        // SitePicture under GlobalPicture, so these values stand.
        if (p.PictureStyle >= 0 && p.PictureStyle <= 4) s.BackStyle = p.PictureStyle;
        s.Transparent = p.Transparent;
        s.Transparency = p.Transparency;
        s.TranspColor = p.Color;
    }

    std::string section;
    const TSitePath path = ChooseSitePath(in, &section);
    switch (path) {
    case TSitePath::Default:
        DefaultPath(in, s, f);
        break;
    case TSitePath::Site:
        SitePath(in, section, s, f);
        break;
    case TSitePath::Dialog:
        DialogPath(in, s, f);
        break;
    }

    f.PendingHost.clear();
    // The site name is the host box text on every path, whether it holds an alias or a plain host.
    s.SiteName = in.HostText;
    return path;
}

} // namespace session
