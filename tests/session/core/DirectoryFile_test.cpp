/*
 * Tests how address-book sites are read from and written to an INI text held as Big5 bytes. A
 * fixture book is read into TSite values, with defaults for keys that are missing or out of range.
 * The tests then check that an unchanged save keeps the section's bytes, that a new section
 * follows a fixed key order, that each write group touches only its keys, that the default site is
 * created once, and that edits through TDirectoryFile stay private to the user and leave the file
 * unchanged on failure. The helpers load the fixture, split saved text into one section's lines,
 * and build a site with every key moved off its default.
 */
#include "session/core/DirectoryFile.h"

#include "platform/core/Big5.h"
#include "platform/core/Files.h"
#include "session/core/ProfileEdit.h"
#include "session/core/StrCrypt.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

using namespace session;
using testsupport::FixturePath;
using testsupport::TScratchFolder;

namespace {

// The book stores Big5, so UTF-8 literals are converted before they are compared.
std::string B5(const char* utf8) {
    return win::Utf8ToBig5(utf8);
}

win::TIniText Fixture() {
    return win::TIniText(TScratchFolder::Read(FixturePath("addressbook/Directory.ini")));
}

// The lines of a section as the file holds them.
std::vector<std::string> SectionLines(const std::string& bytes, const std::string& section) {
    std::vector<std::string> out;
    bool in = false;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        std::string line = bytes.substr(start, end - start);
        // When no CRLF remains, substr takes the rest and start jumps to the end, which ends the
        // loop.
        start = end == std::string::npos ? bytes.size() : end + 2;
        if (!line.empty() && line[0] == '[') {
            in = line == "[" + section + "]";
            continue;
        }
        if (in && !line.empty()) out.push_back(line);
    }
    return out;
}

// A site with every key away from what an empty section reads as.
TSite ChangedSite() {
    TSite s;
    s.Hostname = "127.0.0.2";
    s.Port = "2424";
    s.FontName = B5("標楷體");
    s.FontSize = 19;
    s.FontBold = true;
    s.FontItalic = true;
    s.Row = "31";
    s.Column = "101";
    s.SpaceV = 4;
    s.LocalEcho = true;
    s.Monochrome = true;
    s.AutoWrap = true;
    s.Hyperlink = false;
    s.KeyType = "Vt100";
    s.Login = true;
    s.TriggerStr = B5("請輸入代號");
    s.LoginText = B5("guest^M乞丐^M");
    s.ForeAutoSendKey = true;
    s.BackAutoSendKey = true;
    s.SendKeyInterval = 301;
    s.AutoSendKey = "xyz  ";
    s.Picture = true;
    s.PictureFilename = "/pic/site.png";
    s.PictureStyle = 1;
    s.Color = 16711681;
    s.Transparent = true;
    s.Transparency = 36;
    s.Check = true;
    return s;
}

} // namespace

TEST(DirectoryFile, NamesOfTheBook) {
    // The default site's name is 13 bytes starting with 0xFF, and it is shown under its own Big5
    // label.
    EXPECT_EQ(DefaultSiteName().size(), 13u);
    EXPECT_EQ(DefaultSiteName()[0], '\xFF');
    EXPECT_EQ(SiteDisplayName(DefaultSiteName()), B5("【預設位址】"));
    EXPECT_TRUE(IsSettingSection("*SETTING*"));
    // The size steps at 1152 and at 800: 1152 gives 21, 1151 and 1024 give 17, 800 gives 13 and
    // 799 gives 9.
    EXPECT_EQ(DefaultFontSizeForWidth(1152), 21);
    EXPECT_EQ(DefaultFontSizeForWidth(1151), 17);
    EXPECT_EQ(DefaultFontSizeForWidth(1024), 17);
    EXPECT_EQ(DefaultFontSizeForWidth(800), 13);
    EXPECT_EQ(DefaultFontSizeForWidth(799), 9);
}

TEST(DirectoryFile, NumberedAliasNeverNamesAnotherHost) {
    std::set<std::string> taken;
    // Each result joins the taken set, so later calls see every earlier name as used.
    auto number = [&](const std::string& a) {
        std::string n = NumberedAlias(a, [&](const std::string& x) { return taken.count(x) > 0; });
        taken.insert(n);
        return n;
    };
    for (const char* a : {"127.0.0.1", "::1", "bbs.host.test", "site9", "site"})
        EXPECT_EQ(number(a), a) << "free names stay";
    EXPECT_EQ(number("127.0.0.1"), "127.0.0.1 (2)");
    EXPECT_EQ(number("127.0.0.1 (2)"), "127.0.0.1 (3)") << "a numbered copy counts from its host";
    EXPECT_EQ(number("::1"), "::1 (2)");
    EXPECT_EQ(number("bbs.host.test"), "bbs.host.test (2)");
    // Other names have their trailing digits replaced by the lowest free number from 1: "site9"
    // becomes "site1", then "site" skips the taken site1 and becomes "site2".
    EXPECT_EQ(number("site9"), "site1");
    EXPECT_EQ(number("site"), "site2") << "site1 is taken";
    for (const char* host : {"127.0.0.1", "10.0.0.255", "::1", "fe80::1%eth0", "a-b.host.test"})
        EXPECT_TRUE(AliasReadsAsHost(host)) << host;
    for (const char* name : {"site9", "my bbs", "127.0.0.1 (2)", "", "...", "\xA4\xA4.bbs"})
        EXPECT_FALSE(AliasReadsAsHost(name)) << name;
}

TEST(DirectoryFile, FixtureLoads) {
    win::TIniText t = Fixture();
    std::vector<std::string> aliases = SiteAliases(t);
    // The fixture holds four site sections, with the default site last.
    ASSERT_EQ(aliases.size(), 4u);
    // 乙 (A4 41) and 兀 (A4 61) differ only in a second byte that looks like
    // a letter: two sites. 包也 ends in a "]" second byte.
    EXPECT_EQ(aliases[0], B5("乙站"));
    EXPECT_EQ(aliases[1], B5("兀站"));
    EXPECT_EQ(aliases[2], B5("包也"));
    EXPECT_EQ(aliases[3], DefaultSiteName());

    // The third argument is the font size used when the section has none: 13 is overridden here by
    // the stored 17, while the later reads get 21 and 9 back.
    TSite s = ReadSite(t, B5("乙站"), 13);
    EXPECT_EQ(s.Hostname, "127.0.0.1");
    EXPECT_EQ(s.Port, "2323");
    EXPECT_EQ(s.FontName, B5("細明體"));
    EXPECT_EQ(s.FontSize, 17);
    EXPECT_TRUE(s.FontBold);
    EXPECT_EQ(s.Rows(), 30);
    EXPECT_EQ(s.Columns(), 100);
    EXPECT_EQ(s.KeyType, "Vt100");
    EXPECT_TRUE(s.Login);
    EXPECT_EQ(s.TriggerStr, B5("請輸入代號"));
    EXPECT_EQ(s.LoginText, B5("guest^M乞丐^M"));
    // The stored text and its length key together restore the trailing blank.
    EXPECT_EQ(s.AutoSendKey, "abc ") << "padded to AutoSendKeyLen";
    EXPECT_EQ(s.SendKeyInterval, 300);
    EXPECT_EQ(s.PictureStyle, 2);
    EXPECT_EQ(s.Color, 16711680);
    EXPECT_EQ(s.Transparency, 35);
    EXPECT_TRUE(s.Check);
    EXPECT_EQ(ReadDirectoryPassword(t), "secret");
}

TEST(DirectoryFile, MissingAndBadValuesReadAsDefaults) {
    win::TIniText t = Fixture();
    TSite u = ReadSite(t, B5("兀站"), 21);
    EXPECT_EQ(u.Port, "23");
    EXPECT_EQ(u.FontName, B5("細明體"));
    EXPECT_EQ(u.FontSize, 21);
    EXPECT_TRUE(u.Hyperlink);
    EXPECT_EQ(u.KeyType, "Default");
    EXPECT_EQ(u.LoginText, "") << "an undecodable LoginKey reads empty";
    EXPECT_EQ(u.AutoSendKey, "\\x00");
    EXPECT_EQ(u.SendKeyInterval, 60);
    EXPECT_EQ(u.PictureStyle, 3);
    EXPECT_EQ(u.Transparency, 20);

    TSite b = ReadSite(t, B5("包也"), 9);
    EXPECT_EQ(b.Row, "24");
    EXPECT_EQ(b.Rows(), 24);
    // Out-of-range numbers fall back to their defaults: SpaceV to 0, the interval to 60, and the
    // font size to the size passed in.
    EXPECT_EQ(b.SpaceV, 0) << "outside 0..50";
    EXPECT_EQ(b.SendKeyInterval, 60) << "outside 1..3600";
    EXPECT_EQ(b.FontSize, 9) << "outside 1..200";

    // A hand-edited huge length pads only up to the limit.
    win::TIniText h("[x]\r\nAutoSendKey=a\r\nAutoSendKeyLen=2000000000\r\n");
    // Padding stops at kMaxAutoSendKeyLen instead of following the two-billion length.
    EXPECT_EQ(ReadSite(h, "x", 9).AutoSendKey.size(), std::size_t(kMaxAutoSendKeyLen));
    win::TIniText shorter("[x]\r\nAutoSendKey=abcdef\r\nAutoSendKeyLen=2\r\n");
    // A length shorter than the text never cuts it.
    EXPECT_EQ(ReadSite(shorter, "x", 9).AutoSendKey, "abcdef");
}

TEST(DirectoryFile, SiteSavedUnchangedKeepsItsBytes) {
    const std::string original = TScratchFolder::Read(FixturePath("addressbook/Directory.ini"));
    win::TIniText t(original);
    const std::string alias = B5("乙站");
    TSite s = ReadSite(t, alias, 13);
    WriteSite(t, alias, s, sgSite);
    std::string saved = t.Text();
    auto before = SectionLines(original, alias), after = SectionLines(saved, alias);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        // LoginKey lines are compared after decoding rather than byte for byte; every other line
        // must match exactly.
        if (before[i].rfind("LoginKey=", 0) == 0) {
            EXPECT_EQ(DecodeStoredKey(after[i].substr(9)), s.LoginText);
            continue;
        }
        EXPECT_EQ(before[i], after[i]);
    }
    // Other sections untouched.
    EXPECT_EQ(SectionLines(original, B5("包也")), SectionLines(saved, B5("包也")));
}

TEST(DirectoryFile, NewSiteWritesEveryKeyInOrderAndKeepsBlanks) {
    win::TIniText t;
    TSite s;
    s.Hostname = "127.0.0.1";
    s.FontName = B5("細明體");
    s.FontSize = 17;
    // Leading and trailing blanks and quotes must read back unchanged.
    s.TriggerStr = "ls ";
    s.KeyType = " spaced";
    s.AutoSendKey = "abc ";
    s.PictureFilename = "'quoted'";
    WriteSite(t, "site", s, sgSite);
    // Keys come back in the order the section holds them.
    std::vector<std::string> keys = t.Keys("site");
    const std::vector<std::string> order = {"Hostname",
                                            "Port",
                                            "Font.Name",
                                            "Font.Size",
                                            "Font.Bold",
                                            "Font.Italic",
                                            "Row",
                                            "Column",
                                            "SpaceV",
                                            "LocalEcho",
                                            "Monochrome",
                                            "AutoWrap",
                                            "Hyperlink",
                                            "KeyType",
                                            "Login",
                                            "TriggerStr",
                                            "LoginKey",
                                            "ForeAutoSendKey",
                                            "BackAutoSendKey",
                                            "SendKeyInterval",
                                            "AutoSendKey",
                                            "AutoSendKeyLen",
                                            "Picture",
                                            "PictureFilename",
                                            "PictureStyle",
                                            "Color",
                                            "Transparent",
                                            "Transparency"};
    EXPECT_EQ(keys, order);
    win::TIniText back(t.Text());
    TSite r = ReadSite(back, "site", 9);
    EXPECT_EQ(r.TriggerStr, "ls ");
    EXPECT_EQ(r.KeyType, " spaced");
    EXPECT_EQ(r.AutoSendKey, "abc ");
    EXPECT_EQ(r.PictureFilename, "'quoted'");
    std::string v;
    back.Find("site", "AutoSendKeyLen", &v);
    EXPECT_EQ(v, "4");
    // The file holds AutoSendKey without its trailing blank, and AutoSendKeyLen=4 brings it back.
    EXPECT_NE(t.Text().find("AutoSendKey=abc\r\n"), std::string::npos)
        << "the anti-idle string stays as files hold it, its blank restored by the length";
}

TEST(DirectoryFile, SavedSiteBytesStayAsTheyWere) {
    // What the book held for an empty section read and saved, and for a site
    // with every key changed; both read back as they were saved ("Check" is
    // the list's own key: the site writers leave it).
    SetStoredKeyClock([] { return TStoredKeyTime{2024, 5, 17, 8, 30, 15, 250}; });
    const std::pair<const char*, TSite> cases[] = {
        {"settings/Directory-default.ini", ReadSite(win::TIniText(), "site", 13)},
        {"settings/Directory-changed.ini", ChangedSite()},
    };
    for (const auto& [file, s] : cases) {
        SCOPED_TRACE(file);
        win::TIniText t;
        WriteSite(t, "site", s, sgSite);
        EXPECT_EQ(t.Text(), TScratchFolder::Read(FixturePath(file)));
        TSite want = s;
        // Check is never written, so it reads back false.
        want.Check = false;
        EXPECT_EQ(ReadSite(win::TIniText(TScratchFolder::Read(FixturePath(file))), "site", 13),
                  want);
    }
    // Clears the fixed clock so later tests do not see it.
    SetStoredKeyClock({});
}

TEST(DirectoryFile, EveryKeyOfTheSiteTableRoundTripsAwayFromItsDefault) {
    // Each written key set away from what an empty section reads as (each to
    // its own value, so two keys read into each other's fields show): a key
    // left out of the reading or the writing comes back as its default.
    TSite s = SiteDefaults(13);
    const TSite defaults = s;
    const std::vector<TSiteKey> keys = SiteKeys(s);
    int n = 0;
    for (const TSiteKey& k : keys) {
        // Group 0 marks a key the writer leaves out. Such keys are not changed here and are
        // checked below to be absent from the file.
        if (k.Group == 0) continue;
        ++n;
        if (auto* b = std::get_if<bool*>(&k.Field)) **b = !**b;
        // An int with a range becomes Low plus the key's count, which keeps values distinct. For
        // example, a 1..200 key counted third gets 4. Without a range, the count is added to the
        // current value.
        if (auto* i = std::get_if<int*>(&k.Field)) **i = k.Low < k.High ? k.Low + n : **i + n;
        // Number texts get a digit appended, padded texts get two blanks, and other texts get "v"
        // plus the count, so no two keys share a value.
        if (k.Format == TSiteFormat::NumberText)
            *std::get<std::string*>(k.Field) += "1";
        else if (k.Format == TSiteFormat::PadLength)
            *std::get<std::string*>(k.Field) += "  ";
        else if (auto* t = std::get_if<std::string*>(&k.Field))
            **t += "v" + std::to_string(n);
    }
    win::TIniText t;
    WriteSite(t, "site", s, sgSite);
    const win::TIniText saved(t.Text());
    for (const TSiteKey& k : keys)
        EXPECT_EQ(saved.Find("site", k.Key, nullptr), k.Group != 0) << k.Key;
    // The count expects exactly one key of the table to be in group 0.
    EXPECT_EQ(saved.Keys("site").size(), keys.size() - 1);
    const TSite back = ReadSite(saved, "site", 13);
    EXPECT_EQ(back, s);
    EXPECT_NE(back, defaults);
    // The two added blanks survive the round trip through the length key.
    EXPECT_EQ(back.AutoSendKey.substr(back.AutoSendKey.size() - 2), "  ");
}

TEST(DirectoryFile, GroupsWriteOnlyTheirKeys) {
    win::TIniText t("[a]\r\nHostname=h\r\nFont.Size=9\r\nLocalEcho=0\r\n");
    TSite s;
    s.FontSize = 30;
    s.LocalEcho = true;
    s.Hostname = "changed";
    // sgOptions writes LocalEcho but leaves Font.Size and Hostname as the file had them, and adds
    // no LoginKey.
    WriteSite(t, "a", s, sgOptions);
    std::string v;
    t.Find("a", "Font.Size", &v);
    EXPECT_EQ(v, "9");
    t.Find("a", "Hostname", &v);
    EXPECT_EQ(v, "h");
    t.Find("a", "LocalEcho", &v);
    EXPECT_EQ(v, "1");
    EXPECT_FALSE(t.Find("a", "LoginKey", nullptr));
}

TEST(DirectoryFile, DefaultSiteCreatedOnce) {
    // The setting section is not listed as a site, so the book starts with no sites.
    win::TIniText t("[*Setting*]\r\nItemIndex=x\r\n");
    std::mt19937 rng(1);
    // The first call creates the default site with the given host and port 23, writes only those
    // two keys, and returns true.
    EXPECT_TRUE(EnsureDefaultSite(t, {"127.0.0.1"}, rng));
    EXPECT_EQ(SiteAliases(t), std::vector<std::string>{DefaultSiteName()});
    EXPECT_EQ(t.Keys(DefaultSiteName()), (std::vector<std::string>{"Hostname", "Port"}));
    TSite d = ReadSite(t, DefaultSiteName(), 9);
    EXPECT_EQ(d.Hostname, "127.0.0.1");
    EXPECT_EQ(d.Port, "23");
    // Once the section exists, the call returns false and keeps the first host.
    EXPECT_FALSE(EnsureDefaultSite(t, {"127.0.0.2"}, rng));
    win::TIniText deleted = t;
    deleted.EraseSection(DefaultSiteName());
    // Erasing the section makes the next call create it again.
    EXPECT_TRUE(EnsureDefaultSite(deleted, {"127.0.0.2"}, rng));
}

TEST(DirectoryFile, FileEditsAreAtomicAndPrivate) {
    TScratchFolder dir;
    TDirectoryFile file(dir.File("Directory.ini"));
    // A missing file reads as an empty book.
    EXPECT_TRUE(SiteAliases(file.Read()).empty()) << "a missing file reads empty";
    TSite s;
    s.Hostname = "127.0.0.1";
    file.Edit([&](win::TIniText& t) { WriteSite(t, "a", s, sgSite); });
    struct stat st {};
    ASSERT_EQ(stat(file.Path().c_str(), &st), 0);
    // The file is created with mode 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a new book is the user's alone";

    // A read-only book: the edit throws and nothing changes.
    std::string before = TScratchFolder::Read(file.Path());
    chmod(file.Path().c_str(), 0400);
    // A process that can write despite mode 0400 (such as root) skips the check.
    if (access(file.Path().c_str(), W_OK) != 0) {
        EXPECT_THROW(file.Edit([&](win::TIniText& t) { WriteSite(t, "b", s, sgSite); }),
                     win::EFileError);
        EXPECT_EQ(TScratchFolder::Read(file.Path()), before);
    }
    // Write permission is restored for the edits below and for removing the folder.
    chmod(file.Path().c_str(), 0600);
    // Binary junk reads without failing; an edit keeps the junk lines.
    TScratchFolder::Write(file.Path(), std::string("\x00\xFF[\r\n=\x01\r\n", 9));
    EXPECT_NO_THROW(ReadSite(file.Read(), "a", 9));
    // An sgHost write into the junk file still leaves a host that reads back.
    file.Edit([&](win::TIniText& t) { WriteSite(t, "a", s, sgHost); });
    EXPECT_EQ(ReadSite(file.Read(), "a", 9).Hostname, "127.0.0.1");
}
