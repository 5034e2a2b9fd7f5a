/*
 * Holds the site-list file as its raw lines, together with an index derived from them. FInfo gives
 * each line's kind and owner, and FNodes holds the folders in line order. Classify rebuilds both
 * after every change. Every edit goes through Insert, Erase or Replace. These mark the list
 * modified, keep the copied folder's line number in step, and call Notify, which tells the
 * observer which nodes changed or resets it. The edit methods above them turn folder and site
 * operations into line ranges found by BlockEnd and SiteInsertPoint. A copy buffer holds lines
 * from a folder block or from chosen sites until Paste inserts them.
 */
#include "sitelist/core/SiteList.h"

#include "session/core/TextLines.h"

#include <algorithm>

namespace sitelist {

TSiteList::TSiteList() = default;

// ---- the file ---------------------------------------------------------------

void TSiteList::Assign(std::string_view bytes) {
    // SplitLines reports whether the last line had a line end, so Text can end the file the same
    // way.
    FLines = textlines::SplitLines(bytes, &FEndsWithLineEnd);
    // The copy buffer refers to the old lines, so it is dropped.
    ClearCopy();
    Classify();
    Modified = false;
    if (FObserver) FObserver->Reset();
}

std::string TSiteList::Text() const {
    std::size_t size = 0;
    // Reserves the line bytes plus two bytes of CR LF per line.
    for (const auto& l : FLines)
        size += l.size() + 2;
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        out += FLines[i];
        // Lines are always joined with CR LF, whatever ending they were split from.
        if (i + 1 < FLines.size() || FEndsWithLineEnd) out += "\r\n";
    }
    return out;
}

// Pre-order walk with the stack of open folders (depths 0, 1, 2, ...): a
// folder line may be at most one deeper than the innermost open folder; a
// site line belongs to the open folder of its depth, which may lie outside
// a subfolder met since: then that subfolder is closed by it, as its
// block has ended.
void TSiteList::Classify() {
    FInfo.assign(FLines.size(), TLineInfo{});
    FNodes.clear();
    std::vector<int> open;
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        const std::string& line = FLines[i];
        // Empty lines stay Other and leave the stack of open folders as it is.
        if (line.empty()) continue;
        TLineDepth d = ParseLineDepth(line);
        std::size_t dashes = static_cast<std::size_t>(d.Depth + (d.IsSite ? 1 : 0));
        if (d.IsSite) {
            auto depth = static_cast<std::size_t>(d.Depth);
            // A site deeper than any open folder has no owner and stays Other, for example "---//"
            // when only a depth-0 folder is open. Otherwise the resize closes any deeper
            // subfolders.
            if (depth < open.size()) {
                open.resize(depth + 1);
                FInfo[i] = {TLineKind::Site, open.back()};
            }
            continue;
        }
        // Lines that are neither site nor folder, such as "-x" or dashes alone, stay Other.
        if (dashes >= line.size() || line[dashes] != '/') continue;
        int inner = open.empty() ? -1 : FNodes[static_cast<std::size_t>(open.back())].Depth;
        // A folder that skips a level, such as depth 2 directly under depth 0, is not indexed, and
        // its line stays Other.
        if (d.Depth > inner + 1) continue;
        while (!open.empty() && FNodes[static_cast<std::size_t>(open.back())].Depth >= d.Depth)
            open.pop_back();
        TFolderNode node;
        node.Line = static_cast<int>(i);
        node.Depth = d.Depth;
        node.Parent = open.empty() ? -1 : open.back();
        // Node indices follow line order, which BlockEnd, Children and the lower_bound searches in
        // Notify rely on.
        FInfo[i] = {TLineKind::Folder, static_cast<int>(FNodes.size())};
        open.push_back(static_cast<int>(FNodes.size()));
        FNodes.push_back(node);
    }
}

// ---- lines and nodes ----------------------------------------------------------

int TSiteList::NodeOfLine(int line) const {
    if (line < 0 || line >= LineCount() || Kind(line) != TLineKind::Folder) return -1;
    return FInfo[static_cast<std::size_t>(line)].Node;
}

int TSiteList::OwnerOfSite(int line) const {
    if (line < 0 || line >= LineCount() || Kind(line) != TLineKind::Site) return -1;
    return FInfo[static_cast<std::size_t>(line)].Node;
}

// A node of -1 stands for the root: every node is in range, and the depth-0 nodes (Parent -1) are
// its children. For a real node, the subtree ends at the first later node that is no deeper.
std::vector<int> TSiteList::Children(int node) const {
    std::vector<int> out;
    int end = NodeCount();
    if (node >= 0)
        for (end = node + 1; end < NodeCount() && Node(end).Depth > Node(node).Depth;)
            ++end;
    for (int n = node + 1; n < end; ++n)
        if (Node(n).Parent == node) out.push_back(n);
    return out;
}

int TSiteList::ChildIndex(int node) const {
    int parent = Node(node).Parent;
    int index = 0;
    // For a top-level node the parent is -1, so the count starts at node 0.
    for (int n = parent + 1; n < node; ++n)
        if (Node(n).Parent == parent) ++index;
    return index;
}

// ---- folder queries -----------------------------------------------------------

// The block ends at the next folder of the same or a lower depth, or earlier
// at a site of an enclosing folder that follows the folder's last line.
int TSiteList::BlockEnd(int node) const {
    int depth = Node(node).Depth;
    int end = LineCount();
    for (int n = node + 1; n < NodeCount(); ++n)
        if (Node(n).Depth <= depth) {
            end = Node(n).Line;
            break;
        }
    // A site owned by a shallower folder ends the block early. For example, in "/A", "-/B",
    // "-//s", the site s belongs to A, so B's block ends at s's line.
    for (int i = Node(node).Line + 1; i < end; ++i)
        if (Kind(i) == TLineKind::Site &&
            Node(FInfo[static_cast<std::size_t>(i)].Node).Depth < depth)
            return i;
    return end;
}

TFolderScan TSiteList::ScanFolder(int node) const {
    TFolderScan s;
    s.BlockEnd = BlockEnd(node);
    auto note = [](int& first, int& last, int i) {
        if (first < 0) first = i;
        last = i;
    };
    // One pass notes the first and last line of three groups: the folder's own sites, its direct
    // subfolders, and the sites of those subfolders.
    for (int i = Node(node).Line + 1; i < s.BlockEnd; ++i) {
        int owner = FInfo[static_cast<std::size_t>(i)].Node;
        if (Kind(i) == TLineKind::Site && owner == node) note(s.FirstSite, s.LastSite, i);
        if (Kind(i) == TLineKind::Folder && Node(owner).Parent == node)
            note(s.FirstSubFolder, s.LastSubFolder, i);
        if (Kind(i) == TLineKind::Site && Node(owner).Parent == node)
            note(s.FirstSubSite, s.LastSubSite, i);
    }
    return s;
}

// Its sites stand anywhere in its block: before its subfolders, or after one.
std::vector<int> TSiteList::SiteLines(int node) const {
    std::vector<int> out;
    int end = BlockEnd(node);
    for (int i = Node(node).Line + 1; i < end; ++i)
        if (Kind(i) == TLineKind::Site && FInfo[static_cast<std::size_t>(i)].Node == node)
            out.push_back(i);
    return out;
}

std::vector<TSiteItem> TSiteList::FillSiteList(int node) const {
    std::vector<TSiteItem> out;
    for (int line : SiteLines(node))
        out.push_back({line, ParseSiteLine(Line(line))});
    return out;
}

std::vector<std::string> TSiteList::SiteAliases(int node) const {
    std::vector<std::string> out;
    for (int line : SiteLines(node))
        out.push_back(ParseSiteLine(Line(line)).Alias);
    return out;
}

int TSiteList::SiteInsertPoint(int node) const {
    std::vector<int> sites = SiteLines(node);
    // Without sites, a new site goes right after the folder line, before any subfolder. Otherwise
    // it goes after the last own site, which may stand after a subfolder.
    return sites.empty() ? Node(node).Line + 1 : sites.back() + 1;
}

// ---- the one way lines change -------------------------------------------------

void TSiteList::Insert(int at, std::vector<std::string> lines) {
    if (lines.empty()) return;
    // An out-of-range position is clamped, so it appends or prepends instead of failing.
    at = std::clamp(at, 0, LineCount());
    // Appending sets the trailing line end, so each appended line ends with CR LF in Text.
    if (at == LineCount()) FEndsWithLineEnd = true;
    int n = static_cast<int>(lines.size());
    // A snapshot of the nodes before the change, which Notify compares with the rebuilt ones.
    std::vector<TFolderNode> before = FNodes;
    FLines.insert(FLines.begin() + at, std::make_move_iterator(lines.begin()),
                  std::make_move_iterator(lines.end()));
    // A copied folder at or below the insertion point moves down by n, so Paste still finds its
    // source.
    if (FCopiedFolderLine >= at) FCopiedFolderLine += n;
    Classify();
    Modified = true;
    Notify(before, at, 0, n);
}

void TSiteList::Erase(int first, int count) {
    first = std::clamp(first, 0, LineCount());
    count = std::clamp(count, 0, LineCount() - first);
    if (count == 0) return;
    std::vector<TFolderNode> before = FNodes;
    FLines.erase(FLines.begin() + first, FLines.begin() + first + count);
    // A copied folder below the range moves up. One inside the range is gone, so its line becomes
    // -1, while FCopied keeps the copied lines.
    if (FCopiedFolderLine >= first + count)
        FCopiedFolderLine -= count;
    else if (FCopiedFolderLine >= first)
        FCopiedFolderLine = -1;
    Classify();
    Modified = true;
    Notify(before, first, count, 0);
}

void TSiteList::Replace(int line, std::string text) {
    // Text equal to the current line returns early, with no change to Modified and no
    // notification.
    if (line < 0 || line >= LineCount() || FLines[static_cast<std::size_t>(line)] == text) return;
    std::vector<TFolderNode> before = FNodes;
    FLines[static_cast<std::size_t>(line)] = std::move(text);
    Classify();
    Modified = true;
    Notify(before, line, 1, 1);
}

// Lines [at, at + erased) were replaced by [at, at + inserted). Nodes before
// and after that range must keep their depth and parent (shifted), else the
// observer rebuilds.
void TSiteList::Notify(const std::vector<TFolderNode>& before, int at, int erased, int inserted) {
    if (!FObserver) return;
    auto firstAtOrAfter = [](const std::vector<TFolderNode>& nodes, int line) {
        return static_cast<int>(
            std::lower_bound(nodes.begin(), nodes.end(), line,
                             [](const TFolderNode& n, int l) { return n.Line < l; }) -
            nodes.begin());
    };
    // Old nodes a up to b had their lines in the changed range, and k new nodes lie in it. The
    // change can be reported piecemeal only if the range starts at the same node index and the
    // counts add up.
    int a = firstAtOrAfter(before, at);
    int b = firstAtOrAfter(before, at + erased);
    int k = firstAtOrAfter(FNodes, at + inserted) - firstAtOrAfter(FNodes, at);
    bool same = firstAtOrAfter(FNodes, at) == a &&
                NodeCount() == static_cast<int>(before.size()) - (b - a) + k;
    // A line-for-line replace that yields the same number of nodes is reported as changed nodes.
    bool inPlace = erased == inserted && b - a == k;
    int shift = inserted - erased;
    // Every node before the range must be unchanged.
    for (int i = 0; same && i < a; ++i) {
        const TFolderNode &o = before[static_cast<std::size_t>(i)], &n = Node(i);
        same = o.Line == n.Line && o.Depth == n.Depth && o.Parent == n.Parent;
    }
    for (int i = b; same && i < static_cast<int>(before.size()); ++i) {
        const TFolderNode& o = before[static_cast<std::size_t>(i)];
        const TFolderNode& n = Node(i - (b - a) + k);
        int parent = o.Parent;
        // A parent after the range shifts by the change in node count. A parent inside it is
        // allowed only in place, since an erased parent's children cannot be matched.
        if (parent >= b)
            parent += k - (b - a);
        else if (parent >= a && !inPlace)
            same = false;
        same = same && o.Line + shift == n.Line && o.Depth == n.Depth && parent == n.Parent;
    }
    if (!same)
        FObserver->Reset();
    else if (inPlace)
        for (int i = a; i < b; ++i)
            FObserver->NodeChanged(i);
    else {
        // For example, appending a folder at the file's end gives a = b = the old node count and k
        // = 1, so only NodesInserted(a, 1) is sent.
        if (b > a) FObserver->NodesErased(a, b - a);
        if (k > 0) FObserver->NodesInserted(a, k);
    }
}

// ---- edits ----------------------------------------------------------------------

int TSiteList::CreateFolder(int node) {
    std::string name = NewFolderName();
    // Each child equal to the current name moves it one MakeCopyName step on, checked in child
    // order.
    for (int child : Children(node))
        if (FolderName(child) == name) name = MakeCopyName(name, NewPrefix());
    int depth = node < 0 ? 0 : Node(node).Depth + 1;
    // Inside a folder, the new folder goes at its block end as its last subfolder. At the top
    // level, it goes before the first folder, or at the file's end when there is none.
    int at = node >= 0 ? BlockEnd(node) : NodeCount() > 0 ? Node(0).Line : LineCount();
    Insert(at, {FormatFolderLine(depth, name)});
    // Insert has reclassified the lines, so the new folder line now has a node.
    return NodeOfLine(at);
}

int TSiteList::CreateSite(int node) {
    std::string alias = NewSiteAlias();
    for (const std::string& a : SiteAliases(node))
        if (a == alias) alias = MakeCopyName(alias, NewPrefix());
    int at = SiteInsertPoint(node);
    Insert(at, {FormatSiteLine(Node(node).Depth, {alias, NewSiteAddress(), "23", ""})});
    return at;
}

std::string TSiteList::RenameFolder(int node, std::string_view name) {
    // An empty name is ignored: nothing changes and no error is returned.
    if (name.empty()) return {};
    std::string error = CheckFolderName(name);
    if (error.empty()) Replace(Node(node).Line, FormatFolderLine(Node(node).Depth, name));
    return error;
}

std::string TSiteList::RenameSite(int line, std::string_view alias) {
    if (alias.empty() || Kind(line) != TLineKind::Site) return {};
    // Only the alias is checked; the empty fields pass.
    std::string error = CheckSiteFields({std::string(alias), "", "", ""});
    if (error.empty()) Replace(line, ReplaceAlias(Line(line), alias));
    return error;
}

bool TSiteList::SetSite(int line, const TSiteFields& site) {
    if (Kind(line) != TLineKind::Site) return false;
    TSiteFields clean = site;
    clean.Remark = OneLineRemark(site.Remark);
    // Returns false with nothing changed when the fields fail the check, or when they equal the
    // line's current fields.
    if (!CheckSiteFields(clean).empty() || ParseSiteLine(Line(line)) == clean) return false;
    Replace(line, FormatSiteLine(Node(OwnerOfSite(line)).Depth, clean));
    return true;
}

void TSiteList::DeleteFolder(int node) {
    int line = Node(node).Line;
    // Erases from the folder line to its block end, so its subfolders and their sites go with it.
    Erase(line, BlockEnd(node) - line);
    ClearCopy();
}

void TSiteList::DeleteSites(std::vector<int> lines) {
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    // From the bottom up, one erase per run of neighbouring lines.
    for (std::size_t end = lines.size(); end > 0;) {
        std::size_t start = end - 1;
        while (start > 0 && lines[start - 1] + 1 == lines[start])
            --start;
        int first = lines[start];
        int count = static_cast<int>(end - start);
        // If any line of a run is not a site, the run's sites are erased one at a time from the
        // bottom up, which keeps the lower line numbers valid.
        bool allSites = true;
        for (int i = first; i < first + count; ++i)
            allSites = allSites && i < LineCount() && Kind(i) == TLineKind::Site;
        if (allSites)
            Erase(first, count);
        else
            for (std::size_t i = end; i-- > start;)
                if (lines[i] < LineCount() && Kind(lines[i]) == TLineKind::Site) Erase(lines[i], 1);
        end = start;
    }
    ClearCopy();
}

void TSiteList::ClearCopy() {
    FCopyKind = TCopy::None;
    FCopied.clear();
    FCopiedFolderLine = -1;
}

void TSiteList::CopyFolder(int node) {
    int line = Node(node).Line;
    FCopied.assign(FLines.begin() + line, FLines.begin() + BlockEnd(node));
    // The source depth lets Paste shift the block to its new level.
    FCopiedDepth = Node(node).Depth;
    FCopiedFolderLine = line;
    FCopyKind = TCopy::Folder;
}

void TSiteList::CopySites(const std::vector<int>& lines) {
    ClearCopy();
    for (int line : lines)
        if (line >= 0 && line < LineCount() && Kind(line) == TLineKind::Site)
            FCopied.push_back(Line(line));
    // When no line is a valid site, the buffer stays empty and nothing counts as copied.
    if (!FCopied.empty()) FCopyKind = TCopy::Sites;
}

std::string TSiteList::Paste(int node, std::vector<int>* pasted) {
    if (pasted) pasted->clear();
    if (node < 0 || node >= NodeCount() || FCopyKind == TCopy::None) return {};
    int target = Node(node).Line;
    if (FCopyKind == TCopy::Folder) {
        int source = NodeOfLine(FCopiedFolderLine);
        if (source >= 0 && target == FCopiedFolderLine) return "來源和目的為同一目錄!";
        // A target inside the source's block is refused. Both checks apply only while the source
        // folder line still exists.
        if (source >= 0 && target > FCopiedFolderLine && target < BlockEnd(source))
            return "目的是來源的子目錄!";
        // Makes the copied top folder one level deeper than the target. For example, a depth-2
        // folder pasted into a depth-0 one gives a shift of -1.
        int shift = Node(node).Depth + 1 - FCopiedDepth;
        std::vector<std::string> lines;
        lines.reserve(FCopied.size());
        for (const std::string& l : FCopied)
            lines.push_back(!l.empty() && (l[0] == '-' || l[0] == '/') ? ShiftLineDepth(l, shift)
                                                                       : l);
        Insert(BlockEnd(node), std::move(lines));
        return {};
    }
    std::vector<std::string> lines;
    TCopyNamer namer(SiteAliases(node));
    for (const std::string& l : FCopied) {
        // Each site is shifted to the target's depth, and its alias is made unique against the
        // target's sites and the sites pasted before it.
        std::string line = ShiftLineDepth(l, Node(node).Depth - ParseLineDepth(l).Depth);
        std::string alias = ParseSiteLine(line).Alias;
        std::string unique = namer.Take(alias);
        if (unique != alias) line = ReplaceAlias(line, unique);
        lines.push_back(std::move(line));
    }
    // The pasted lines stand together from the insertion point, which is why pasted can list at to
    // at + n - 1.
    int at = SiteInsertPoint(node);
    int n = static_cast<int>(lines.size());
    Insert(at, std::move(lines));
    if (pasted)
        for (int i = 0; i < n; ++i)
            pasted->push_back(at + i);
    return {};
}

int TSiteList::Import(int node, std::string_view bytes) {
    TSiteList source;
    // Parsing into a separate list lets only the lines classified as folder or site be taken;
    // Other lines are dropped.
    source.Assign(bytes);
    // Shifting by the target's depth + 1 makes the imported top-level folders children of node, or
    // keeps them at the top level for -1.
    int shift = node >= 0 ? Node(node).Depth + 1 : 0;
    std::vector<std::string> lines;
    for (int i = 0; i < source.LineCount(); ++i)
        if (source.Kind(i) != TLineKind::Other)
            lines.push_back(ShiftLineDepth(source.Line(i), shift));
    int n = static_cast<int>(lines.size());
    Insert(node >= 0 ? BlockEnd(node) : LineCount(), std::move(lines));
    if (n > 0) Modified = true;
    return n;
}

} // namespace sitelist
