/*
 * Holds session ids twice: FIds in the order shown and FOrder in activation order, most recently
 * used first. Append and Remove change both together, so they always hold the same ids; Move
 * touches only FIds, and the step and restore methods touch only FOrder.
 */
#include "session/core/SessionList.h"

#include "session/core/ActivationOrder.h"

#include <algorithm>

namespace session {

TSessionId TSessionList::At(int index) const {
    // NewId starts at 1, so 0 never names a session and can stand for an index outside the list.
    if (index < 0 || index >= static_cast<int>(FIds.size())) return 0;
    return FIds[static_cast<std::size_t>(index)];
}

int TSessionList::IndexOf(TSessionId id) const {
    if (id == 0) return -1;
    const auto it = std::find(FIds.begin(), FIds.end(), id);
    return it == FIds.end() ? -1 : static_cast<int>(it - FIds.begin());
}

void TSessionList::Append(TSessionId id) {
    if (id == 0 || Contains(id)) return;
    FIds.push_back(id);
    FOrder.push_back(id);
}

void TSessionList::Remove(TSessionId id) {
    if (!Contains(id)) return;
    std::erase(FIds, id);
    std::erase(FOrder, id);
    if (FCurrent == id) FCurrent = FOrder.empty() ? 0 : FOrder.front();
}

void TSessionList::Move(int from, int to) {
    const int n = static_cast<int>(FIds.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    const TSessionId id = FIds[static_cast<std::size_t>(from)];
    FIds.erase(FIds.begin() + from);
    // The insert index counts in the shortened list: [A,B,C] with Move(0,2) erases to [B,C], then
    // inserts at 2, giving [B,C,A].
    FIds.insert(FIds.begin() + to, id);
}

void TSessionList::SetCurrent(TSessionId id) {
    if (id == 0 || Contains(id)) FCurrent = id;
}

void TSessionList::MoveToFront(TSessionId id) {
    if (Contains(id)) session::MoveToFront(FOrder, id);
}

TSessionId TSessionList::StepPrevious() {
    return StepPreviousIn<TSessionId>(FOrder, 0);
}

TSessionId TSessionList::StepNext() {
    return StepNextIn<TSessionId>(FOrder, 0);
}

// Example: FOrder [A,D,C,B] and before [B,A,X], with X gone, give kept [B,A] and restored [D,C],
// so the result is [D,C,B,A]; an id repeated in before counts once.
void TSessionList::RestoreOrder(const std::vector<TSessionId>& before) {
    std::vector<TSessionId> kept, restored;
    for (TSessionId id : before)
        if (Contains(id) && std::find(kept.begin(), kept.end(), id) == kept.end())
            kept.push_back(id);
    for (TSessionId id : FOrder)
        if (std::find(kept.begin(), kept.end(), id) == kept.end()) restored.push_back(id);
    restored.insert(restored.end(), kept.begin(), kept.end());
    FOrder = std::move(restored);
}

void TSessionList::Clear() {
    FIds.clear();
    FOrder.clear();
    FCurrent = 0;
}

} // namespace session
