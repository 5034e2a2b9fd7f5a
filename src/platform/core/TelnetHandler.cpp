/*
 * Finds and sets the program that handles telnet links on a desktop that follows the XDG folder
 * rules. FromEnvironment turns the XDG variables into folder lists. ReadTelnetHandlerCommand
 * searches the mimeapps.list files in those folders for the telnet default and returns the Exec
 * value of the first listed desktop entry that is installed and not hidden.
 * WriteTelnetHandlerCommand writes this program's desktop entry and makes it the default in the
 * user's mimeapps.list. Desktop files are read through EachLine and changed through SetDesktopKey,
 * which keeps every line it does not change.
 */
#include "platform/core/TelnetHandler.h"

#include "platform/core/DesktopText.h"
#include "platform/core/Files.h"
#include "platform/core/Folders.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace win {
namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    // Unset and empty read alike, so both fall back to the defaults.
    return v ? v : "";
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    // An empty path, meaning an unknown folder, is never a folder.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ReadFileOrEmpty(const std::string& path) {
    std::string bytes;
    try {
        ReadWholeFile(path, bytes);
    } catch (const EFileError&) {
        bytes.clear();
    }
    return bytes;
}

std::string Unescape(std::string_view v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        char c = v[++i];
        out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return out;
}

// Escapes only backslash, newline and CR, which is enough for Unescape to give back the same
// value.
std::string Escape(std::string_view v) {
    std::string out;
    for (char c : v) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Calls f(line, group, key, value) for every line; key empty for lines
// that are not keys.
template <class F> void EachLine(std::string_view text, F f) {
    // f also gets the trimmed line as a fifth argument and stops the walk by returning false;
    // lines before any header have an empty group.
    std::string group;
    for (std::string_view line : DesktopLines(text)) {
        std::string_view t = TrimDesktopBlanks(line);
        std::string_view key, value;
        if (!t.empty() && t.front() == '[' && t.back() == ']') {
            group = std::string(t.substr(1, t.size() - 2));
        } else if (!t.empty() && t.front() != '#') {
            std::size_t eq = t.find('=');
            if (eq != std::string_view::npos) {
                key = TrimDesktopBlanks(t.substr(0, eq));
                value = TrimDesktopBlanks(t.substr(eq + 1));
            }
        }
        if (!f(line, std::string_view(group), key, value, t)) return;
    }
}

bool DesktopEntryInstalled(const TXdgFolders& xdg, const std::string& id, std::string* exec) {
    std::vector<std::string> roots{xdg.DataHome};
    roots.insert(roots.end(), xdg.DataDirs.begin(), xdg.DataDirs.end());
    // An id holding / or .. is refused, so the path stays inside an applications folder.
    if (id.empty() || id.find('/') != std::string::npos || id.find("..") != std::string::npos)
        return false;
    // DataHome is searched before DataDirs, and the first existing file decides: later copies are
    // never read, even when this one lacks Exec.
    for (const std::string& root : roots) {
        if (root.empty()) continue;
        std::string path = root + "applications/" + id;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::string text = ReadFileOrEmpty(path);
        std::string hidden;
        // Hidden=true counts as not installed.
        if (FindDesktopKey(text, "Desktop Entry", "Hidden", &hidden) && hidden == "true")
            return false;
        return FindDesktopKey(text, "Desktop Entry", "Exec", exec);
    }
    return false;
}

} // namespace

TXdgFolders TXdgFolders::FromEnvironment() {
    TXdgFolders x;
    std::string home = GetHomeFolder();
    std::string config = Env("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is ignored in favour of the home default; with no home
    // the folder is empty, which callers read as unknown.
    x.ConfigHome = !config.empty() && config.front() == '/' ? IncludeTrailingPathDelimiter(config)
                   : home.empty()                           ? std::string()
                                                            : home + ".config/";
    std::string data = Env("XDG_DATA_HOME");
    x.DataHome = !data.empty() && data.front() == '/' ? IncludeTrailingPathDelimiter(data)
                 : home.empty()                       ? std::string()
                                                      : home + ".local/share/";
    x.ConfigDirs = AbsoluteFolderList(Env("XDG_CONFIG_DIRS"), "/etc/xdg");
    x.DataDirs = AbsoluteFolderList(Env("XDG_DATA_DIRS"), "/usr/local/share/:/usr/share/");
    x.Desktops = DesktopNameList(Env("XDG_CURRENT_DESKTOP"));
    return x;
}

bool FindDesktopKey(std::string_view text, std::string_view group, std::string_view key,
                    std::string* value) {
    bool found = false;
    EachLine(text, [&](std::string_view, std::string_view g, std::string_view k, std::string_view v,
                       std::string_view) {
        // The first match wins, and its value comes back unescaped.
        if (g == group && k == key) {
            if (value) *value = Unescape(v);
            found = true;
            return false;
        }
        return true;
    });
    return found;
}

// Replaces the first line of the key in the first group of that name. A missing key goes at the
// end of its group; a missing group goes at the end of the text after one blank line. Every line
// comes back ending in LF alone.
std::string SetDesktopKey(std::string_view text, std::string_view group, std::string_view key,
                          std::string_view value) {
    std::string line(key);
    line.append("=").append(Escape(value));
    std::vector<std::string> lines;
    bool done = false;
    bool inGroup = false;
    // Example: in [A] with x=1, then a blank line, then [B], setting y=2 in A puts y=2 after x=1
    // and before the blank line.
    auto addBeforeNextGroup = [&] {
        // The new key goes after the group's last key, before blank lines.
        std::size_t at = lines.size();
        while (at > 0 && TrimDesktopBlanks(lines[at - 1]).empty())
            --at;
        lines.insert(lines.begin() + static_cast<long>(at), line);
        done = true;
    };
    EachLine(text, [&](std::string_view raw, std::string_view g, std::string_view k,
                       std::string_view, std::string_view t) {
        bool header = !t.empty() && t.front() == '[' && t.back() == ']';
        if (header && inGroup && !done) addBeforeNextGroup();
        if (header) inGroup = g == group;
        // Later lines of the same key, and the key in later groups of the same name, stay as they
        // are.
        if (!done && inGroup && k == key) {
            lines.push_back(line);
            done = true;
            return true;
        }
        std::string r(raw);
        // CR is dropped from each kept line because every line is written back with LF.
        if (!r.empty() && r.back() == '\r') r.pop_back();
        lines.push_back(r);
        return true;
    });
    // The group ran to the end of the text.
    if (!done && inGroup) addBeforeNextGroup();
    if (!done) {
        if (!lines.empty() && !TrimDesktopBlanks(lines.back()).empty()) lines.push_back("");
        std::string header(1, '[');
        header.append(group).append("]");
        lines.push_back(header);
        lines.push_back(line);
    }
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

bool TelnetHandlerSettingsExist(const TXdgFolders& xdg) {
    return IsFolder(xdg.ConfigHome) || IsFolder(xdg.DataHome);
}

std::string ReadTelnetHandlerCommand(const TXdgFolders& xdg) {
    // Files in search order: in each folder the desktop-specific lists come before mimeapps.list;
    // folders go config home, config dirs, then the applications folders of data home and data
    // dirs.
    std::vector<std::string> files;
    auto add = [&](const std::string& dir) {
        if (dir.empty()) return;
        for (const std::string& d : xdg.Desktops)
            files.push_back(dir + d + "-mimeapps.list");
        files.push_back(dir + "mimeapps.list");
    };
    add(xdg.ConfigHome);
    for (const std::string& d : xdg.ConfigDirs)
        add(d);
    add(xdg.DataHome.empty() ? std::string() : xdg.DataHome + "applications/");
    for (const std::string& d : xdg.DataDirs)
        add(d + "applications/");
    for (const std::string& file : files) {
        std::string list;
        // A file whose ids are none of them installed does not end the search; the next file is
        // tried.
        if (!FindDesktopKey(ReadFileOrEmpty(file), "Default Applications", TelnetScheme, &list))
            continue;
        for (const std::string& id : SemicolonList(list)) {
            std::string exec;
            if (DesktopEntryInstalled(xdg, id, &exec)) return exec;
        }
    }
    // Empty when no file names an installed handler.
    return {};
}

void WriteTelnetHandlerCommand(const TXdgFolders& xdg, const std::string& command,
                               const std::string& name) {
    // Without both folders nothing can be written, so it throws before changing anything.
    if (xdg.DataHome.empty() || xdg.ConfigHome.empty())
        throw EFileError("no folder for the telnet-link handler");
    std::string apps = xdg.DataHome + "applications/";
    for (const std::string& dir : {xdg.DataHome, apps, xdg.ConfigHome})
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            throw EFileError("cannot create " + dir);
    std::string entry = apps + TelnetHandlerEntry;
    // Keys already in the entry stay; only the keys set here change.
    std::string text = ReadFileOrEmpty(entry);
    text = SetDesktopKey(text, "Desktop Entry", "Type", "Application");
    text = SetDesktopKey(text, "Desktop Entry", "Name", name);
    text = SetDesktopKey(text, "Desktop Entry", "Exec", command);
    text = SetDesktopKey(text, "Desktop Entry", "Icon", ProgramIconName);
    text = SetDesktopKey(text, "Desktop Entry", "MimeType", std::string(TelnetScheme) + ";");
    text = SetDesktopKey(text, "Desktop Entry", "Terminal", "false");
    text = SetDesktopKey(text, "Desktop Entry", "NoDisplay", "true");
    // The entry is written before the list, so a failed entry write throws before the list names
    // the entry.
    WriteFileAtomic(entry, text);
    std::string list = xdg.ConfigHome + "mimeapps.list";
    // The telnet default is replaced by this entry alone; any other ids listed for it are dropped.
    WriteFileAtomic(list, SetDesktopKey(ReadFileOrEmpty(list), "Default Applications", TelnetScheme,
                                        std::string(TelnetHandlerEntry) + ";"));
}

} // namespace win
