/*
 * Reads and rewrites INI-style profile text. TIniText keeps every byte of a file in one growing
 * store, FBytes, and describes each line by offsets (TLine), grouped into blocks: block 0 for
 * lines before the first header, then one block per header line. Blocks with the same section name
 * are chained through Head, Next and Last. Names are found through open-addressed hash tables:
 * FSections for first blocks, and FBigSections for the keys of names with more than kBigSection
 * key lines. TIniFile parses the file afresh for each read and, for each write, rereads, changes
 * and atomically replaces it; the profile functions wrap TIniFile.
 */
#include "platform/core/IniFile.h"

#include "platform/core/Big5.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>

namespace win {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Only spaces and tabs; CR never reaches here from Parse, whose line split drops it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// One pair of matching quotes goes: "'a'" gives "a", while "'a" and "'a\"" stay as they are, and a
// lone quote stays because the size must be at least 2.
std::string_view Unquote(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

// Only A to Z fold; bytes above 0x7F stay as they are, so no locale changes a comparison.
unsigned char FoldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// A name as it goes into the file: one line, no surrounding blanks.
std::string CleanName(std::string_view s) {
    std::string out(Trim(s));
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    // Trimmed again because the replaced line ends may leave new blanks at the ends: "a\n" becomes
    // "a " and then "a".
    return std::string(Trim(out));
}

// Unlike a name, a value keeps its blanks at both ends; only line breaks and NUL turn into spaces,
// so it stays on one line.
std::string CleanValue(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    return out;
}

} // namespace

bool SameProfileName(std::string_view a, std::string_view b) {
    a = Trim(a);
    b = Trim(b);
    // Equal sizes after the trim let both names be walked with one index, so a Big5 pair in a
    // starts where the one in b does.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // A lead byte at the very end has no second byte and folds like any other byte.
        if (IsBig5Lead(x) && i + 1 < a.size()) {
            // A pair compares byte for byte: its second byte may look like
            // an ASCII letter but is part of a different character.
            if (x != y || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (FoldAscii(x) != FoldAscii(y)) {
            return false;
        }
    }
    return true;
}

int StrToIntDef(std::string_view text, int def) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // "$" alone is no hex number (size must exceed 1); "0x" alone stays decimal and fails on the
    // "x".
    if (text.size() > 1 && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return def;
    std::uint64_t v = 0;
    for (char c : text) {
        // Letters a to f give 10 to 15 even in decimal, where the check below rejects them; any
        // other character gives 99 and always fails.
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : 99;
        if (d >= base) return def;
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        // Checked after every digit so v never overflows 64 bits: "$100000000" and "4294967296"
        // give def.
        if (v > 0xFFFFFFFFull) return def;
    }
    if (base == 16) {
        // Hex spells the 32 bits: "$FFFFFFFF" is -1, as colour values are kept.
        auto bits = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        return negative ? static_cast<int>(-static_cast<std::int64_t>(bits)) : bits;
    }
    if (negative) {
        // One more than INT_MAX is allowed here: "-2147483648" gives INT_MIN.
        if (v > static_cast<std::uint64_t>(INT_MAX) + 1) return def;
        return static_cast<int>(-static_cast<std::int64_t>(v));
    }
    if (v > static_cast<std::uint64_t>(INT_MAX)) return def;
    return static_cast<int>(v);
}

// Takes the digits up to the first non-digit and clamps where StrToIntDef fails: "12abc" gives 12,
// "abc" gives 0 and "99999999999" gives INT_MAX.
int LeadingInt(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // v stops growing once past INT_MAX + 1, so a long run of digits cannot overflow 64 bits;
        // the clamps below then choose the limit.
        if (v <= static_cast<std::int64_t>(INT_MAX) + 1) v = v * 10 + (c - '0');
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// ---- TIniText ---------------------------------------------------------------

namespace {

// Spreads the high bits of h into the low ones, which the tables use to pick a slot (hash & mask).
std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// A hash of the name trimmed, ASCII letters folded to lower case and Big5
// pairs as they are: names that SameProfileName calls equal hash alike.
std::uint64_t FoldHash(std::string_view name) {
    name = Trim(name);
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (std::size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        if (IsBig5Lead(c) && i + 1 < name.size()) {
            h = (h ^ c) * 0x100000001b3ULL;
            c = static_cast<unsigned char>(name[++i]);
        } else {
            c = FoldAscii(c);
        }
        h = (h ^ c) * 0x100000001b3ULL;
    }
    // The length is mixed in as well, so names that differ only in size are less likely to share a
    // hash.
    return Mix(h ^ name.size());
}

// Above this many key lines a section gets a key table of its own.
constexpr std::uint32_t kBigSection = 48;

} // namespace

TIniText::TLine TIniText::Scan(std::uint64_t at, std::uint32_t len) const {
    TLine line;
    line.At = at;
    line.Len = len;
    const std::string_view all = Raw(line);
    // Offsets are kept from the start of the line rather than pointers, since FBytes may move its
    // bytes whenever Append grows it.
    const auto rel = [&](std::string_view part) {
        return static_cast<std::uint32_t>(part.data() - all.data());
    };
    std::string_view t = Trim(all);
    // Blank lines and ";" comments keep the kind TLine starts with; they stay in the text and are
    // never found as keys.
    if (t.empty() || t.front() == ';') return line;
    if (t.front() == '[') {
        // The name ends at the last "]": a Big5 name may hold "]" as the
        // second byte of a pair.
        std::string_view body = t.substr(1);
        // "[a]b]" gives the name "a]b"; with no "]" at all, everything after "[" is the name.
        auto close = body.rfind(']');
        if (close != std::string_view::npos) body = body.substr(0, close);
        body = Trim(body);
        line.Kind = TKind::Section;
        line.NameAt = rel(body);
        line.NameLen = static_cast<std::uint32_t>(body.size());
        return line;
    }
    // "=" (0x3D) is never the second byte of a Big5 pair.
    auto eq = t.find('=');
    // A line without "=" is neither key nor header; it is kept and written back unchanged.
    if (eq == std::string_view::npos) return line;
    std::string_view name = Trim(t.substr(0, eq));
    if (name.empty()) return line;
    std::string_view value = Unquote(Trim(t.substr(eq + 1)));
    line.Kind = TKind::Key;
    line.NameAt = rel(name);
    line.NameLen = static_cast<std::uint32_t>(name.size());
    // "a=", "a=''" and "a=\"\"" all read as an empty value, with ValueAt 0.
    line.ValueAt = value.empty() ? 0 : rel(value);
    line.ValueLen = static_cast<std::uint32_t>(value.size());
    return line;
}

// A new or rewritten line: its bytes go to the end of the store.
TIniText::TLine TIniText::Append(std::string_view raw) {
    // Bytes of a line this replaces stay in FBytes unused; only Parse starts the store afresh.
    const std::uint64_t at = FBytes.size();
    FBytes += raw;
    return Scan(at, static_cast<std::uint32_t>(raw.size()));
}

std::string_view TIniText::SectionName(std::uint32_t block) const {
    // A header block's first line is its header; block 0 has none, so only block numbers from the
    // tables or Head chains come here.
    return Name(Blocks[block].Lines.front());
}

void TIniText::Put(TTable& table, const TSlot& slot) {
    // Used counts every slot ever filled, dead ones included, so a rebuild also sweeps them out.
    // The first Put on an empty table makes 16 slots; with 16 slots, the Put that finds Used at 8
    // rebuilds, and with 8 live entries the new size is 64, the first doubling of 16 that reaches
    // (8 + 1) * 4 = 36.
    if ((table.Used + 1) * 2 > table.Slots.size()) {
        // Grow (or sweep out removed slots) keeping the load under a half.
        std::size_t live = 0;
        for (const TSlot& s : table.Slots)
            live += s.Block < kDead;
        std::size_t size = 16;
        while (size < (live + 1) * 4)
            size *= 2;
        std::vector<TSlot> old = std::move(table.Slots);
        table.Slots.assign(size, TSlot{});
        table.Used = 0;
        // Re-entering the live slots cannot trigger another rebuild: the new size is at least four
        // times live + 1.
        for (const TSlot& s : old)
            if (s.Block < kDead) Put(table, s);
    }
    const std::size_t mask = table.Slots.size() - 1;
    std::size_t i = slot.Hash & mask;
    // Linear probing; the first free or dead slot takes the entry. No equal entry is looked for,
    // so callers put only names not yet in the table.
    while (table.Slots[i].Block != kNone && table.Slots[i].Block != kDead)
        i = (i + 1) & mask;
    // Reusing a dead slot leaves Used as it is, since that slot was already counted.
    if (table.Slots[i].Block == kNone) ++table.Used;
    table.Slots[i] = slot;
}

std::uint32_t TIniText::FindSection(std::string_view section) const {
    const auto& slots = FSections.Slots;
    if (slots.empty()) return kNone;
    const std::uint64_t h = FoldHash(section);
    const std::size_t mask = slots.size() - 1;
    // The probe ends at a never-used slot; dead slots are stepped over so entries placed beyond
    // them stay reachable, and the hash check spares most name comparisons.
    for (std::size_t i = h & mask; slots[i].Block != kNone; i = (i + 1) & mask)
        if (slots[i].Block != kDead && slots[i].Hash == h &&
            SameProfileName(SectionName(slots[i].Block), section))
            return slots[i].Block;
    return kNone;
}

// The first line of the key in the blocks of the name that starts at first.
TIniText::TAt TIniText::FindKey(std::uint32_t first, std::string_view key) const {
    // Big names search their key table; others scan the blocks of the name in chain order,
    // skipping each header at index 0, so the first line of the key in file order wins.
    key = Trim(key);
    auto big = FBigSections.find(first);
    if (big != FBigSections.end()) {
        const auto& slots = big->second.Slots;
        const std::uint64_t h = FoldHash(key);
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = h & mask; slots[i].Block != kNone; i = (i + 1) & mask) {
            const TSlot& s = slots[i];
            if (s.Block != kDead && s.Hash == h &&
                SameProfileName(Name(Blocks[s.Block].Lines[s.Line]), key))
                return {s.Block, s.Line};
        }
        return {};
    }
    for (std::uint32_t b = first; b != kNone; b = Blocks[b].Next) {
        const auto& lines = Blocks[b].Lines;
        for (std::uint32_t i = 1; i < lines.size(); ++i)
            if (lines[i].Kind == TKind::Key && lines[i].NameLen == key.size() &&
                SameProfileName(Name(lines[i]), key))
                return {b, i};
    }
    return {};
}

// Indexes a new block whose first line is its header: the first of its name,
// or chained after the last block of that name.
void TIniText::AddSection(std::uint32_t block) {
    const std::string_view name = SectionName(block);
    const std::uint32_t first = FindSection(name);
    if (first == kNone) {
        // A first block is its own Head and, until more blocks of its name come, its own Last;
        // only first blocks enter FSections.
        Blocks[block].Head = Blocks[block].Last = block;
        Put(FSections, TSlot{FoldHash(name), block, 0});
        return;
    }
    Blocks[block].Head = first;
    // Later blocks of a repeated header join the end of the chain, so their keys are searched
    // after the earlier ones.
    Blocks[Blocks[first].Last].Next = block;
    Blocks[first].Last = block;
}

// Counts the key lines of the name's blocks and gives the name a key table
// of its own when they are many (dropping it when they are few).
void TIniText::IndexKeys(std::uint32_t first) {
    // Any old table goes first, since the line positions it holds may have moved (DeleteKeys).
    FBigSections.erase(first);
    std::uint32_t count = 0;
    for (std::uint32_t b = first; b != kNone; b = Blocks[b].Next)
        for (const TLine& l : Blocks[b].Lines)
            count += l.Kind == TKind::Key;
    Blocks[first].KeyLines = count;
    // With kBigSection key lines or fewer, FindKey scans the lines instead.
    if (count <= kBigSection) return;
    TTable table;
    for (std::uint32_t b = first; b != kNone; b = Blocks[b].Next) {
        const auto& lines = Blocks[b].Lines;
        for (std::uint32_t i = 1; i < lines.size(); ++i) {
            if (lines[i].Kind != TKind::Key) continue;
            // The first line of a name is the one found: later ones are not
            // entered.
            const std::string_view name = Name(lines[i]);
            const std::uint64_t h = FoldHash(name);
            bool seen = false;
            if (!table.Slots.empty()) {
                const std::size_t mask = table.Slots.size() - 1;
                // A fresh table has no dead slots, so the probe ends at the first free one.
                for (std::size_t k = h & mask; table.Slots[k].Block != kNone && !seen;
                     k = (k + 1) & mask) {
                    const TSlot& s = table.Slots[k];
                    seen =
                        s.Hash == h && SameProfileName(Name(Blocks[s.Block].Lines[s.Line]), name);
                }
            }
            if (!seen) Put(table, TSlot{h, b, i});
        }
    }
    FBigSections.emplace(first, std::move(table));
}

void TIniText::Parse(std::string_view bytes) {
    FBytes.assign(bytes);
    // Lines before the first header collect in block 0, which no table or chain holds.
    Blocks.assign(1, TBlock{});
    FSections = {};
    FBigSections.clear();
    ++FIndexBuilds;
    std::vector<std::uint32_t> big; // first blocks whose names have many keys
    const auto add = [&](std::size_t start, std::size_t end) {
        TLine l = Scan(start, static_cast<std::uint32_t>(end - start));
        if (l.Kind == TKind::Section) {
            // A finished block keeps no spare room: most sections are small.
            Blocks.back().Lines.shrink_to_fit();
            Blocks.emplace_back();
            Blocks.back().Lines.push_back(l);
            AddSection(static_cast<std::uint32_t>(Blocks.size() - 1));
            return;
        }
        TBlock& block = Blocks.back();
        block.Lines.push_back(l);
        // Key lines are counted on the name's first block. A name is noted once, when its count
        // passes kBigSection, and its table is built after the whole file is read, when all its
        // blocks are known.
        if (l.Kind == TKind::Key && block.Head != kNone &&
            ++Blocks[block.Head].KeyLines == kBigSection + 1)
            big.push_back(block.Head);
    };
    std::size_t start = 0;
    while (start < bytes.size()) {
        // CR, LF or CR LF ends a line: "a\r\nb" gives two lines, "a\r\rb" three with an empty
        // middle, and a final line end adds no line.
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            add(start, bytes.size());
            break;
        }
        add(start, end);
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
    }
    Blocks.back().Lines.shrink_to_fit();
    Blocks.shrink_to_fit();
    for (std::uint32_t first : big)
        IndexKeys(first);
}

// Every line is written with CR LF, whatever the file used, and the last line gets one too; the
// size is summed first so out is allocated once.
std::string TIniText::Text() const {
    std::size_t size = 0;
    for (const auto& b : Blocks)
        for (const auto& l : b.Lines)
            size += l.Len + 2;
    std::string out;
    out.reserve(size);
    for (const auto& b : Blocks)
        for (const auto& l : b.Lines) {
            out += Raw(l);
            out += "\r\n";
        }
    return out;
}

bool TIniText::Find(std::string_view section, std::string_view key, std::string* value) const {
    const std::uint32_t first = FindSection(section);
    if (first == kNone) return false;
    const TAt at = FindKey(first, key);
    if (at.Block == kNone) return false;
    // The value is copied only when asked for; ValueExists passes nullptr.
    if (value) *value = std::string(Value(Blocks[at.Block].Lines[at.Line]));
    return true;
}

std::vector<std::string> TIniText::Sections() const {
    std::vector<std::string> out;
    // Only first blocks have Head equal to their own number, so each name comes once, spelled as
    // in its first header, in file order.
    for (std::uint32_t b = 1; b < Blocks.size(); ++b)
        if (Blocks[b].Head == b) out.emplace_back(SectionName(b));
    return out;
}

std::vector<std::string> TIniText::Keys(std::string_view section) const {
    std::vector<std::string> out;
    const std::uint32_t first = FindSection(section);
    // For an unknown section first is kNone and the loop does not run: the result is empty.
    for (std::uint32_t b = first; b != kNone; b = Blocks[b].Next) {
        const auto& lines = Blocks[b].Lines;
        for (std::uint32_t i = 1; i < lines.size(); ++i) {
            if (lines[i].Kind != TKind::Key) continue;
            // Each name once: where its first line is this very line.
            const TAt at = FindKey(first, Name(lines[i]));
            if (at.Block == b && at.Line == i) out.emplace_back(Name(lines[i]));
        }
    }
    return out;
}

bool TIniText::HasSection(std::string_view section) const {
    return FindSection(section) != kNone;
}

void TIniText::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string k = CleanName(key);
    // The name must come back from Scan as a key: an "=" would split it, and a leading "[" or ";"
    // would make it a header or a comment.
    if (k.empty() || k.find('=') != std::string::npos || k.front() == '[' || k.front() == ';')
        throw EIniFileException("invalid key name \"" + k + "\"");
    const std::string v = CleanValue(value);
    const std::string s = CleanName(section);

    std::uint32_t first = FindSection(s);
    if (first != kNone) {
        const TAt at = FindKey(first, k);
        if (at.Block != kNone) {
            // Same name, same place: the index stays as it is.
            TLine& l = Blocks[at.Block].Lines[at.Line];
            // The line keeps the file's own spelling of the name and gets the new value.
            l = Append(std::string(Name(l)) + "=" + v);
            return;
        }
        // A new key goes after the last non-blank line of the first section
        // of that name, ahead of the blank lines that separate it from the
        // next; only those blank lines move.
        auto& lines = Blocks[first].Lines;
        // Example: header, "a=1", "", "" gives pos 2, so the new line goes in at index 2, ahead of
        // both blank lines. pos never goes below 1, so the header stays first.
        std::size_t pos = lines.size();
        while (pos > 1 && Trim(Raw(lines[pos - 1])).empty())
            --pos;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pos), Append(k + "=" + v));
        auto big = FBigSections.find(first);
        // Only blank lines sit after pos, so no key line moves and the slots already in a big
        // name's table stay right; only the new line is entered.
        if (big != FBigSections.end())
            Put(big->second, TSlot{FoldHash(k), first, static_cast<std::uint32_t>(pos)});
        // The insert that takes the count past kBigSection builds the key table.
        if (++Blocks[first].KeyLines == kBigSection + 1) IndexKeys(first);
        return;
    }
    auto& tail = Blocks.back().Lines;
    // The new section goes at the end of the file, after a blank line unless the last line is
    // already blank or there is no line at all.
    if (!tail.empty() && !Trim(Raw(tail.back())).empty()) tail.push_back(Append(""));
    Blocks.emplace_back();
    first = static_cast<std::uint32_t>(Blocks.size() - 1);
    Blocks.back().Lines.push_back(Append("[" + s + "]"));
    Blocks.back().Lines.push_back(Append(k + "=" + v));
    AddSection(first);
    // The name was not found above, so AddSection made this block a first block, with this one key
    // line.
    Blocks[first].KeyLines = 1;
}

bool TIniText::DeleteKey(std::string_view section, std::string_view key) {
    // Every line of that name in all blocks of the section goes, not only the one Find reads.
    return DeleteKeys(section, [&](std::string_view name) { return SameProfileName(name, key); }) >
           0;
}

std::size_t TIniText::DeleteKeys(std::string_view section,
                                 const std::function<bool(std::string_view)>& drop) {
    const std::uint32_t first = FindSection(section);
    if (first == kNone) return 0;
    std::size_t removed = 0;
    for (std::uint32_t b = first; b != kNone; b = Blocks[b].Next) {
        auto& lines = Blocks[b].Lines;
        // Each block's search starts at index 1, so the header stays; remove_if keeps the
        // remaining lines in order.
        const auto end = std::remove_if(lines.begin() + 1, lines.end(), [&](const TLine& l) {
            return l.Kind == TKind::Key && drop(Name(l));
        });
        removed += static_cast<std::size_t>(lines.end() - end);
        lines.erase(end, lines.end());
    }
    // Line positions have shifted, so the key table is rebuilt, or dropped when the count falls to
    // kBigSection or below.
    if (removed) IndexKeys(first);
    return removed;
}

bool TIniText::EraseSection(std::string_view section) {
    const std::uint32_t first = FindSection(section);
    if (first == kNone) return false;
    FBigSections.erase(first);
    auto& slots = FSections.Slots;
    // The section's entry is marked dead rather than free, so other entries further along the same
    // probe run stay reachable.
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = FoldHash(section) & mask; slots[i].Block != kNone; i = (i + 1) & mask)
        if (slots[i].Block == first) slots[i].Block = kDead;
    for (std::uint32_t b = first; b != kNone;) {
        const std::uint32_t next = Blocks[b].Next;
        // Emptied blocks keep their places, so the block numbers held in FSections and in other
        // chains stay valid.
        Blocks[b] = TBlock{};
        b = next;
    }
    // Emptied blocks at the end go; those in the middle stay empty (no
    // index entry points at them).
    while (Blocks.size() > 1 && Blocks.back().Lines.empty())
        Blocks.pop_back();
    return true;
}

// ---- TIniFile ---------------------------------------------------------------

TIniText TIniFile::Load() const {
    std::string bytes;
    try {
        ReadWholeFile(FFileName, bytes);
    } catch (const EFileError&) {
        // Reading never fails: an unreadable file reads as empty.
        bytes.clear();
    }
    return TIniText(bytes);
}

template <class F> void TIniFile::Update(F change) {
    // Read, change and replace is one step for the whole process, so two
    // threads writing keys of the same file never lose each other's key.
    static std::mutex updateMutex;
    std::lock_guard lock(updateMutex);
    std::string before;
    // An unreadable file throws here: rewriting it from nothing would lose
    // every key it holds.
    ReadWholeFile(FFileName, before);
    TIniText text(before);
    // A change that reports nothing done leaves the file untouched, as does one whose text comes
    // out byte for byte the same.
    if (!change(text)) return;
    std::string after = text.Text();
    if (after == before) return;
    WriteFileAtomic(FFileName, after);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view ident,
                                 std::string_view def) const {
    std::string value;
    // Each call reads and parses the whole file again.
    if (Load().Find(section, ident, &value)) return value;
    return std::string(def);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view ident, int def) const {
    std::string value;
    if (!Load().Find(section, ident, &value)) return def;
    // A value that is no whole number gives def: "12abc" gives def here, but 12 from
    // GetPrivateProfileInt.
    return StrToIntDef(value, def);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const {
    // Any nonzero number reads as true; "yes" is no number, so it reads as def.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
    return Load().Keys(section);
}

std::vector<std::string> TIniFile::ReadSections() const {
    return Load().Sections();
}

std::vector<std::string> TIniFile::ReadSectionValues(std::string_view section) const {
    TIniText text = Load();
    std::vector<std::string> out;
    // Keys gives each name once and Find reads its first line, so a repeated key yields a single
    // pair.
    for (const auto& key : text.Keys(section)) {
        std::string value;
        text.Find(section, key, &value);
        out.push_back(key + "=" + value);
    }
    return out;
}

bool TIniFile::SectionExists(std::string_view section) const {
    return Load().HasSection(section);
}

bool TIniFile::ValueExists(std::string_view section, std::string_view ident) const {
    return Load().Find(section, ident, nullptr);
}

void TIniFile::WriteString(std::string_view section, std::string_view ident,
                           std::string_view value) {
    Update([&](TIniText& t) {
        t.Set(section, ident, value);
        return true;
    });
}

void TIniFile::WriteInteger(std::string_view section, std::string_view ident, int value) {
    WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
    // Stored as "1" or "0", which ReadBool reads back as true or false.
    WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::EraseSection(std::string_view section) {
    Update([&](TIniText& t) { return t.EraseSection(section); });
}

void TIniFile::DeleteKey(std::string_view section, std::string_view ident) {
    Update([&](TIniText& t) { return t.DeleteKey(section, ident); });
}

// ---- profile functions ----------------------------------------------------

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view def, const std::string& fileName) {
    return TIniFile(fileName).ReadString(section, key, def);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int def,
                         const std::string& fileName) {
    // A missing file or key gives def; a value found always gives its leading digits, so "abc"
    // gives 0 and "$10" gives 0, not def.
    std::string value;
    std::string bytes;
    try {
        ReadWholeFile(fileName, bytes);
    } catch (const EFileError&) {
        bytes.clear();
    }
    if (!TIniText(bytes).Find(section, key, &value)) return def;
    return LeadingInt(value);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& fileName) {
    // A null section does nothing. A null key erases the whole section and a null value deletes
    // the key; an EFileError from reading or writing gives false.
    if (!section) return false;
    try {
        TIniFile ini(fileName);
        if (!key)
            ini.EraseSection(section);
        else if (!value)
            ini.DeleteKey(section, key);
        else
            ini.WriteString(section, key, value);
        return true;
    } catch (const EFileError&) {
        return false;
    }
}

} // namespace win
