/*
 * Reads and writes the address book's sites through one table. SiteKeys binds each stored key to a
 * field of a TSite, together with the key's group and storage format. ReadSite and WriteSite walk
 * that table and convert each key by its format. ReadSite also binds a second table to an
 * untouched defaults copy, so the pad-length key can reach its default by index. The alias helpers
 * name and show the default site and renumber an alias that is already taken, and TDirectoryFile
 * ties the parsed text to its path.
 */
#include "session/core/DirectoryFile.h"

#include "platform/core/Big5.h"
#include "session/core/KeysFile.h"
#include "session/core/ProfileEdit.h"
#include "session/core/StrCrypt.h"
#include <algorithm>
#include <cctype>

namespace session {

// This section is left out of SiteAliases and holds the book's Password key.
const std::string kSettingSection = "*Setting*";

const std::string& DefaultSiteName() {
    // Built once, on the first call. SiteDisplayName strips exactly the single leading byte
    // prepended here.
    static const std::string name = std::string(1, '\xFF').append(win::Utf8ToBig5("【預設位址】"));
    return name;
}

const std::string& DefaultSiteFontName() {
    static const std::string name = win::Utf8ToBig5("細明體");
    return name;
}

bool IsSettingSection(std::string_view name) {
    return win::SameProfileName(name, kSettingSection);
}

bool IsDefaultSiteName(std::string_view name) {
    return win::SameProfileName(name, DefaultSiteName());
}

std::string SiteDisplayName(std::string_view alias) {
    // Only the exact default name loses its first byte. Any other alias is returned whole, even
    // one that also starts with that byte.
    if (IsDefaultSiteName(alias)) alias.remove_prefix(1);
    return std::string(alias);
}

// Accepts only letters, digits and . : - _ [ ] %, and needs at least one letter or digit plus a
// dot or a colon. Examples: "bbs.example" and "::1" pass, "localhost" fails for lack of a dot or
// colon, and "my site" fails on the blank.
bool AliasReadsAsHost(std::string_view alias) {
    if (alias.empty()) return false;
    bool colon = false, dot = false, alnum = false;
    for (char c : alias) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) {
            alnum = true;
        } else if (c == '.') {
            dot = true;
        } else if (c == ':') {
            colon = true;
        } else if (c != '-' && c != '_' && c != '[' && c != ']' && c != '%') {
            return false; // a blank, a Big5 character, ...: no address
        }
    }
    // IPv6 (hex groups and colons, perhaps an IPv4 tail); IPv4 and host
    // names have a dot.
    return alnum && (colon || dot);
}

// A free alias comes back unchanged. Otherwise the suffix handling below decides between the "
// (n)" scheme and the trailing-digit counter.
std::string NumberedAlias(const std::string& alias,
                          const std::function<bool(const std::string&)>& taken) {
    if (!taken(alias)) return alias;
    // "host (n)" counts from its host.
    std::string base = alias;
    const std::size_t open = base.rfind(" (");
    if (open != std::string::npos && base.back() == ')' && open + 3 < base.size() &&
        std::all_of(base.begin() + static_cast<long>(open) + 2, base.end() - 1,
                    [](char c) { return c >= '0' && c <= '9'; }) &&
        AliasReadsAsHost(std::string_view(base).substr(0, open)))
        base.resize(open);
    if (AliasReadsAsHost(base)) {
        // This loop has no bound: it ends only when taken reports a free name, starting from "
        // (2)" even for a base that had a higher number.
        for (int n = 2;; ++n) {
            std::string a = base + " (" + std::to_string(n) + ")";
            if (!taken(a)) return a;
        }
    }
    std::string a = alias;
    // Each round strips all trailing digits before appending the counter, so the name is rebuilt
    // instead of growing. "site9" then tries "site1", then "site2", and an all-digit alias such as
    // "42" becomes "1", "2", and so on.
    for (int counter = 1; taken(a); ++counter) {
        while (!a.empty() && a.back() >= '0' && a.back() <= '9')
            a.pop_back();
        a += std::to_string(counter);
    }
    return a;
}

// The thresholds are checked from the widest down. A width of 1280 gives 21, 1024 gives 17, 900
// gives 13 and 640 gives 9.
int DefaultFontSizeForWidth(int screenWidth) {
    if (screenWidth >= 1152) return 21;
    if (screenWidth >= 1024) return 17;
    if (screenWidth >= 800) return 13;
    return 9;
}

int NumberRule(std::string_view text, int def) {
    return win::StrToIntDef(text, def);
}

// Every entry points into s, so the vector is valid only while s lives. ReadSite pairs two of
// these tables by index, so both must come from this function. AutoSendKeyLen must stay after
// AutoSendKey, so that padding runs after the text is read. Number entries without a range have
// Low == High == 0 and accept any value.
std::vector<TSiteKey> SiteKeys(TSite& s) {
    using F = TSiteFormat;
    return {
        {"Hostname", sgHost, F::Text, &s.Hostname},
        {"Port", sgHost, F::Text, &s.Port},
        {"Font.Name", sgFont, F::Text, &s.FontName},
        {"Font.Size", sgFont, F::Number, &s.FontSize, 1, 200},
        {"Font.Bold", sgFont, F::Flag, &s.FontBold},
        {"Font.Italic", sgFont, F::Flag, &s.FontItalic},
        {"Row", sgFont, F::NumberText, &s.Row},
        {"Column", sgFont, F::NumberText, &s.Column},
        {"SpaceV", sgFont, F::Number, &s.SpaceV, 0, 50},
        {"LocalEcho", sgOptions, F::Flag, &s.LocalEcho},
        {"Monochrome", sgOptions, F::Flag, &s.Monochrome},
        {"AutoWrap", sgOptions, F::Flag, &s.AutoWrap},
        {"Hyperlink", sgOptions, F::Flag, &s.Hyperlink},
        {"KeyType", sgOptions, F::Text, &s.KeyType},
        {"Login", sgLogin, F::Flag, &s.Login},
        {"TriggerStr", sgLogin, F::Text, &s.TriggerStr},
        {"LoginKey", sgLogin, F::LoginKey, &s.LoginText},
        {"ForeAutoSendKey", sgAutoSend, F::Flag, &s.ForeAutoSendKey},
        {"BackAutoSendKey", sgAutoSend, F::Flag, &s.BackAutoSendKey},
        {"SendKeyInterval", sgAutoSend, F::Number, &s.SendKeyInterval, 1, 3600},
        {"AutoSendKey", sgAutoSend, F::TrimmedText, &s.AutoSendKey},
        {"AutoSendKeyLen", sgAutoSend, F::PadLength, &s.AutoSendKey},
        {"Picture", sgPicture, F::Flag, &s.Picture},
        {"PictureFilename", sgPicture, F::Text, &s.PictureFilename},
        {"PictureStyle", sgPicture, F::Number, &s.PictureStyle},
        {"Color", sgPicture, F::Number, &s.Color},
        {"Transparent", sgPicture, F::Flag, &s.Transparent},
        {"Transparency", sgPicture, F::Number, &s.Transparency},
        {"Check", 0, F::Flag, &s.Check},
    };
}

// Starts from TSite's member defaults; only the font name and the font size depend on the caller.
TSite SiteDefaults(int defaultFontSize) {
    TSite s;
    s.FontName = DefaultSiteFontName();
    s.FontSize = defaultFontSize;
    return s;
}

namespace {

// Reads one key into its field; def is the same key of SiteDefaults.
void ReadSiteKey(const win::TIniText& text, std::string_view alias, const TSiteKey& k,
                 const TSiteKey& def) {
    std::string v;
    const bool found = text.Find(alias, k.Key, &v);
    // A missing key yields d, and so does a present key that StrToIntDef cannot parse.
    auto number = [&](int d) { return found ? win::StrToIntDef(v, d) : d; };
    switch (k.Format) {
    case TSiteFormat::Flag: {
        bool& f = *std::get<bool*>(k.Field);
        // The fallback is the field's current value, which holds the default from SiteDefaults.
        f = number(f) != 0;
        break;
    }
    case TSiteFormat::Number: {
        int& f = *std::get<int*>(k.Field);
        const int n = number(f);
        // Low >= High means no range. Otherwise an out-of-range value leaves the default, so a
        // Font.Size of 250 against 1..200 keeps the default size.
        if (k.Low >= k.High || (n >= k.Low && n <= k.High)) f = n;
        break;
    }
    case TSiteFormat::Text:
    case TSiteFormat::TrimmedText:
        if (found) *std::get<std::string*>(k.Field) = v;
        break;
    // Two different fallbacks agree only when the text parsed. "abc" gives 0 and 1 and is
    // rejected, while "30" gives 30 twice and is kept as typed.
    case TSiteFormat::NumberText:
        // Kept only when it reads as a number whatever the default is.
        if (found && win::StrToIntDef(v, 0) == win::StrToIntDef(v, 1))
            *std::get<std::string*>(k.Field) = v;
        break;
    // Assigned even when the key is missing, with v left empty.
    case TSiteFormat::LoginKey:
        *std::get<std::string*>(k.Field) = DecodeStoredKeyOrEmpty(v);
        break;
    case TSiteFormat::PadLength: {
        std::string& f = *std::get<std::string*>(k.Field);
        // The default length comes from the defaults table, because this entry's own field already
        // holds the text just read from AutoSendKey.
        const int defaultLength = static_cast<int>(std::get<std::string*>(def.Field)->size());
        // The length is capped at kMaxAutoSendKeyLen, and the field only ever grows. Example:
        // stored text "ab" with a length of 5 becomes "ab" plus three blanks.
        const int len = std::min(number(defaultLength), kMaxAutoSendKeyLen);
        if (len > static_cast<int>(f.size()))
            f.append(static_cast<std::size_t>(len) - f.size(), ' ');
        break;
    }
    }
}

void WriteSiteKey(win::TIniText& text, std::string_view alias, const TSiteKey& k) {
    auto number = [&](int v) { text.Set(alias, k.Key, std::to_string(v)); };
    switch (k.Format) {
    case TSiteFormat::Flag:
        // Flags are always written as "1" or "0", whatever number the file held before.
        text.Set(alias, k.Key, *std::get<bool*>(k.Field) ? "1" : "0");
        break;
    case TSiteFormat::Number:
        number(*std::get<int*>(k.Field));
        break;
    case TSiteFormat::Text:
    case TSiteFormat::NumberText:
        SetProfileValue(text, alias, k.Key, *std::get<std::string*>(k.Field));
        break;
    case TSiteFormat::LoginKey:
        text.Set(alias, k.Key, EncodeStoredKey(*std::get<std::string*>(k.Field)));
        break;
    case TSiteFormat::TrimmedText: {
        // Trailing blanks come back from the length, so the value stays as
        // files have always held it.
        std::string_view v = *std::get<std::string*>(k.Field);
        while (!v.empty() && v.back() == ' ')
            v.remove_suffix(1);
        SetProfileValue(text, alias, k.Key, v);
        break;
    }
    case TSiteFormat::PadLength:
        // The untrimmed length is written, so the blanks that the TrimmedText entry dropped come
        // back on read.
        number(static_cast<int>(std::get<std::string*>(k.Field)->size()));
        break;
    }
}

} // namespace

TSite ReadSite(const win::TIniText& text, std::string_view alias, int defaultFontSize) {
    // d is a separate copy, so its table keeps the defaults while s is overwritten key by key.
    TSite s = SiteDefaults(defaultFontSize), d = s;
    const std::vector<TSiteKey> keys = SiteKeys(s), defaults = SiteKeys(d);
    // Both tables come from SiteKeys, so index i names the same key in each.
    for (std::size_t i = 0; i < keys.size(); ++i)
        ReadSiteKey(text, alias, keys[i], defaults[i]);
    return s;
}

void WriteSite(win::TIniText& text, std::string_view alias, const TSite& site, unsigned groups) {
    // Copied because SiteKeys binds non-const pointers.
    TSite s = site;
    for (const TSiteKey& k : SiteKeys(s))
        if (k.Group & groups) WriteSiteKey(text, alias, k);
}

std::vector<std::string> SiteAliases(const win::TIniText& text) {
    std::vector<std::string> out;
    for (auto& s : text.Sections())
        if (!IsSettingSection(s)) out.push_back(std::move(s));
    return out;
}

const std::vector<std::string>& BuiltInDefaultHosts() {
    static const std::vector<std::string> hosts = {"ptt.cc"};
    return hosts;
}

bool EnsureDefaultSite(win::TIniText& text, const std::vector<std::string>& hosts,
                       std::mt19937& random) {
    // Does nothing when the default section already exists, so an edited default is never
    // replaced. It also does nothing when no hosts are offered, which keeps hosts.size() - 1 from
    // wrapping.
    if (text.HasSection(DefaultSiteName()) || hosts.empty()) return false;
    std::uniform_int_distribution<std::size_t> pick(0, hosts.size() - 1);
    SetProfileValue(text, DefaultSiteName(), "Hostname", hosts[pick(random)]);
    text.Set(DefaultSiteName(), "Port", "23");
    return true;
}

std::string ReadDirectoryPassword(const win::TIniText& text) {
    std::string v;
    // A missing key leaves v empty, and the empty text goes to the decoder as it is.
    text.Find(kSettingSection, "Password", &v);
    return DecodeStoredKeyOrEmpty(v);
}

void WriteDirectoryPassword(win::TIniText& text, std::string_view plain) {
    text.Set(kSettingSection, "Password", EncodeStoredKey(plain));
}

win::TIniText TDirectoryFile::Read() const {
    return ReadProfile(FPath);
}

win::TIniText TDirectoryFile::ReadForEdit() const {
    return ReadProfileForEdit(FPath);
}

// The book holds the login texts and the password: it is the user's only.
void TDirectoryFile::Write(const win::TIniText& text) const {
    WritePrivateFile(FPath, text.Text());
}

} // namespace session
