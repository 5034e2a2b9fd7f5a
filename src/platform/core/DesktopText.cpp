/*
 * Splits and trims the text of desktop files and XDG variables. DesktopLines and SemicolonList eat
 * a shrinking view, and the two colon-list readers step start and end offsets through the list.
 * Only the folder and name lists copy their items into strings; the lines are views into the
 * caller's text.
 */
#include "platform/core/DesktopText.h"

#include "platform/core/Folders.h"

#include <cctype>

namespace win {

std::vector<std::string_view> DesktopLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        lines.push_back(text.substr(0, nl));
        // With no LF left, the whole rest is dropped so the loop ends; for "a\nb\n" the view is
        // empty after the last LF, so only "a" and "b" come out.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    }
    return lines;
}

std::string_view TrimDesktopBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string> AbsoluteFolderList(std::string_view list, std::string_view fallback) {
    std::string_view s = list.empty() ? fallback : list;
    std::vector<std::string> out;
    std::size_t start = 0;
    // "<=" lets the item after a final colon be looked at: "/a:" gives "/a/", then an empty item
    // at start 3 that is skipped. An empty list with an empty fallback runs once, on the empty
    // item.
    while (start <= s.size()) {
        std::size_t end = s.find(':', start);
        if (end == std::string_view::npos) end = s.size();
        std::string_view item = s.substr(start, end - start);
        if (!item.empty() && item.front() == '/')
            out.push_back(IncludeTrailingPathDelimiter(std::string(item)));
        start = end + 1;
    }
    return out;
}

std::vector<std::string> DesktopNameList(std::string_view list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // "<" here, so no item follows a final colon; such an empty item would be skipped anyway.
    while (start < list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string_view::npos) end = list.size();
        std::string d(list.substr(start, end - start));
        for (char& c : d)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!d.empty() && d.find('/') == std::string::npos) out.push_back(d);
        start = end + 1;
    }
    return out;
}

std::vector<std::string> SemicolonList(std::string_view value) {
    std::vector<std::string> out;
    while (!value.empty()) {
        std::size_t semi = value.find(';');
        // Each item is trimmed, and the rest starts after the ";": "a; b;;" gives "a", "b" and "",
        // and no item follows the last ";".
        out.emplace_back(TrimDesktopBlanks(value.substr(0, semi)));
        value.remove_prefix(semi == std::string_view::npos ? value.size() : semi + 1);
    }
    return out;
}

} // namespace win
