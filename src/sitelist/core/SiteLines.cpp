/*
 * Parses and formats the folder and site lines of the site-list file, using the count of leading
 * dashes as depth. Parsing is lenient: fields missing at the end read as empty. ParseSiteLine and
 * ReplaceAlias expect a line already known to be a site line. The file also names new and copied
 * items: TCopyNamer keeps a set of taken names and a resume map, so repeated Take calls on one
 * name continue where the last chain ended. It also checks edited text before it is stored.
 * Built-in texts are converted from UTF-8 to Big5 once, on first use.
 */
#include "sitelist/core/SiteLines.h"

#include "platform/core/Big5.h"
#include "platform/core/IniFile.h"

namespace sitelist {

namespace {

std::size_t CountDashes(std::string_view line) {
    std::size_t n = 0;
    while (n < line.size() && line[n] == '-')
        ++n;
    return n;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

TLineDepth ParseLineDepth(std::string_view line) {
    TLineDepth r;
    std::size_t n = CountDashes(line);
    r.Depth = static_cast<int>(n);
    // "//" must follow the dashes directly. For example, "--//a;b;23;" is a site with Depth 1,
    // while "-/" is too short to be one. A "//" line with no dashes gets Depth -1.
    if (n + 1 < line.size() && line[n] == '/' && line[n + 1] == '/') {
        r.IsSite = true;
        --r.Depth;
    }
    return r;
}

std::string ReadField(std::string_view line, std::size_t& pos) {
    // Past the end, pos is pinned to the line's size and the field is empty, so asking for more
    // fields than the line holds yields empty strings.
    if (pos >= line.size()) {
        pos = line.size();
        return {};
    }
    std::size_t end = line.find(';', pos);
    std::string field(line.substr(pos, end == std::string_view::npos ? end : end - pos));
    pos = end == std::string_view::npos ? line.size() : end + 1;
    return field;
}

TSiteFields ParseSiteLine(std::string_view line) {
    // Skips the dashes and the two slashes. On a line too short for them, pos lands past the end,
    // and every field reads as empty.
    std::size_t pos = CountDashes(line) + 2;
    TSiteFields f;
    f.Alias = ReadField(line, pos);
    f.Address = ReadField(line, pos);
    f.Port = ReadField(line, pos);
    // The remark is taken raw, so any further ";" stays in it. It is empty when the line ends at
    // or before the port's ";".
    if (pos < line.size()) f.Remark = std::string(line.substr(pos));
    return f;
}

std::string FormatSiteLine(int folderDepth, const TSiteFields& site) {
    // A site in a folder of depth 0 gets one dash: "-//alias;addr;23;". The ";" before the remark
    // is written even when the remark is empty.
    std::string line(static_cast<std::size_t>(folderDepth + 1), '-');
    line += "//";
    line += site.Alias + ";" + site.Address + ";" + site.Port + ";" + site.Remark;
    return line;
}

std::string FolderLineName(std::string_view line) {
    std::size_t n = CountDashes(line);
    // Skips the dashes and one more byte (the folder line's "/"). A line of dashes only has no
    // name.
    return n < line.size() ? std::string(line.substr(n + 1)) : std::string();
}

std::string FormatFolderLine(int depth, std::string_view name) {
    std::string line(static_cast<std::size_t>(depth), '-');
    line += '/';
    line += name;
    return line;
}

std::string ReplaceAlias(std::string_view line, std::string_view alias) {
    std::size_t start = CountDashes(line) + 2;
    if (start > line.size()) start = line.size();
    // Everything from the first ";" after the old alias is kept. On a line with no ";", all text
    // after the "//" is replaced, so "-//old" with "new" gives "-//new".
    std::size_t end = line.find(';', start);
    std::string out(line.substr(0, start));
    out += alias;
    if (end != std::string_view::npos) out += line.substr(end);
    return out;
}

std::string ShiftLineDepth(std::string_view line, int shift) {
    std::size_t n = CountDashes(line);
    int dashes = static_cast<int>(n) + shift;
    std::string out(static_cast<std::size_t>(dashes < 0 ? 0 : dashes), '-');
    out += line.substr(n);
    return out;
}

// With prefix P: "P (7) - X" becomes "P (8) - X". A name starting "P (" without digits followed by
// ") - " is treated as plain and gets "P - " put before it.
std::string MakeCopyName(std::string_view name, std::string_view prefix) {
    std::string p(prefix);
    if (name.starts_with(p + " - ")) return p + " (2) - " + std::string(name.substr(p.size() + 3));
    std::string open = p + " (";
    if (name.starts_with(open)) {
        std::size_t i = open.size();
        long long n = 0;
        std::size_t digits = 0;
        // At most 15 digits are read, so n + 1 cannot overflow. A longer run fails the ") - " test
        // and the name is prefixed afresh.
        while (i < name.size() && name[i] >= '0' && name[i] <= '9' && digits < 15) {
            n = n * 10 + (name[i] - '0');
            ++i;
            ++digits;
        }
        if (digits > 0 && name.substr(i).starts_with(") - "))
            return open + std::to_string(n + 1) + std::string(name.substr(i));
    }
    return p + " - " + std::string(name);
}

TCopyNamer::TCopyNamer(const std::vector<std::string>& taken)
    : FTaken(taken.begin(), taken.end()) {}

// A name not taken is returned as is. Otherwise the loop steps through MakeCopyName, or a saved
// jump, until it reaches a free name. For example, with A taken, Take(A) returns "P - A". A second
// Take(A) resumes at "P - A", finds it taken, and returns "P (2) - A".
std::string TCopyNamer::Take(const std::string& name) {
    std::vector<std::string> walked;
    std::string cur = name;
    while (FTaken.count(cur)) {
        walked.push_back(cur);
        auto resume = FResume.find(cur);
        cur = resume != FResume.end() ? resume->second : MakeCopyName(cur, CopyPrefix());
    }
    FTaken.insert(cur);
    // Every name passed on the walk now points at the result, so the next walk from any of them
    // starts there.
    for (const std::string& w : walked)
        FResume[w] = cur;
    return cur;
}

int PortNumber(std::string_view text) {
    return win::StrToIntDef(text, 23);
}

std::string CheckSiteFields(const TSiteFields& site) {
    // The remark is not checked: OneLineRemark removes its line breaks, and a ";" in it is kept,
    // because the remark is the rest of the line.
    for (const std::string* f : {&site.Alias, &site.Address, &site.Port})
        if (f->find(';') != std::string::npos || HasLineBreak(*f))
            return "站台名稱、位址和通訊埠不可含有分號 (;) 或換行。";
    return {};
}

std::string CheckFolderName(std::string_view name) {
    if (HasLineBreak(name)) return "資料匣名稱不可含有換行。";
    // A name starting with "/" would give the folder line "//" after its dashes, and it would read
    // back as a site line.
    if (name.starts_with('/')) return "資料匣名稱不可以 / 開頭。";
    return {};
}

std::string OneLineRemark(std::string_view remark) {
    while (!remark.empty() && (remark.back() == '\n' || remark.back() == '\r'))
        remark.remove_suffix(1);
    std::string out;
    out.reserve(remark.size());
    for (std::size_t i = 0; i < remark.size(); ++i) {
        char c = remark[i];
        if (c == '\r' || c == '\n') {
            // CR LF counts as one break, so "a\r\nb" gives "a b", not two blanks.
            if (c == '\r' && i + 1 < remark.size() && remark[i + 1] == '\n') ++i;
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::string NoBig5Message() {
    return "文字中有 Big5 無法表示的字元,無法儲存。";
}

// Each text is converted on its first call. The function-local static keeps the returned reference
// valid for the program's life.
const std::string& NewFolderName() {
    static const std::string s = win::Utf8ToBig5("新資料匣");
    return s;
}
const std::string& NewSiteAlias() {
    static const std::string s = win::Utf8ToBig5("新站台");
    return s;
}
const std::string& NewSiteAddress() {
    static const std::string s = win::Utf8ToBig5("位址");
    return s;
}
const std::string& NewPrefix() {
    static const std::string s = win::Utf8ToBig5("新增");
    return s;
}
const std::string& CopyPrefix() {
    static const std::string s = win::Utf8ToBig5("複製");
    return s;
}

} // namespace sitelist
