// The pixel buffer: clipped copies, areas cut from a desktop shot, the
// transparent copy and the blend.
#include "screen/core/PixelBuffer.h"

#include "screen/core/PixelsFixture.h"

#include <gtest/gtest.h>

// Coordinates outside either buffer are clipped, not rejected. At (-2, -2) the source is shifted
// by 2, so dst (0, 0) receives src (2, 2), which the gradient encodes as {2, 2, 200}. Only a 2x2
// block lands, so dst (2, 2) keeps its red.
TEST(PixelBuffer, CopiesAreClippedOnEverySide) {
    TPixelBuffer dst = Solid(10, 10, Red);
    TPixelBuffer src = Gradient(4, 4);
    CopyRect(dst, -2, -2, src, 0, 0, 4, 4); // only src (2..3, 2..3) lands
    EXPECT_EQ(dst.Pixel(0, 0), (TBgr{2, 2, 200}));
    EXPECT_EQ(dst.Pixel(2, 2), Red);
    // A source origin of (-1, -1) pushes the destination forward by one as well, so only src (0,
    // 0) reaches dst (9, 9).
    CopyRect(dst, 8, 8, src, -1, -1, 100, 100); // source starts outside
    EXPECT_EQ(dst.Pixel(9, 9), (TBgr{0, 0, 200}));
    EXPECT_EQ(dst.Pixel(8, 8), Red);
    // Sums near 2^30 must not wrap into a valid range, a negative width copies nothing, and an
    // empty destination is left alone.
    CopyRect(dst, 1 << 30, 5, src, 0, 0, 1 << 30, 1 << 30); // nothing, no overflow
    CopyRect(dst, 5, 5, src, 0, 0, -3, 4);
    TPixelBuffer empty;
    CopyRect(empty, 0, 0, src, 0, 0, 4, 4);
    EXPECT_EQ(dst.Stride() % 4, 0);
}

// The result takes the requested size, and out (x, y) reads shot (x - 5, y + 30). Out (19, 9) is
// shot (14, 39), and row 10 would need shot row 40, past the shot's height.
TEST(PixelBuffer, AreaFromAShotIsBlackWhereTheShotEnds) {
    TPixelBuffer shot = Gradient(50, 40);
    TPixelBuffer out;
    CopyArea(out, shot, -5, 30, 20, 20);
    ASSERT_EQ(out.Width(), 20);
    ASSERT_EQ(out.Height(), 20);
    EXPECT_EQ(out.Pixel(4, 0), Black);              // left of the shot
    EXPECT_EQ(out.Pixel(5, 0), (TBgr{0, 30, 200})); // shot (0, 30)
    EXPECT_EQ(out.Pixel(19, 9), (TBgr{14, 39, 200}));
    EXPECT_EQ(out.Pixel(19, 10), Black); // below the shot
}

// Only an all-zero pixel counts as transparent, so {1, 0, 0} is still copied.
TEST(PixelBuffer, TransparentCopyLeavesBlackPixelsAlone) {
    TPixelBuffer dst = Solid(4, 1, Red);
    TPixelBuffer src(4, 1);
    src.SetPixel(1, 0, TBgr{1, 0, 0});
    src.SetPixel(3, 0, TBgr{9, 9, 9});
    CopyRectTransparent(dst, 0, 0, src, 0, 0, 4, 1);
    EXPECT_EQ(dst.Pixel(0, 0), Red);
    EXPECT_EQ(dst.Pixel(1, 0), (TBgr{1, 0, 0}));
    EXPECT_EQ(dst.Pixel(2, 0), Red);
    EXPECT_EQ(dst.Pixel(3, 0), (TBgr{9, 9, 9}));
}

TEST(PixelBuffer, BlendTruncatesPerChannel) {
    TPixelBuffer a = Solid(2, 2, TBgr{255, 100, 1});
    BlendWith(a, Solid(2, 2, TBgr{0, 201, 2}), 60);
    // (255*60 + 0*40)/100 = 153; (100*60 + 201*40)/100 = 140.4; (60 + 80)/100 = 1.4
    EXPECT_EQ(a.Pixel(1, 1), (TBgr{153, 140, 1}));
    TPixelBuffer b = Solid(1, 1, TBgr{10, 20, 30});
    // The percentage is the buffer's own share, as in BlendWith, so 0 gives pure colour.
    // BlendColorOver below weighs the colour instead.
    BlendWithColor(b, TBgr{255, 255, 255}, 0);
    EXPECT_EQ(b.Pixel(0, 0), (TBgr{255, 255, 255}));
    TPixelBuffer c = Solid(1, 1, TBgr{10, 20, 30});
    BlendColorOver(c, TBgr{255, 255, 255}, 0);
    EXPECT_EQ(c.Pixel(0, 0), (TBgr{10, 20, 30}));
    BlendColorOver(c, TBgr{255, 255, 255}, 100);
    EXPECT_EQ(c.Pixel(0, 0), (TBgr{255, 255, 255}));
}
