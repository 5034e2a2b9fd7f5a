/*
 * Keeps session-index lists consistent when a session closes or moves, and works out where a
 * dragged row lands; MoveInOrder example: from 1 to 3 turns {3,1,2} into {2,3,1}.
 */
#include "session/core/ActivationOrder.h"

#include <algorithm>

namespace session {

void RemoveFromOrder(TActivationOrder& order, int index) {
    std::erase(order, index);
    for (int& i : order)
        if (i > index) --i;
}

void MoveInOrder(TActivationOrder& order, int from, int to) {
    if (from == to) return;
    for (int& i : order) {
        if (i == from)
            i = to;
        else if (from < to && i > from && i <= to)
            --i;
        else if (from > to && i >= to && i < from)
            ++i;
    }
}

// Example: source 2, target 5 gives 4; target 3 gives -1; source 5, target 2 gives 2.
int DropDestination(int source, int target, int count) {
    if (source < 0 || source >= count) return -1;
    int dest;
    if (source <= target) {
        if (source >= target - 1) return -1;
        dest = target - 1;
    } else {
        dest = target;
    }
    if (dest < 0 || dest >= count) return -1;
    return dest;
}

} // namespace session
