// The order the toolbars are docked in at start-up.
#include "session/core/DockOrder.h"

#include <gtest/gtest.h>

// Rows sort first, then positions within a row: row 1 puts Shortcut at position 0 ahead of
// SpeedBtn at 66, and row 2 holds only Function.
TEST(DockOrder, ToolbarsDockInSavedRowAndPositionOrder) {
    auto bars = DesignedToolbars;
    bars[tbConnection].DockRow = 0, bars[tbConnection].DockPos = 0;
    bars[tbSpeedBtn].DockRow = 1, bars[tbSpeedBtn].DockPos = 66;
    bars[tbShortcut].DockRow = 1, bars[tbShortcut].DockPos = 0;
    bars[tbFunction].DockRow = 2, bars[tbFunction].DockPos = 0;
    // Line ties Connection at row 0, position 0, and the expected order puts Connection first.
    bars[tbLine].DockRow = 0, bars[tbLine].DockPos = 0;
    EXPECT_EQ(DockOrder(bars),
              (std::array<int, tbCount>{tbConnection, tbLine, tbShortcut, tbSpeedBtn, tbFunction}));
}

TEST(DockOrder, LargeAndNegativeValuesStillDockEveryToolbarOnce) {
    auto bars = DesignedToolbars;
    bars[tbConnection].DockRow = 5000;
    bars[tbFunction].DockRow = 1000, bars[tbFunction].DockPos = 1000;
    // The row of -2 sorts first and the largest int row sorts last.
    bars[tbShortcut].DockRow = -2;
    bars[tbSpeedBtn].DockRow = 2147483647;
    // Line and Function share row 1000, so Line's position 999 puts it ahead of Function's 1000.
    bars[tbLine].DockRow = 1000, bars[tbLine].DockPos = 999;
    EXPECT_EQ(DockOrder(bars),
              (std::array<int, tbCount>{tbShortcut, tbLine, tbFunction, tbConnection, tbSpeedBtn}));
    // A full tie keeps the fixed order.
    for (auto& b : bars)
        b.DockRow = b.DockPos = 7;
    EXPECT_EQ(DockOrder(bars), (std::array<int, tbCount>{0, 1, 2, 3, 4}));
}
