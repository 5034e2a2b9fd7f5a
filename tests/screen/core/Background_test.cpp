/*
 * Tests the background builder: half-even rounding and fitted sizes, the size check, each
 * placement style of the front layer, and how ComposeBackground mixes the screen shot, picture and
 * colour according to the transparency percentage.
 */
#include "screen/core/Background.h"

#include "screen/core/PixelsFixture.h"

#include <gtest/gtest.h>

TEST(Background, RoundingAndFittedSize) {
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(2.4999), 2);
    EXPECT_EQ(FittedSize(100, 100, 300, 200), (TPictureSize{100, 100})); // never enlarged
    // The scale is the smaller of 300/400 and 200/100, so 0.75, giving 300 by 75.
    EXPECT_EQ(FittedSize(400, 100, 300, 200), (TPictureSize{300, 75}));
    EXPECT_EQ(FittedSize(100, 400, 300, 200), (TPictureSize{50, 200}));
    // The scale is min(0.5, 0.4) = 0.4, so 600 by 500 becomes 240 by 200.
    EXPECT_EQ(FittedSize(600, 500, 300, 200), (TPictureSize{240, 200}));
    EXPECT_EQ(FittedSize(5, 2, 300, 1), (TPictureSize{2, 1}));       // 2.5 -> 2
    EXPECT_EQ(FittedSize(7, 2, 300, 1), (TPictureSize{4, 1}));       // 3.5 -> 4
    // A scaled height of 0.0001 would round to 0, but is kept at 1.
    EXPECT_EQ(FittedSize(100000, 1, 10, 10), (TPictureSize{10, 1})); // not 0 high
    EXPECT_EQ(FittedSize(1, 100000, 10, 10), (TPictureSize{1, 10}));
}

TEST(Background, SizeCheckClampsAndRefuses) {
    EXPECT_TRUE(CheckBackgroundSize(1280, 1024).Accept);
    // A size too large for the 1280 by 1024 limit is refused and clamped to that limit.
    TSizeCheck big = CheckBackgroundSize(2000, 1500);
    EXPECT_FALSE(big.Accept);
    EXPECT_EQ(big.Width, 1280);
    EXPECT_EQ(big.Height, 1024);
    TSizeCheck zero = CheckBackgroundSize(0, 300);
    EXPECT_FALSE(zero.Accept);
    // A refused zero width leaves the height as it was.
    EXPECT_EQ(zero.Height, 300);
    EXPECT_FALSE(CheckBackgroundSize(-5, 10).Accept);
}

TEST(Background, CenteredPlacement) {
    TPixelBuffer front;
    // Offsets are (300-100)/2 = 100 and (200-100)/2 = 50, so the picture covers x 100..199 and y
    // 50..149.
    BuildFrontLayer(front, 300, 200, Solid(100, 100, Red), bsCentered);
    EXPECT_EQ(front.Pixel(99, 50), Black);
    EXPECT_EQ(front.Pixel(100, 50), Red);
    EXPECT_EQ(front.Pixel(199, 149), Red);
    EXPECT_EQ(front.Pixel(200, 149), Black);
    EXPECT_EQ(front.Pixel(150, 150), Black);
    // A bigger picture shows its middle.
    BuildFrontLayer(front, 300, 200, Gradient(400, 300), bsCentered);
    // The picture is 100 wider and 100 higher than the layer, so the layer's origin shows source
    // pixel (50, 50).
    EXPECT_EQ(front.Pixel(0, 0), (TBgr{50, 50, 200}));
    EXPECT_EQ(front.Pixel(299, 199), (TBgr{std::uint8_t(349), 249, 200}));
}

TEST(Background, FitCenteredNeverEnlargesAndCentres) {
    TPixelBuffer front;
    BuildFrontLayer(front, 300, 200, Solid(100, 100, Red), bsFitCentered);
    EXPECT_EQ(front.Pixel(100, 50), Red);
    EXPECT_EQ(front.Pixel(99, 50), Black);
    BuildFrontLayer(front, 300, 200, Solid(400, 100, Red), bsFitCentered);
    // The picture fits as 300 by 75, and (200-75)/2 = 62.5 gives a top of 62, so it covers rows 62
    // to 136.
    EXPECT_EQ(front.Pixel(0, 61), Black);
    EXPECT_EQ(front.Pixel(0, 62), Red);
    EXPECT_EQ(front.Pixel(299, 136), Red);
    EXPECT_EQ(front.Pixel(299, 137), Black);
}

TEST(Background, TilingCoversTheLayerAndEndsOnOddShapes) {
    TPixelBuffer front;
    BuildFrontLayer(front, 10, 7, Gradient(4, 3), bsTiled);
    // Tiling wraps by the tile size: (9, 6) shows source (9%4, 6%3) = (1, 0).
    EXPECT_EQ(front.Pixel(9, 6), (TBgr{1, 0, 200}));
    EXPECT_EQ(front.Pixel(4, 3), (TBgr{0, 0, 200}));
    // bsFitTiled scales a too-wide picture once, then repeats it.
    BuildFrontLayer(front, 20, 20, Gradient(40, 10), bsFitTiled);
    EXPECT_EQ(front.Pixel(0, 5), front.Pixel(0, 0));
    EXPECT_EQ(front.Pixel(19, 19), front.Pixel(19, 4));
    // A 1-pixel-high tile that would round to nothing still terminates.
    BuildFrontLayer(front, 64, 64, Solid(100000, 1, Red), bsFitTiled);
    EXPECT_EQ(front.Pixel(63, 63), Red);
    // Nothing to tile leaves the layer black.
    BuildFrontLayer(front, 8, 8, TPixelBuffer(), bsTiled);
    EXPECT_EQ(front.Pixel(3, 3), Black);
}

TEST(Background, StretchFillsTheWholeLayer) {
    TPixelBuffer front;
    TPixelBuffer pic = Gradient(2, 2);
    // Columns 0-4 and rows 0-2 map to source pixel 0; columns 5-9 and rows 3-5 map to pixel 1.
    BuildFrontLayer(front, 10, 6, pic, bsStretched);
    EXPECT_EQ(front.Pixel(0, 0), pic.Pixel(0, 0));
    EXPECT_EQ(front.Pixel(9, 5), pic.Pixel(1, 1));
    EXPECT_EQ(front.Pixel(4, 2), pic.Pixel(0, 0));
    EXPECT_EQ(front.Pixel(5, 3), pic.Pixel(1, 1));
}

TEST(Background, ComposeFollowsTheFourLayerRules) {
    TPixelBuffer shot = Solid(800, 600, TBgr{200, 100, 50});
    TPixelBuffer pic = Solid(10, 10, TBgr{0, 0, 100});
    TPixelBuffer back;
    TBackgroundParams p;
    p.Shot = &shot;
    // Only layer columns 0-9 lie over the 800-wide shot; columns 10-19 fall past its edge.
    p.ShotX = 790; // the control hangs over the shot's right edge
    p.ShotY = 10;
    p.Picture = &pic;
    p.Transparency = 60;
    ComposeBackground(back, 20, 20, p);
    // Blue is 200*0.6 + 0*0.4 = 120 and red is 50*0.6 + 100*0.4 = 70.
    EXPECT_EQ(back.Pixel(5, 5), (TBgr{120, 60, 70})); // 60 % shot, 40 % picture
    // Black (0) at 60% plus 100 at 40% gives 40.
    EXPECT_EQ(back.Pixel(15, 5), (TBgr{0, 0, 40}));   // no shot there: black
    p.Transparency = 0;
    ComposeBackground(back, 20, 20, p);
    EXPECT_EQ(back.Pixel(5, 5), (TBgr{0, 0, 100}));
    p.Transparency = 100;
    ComposeBackground(back, 20, 20, p);
    EXPECT_EQ(back.Pixel(5, 5), (TBgr{200, 100, 50}));

    p.Picture = nullptr; // shot blended with the colour
    p.Transparency = 50;
    p.TranspColor = 0x0000FF; // red
    ComposeBackground(back, 20, 20, p);
    // Red is (50 + 255)/2 = 152.5, which ends at 152; the other channels are halved.
    EXPECT_EQ(back.Pixel(0, 0), (TBgr{100, 50, 152}));

    p.Transparent = false; // colour only
    ComposeBackground(back, 20, 20, p);
    EXPECT_EQ(back.Pixel(19, 19), (TBgr{0, 0, 255}));

    p.Picture = &pic; // picture blended with the colour
    p.Transparency = 60;
    ComposeBackground(back, 20, 20, p);
    EXPECT_EQ(back.Pixel(0, 0), (TBgr{0, 0, 193})); // (255*60 + 100*40)/100
}
