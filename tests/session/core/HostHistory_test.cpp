// The host box's history: a used entry moves to the top, the list keeps its
// limit.
#include "session/core/HostHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(HostHistory, UsedEntryMovesToTheTopAndTheListKeepsItsLimit) {
    std::vector<std::string> h = {"a", "b", "c"};
    session::AddToHistory(h, "c", 3);
    EXPECT_EQ(h, (std::vector<std::string>{"c", "a", "b"}));
    session::AddToHistory(h, "d", 3);
    EXPECT_EQ(h, (std::vector<std::string>{"d", "c", "a"}));
    session::AddToHistory(h, "d", 3);
    EXPECT_EQ(h, (std::vector<std::string>{"d", "c", "a"}));
    session::AddToHistory(h, "e", 1);
    EXPECT_EQ(h, (std::vector<std::string>{"e"}));
    session::AddToHistory(h, "f", -2);
    EXPECT_TRUE(h.empty());
}

} // namespace
