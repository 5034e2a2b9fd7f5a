// The session list by identity: list order, current session and activation
// order stay on the same sessions through closes, drags and walks.
#include "session/core/SessionList.h"

#include <gtest/gtest.h>

using session::TSessionId;
using session::TSessionList;

namespace {

// Taking NewId before each Append gives ids 1 to n in list order, which the tests below rely on.
TSessionList ListOf(int n) {
    TSessionList l;
    for (int i = 0; i < n; ++i)
        l.Append(l.NewId());
    return l;
}

std::vector<TSessionId> Ids(std::initializer_list<TSessionId> ids) {
    return ids;
}

} // namespace

// A removed id is not given out again. Append ignores 0, and an id appended twice is listed once,
// both in the list and in the activation order.
TEST(SessionList, IdsAreNeverGivenOutTwice) {
    TSessionList l;
    const TSessionId a = l.NewId();
    l.Append(a);
    l.Remove(a);
    EXPECT_NE(l.NewId(), a);
    l.Append(0);
    l.Append(a + 100);
    l.Append(a + 100); // listed once only
    EXPECT_EQ(l.Ids(), Ids({a + 100}));
    EXPECT_EQ(l.Order(), Ids({a + 100}));
}

// Activating 1, 2 and 3 in turn gives the order 3 2 1. Removing the current 3 makes 2 current, the
// next in that order. Once the last one is gone, current is 0.
TEST(SessionList, ClosingTheCurrentOneMakesTheMostRecentlyUsedCurrent) {
    TSessionList l = ListOf(3); // ids 1, 2, 3
    for (TSessionId id : {1, 2, 3}) {
        l.SetCurrent(id);
        l.MoveToFront(id);
    }
    l.Remove(3);
    EXPECT_EQ(l.Current(), 2u);
    l.Remove(1); // not current: nothing changes
    EXPECT_EQ(l.Current(), 2u);
    l.Remove(2);
    EXPECT_EQ(l.Current(), 0u);
    EXPECT_TRUE(l.Empty());
    EXPECT_TRUE(l.Order().empty());
}

// Move(3, 0) takes row 3 (id 4) to row 0 and shifts ids 1 to 3 down, leaving activation order and
// current alone. Later the order starts 4 2 6, so removing 4 makes 2 current.
TEST(SessionList, ADragMovesTheIdAndLeavesUseAndCurrentAlone) {
    TSessionList l = ListOf(5);
    for (TSessionId id : {1, 2, 3, 4}) {
        l.SetCurrent(id);
        l.MoveToFront(id);
    }
    l.Move(3, 0); // id 4 to the top row
    EXPECT_EQ(l.Ids(), Ids({4, 1, 2, 3, 5}));
    EXPECT_EQ(l.IndexOf(4), 0);
    EXPECT_EQ(l.IndexOf(3), 3);
    EXPECT_EQ(l.Current(), 4u);
    l.Append(l.NewId()); // 6
    l.MoveToFront(6);
    l.MoveToFront(2);
    l.MoveToFront(4);
    l.SetCurrent(4);
    l.Remove(4);
    EXPECT_EQ(l.Current(), 2u) << "the one used before it, wherever its row is";
    // Moves outside the list or onto itself change nothing.
    const auto before = l.Ids();
    l.Move(-1, 2);
    l.Move(1, 9);
    l.Move(2, 2);
    EXPECT_EQ(l.Ids(), before);
}

// Append puts a new id at the back of the activation order. At returns 0 for any row outside the
// list, and IndexOf returns -1 for an unlisted id.
TEST(SessionList, NewSessionsAreLeastRecentlyUsedUntilUsed) {
    TSessionList l = ListOf(2);
    l.MoveToFront(2);
    l.Append(l.NewId());
    EXPECT_EQ(l.Order(), Ids({2, 1, 3}));
    EXPECT_EQ(l.At(2), 3u);
    EXPECT_EQ(l.At(3), 0u);
    EXPECT_EQ(l.At(-1), 0u);
    EXPECT_EQ(l.IndexOf(0), -1);
    l.SetCurrent(77); // not listed: ignored
    EXPECT_EQ(l.Current(), 0u);
}

// StepPrevious sends the front id to the back and returns the new front; StepNext turns it back.
// With one session both return 0.
TEST(SessionList, PreviousAndNextWalkTheActivationOrder) {
    TSessionList l = ListOf(3);
    l.MoveToFront(3);
    l.MoveToFront(2);
    l.MoveToFront(1); // 1 2 3
    EXPECT_EQ(l.StepPrevious(), 2u);
    EXPECT_EQ(l.Order(), Ids({2, 3, 1}));
    EXPECT_EQ(l.StepNext(), 1u);
    EXPECT_EQ(l.Order(), Ids({1, 2, 3}));
    TSessionList one = ListOf(1);
    EXPECT_EQ(one.StepPrevious(), 0u);
    EXPECT_EQ(one.StepNext(), 0u);
}

// Ids missing from the saved order, here 4 opened later, stay in front. The rest follow the saved
// order, which restores 2 before 1 and skips the removed 3.
TEST(SessionList, RestoredOrderKeepsNewerSessionsAheadAndDropsClosedOnes) {
    TSessionList l = ListOf(4);
    const std::vector<TSessionId> before = {2, 1, 3};
    l.Remove(3);
    l.MoveToFront(4); // opened meanwhile
    l.MoveToFront(1);
    l.RestoreOrder(before);
    EXPECT_EQ(l.Order(), Ids({4, 2, 1}));
}
