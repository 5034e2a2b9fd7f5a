// Directory.ini, the address book: one section per site (named by its
// alias) with the host, the port and every per-site setting, one settings
// section "*Setting*" for the book itself, and the default site, whose
// section name is the byte 0xFF + "【預設位址】".
//
// Values are read with the defaults of the format and written in its key
// order. Every operation of the book that writes changes the parsed file and
// stores it in one atomic write (ProfileEdit.h), readable by the user only,
// since the book holds the login texts and the password.
#pragma once
#include "platform/core/IniFile.h"
#include "session/core/LookDefaults.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace session {

extern const std::string kSettingSection; // "*Setting*"
// 0xFF + the Big5 text "【預設位址】", 13 bytes.
const std::string& DefaultSiteName();
// The screen font a site has when it names none (Big5 "細明體").
const std::string& DefaultSiteFontName();
bool IsSettingSection(std::string_view name);
bool IsDefaultSiteName(std::string_view name);
// The alias as the list shows it: the default site without its 0xFF.
std::string SiteDisplayName(std::string_view alias);

// True when the alias reads as an address one could type into the host
// box: a dotted IPv4 address, an IPv6 address or a host name with a dot.
bool AliasReadsAsHost(std::string_view alias);
// The alias a new site gets when `taken` says `alias` is in use. A name
// that reads as a host address gets " (2)", " (3)", ... after it, since
// renumbering its last digits would name another host (127.0.0.1 must not
// become 127.0.0.2); any other name has its trailing digits replaced by a
// counter from 1 (site9 becomes site1, site becomes site1, site2, ...).
std::string NumberedAlias(const std::string& alias,
                          const std::function<bool(const std::string&)>& taken);

// The font size a site has when it names none, from the screen width.
int DefaultFontSizeForWidth(int screenWidth);

// The text as a decimal integer, or def when it is not one.
int NumberRule(std::string_view text, int def);

// Longest anti-idle string padding honoured, against a hand-edited length.
inline constexpr int kMaxAutoSendKeyLen = 1024;

// One site as stored. Texts that the dialog shows as typed (port, rows,
// columns) stay texts.
struct TSite {
    std::string Hostname;
    std::string Port = "23";
    std::string FontName;
    int FontSize = 0;
    bool FontBold = false;
    bool FontItalic = false;
    std::string Row = "24";
    std::string Column = "80";
    int SpaceV = 0;
    bool LocalEcho = false;
    bool Monochrome = false;
    bool AutoWrap = false;
    bool Hyperlink = true;
    std::string KeyType = "Default";
    bool Login = false;
    std::string TriggerStr;
    std::string LoginText; // plain, lines joined by "^M"
    bool ForeAutoSendKey = false;
    bool BackAutoSendKey = false;
    int SendKeyInterval = 60;
    std::string AutoSendKey = "\\x00";
    bool Picture = false;
    std::string PictureFilename;
    int PictureStyle = kDefaultPictureStyle;
    int Color = 0;
    bool Transparent = false;
    int Transparency = kDefaultTransparency;
    bool Check = false;

    int Rows() const { return NumberRule(Row, 24); }
    int Columns() const { return NumberRule(Column, 80); }
    bool operator==(const TSite&) const = default;
};

// Key groups of a site, as the copiers move them.
enum TSiteGroup : unsigned {
    sgHost = 1,      // Hostname, Port
    sgFont = 2,      // Font.*, Row, Column, SpaceV
    sgOptions = 4,   // LocalEcho, Monochrome, AutoWrap, Hyperlink, KeyType
    sgLogin = 8,     // Login, TriggerStr, LoginKey
    sgAutoSend = 16, // ForeAutoSendKey .. AutoSendKeyLen
    sgPicture = 32,  // Picture .. Transparency
    sgSite = 63,     // every key but Check
};

// How a site key is stored.
enum class TSiteFormat {
    Flag,       // "1" or "0"; any non-zero number reads as on
    Number,     // a decimal integer; anything else (or outside Low..High) reads as the default
    Text,       // the bytes; a value with surrounding blanks or quotes keeps them
    NumberText, // a number kept as typed; text that is no number reads as the default
    LoginKey,   // the plain field scrambled anew on each write; undecodable reads as empty
    // The anti-idle string: written without its trailing blanks, which
    // PadLength (the next key) gives back.
    TrimmedText,
    PadLength, // the length of the field before: reading pads it with blanks to this
};

// One key of a site's section, bound to a field of one TSite.
struct TSiteKey {
    const char* Key;
    unsigned Group; // the TSiteGroup that writes it; 0: read here, written by the list ("Check")
    TSiteFormat Format;
    std::variant<bool*, int*, std::string*> Field;
    int Low = 0, High = 0; // Number: when Low < High, the values reading keeps
};

// Every key of a site bound to the fields of s, in the order WriteSite
// writes them.
std::vector<TSiteKey> SiteKeys(TSite& s);

// What an empty section reads as: the TSite defaults, the default screen
// font and the given font size.
TSite SiteDefaults(int defaultFontSize);

// The site of a section: each key of SiteKeys read in its format, a missing
// or unreadable one as its default (SiteDefaults).
TSite ReadSite(const win::TIniText& text, std::string_view alias, int defaultFontSize);

// Writes the keys of the groups, in key order; the login text scrambled
// anew. A value that starts or ends with a blank or quote keeps them.
void WriteSite(win::TIniText& text, std::string_view alias, const TSite& site, unsigned groups);

// The site aliases in file order, the settings section left out.
std::vector<std::string> SiteAliases(const win::TIniText& text);

// Adds the default site when no section has its name: Hostname = one of
// hosts chosen at random, Port = "23"; true when it was added.
bool EnsureDefaultSite(win::TIniText& text, const std::vector<std::string>& hosts,
                       std::mt19937& random);

// The host a new default site gets.
const std::vector<std::string>& BuiltInDefaultHosts();

// The directory password, plain; an undecodable one reads as empty.
std::string ReadDirectoryPassword(const win::TIniText& text);
void WriteDirectoryPassword(win::TIniText& text, std::string_view plain);

// The book's file by path.
class TDirectoryFile {
public:
    explicit TDirectoryFile(std::string path) : FPath(std::move(path)) {}
    const std::string& Path() const { return FPath; }

    // Reading never fails: a missing or unreadable file reads as empty.
    win::TIniText Read() const;
    // Reads for an edit, applies change, writes once. Throws win::EFileError
    // (nothing written) when the file cannot be read or written.
    template <class F> void Edit(F&& change) const {
        win::TIniText text = ReadForEdit();
        change(text);
        Write(text);
    }

private:
    win::TIniText ReadForEdit() const;
    void Write(const win::TIniText& text) const;
    std::string FPath;
};

} // namespace session
