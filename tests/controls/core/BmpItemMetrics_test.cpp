// The bitmap list box's item metrics: heights, picture offsets and cells
// beyond the strip.
#include "controls/core/BmpItemMetrics.h"

#include <gtest/gtest.h>

using namespace controls;

TEST(BmpItemMetrics, HeightsOffsetsAndPicturesBeyondTheStrip) {
    TBmpListLook look{48, 12, 12, 4, 3};
    EXPECT_TRUE(CanDrawBitmaps(look));
    EXPECT_EQ(MeasureBmpItem(look, -16).Height, 22);
    EXPECT_EQ(MeasureBmpItem(look, 16).PictureOffset, 5);
    EXPECT_EQ(MeasureBmpItem(look, 8).Height, 18);

    const TRect item{0, 40, 200, 62};
    auto p = PaintBmpItem(look, item, 5, PictureNumber(PictureValue(2)));
    EXPECT_TRUE(p.DrawPicture);
    EXPECT_EQ(p.Source, Bounds(24, 0, 12, 12));
    EXPECT_EQ(p.Target, (TPoint{4, 45}));
    EXPECT_EQ(p.TextLeft, 12 + 8);

    auto beyond = PaintBmpItem(look, item, 5, 4);
    EXPECT_FALSE(beyond.DrawPicture);
    EXPECT_EQ(beyond.TextLeft, 20);
    EXPECT_FALSE(PaintBmpItem(look, item, 5, 0xFFFF).DrawPicture);

    // A strip that ends inside the last cell gives a cut cell.
    look.StripWidth = 40;
    EXPECT_EQ(PaintBmpItem(look, item, 5, 3).Source, Bounds(36, 0, 4, 12));

    // Cell width 0: no pictures and no indent.
    look.BmpItemWidth = 0;
    EXPECT_FALSE(CanDrawBitmaps(look));
    EXPECT_EQ(MeasureBmpItem(look, 16).Height, 16);
    auto none = PaintBmpItem(look, item, 0, 1);
    EXPECT_FALSE(none.DrawPicture);
    EXPECT_EQ(none.TextLeft, 0);
}
