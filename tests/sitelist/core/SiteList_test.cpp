// The site-list model: reading the tree from the lines, every edit through
// the one insert/erase road, and files that do not fit the grammar.
#include "sitelist/core/SiteList.h"
#include "sitelist/core/SiteListFixture.h"
#include "sitelist/core/SiteSearch.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace sitelist;

namespace {

// Maps each node index to its folder name.
std::vector<std::string> Names(const TSiteList& list, const std::vector<int>& nodes) {
    std::vector<std::string> out;
    for (int n : nodes)
        out.push_back(list.FolderName(n));
    return out;
}

// Lists the aliases of the sites that FillSiteList gives for one folder, in the order it returns
// them.
std::vector<std::string> Aliases(const TSiteList& list, int node) {
    std::vector<std::string> out;
    for (const auto& s : list.FillSiteList(node))
        out.push_back(s.Fields.Alias);
    return out;
}

// The tree as text: one "name: alias alias" entry per node, indented by depth.
std::string Shape(const TSiteList& list) {
    std::string out;
    for (int n = 0; n < list.NodeCount(); ++n) {
        // Each level of depth indents by two spaces, so a subfolder of a top-level folder starts
        // with two blanks.
        out += std::string(static_cast<std::size_t>(list.Node(n).Depth) * 2, ' ') +
               list.FolderName(n) + ":";
        for (const auto& a : Aliases(list, n))
            out += " " + a;
        out += "\n";
    }
    return out;
}

// Records what the observer hears and keeps a node-name mirror like a tree view.
struct TMirror : TSiteListObserver {
    // The constructor calls Reset itself, so Resets starts at 1, and any later count above 1 means
    // an edit asked for a full rebuild.
    explicit TMirror(TSiteList& l) : List(l) {
        List.SetObserver(this);
        Reset();
    }
    // Names are read from the list after the insert, so the observer must be told only once the
    // list has changed.
    void NodesInserted(int first, int count) override {
        for (int i = 0; i < count; ++i)
            Names.insert(Names.begin() + first + i, List.FolderName(first + i));
    }
    void NodesErased(int first, int count) override {
        Names.erase(Names.begin() + first, Names.begin() + first + count);
    }
    void NodeChanged(int node) override {
        Names[static_cast<std::size_t>(node)] = List.FolderName(node);
    }
    void Reset() override {
        ++Resets;
        Names.clear();
        for (int n = 0; n < List.NodeCount(); ++n)
            Names.push_back(List.FolderName(n));
    }
    // Only a reference is held, so the list must outlive the mirror.
    TSiteList& List;
    std::vector<std::string> Names;
    int Resets = 0;
};

} // namespace

TEST(SiteListGrammar, FourLineFileGivesFoldersSitesRemarksAndPorts) {
    // The remark is the rest of the line, so "x;y" stays a single remark.
    TSiteList list = Load("/A\r\n-//s1;h1;23;x;y\r\n-/B\r\n--//s2;h2;2323;\r\n");
    ASSERT_EQ(list.NodeCount(), 2);
    EXPECT_EQ(list.FolderName(0), "A");
    EXPECT_EQ(list.Node(1).Parent, 0);
    auto a = list.FillSiteList(0);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].Fields, (TSiteFields{"s1", "h1", "23", "x;y"}));
    auto b = list.FillSiteList(1);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].Fields.Port, "2323");
    EXPECT_EQ(b[0].Fields.Remark, "");

    TFolderScan s = list.ScanFolder(0);
    EXPECT_EQ(s.FirstSite, 1);
    EXPECT_EQ(s.FirstSubFolder, 2);
    EXPECT_EQ(s.FirstSubSite, 3);
    EXPECT_EQ(s.BlockEnd, 4);
}

TEST(SiteListFile, StrayAndBlankLinesStayInPlaceHiddenFromEveryWalk) {
    const std::string file = "stray first\r\n"
                             "/A\r\n"
                             "\r\n"
                             "-//s1;h;23;\r\n"
                             "---/too deep\r\n"
                             "---//orphan;h;23;\r\n"
                             "-/B\r\n"
                             "garbage\r\n"
                             "--//s2;h;23;\r\n"
                             "-//late;h;23;\r\n"
                             "/C\r\n";
    TSiteList list = Load(file);
    // A's site after B's block is A's.
    EXPECT_EQ(Shape(list), "A: s1 late\n  B: s2\nC:\n");
    EXPECT_EQ(list.Text(), file);
    // An empty search matches only the three sites in the tree, not the orphan line.
    EXPECT_EQ(SearchSites(list, "").size(), 3u);

    // Deleting B takes the lines of its block, stray ones included, and
    // leaves A's site that followed it.
    list.DeleteFolder(1);
    EXPECT_EQ(list.Text(), "stray first\r\n/A\r\n\r\n-//s1;h;23;\r\n---/too deep\r\n"
                           "---//orphan;h;23;\r\n-//late;h;23;\r\n/C\r\n");
    // A new site goes after the folder's last one and moves no other line.
    list.CreateSite(0);
    EXPECT_EQ(list.Line(7), "-//" + NewSiteAlias() + ";" + NewSiteAddress() + ";23;");
    EXPECT_EQ(list.Line(8), "/C");
}

// A folder's site may follow one of its subfolders: it is listed under the
// folder, ends the subfolder's block, and a folder line after it can only
// open a sibling of that subfolder.
TEST(SiteListFile, ASiteAfterASubfolderBelongsToItsFolder) {
    TSiteList list = Load("/A\r\n-/B\r\n--//b1;h;23;\r\n-//a2;h;23;\r\n--/X\r\n-/C\r\n"
                          "---//deep;h;23;\r\n/D\r\n");
    // "--/X" comes after A's site, which ended B's block, so it opens nothing; "---//deep" is one
    // level too deep for C, so it is hidden.
    EXPECT_EQ(Shape(list), "A: a2\n  B: b1\n  C:\nD:\n");
    EXPECT_EQ(list.OwnerOfSite(3), 0);
    EXPECT_EQ(list.BlockEnd(1), 3);
    EXPECT_EQ(list.ScanFolder(0).LastSite, 3);
    auto hits = SearchSites(list, "a2");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].FolderPath, "A");

    // Copying and deleting B leave A's site where it is.
    TMirror mirror(list);
    list.CopyFolder(1);
    // Node 2 is C, and an empty result means the paste was accepted.
    EXPECT_TRUE(list.Paste(2).empty()); // into C
    EXPECT_EQ(Shape(list), "A: a2\n  B: b1\n  C:\n    B: b1\nD:\n");
    list.DeleteFolder(1);
    // The pasted copy of B was placed at the end of C's block, after the hidden deep line, and
    // deleting the original B leaves a2 in place.
    EXPECT_EQ(list.Text(), "/A\r\n-//a2;h;23;\r\n--/X\r\n-/C\r\n---//deep;h;23;\r\n"
                           "--/B\r\n---//b1;h;23;\r\n/D\r\n");
    EXPECT_EQ(Shape(list), "A: a2\n  C:\n    B: b1\nD:\n");
    EXPECT_EQ(mirror.Names, (std::vector<std::string>{"A", "C", "B", "D"}));
}

TEST(SiteListFile, CutOffFileAndLineEndsRoundTrip) {
    EXPECT_EQ(Load("/A\r\n-//s;h;23;x").Text(), "/A\r\n-//s;h;23;x");
    EXPECT_EQ(Load("/A\n-//s;h\n").Text(), "/A\r\n-//s;h\r\n");
    EXPECT_EQ(Load("/A\r-/B\r").NodeCount(), 2);
    EXPECT_EQ(Load("").Text(), "");
    TSiteList cut = Load("/A\r\n-//s;h");
    EXPECT_EQ(cut.FillSiteList(0).at(0).Fields.Address, "h");
}

TEST(SiteListEdits, NewFoldersGoAtTheEndOfTheBlockAndAreNamedOnce) {
    TSiteList list = Load("/A\r\n-//a1;h;23;\r\n-/B\r\n--//b1;h;23;\r\n/Z\r\n");
    TMirror mirror(list);
    int first = list.CreateFolder(0);
    // The second new folder finds the first one's name taken and gets the prefixed name.
    int second = list.CreateFolder(0);
    EXPECT_EQ(list.FolderName(first), NewFolderName());
    EXPECT_EQ(list.FolderName(second), NewPrefix() + " - " + NewFolderName());
    EXPECT_EQ(Shape(list), "A: a1\n  B: b1\n  " + NewFolderName() + ":\n  " + NewPrefix() + " - " +
                               NewFolderName() + ":\nZ:\n");
    EXPECT_EQ(Names(list, list.Children(0)).size(), 3u);
    int top = list.CreateFolder(-1);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(list.Line(0), "/" + NewFolderName());
    // The count is still the 1 from construction, so these inserts were reported one by one
    // without a full reset.
    EXPECT_EQ(mirror.Resets, 1);
    std::vector<std::string> all;
    for (int n = 0; n < list.NodeCount(); ++n)
        all.push_back(list.FolderName(n));
    EXPECT_EQ(mirror.Names, all);
    EXPECT_TRUE(list.Modified);
}

TEST(SiteListEdits, NewSitesAreNamedOnceAgainstTheList) {
    TSiteList list = Load("/A\r\n-/B\r\n");
    list.CreateSite(0);
    list.CreateSite(0);
    EXPECT_EQ(Aliases(list, 0),
              (std::vector<std::string>{NewSiteAlias(), NewPrefix() + " - " + NewSiteAlias()}));
    EXPECT_EQ(list.Node(1).Line, 3); // the subfolder follows the sites
}

TEST(SiteListEdits, CopyIsASnapshotThatLaterInsertsDoNotShift) {
    TSiteList list = Load("/A\r\n-//s1;h1;23;\r\n-//s2;h2;23;\r\n/B\r\n");
    // The copy takes the line's text now, so the paste below still gives s1 after the inserts have
    // moved its line.
    list.CopySites({1});
    list.CreateSite(0); // shifts s1's old line index
    list.CreateFolder(-1);
    ASSERT_TRUE(list.CanPaste());
    std::vector<int> pasted;
    // The last node is B, and pasted receives the line indices of the inserted sites.
    EXPECT_TRUE(list.Paste(list.NodeCount() - 1, &pasted).empty());
    EXPECT_EQ(Aliases(list, list.NodeCount() - 1), std::vector<std::string>{"s1"});
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(list.Line(pasted[0]), "-//s1;h1;23;");
}

TEST(SiteListEdits, PastedSitesIntoTheirFolderGetCopyNames) {
    // "--//x" is too deep for A, which has no subfolder yet, so it is not one of A's sites.
    TSiteList list = Load("/A\r\n--//x\r\n-//s1;h1;23;r\r\n-/Sub\r\n");
    list.CopySites({2});
    list.Paste(0);
    list.Paste(0);
    const std::string c = CopyPrefix();
    EXPECT_EQ(Aliases(list, 0), (std::vector<std::string>{"s1", c + " - s1", c + " (2) - s1"}));
    EXPECT_EQ(list.Line(3), "-//" + c + " - s1;h1;23;r");
    // Into a deeper folder the dashes follow its depth.
    list.Paste(1);
    EXPECT_EQ(list.Line(list.LineCount() - 1), "--//s1;h1;23;r");
}

TEST(SiteListEdits, CopyNamesMatchAStepByStepSearchAndScaleToThousands) {
    const std::string c = CopyPrefix();
    // Names of the folder and copies that start inside one another's chains.
    const std::vector<std::string> folder = {"a", c + " (3) - a", c + " - a", "b"};
    const std::vector<std::string> copies = {c + " - a", "a", "a", "a", c + " (2) - a", "b", "a"};
    std::vector<std::string> taken = folder;
    TCopyNamer namer(folder);
    for (const std::string& name : copies) {
        // Applies MakeCopyName one step at a time until the name is free; TCopyNamer must give the
        // same result, counting each earlier answer as taken.
        std::string expected = name; // the plain search: one step at a time
        while (std::find(taken.begin(), taken.end(), expected) != taken.end())
            expected = MakeCopyName(expected, c);
        taken.push_back(expected);
        EXPECT_EQ(namer.Take(name), expected) << name;
    }

    // 2,000 sites of one name pasted into their own folder.
    std::string file = "/A\r\n";
    for (int i = 0; i < 2000; ++i)
        file += "-//s;h;23;\r\n";
    TSiteList list = Load(file);
    list.CopySites(list.SiteLines(0));
    ASSERT_TRUE(list.Paste(0).empty());
    const std::vector<std::string> names = Aliases(list, 0);
    ASSERT_EQ(names.size(), 4000u);
    // The copies follow the 2000 originals, so index 2000 is the first copy and the last one
    // reaches (2000).
    EXPECT_EQ(names[2000], c + " - s");
    EXPECT_EQ(names[2001], c + " (2) - s");
    EXPECT_EQ(names.back(), c + " (2000) - s");
}

TEST(SiteListEdits, FolderPasteRefusalsFollowTheCopiedFolder) {
    TSiteList list = Load("/A\r\n-/A1\r\n--//s;h;23;\r\n/B\r\n");
    list.CopyFolder(0);
    // The new top folder is node 0, so A becomes node 1 and A1 node 2, and the refusals below must
    // follow A's new position.
    list.CreateFolder(-1); // shifts A's lines down by one
    // Pasting into A itself or into its subfolder A1 is refused, with a message for each case.
    EXPECT_EQ(list.Paste(1), "來源和目的為同一目錄!");
    EXPECT_EQ(list.Paste(2), "目的是來源的子目錄!");
    TMirror mirror(list);
    EXPECT_TRUE(list.Paste(3).empty()); // into B
    EXPECT_EQ(Shape(list), NewFolderName() + ":\nA:\n  A1: s\nB:\n  A:\n    A1: s\n");
    EXPECT_EQ(mirror.Resets, 1);
    // The paste adds A and A1 under B, giving 6 names, and is still reported without a reset.
    EXPECT_EQ(mirror.Names.size(), 6u);
    list.DeleteFolder(0);
    // Here, deleting a folder not involved in the copy leaves nothing to paste.
    EXPECT_FALSE(list.CanPaste());
}

TEST(SiteListEdits, DeletingTheLastFolderOfItsParentSparesWhatFollows) {
    TSiteList list = Load("/A\r\n-/A1\r\n--//s;h;23;\r\n/B\r\n-//b;h;23;\r\n");
    list.CopyFolder(1);
    // A1 was A's last folder, so deleting it stops at "/B" and leaves B and its site alone.
    list.DeleteFolder(1);
    EXPECT_EQ(list.Text(), "/A\r\n/B\r\n-//b;h;23;\r\n");
    list.DeleteSites({2});
    EXPECT_EQ(list.Text(), "/A\r\n/B\r\n");
}

TEST(SiteListEdits, ImportTakesEntryLinesUnderTheFolder) {
    TSiteList list = Load("/A\r\n-/Old\r\n--//o;h;23;\r\n/Z\r\n");
    int n = list.Import(0, "junk\r\n/N\r\n\r\n-//n;h;23;\r\n-/N2\r\n");
    // The count of 3 is the /N, -//n and -/N2 lines; the junk and blank lines are dropped, and
    // each entry is placed one level below A.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(Shape(list), "A:\n  Old: o\n  N: n\n    N2:\nZ:\n");
    // With -1 the imported folder goes at the top level, after every existing node.
    list.Import(-1, "/T\r\n");
    EXPECT_EQ(list.FolderName(list.NodeCount() - 1), "T");
}

// Random edits: the saved bytes, read back, give the tree the edits left, and
// the observer's mirror always equals the tree.
TEST(SiteListEdits, RandomEditsSaveTheTreeTheyShow) {
    // A fixed seed makes every run perform the same 400 edits.
    std::mt19937 rng(20);
    TSiteList list = Load("/A\r\n-//a;h;23;\r\nstray\r\n-/B\r\n--//b;h;23;\r\n\r\n/C\r\n");
    TMirror mirror(list);
    for (int round = 0; round < 400; ++round) {
        int nodes = list.NodeCount();
        // When the list has no nodes, node is -1, which CreateFolder takes as the top level and
        // every other case skips.
        int node = nodes ? static_cast<int>(rng() % static_cast<unsigned>(nodes)) : -1;
        switch (rng() % 8) {
        case 0:
            list.CreateFolder(rng() % 4 == 0 ? -1 : node);
            break;
        case 1:
            if (node >= 0) list.CreateSite(node);
            break;
        case 2:
            // Deletes happen only while there are more than three nodes, so the tree never
            // empties.
            if (node >= 0 && nodes > 3) list.DeleteFolder(node);
            break;
        case 3:
            if (node >= 0) list.CopyFolder(node);
            break;
        case 4:
            // Pasting can double the list, so it stops once the list reaches 400 lines to keep the
            // run short.
            if (node >= 0 && list.LineCount() < 400) list.Paste(node);
            break;
        case 5:
            if (node >= 0) {
                auto sites = list.SiteLines(node);
                if (!sites.empty()) list.CopySites(sites);
            }
            break;
        case 6:
            if (node >= 0) {
                auto sites = list.SiteLines(node);
                if (!sites.empty()) list.DeleteSites({sites.front()});
            }
            break;
        case 7:
            if (node >= 0) list.RenameFolder(node, std::to_string(round) + "r");
            break;
        }
        std::vector<std::string> names;
        for (int n = 0; n < list.NodeCount(); ++n)
            names.push_back(list.FolderName(n));
        ASSERT_EQ(mirror.Names, names) << "round " << round;
        // Reloading the saved text must give the same tree that the edits show.
        ASSERT_EQ(Shape(Load(list.Text())), Shape(list)) << "round " << round;
    }
}
