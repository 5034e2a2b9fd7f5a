// The activation order of sessions after closes and drops, and where a
// dragged row lands.
#include "session/core/ActivationOrder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The order must keep naming the same sessions: model sessions by name and
// check every entry before and after.
std::vector<char> Names(const session::TActivationOrder& order, const std::vector<char>& list) {
    std::vector<char> out;
    for (int i : order)
        out.push_back(list.at(static_cast<std::size_t>(i)));
    return out;
}

TEST(ActivationOrder, CloseRemovesTheSessionAndRenumbersTheRest) {
    std::vector<char> list = {'a', 'b', 'c', 'd'};
    session::TActivationOrder order = {2, 0, 3, 1};
    session::RemoveFromOrder(order, 1);
    list.erase(list.begin() + 1);
    EXPECT_EQ(Names(order, list), (std::vector<char>{'c', 'a', 'd'}));
}

TEST(ActivationOrder, DropKeepsEveryEntryOnItsSession) {
    for (int from = 0; from < 5; ++from)
        for (int to = 0; to < 5; ++to) {
            std::vector<char> list = {'a', 'b', 'c', 'd', 'e'};
            session::TActivationOrder order = {3, 1, 4, 0, 2};
            const auto before = Names(order, list);
            session::MoveInOrder(order, from, to);
            char moved = list[from];
            list.erase(list.begin() + from);
            list.insert(list.begin() + to, moved);
            EXPECT_EQ(Names(order, list), before) << from << " -> " << to;
        }
}

TEST(ActivationOrder, MoveToFrontTakesTheEntryFromWhereItWas) {
    session::TActivationOrder order = {0, 1, 2};
    session::MoveToFront(order, 2);
    EXPECT_EQ(order, (session::TActivationOrder{2, 0, 1}));
    session::MoveToFront(order, 5);
    EXPECT_EQ(order.front(), 5);
}

TEST(ActivationOrder, DropDestination) {
    // Dropped on a row above: it takes that row's place.
    EXPECT_EQ(session::DropDestination(3, 1, 5), 1);
    // Dropped below: it lands above the row under the mouse...
    EXPECT_EQ(session::DropDestination(0, 3, 5), 2);
    // ...and not at all on itself or the next row.
    EXPECT_EQ(session::DropDestination(2, 2, 5), -1);
    EXPECT_EQ(session::DropDestination(2, 3, 5), -1);
    // Rows outside the list move nothing.
    EXPECT_EQ(session::DropDestination(-1, 2, 5), -1);
    EXPECT_EQ(session::DropDestination(5, 2, 5), -1);
    EXPECT_EQ(session::DropDestination(0, 7, 5), -1);
}

} // namespace
