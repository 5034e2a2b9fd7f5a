// The rectangle arithmetic of the docks: MulDiv's rounding and its zero divisor.
#include "controls/core/DockGeometry.h"

#include <climits>
#include <gtest/gtest.h>

using namespace controls;

TEST(MulDivRounding, HalvesAwayFromZeroAndMinusOneForZeroDivisor) {
    EXPECT_EQ(MulDiv(32, 5, 10), 16);
    EXPECT_EQ(MulDiv(1, 1, 2), 1);
    EXPECT_EQ(MulDiv(-1, 1, 2), -1);
    EXPECT_EQ(MulDiv(1, 1, 3), 0);
    EXPECT_EQ(MulDiv(2, 1, 3), 1);
    EXPECT_EQ(MulDiv(7, 3, -2), -11);
    EXPECT_EQ(MulDiv(3, 1, 0), -1);
    EXPECT_EQ(MulDiv(INT_MAX, INT_MAX, 1), INT_MAX);
}
