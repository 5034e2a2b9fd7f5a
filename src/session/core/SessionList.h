// The main window's sessions by identity: every session has an id that is
// never given out again in a run. The list keeps the ids in the order the
// tabs and the session list show them, which one is current, and the
// activation order (most recently used first). Nothing here is a position
// that another list has to be kept in step with: an index is only ever
// looked up from an id at the moment it is needed.
#pragma once
#include <cstdint>
#include <vector>

namespace session {

using TSessionId = std::uint64_t; // 0 = no session

class TSessionList {
public:
    // A fresh id, never returned before by this list.
    TSessionId NewId() { return ++FLastId; }

    std::size_t Count() const { return FIds.size(); }
    bool Empty() const { return FIds.empty(); }
    // The id shown at `index` (0 outside the list) and the index of `id`
    // (-1 when it is not in the list).
    TSessionId At(int index) const;
    int IndexOf(TSessionId id) const;
    bool Contains(TSessionId id) const { return IndexOf(id) >= 0; }
    // List order (tabs, rows) and activation order (most recent first);
    // the activation order always holds exactly the listed ids.
    const std::vector<TSessionId>& Ids() const { return FIds; }
    const std::vector<TSessionId>& Order() const { return FOrder; }

    // Appends to the list; it is the least recently used until it is used.
    // Ids already listed (and 0) are ignored.
    void Append(TSessionId id);
    // Takes `id` out of both orders. When it was current, the most
    // recently used of the rest becomes current (none when none is left).
    void Remove(TSessionId id);
    // A row dragged from `from` to `to`: the ids between shift by one; the
    // activation order and the current session are left as they are.
    void Move(int from, int to);

    TSessionId Current() const { return FCurrent; }
    // Makes a listed id (or 0, none) current; the activation order is not
    // touched: MoveToFront records a use.
    void SetCurrent(TSessionId id);
    // Records a use of `id`: it goes to the front of the activation order.
    void MoveToFront(TSessionId id);
    // Previous: the session after the most recent one, entry 0 going to the
    // end; Next: the last one, which moves to the front. Each returns the
    // session to activate, or 0 (order unchanged) with fewer than two.
    TSessionId StepPrevious();
    TSessionId StepNext();
    // Puts the activation order back: the given ids that are still listed
    // come after the listed ids the given order lacks (newer ones), which
    // keep their present order.
    void RestoreOrder(const std::vector<TSessionId>& before);
    void Clear();

private:
    std::vector<TSessionId> FIds, FOrder;
    TSessionId FCurrent = 0;
    TSessionId FLastId = 0;
};

} // namespace session
