// The session list's index bookkeeping: the activation order (session
// indexes, most recently activated first) kept right when a session closes
// or a list row is dragged elsewhere, and where a dropped row lands.
#pragma once
#include <algorithm>
#include <vector>

namespace session {

using TActivationOrder = std::vector<int>;

// Session `index` is gone: its entries are removed and higher indexes move
// down by one, so every entry still names the same session.
void RemoveFromOrder(TActivationOrder& order, int index);
// Puts `entry` at the front (removing it where it was). For an order of
// session indexes as of session ids (TSessionList).
template <class T> void MoveToFront(std::vector<T>& order, T entry) {
    std::erase(order, entry);
    order.insert(order.begin(), entry);
}

// The walk through an activation order. Previous: the entry after the most
// recent one; entry 0 then moves to the end. Next: the last entry, which
// moves to the front. Both return the entry to activate, or `none` (order
// unchanged) with fewer than two entries.
template <class T> T StepPreviousIn(std::vector<T>& order, T none) {
    if (order.size() < 2) return none;
    const T target = order[1];
    std::rotate(order.begin(), order.begin() + 1, order.end());
    return target;
}
template <class T> T StepNextIn(std::vector<T>& order, T none) {
    if (order.size() < 2) return none;
    const T target = order.back();
    std::rotate(order.rbegin(), order.rbegin() + 1, order.rend());
    return target;
}
// A session moved from `from` to `to` in the list (the ones between shift by
// one): every entry is renumbered to keep naming the same session.
void MoveInOrder(TActivationOrder& order, int from, int to);

// Where a dragged row goes: `target` is the row under the mouse (top row
// plus the hovered visible row). A row dropped below itself lands one above
// the target, and not at all when that is its own place or the next one.
// -1 when nothing moves.
int DropDestination(int source, int target, int count);

} // namespace session
