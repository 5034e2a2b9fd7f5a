// Front-inserted drop-down histories: adding moves to the front, removing
// selects a neighbour.
#include "session/core/MruList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Traces the front insert: a, b, c gives c b a, and adding a again moves it to the front, giving a
// c b. A limit of 2 then puts d first and drops the rest beyond two entries.
TEST(Mru, AddMovesToFrontAndRemoveSelectsNeighbour) {
    std::vector<std::string> l;
    session::MruAdd(l, "a");
    session::MruAdd(l, "b");
    session::MruAdd(l, "c");
    session::MruAdd(l, "a");
    EXPECT_EQ(l, (std::vector<std::string>{"a", "c", "b"}));
    session::MruAdd(l, "d", 2);
    EXPECT_EQ(l, (std::vector<std::string>{"d", "a"}));

    l = {"a", "b", "c"};
    auto r = session::MruRemove(l, "a");
    EXPECT_TRUE(r.Removed);
    EXPECT_EQ(r.Selected, 0) << "the new first entry";
    r = session::MruRemove(l, "c");
    EXPECT_EQ(r.Selected, 0);
    EXPECT_EQ(l, std::vector<std::string>{"b"});
    r = session::MruRemove(l, "zz");
    EXPECT_FALSE(r.Removed);
    EXPECT_EQ(l.size(), 1u);
    r = session::MruRemove(l, "b");
    EXPECT_TRUE(r.Removed);
    EXPECT_EQ(r.Selected, -1) << "nothing left: the box is cleared";
    l = {"a", "b", "c", "d"};
    // Removing c from index 2 of a b c d selects index 1, the entry before it. Earlier, removing
    // the first entry selected the new first one.
    EXPECT_EQ(session::MruRemove(l, "c").Selected, 1);
}

} // namespace
