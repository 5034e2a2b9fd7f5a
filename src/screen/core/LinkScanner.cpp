/*
 * Reads screen cells byte by byte through a small state machine whose state survives row ends, so
 * a wrapped address is found whole. A byte that starts a known prefix leads through Prefix to Url.
 * An '@' looks back along its row for a local part and leads to Domain. End is called on a
 * terminating byte, a two-cell character, a null row or the end of the scan; it records the
 * pending address through TrimLinkText. LinkCovers maps a link back to cells at one cell per text
 * byte.
 */
#include "screen/core/LinkScanner.h"

#include "screen/core/Big5Cells.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace screen {
namespace {

// The starts of web and FTP addresses. None is the start of another, so the
// bytes seen so far name at most one complete prefix.
constexpr std::string_view Prefixes[] = {"http://", "https://", "www.", "ftp://"};
constexpr int FtpPrefix = 3;

// The prefix that `seen` followed by b begins, or -1.
int PrefixGoingOn(std::string_view seen, std::uint8_t b) {
    // E.g. seen "http" with b 's' gives 1, and with b ':' gives 0; matching is case-sensitive.
    for (int i = 0; i < static_cast<int>(std::size(Prefixes)); ++i) {
        std::string_view p = Prefixes[i];
        if (p.size() > seen.size() && p.starts_with(seen) &&
            static_cast<std::uint8_t>(p[seen.size()]) == b)
            return i;
    }
    return -1;
}

bool IsAsciiAlnum(std::uint8_t b) {
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}
bool IsLocalPartByte(std::uint8_t b) {
    return IsAsciiAlnum(b) || b == '_' || b == '-' || b == '.';
}

class TScanner {
public:
    TScanner(int columns) : Columns(columns) {}

    void Row(const TRow& row, int line) {
        int col = 0;
        while (col < Columns) {
            std::uint8_t b = row.Cells[col].Char;
            // A lead byte in the last column has no room for a second cell, so it is read as a
            // single byte.
            bool twoCell = IsLeadByte(b) && col + 1 < Columns;
            if (twoCell) {
                // A two-cell character ends whatever is being matched and
                // never starts anything, its second byte included.
                End();
                col += 2;
                continue;
            }
            Byte(row, line, col, b);
            ++col;
        }
    }

    // A Prefix that never completed, and a domain without a dot, are dropped with no record.
    void End() {
        if (State == TState::Url)
            Record(PrefixIndex == FtpPrefix ? LinkFtp : LinkWeb);
        else if (State == TState::Domain && DomainDot)
            Record(LinkEmail);
        State = TState::Idle;
    }

    std::vector<THyperlinkInfo> Links;

private:
    enum class TState { Idle, Prefix, Url, Domain };

    void Byte(const TRow& row, int line, int col, std::uint8_t b) {
        switch (State) {
        case TState::Prefix: {
            const int i = PrefixGoingOn(Text, b);
            if (i >= 0) {
                Text.push_back(static_cast<char>(b));
                if (Text.size() == Prefixes[i].size()) {
                    State = TState::Url;
                    PrefixIndex = i;
                }
                return;
            }
            State = TState::Idle;
            break; // look at the byte again from idle
        }
        case TState::Url:
            // Space, control bytes, parentheses and anything above 126 end a URL.
            if (b >= 33 && b <= 126 && b != '(' && b != ')') {
                Text.push_back(static_cast<char>(b));
                return;
            }
            End();
            break;
        case TState::Domain:
            if (IsAsciiAlnum(b) || b == '_' || b == '.') {
                if (b == '.') DomainDot = true;
                Text.push_back(static_cast<char>(b));
                return;
            }
            End();
            break;
        case TState::Idle:
            break;
        }
        Idle(row, line, col, b);
    }

    void Idle(const TRow& row, int line, int col, std::uint8_t b) {
        if (PrefixGoingOn({}, b) >= 0) {
            State = TState::Prefix;
            Start(col, line);
            Text.push_back(static_cast<char>(b));
            return;
        }
        if (b != '@') return;
        int first = col;
        // Looks back only within this row, over bytes already passed while Idle.
        while (first > 0 && IsLocalPartByte(row.Cells[first - 1].Char))
            --first;
        // The leftmost byte may be the second half of a two-cell character
        // whose trail byte happens to be a letter.
        if (first < col && CellPartAt(row, Columns, first) == TCellPart::Trail) ++first;
        // At least three local-part bytes are needed: "abc@" starts a domain, "ab@" is ignored.
        if (col - first < 3) return;
        State = TState::Domain;
        DomainDot = false;
        Start(first, line);
        for (int c = first; c <= col; ++c)
            Text.push_back(static_cast<char>(row.Cells[c].Char));
    }

    void Start(int col, int line) {
        StartCol = col;
        StartLine = line;
        Text.clear();
    }

    void Record(int kind) {
        if (!TrimLinkText(Text, kind)) return;
        Links.push_back(THyperlinkInfo{StartCol, StartLine, Text, kind});
    }

    int Columns;
    TState State = TState::Idle;
    int PrefixIndex = 0; // the prefix of the address being read (kept once complete)
    bool DomainDot = false;
    int StartCol = 0, StartLine = 0;
    std::string Text;
};

} // namespace

bool TrimLinkText(std::string& text, int kind) {
    while (!text.empty() && (text.back() == '.' || text.back() == ',' || text.back() == ';'))
        text.pop_back();
    if (kind == LinkEmail) {
        auto at = text.find('@');
        return at != std::string::npos && text.find('.', at) != std::string::npos;
    }
    for (auto p : Prefixes)
        if (text.starts_with(p)) return text.size() > p.size();
    return false;
}

std::vector<THyperlinkInfo> ScanLinks(std::span<const TRow* const> rows, int firstLine,
                                      int columns) {
    columns = std::clamp(columns, 1, RowCells);
    TScanner s(columns);
    int line = firstLine;
    for (const TRow* row : rows) {
        // A null row ends any address, so nothing joins across it. line still advances, so later
        // rows keep their buffer indexes.
        if (row)
            s.Row(*row, line);
        else
            s.End();
        ++line;
    }
    s.End();
    return std::move(s.Links);
}

bool LinkCovers(const THyperlinkInfo& link, int col, int line, int columns) {
    if (columns <= 0 || line < link.Line) return false;
    // Cells are counted in one run, line x columns + col, one per text byte; this holds because
    // two-cell characters never enter a link. With 80 columns, a 6-byte link at (78, 5) covers
    // (78, 5), (79, 5) and (0..3, 6).
    long first = static_cast<long>(link.Line) * columns + link.Col;
    long cell = static_cast<long>(line) * columns + col;
    if (col < 0 || col >= columns) return false;
    return cell >= first && cell < first + static_cast<long>(link.Text.size());
}

} // namespace screen
