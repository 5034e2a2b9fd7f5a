// The list sort the docks use: the caller's order over pointers, and a
// comparison that contradicts itself never leaves the list.
#include "controls/core/ListSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace controls;

TEST(ListSortEx, FewerThanTwoItemsAreLeftAlone) {
    int calls = 0;
    // Counts comparisons, which must stay at zero for the empty and single-item lists.
    auto cmp = [&](int a, int b, void*) {
        ++calls;
        return a - b;
    };
    std::vector<int> none;
    ListSortEx(none, cmp);
    std::vector<int> one{7};
    ListSortEx(one, cmp);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(one, std::vector<int>{7});
    EXPECT_EQ(calls, 0);
}

namespace {
struct TPlace {
    int DockRow, DockPos;
};
// Orders by row, then by position within a row; the two {1, 1} entries tie, so the check below
// only asks for non-decreasing pairs.
int CompareRowThenPos(const TPlace* a, const TPlace* b, void*) {
    if (a->DockRow != b->DockRow) return a->DockRow - b->DockRow;
    return a->DockPos - b->DockPos;
}
} // namespace

TEST(ListSortEx, SortsPointersByTheCallersOrder) {
    std::vector<TPlace> places{{2, 5}, {0, 9}, {1, 1}, {0, 3}, {2, 0}, {1, 1}};
    std::vector<TPlace*> list;
    for (auto& p : places)
        list.push_back(&p);
    ListSortEx(list, CompareRowThenPos);
    for (std::size_t i = 1; i < list.size(); ++i)
        EXPECT_LE(CompareRowThenPos(list[i - 1], list[i], nullptr), 0) << i;

    std::mt19937 rng(5);
    std::vector<int> v(300);
    for (auto& x : v)
        x = int(rng() % 50);
    auto expected = v;
    std::sort(expected.begin(), expected.end());
    // Passed as the third argument and bumped on each comparison, proving the context pointer
    // reaches the comparator.
    int extra = 0;
    ListSortEx(
        v,
        [](int a, int b, void* e) {
            ++*static_cast<int*>(e);
            return a - b;
        },
        &extra);
    EXPECT_EQ(v, expected);
    EXPECT_GT(extra, 0);
}

TEST(ListSortEx, InconsistentOrderStaysInsideTheList) {
    std::vector<int> v{5, 4, 3, 2, 1, 0};
    // Always "less", then always "greater": no real order, but sorting afterwards must still give
    // back the same six values, none lost or duplicated.
    ListSortEx(v, [](int, int, void*) { return -1; });
    ListSortEx(v, [](int, int, void*) { return 1; });
    std::sort(v.begin(), v.end());
    EXPECT_EQ(v, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}
