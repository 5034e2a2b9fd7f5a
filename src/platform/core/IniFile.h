// Profile (ini) files: "[section]" lines and "key=value" lines, read and
// written as raw bytes (Big5 names and values pass untouched).
//
// Matching and reading follow the profile rules the stored files were made
// with: section and key names compare without regard to ASCII letter case
// (the second byte of a Big5 pair is never folded, so two characters that
// differ only there stay different); names and values lose surrounding blanks
// and a value loses one pair of surrounding quotes; a missing key gives the
// caller's default; sections and keys are listed in file order. Lines are
// read with CR LF, LF or CR ends and written with CR LF.
//
// A file is opened for one operation and closed at once. Every write replaces
// the whole file atomically (a temporary file beside it, then a rename), so a
// failed write leaves the old file as it was; a file that exists but cannot
// be read is never overwritten.
#pragma once
#include "platform/core/Files.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace win {

// A write of a profile file failed; the message names the file and the cause.
using EIniFileException = EFileError;

// Case-insensitive comparison of names as the profile rules do it.
bool SameProfileName(std::string_view a, std::string_view b);

// The text as a whole integer (optional sign, decimal digits, or hex after
// "0x" or "$"), or def when it is anything else, empty included.
int StrToIntDef(std::string_view text, int def);
// Leading decimal digits with an optional sign; whatever follows is ignored
// and text without digits gives 0. Out-of-range values saturate.
int LeadingInt(std::string_view text);

// The contents of one profile file, parsed. Lines that are neither sections
// nor keys (comments, blank lines, keys before any section) are kept as they
// were, so rewriting changes only what was asked for.
class TIniText {
public:
    TIniText() = default;
    explicit TIniText(std::string_view bytes) { Parse(bytes); }
    void Parse(std::string_view bytes);
    // The file's bytes, every line ended by CR LF.
    std::string Text() const;

    // Sections and keys are indexed as the text is parsed, so reading every
    // key of a file costs O(N). Finds a key; sections that share a name read
    // as one.
    bool Find(std::string_view section, std::string_view key, std::string* value) const;
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(std::string_view section) const;
    bool HasSection(std::string_view section) const;

    // Sets a key: replaces the value of an existing key, else adds the key at
    // the end of its section, adding the section at the end of the file when
    // needed. CR, LF and NUL in names and values become blanks so one write
    // can never add lines. Throws EIniFileException for a key name that
    // cannot be written (empty, or holding "=", or starting with "[" or ";").
    // Costs the same however big the file is (amortised): a new key moves
    // only the blank lines that end its section.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes every line of the key; false when it was not there.
    bool DeleteKey(std::string_view section, std::string_view key);
    // Removes every line of every key of the section for which drop(name)
    // is true; returns how many lines went. Costs the section's size.
    std::size_t DeleteKeys(std::string_view section,
                           const std::function<bool(std::string_view)>& drop);
    // Removes every section of that name with its lines; false when none.
    bool EraseSection(std::string_view section);

    // How many times the index was built from the whole text (tests count
    // the scans): once per parse.
    int IndexBuilds() const { return FIndexBuilds; }

private:
    enum class TKind : unsigned char { Other, Section, Key };
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // One line as it stands in the file: its bytes lie in FBytes; the
    // trimmed name and the trimmed, unquoted value are spans of them.
    struct TLine {
        std::uint64_t At = 0;
        std::uint32_t Len = 0, NameAt = 0, NameLen = 0, ValueAt = 0, ValueLen = 0;
        TKind Kind = TKind::Other;
    };
    // The lines from one section header up to the next (block 0: the lines
    // before the first header). Blocks of one name are chained in file order.
    struct TBlock {
        std::vector<TLine> Lines;
        std::uint32_t Head = kNone; // the first block of the name (kNone: block 0, or erased)
        std::uint32_t Next = kNone; // the next block of the same name
        std::uint32_t Last = kNone; // in the first block: the chain's last
        std::uint32_t KeyLines = 0; // in the first block: key lines of the chain
    };
    // A slot of an open-addressing table: sections by name (Line unused),
    // and the keys of a big section by name, each pointing at the first line
    // of the name.
    struct TSlot {
        std::uint64_t Hash = 0;
        std::uint32_t Block = kNone; // kNone: free; kDead: removed
        std::uint32_t Line = 0;
    };
    static constexpr std::uint32_t kDead = 0xFFFFFFFEu;
    struct TTable {
        std::vector<TSlot> Slots;
        std::size_t Used = 0; // live and removed slots
    };
    // A key's place; Block == kNone when there is none.
    struct TAt {
        std::uint32_t Block = kNone, Line = 0;
    };

    std::string_view Raw(const TLine& l) const {
        return std::string_view(FBytes).substr(l.At, l.Len);
    }
    std::string_view Name(const TLine& l) const { return Raw(l).substr(l.NameAt, l.NameLen); }
    std::string_view Value(const TLine& l) const { return Raw(l).substr(l.ValueAt, l.ValueLen); }
    std::string_view SectionName(std::uint32_t block) const;
    TLine Scan(std::uint64_t at, std::uint32_t len) const;
    TLine Append(std::string_view raw);
    std::uint32_t FindSection(std::string_view section) const;
    TAt FindKey(std::uint32_t first, std::string_view key) const;
    void AddSection(std::uint32_t block);
    void IndexKeys(std::uint32_t first);
    static void Put(TTable& table, const TSlot& slot);

    std::string FBytes;
    std::vector<TBlock> Blocks{1};
    TTable FSections;
    // Sections of many keys have a key table of their own (by first block);
    // a small one is searched line by line, which is quicker there.
    std::unordered_map<std::uint32_t, TTable> FBigSections;
    int FIndexBuilds = 0;
};

// A profile file by name, in the shape the forms use. Reading never fails
// (a missing or unreadable file reads as empty); writing throws
// EIniFileException when the file cannot be written. Writes from several
// threads of the process are serialised.
class TIniFile {
public:
    explicit TIniFile(std::string fileName) : FFileName(std::move(fileName)) {}
    const std::string& FileName() const { return FFileName; }

    std::string ReadString(std::string_view section, std::string_view ident,
                           std::string_view def) const;
    // StrToIntDef of the value: a value that is not a whole number gives def.
    int ReadInteger(std::string_view section, std::string_view ident, int def) const;
    // True for any non-zero integer; a value that is not a number gives def.
    bool ReadBool(std::string_view section, std::string_view ident, bool def) const;
    // Key names of a section, in file order, each once.
    std::vector<std::string> ReadSection(std::string_view section) const;
    // Section names in file order, each once.
    std::vector<std::string> ReadSections() const;
    // "key=value" for every key of a section, values as read.
    std::vector<std::string> ReadSectionValues(std::string_view section) const;
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view ident) const;

    void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view ident, int value);
    // Written as "1" or "0".
    void WriteBool(std::string_view section, std::string_view ident, bool value);
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view ident);

private:
    TIniText Load() const;
    template <class F> void Update(F change);
    std::string FFileName;
};

// The profile functions by file name. The integer reader takes the leading
// digits of the value (0 when there are none) and def for a missing key.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view def, const std::string& fileName);
int GetPrivateProfileInt(std::string_view section, std::string_view key, int def,
                         const std::string& fileName);
// key == nullptr erases the section; value == nullptr deletes the key.
// False when the file could not be written.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& fileName);

} // namespace win
