/*
 * Tests for the glyph images of the buttons. StateImage cuts the image for a state from a glyph
 * strip; disabled images are embossed in shadow and highlight colours, and a pixel of 0 is
 * see-through. DitherPattern builds the checkered fill. TGlyphList stores same-sized images in
 * reusable slots. TGlyphCache shares one list per image size among TButtonGlyph objects and drops
 * a list once no glyph uses it.
 */
#include "controls/core/GlyphImages.h"

#include <gtest/gtest.h>

using namespace controls;

namespace {
// Opaque ARGB values, so a result pixel of 0 can only mean see-through.
constexpr TArgb Black = 0xFF000000, White = 0xFFFFFFFF, Silver = 0xFFC0C0C0;
constexpr TArgb Teal = 0xFF008080, Olive = 0xFF808000;
} // namespace

TEST(GlyphImages, DisabledImageEmbossesThePixelsTheRuleSelects) {
    // 3 x 2 glyph; the bottom-left pixel (olive) is the transparent colour.
    TImage g(3, 2);
    g.SetPixel(0, 0, Black);
    g.SetPixel(1, 0, White);
    g.SetPixel(2, 0, Teal);
    g.SetPixel(0, 1, Olive);
    g.SetPixel(1, 1, Silver);
    g.SetPixel(2, 1, Olive);
    const TButtonColors c{0xC0C0C0, 0xFFFFFF, 0x808080};
    // A disabled image is one pixel wider and taller than the 3 x 2 glyph, which leaves room for
    // the highlight offset by (1, 1).
    const TImage d = StateImage(g, nullptr, 1, bsDisabled, false, c);
    ASSERT_EQ(d.Width(), 4);
    ASSERT_EQ(d.Height(), 3);
    // Black and teal are selected: shadow in place, highlight down-right.
    const TArgb S = 0xFF808080, H = 0xFFFFFFFF;
    // Black at (0, 0) and teal at (2, 0) give shadows in place and highlights at (1, 1) and (3,
    // 1); white, silver and olive give nothing.
    const TArgb expected[3][4] = {{S, 0, S, 0}, {0, H, 0, H}, {0, 0, 0, 0}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(d.Pixel(x, y), expected[y][x]) << x << "," << y;

    // The old style selects black alone.
    const TImage o = StateImage(g, nullptr, 1, bsDisabled, true, c);
    EXPECT_EQ(o.Pixel(0, 0), S);
    // In the old style teal is no longer selected, so (2, 0) stays empty, while black still casts
    // its highlight at (1, 1).
    EXPECT_EQ(o.Pixel(2, 0), 0u);
    EXPECT_EQ(o.Pixel(1, 1), H);

    // With a mask, white in the mask is see-through whatever the colour.
    TImage mask(3, 2, Black);
    // With a mask, only the mask's white marks see-through pixels, so olive at (0, 1) is no longer
    // transparent and is selected as a shadow.
    mask.SetPixel(0, 0, White);
    const TImage m = StateImage(g, &mask, 1, bsDisabled, false, c);
    EXPECT_EQ(m.Pixel(0, 0), 0u);
    EXPECT_EQ(m.Pixel(0, 1), S); // olive now counts
}

TEST(GlyphImages, StatesBeyondTheStripShowTheFirstImage) {
    TImage strip(4, 2, Teal);
    strip.SetPixel(2, 0, Black);
    strip.SetPixel(0, 1, Olive); // transparent colour
    const TButtonColors c;
    // With 2 images, each image is 2 px wide. Up shows the first image, disabled shows the second
    // (its (0, 0) is the strip's black at (2, 0)), and bsMouseIn, which lies beyond the two
    // images, falls back to the first.
    const TImage up = StateImage(strip, nullptr, 2, bsUp, false, c);
    EXPECT_EQ(up.Width(), 2);
    EXPECT_EQ(up.Pixel(0, 1), 0u);
    EXPECT_EQ(up.Pixel(0, 0), Teal);
    EXPECT_EQ(StateImage(strip, nullptr, 2, bsDisabled, false, c).Pixel(0, 0), Black);
    EXPECT_EQ(StateImage(strip, nullptr, 2, bsMouseIn, false, c), up);
    // Empty, zero-height or too narrow strips give no image.
    EXPECT_TRUE(StateImage(TImage(0, 5), nullptr, 1, bsUp, false, c).Empty());
    EXPECT_TRUE(StateImage(TImage(5, 0), nullptr, 1, bsDisabled, false, c).Empty());
    // Asking for 5 images from a 3-pixel-wide strip gives no image, like a zero width or a zero
    // height.
    EXPECT_TRUE(StateImage(TImage(3, 3), nullptr, 5, bsUp, false, c).Empty());
}

TEST(GlyphImages, DitherPatternAlternatesOnParity) {
    // In the 8 x 8 pattern, a pixel whose x and y have the same parity takes the second colour
    // (white); every other pixel takes the first (silver).
    const TImage p = DitherPattern(0xC0C0C0, 0xFFFFFF);
    EXPECT_EQ(p.Width(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(p.Pixel(x, y), (x % 2 == y % 2) ? White : Silver) << x << "," << y;
}

TEST(GlyphImages, ListsReuseSlotsAndTheCacheDropsEmptyLists) {
    // The list's slots are 2 x 2 and it starts with 2 of them. A larger image is cut to the slot
    // size, the deleted slot 0 is handed out again before the list grows, and a smaller image
    // throws.
    TGlyphList list(2, 2);
    EXPECT_EQ(list.Add(TImage(2, 2, Teal)), 0);
    EXPECT_EQ(list.Add(TImage(3, 3, Black)), 1); // larger images are cut
    EXPECT_EQ(list.Image(1)->Width(), 2);
    list.Delete(0);
    EXPECT_EQ(list.Add(TImage(2, 2, White)), 0);
    EXPECT_EQ(list.Capacity(), 2);
    EXPECT_THROW(list.Add(TImage(1, 2)), std::invalid_argument);

    const std::size_t before = TGlyphCache::Shared().ListCount();
    {
        TButtonGlyph a, b;
        TImage strip(8, 4, Teal);
        a.SetGlyph(strip);
        b.SetGlyph(strip);
        ASSERT_NE(a.Image(bsUp), nullptr);
        ASSERT_NE(b.Image(bsUp), nullptr);
        ASSERT_NE(a.Image(bsDisabled), nullptr);
        // With the default count of one image, the 8 x 4 strip gives 8-pixel-wide images, and the
        // disabled one is 9 wide. The two sizes, 8 x 4 and 9 x 5, add two lists to the cache, and
        // both buttons share them.
        EXPECT_EQ(a.Image(bsDisabled)->Width(), 9);
        // One list per size, shared by both buttons.
        EXPECT_EQ(TGlyphCache::Shared().ListCount(), before + 2);
        a.SetNumGlyphs(2);
        // Two images split the 8-pixel strip into 4-pixel images.
        EXPECT_EQ(a.Image(bsUp)->Width(), 4);
    }
    // When both buttons go out of scope, their lists empty and the cache drops them, so the count
    // returns to its starting value.
    EXPECT_EQ(TGlyphCache::Shared().ListCount(), before);
}
