#include "controls/core/SnapRule.h"

#include <gtest/gtest.h>

using namespace controls;

namespace {
const TSize Form{300, 200}, Screen{1024, 768};
TRect At(int left, int top) {
    return Bounds(left, top, Form.Width, Form.Height);
}
} // namespace

TEST(SnapRule, LeftEdgeSnapsWithinTheMargin) {
    const TMargin m;
    EXPECT_EQ(SnapMovingRect(At(9, 100), Form, Screen, m, false), At(0, 100));
    EXPECT_EQ(SnapMovingRect(At(10, 100), Form, Screen, m, false), At(10, 100));
    EXPECT_EQ(SnapMovingRect(At(-7, 100), Form, Screen, m, false), At(0, 100));
    EXPECT_EQ(SnapMovingRect(At(-8, 100), Form, Screen, m, false), At(-8, 100));
    EXPECT_EQ(SnapMovingRect(At(-8, 100), Form, Screen, m, true), At(0, 100));
    EXPECT_EQ(SnapMovingRect(At(-200, 100), Form, Screen, m, true), At(0, 100));
    TMargin off;
    off.Enabled = false;
    EXPECT_EQ(SnapMovingRect(At(9, 100), Form, Screen, off, false), At(9, 100));
}

TEST(SnapRule, OtherEdgesAndTheOrderLeftTopBottomRight) {
    const TMargin m;
    // Bottom edge 9 short of the screen's bottom.
    EXPECT_EQ(SnapMovingRect(At(100, 768 - 200 - 9), Form, Screen, m, false), At(100, 568));
    // Right edge 7 beyond the screen.
    EXPECT_EQ(SnapMovingRect(At(1024 - 300 + 7, 100), Form, Screen, m, false), At(724, 100));
    // A form taller than the screen: top snaps first, then bottom wins.
    const TSize tall{300, 770};
    EXPECT_EQ(SnapMovingRect(Bounds(50, 5, 300, 770), tall, Screen, m, false),
              Bounds(50, 768 - 770, 300, 770));
    // Wider than the screen, off the left: left snaps, then the right edge
    // lies beyond the screen and is pulled back.
    const TSize wide{1030, 100};
    EXPECT_EQ(SnapMovingRect(Bounds(-3, 300, 1030, 100), wide, Screen, m, true),
              Bounds(1024 - 1030, 300, 1030, 100));
}
