// Windows wholly off every screen come back onto the nearest one.
#include "controls/core/MoveOnScreen.h"

#include <gtest/gtest.h>

#include <vector>

using namespace controls;

TEST(MoveOnScreenTest, OnlyWhollyOffscreenWindowsComeBackWithTwoScreens) {
    const std::vector<TRect> two{RectOfSize(0, 0, 800, 600), RectOfSize(800, 100, 1024, 768)};
    // Partly visible on the second screen: stays.
    const TRect partly = RectOfSize(1700, 800, 300, 100);
    EXPECT_EQ(MoveOnScreen(partly, two, true), partly);
    // Wholly off, nearest the second screen's right edge: pulled inside it.
    EXPECT_EQ(MoveOnScreen(RectOfSize(5000, 300, 100, 50), two, true),
              RectOfSize(1724, 300, 100, 50));
    // Wholly off to the top left: nearest is the first screen.
    EXPECT_EQ(MoveOnScreen(RectOfSize(-900, -900, 100, 50), two, true), RectOfSize(0, 0, 100, 50));
    // Without the exception the partly visible one moves fully inside.
    EXPECT_EQ(MoveOnScreen(partly, two, false), RectOfSize(1524, 768, 300, 100));
    // Larger than its area (the second screen, which it overlaps most): the
    // left and top edges win.
    EXPECT_EQ(MoveOnScreen(RectOfSize(-50, -50, 2000, 2000), two, false),
              RectOfSize(800, 100, 2000, 2000));
    // Coordinates at the ends of int do not wrap.
    const TRect far = MoveOnScreen(TRect{INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX}, two, true);
    EXPECT_TRUE(Intersects(far, two[1]));
    // No screens at all: unchanged.
    EXPECT_EQ(MoveOnScreen(partly, {}, true), partly);
    // A window over both screens belongs to the one it overlaps most.
    EXPECT_EQ(NearestWorkArea(RectOfSize(700, 200, 300, 50), two), two[1]);
}
