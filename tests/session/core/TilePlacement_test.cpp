// Where the background picture goes: the positioned modes, odd sizes, large
// pictures and empty inputs.
#include "session/core/TilePlacement.h"

#include <gtest/gtest.h>

TEST(TilePlacement, PositionedModes) {
    using M = TTileMode;
    auto at = [](M m) { return TilePlacement(m, 100, 50, 20, 10).value(); };
    EXPECT_EQ(at(M::tmRightVBottom), (TTileRect{79, 40, 20, 10}));
    EXPECT_EQ(at(M::tmRightVTop), (TTileRect{79, 0, 20, 10}));
    EXPECT_EQ(at(M::tmRightVCenter), (TTileRect{79, 20, 20, 10}));
    EXPECT_EQ(at(M::tmLeftVTop), (TTileRect{0, 0, 20, 10}));
    EXPECT_EQ(at(M::tmLeftVCenter), (TTileRect{0, 20, 20, 10}));
    EXPECT_EQ(at(M::tmLeftVBottom), (TTileRect{0, 40, 20, 10}));
    EXPECT_EQ(at(M::tmCenterVTop), (TTileRect{40, 0, 20, 10}));
    EXPECT_EQ(at(M::tmCenterVBottom), (TTileRect{40, 40, 20, 10}));
    EXPECT_EQ(at(M::tmCenter), (TTileRect{40, 20, 20, 10}));
    EXPECT_EQ(at(M::tmStretch), (TTileRect{0, 0, 100, 50}));
    EXPECT_EQ(at(M::tmTile), (TTileRect{0, 0, 20, 10}));
}

TEST(TilePlacement, OddSizesLargePicturesAndEmptyInputs) {
    using M = TTileMode;
    // Integer halves, as the division gives them.
    EXPECT_EQ(TilePlacement(M::tmCenter, 101, 51, 20, 11).value(), (TTileRect{40, 20, 20, 11}));
    // A picture bigger than the area goes off its left and top edges.
    EXPECT_EQ(TilePlacement(M::tmRightVBottom, 10, 10, 30, 20).value(),
              (TTileRect{-21, -10, 30, 20}));
    EXPECT_FALSE(TilePlacement(M::tmTile, 0, 50, 20, 10));
    EXPECT_FALSE(TilePlacement(M::tmCenter, 100, 50, 0, 10));
    EXPECT_FALSE(TilePlacement(M::tmStretch, -5, 50, 20, 10));
    EXPECT_TRUE(TileModeFillsFirst(M::tmCenter));
    EXPECT_FALSE(TileModeFillsFirst(M::tmTile));
    EXPECT_FALSE(TileModeFillsFirst(M::tmStretch));
}
