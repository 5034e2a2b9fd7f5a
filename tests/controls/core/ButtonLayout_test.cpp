// The toolbar button's property rules, the placement of glyph and caption
// on its face, and how its border and pressed look are painted.
#include "controls/core/ButtonLayout.h"

#include <gtest/gtest.h>

using namespace controls;

TEST(ButtonRules, PropertyClampsAndStripCounts) {
    EXPECT_EQ(ClampNumGlyphs(0), 1);
    EXPECT_EQ(ClampNumGlyphs(7), 5);
    EXPECT_EQ(ClampNumGlyphs(3), 3);
    EXPECT_EQ(ClampArrowWidth(3), 7);
    EXPECT_EQ(ClampArrowWidth(12), 12);
    EXPECT_FALSE(MarginAccepted(-5));
    EXPECT_TRUE(MarginAccepted(-1));
    EXPECT_EQ(NumGlyphsOfStrip(64, 16), 4);
    EXPECT_EQ(NumGlyphsOfStrip(96, 16), 1); // six images: more than 5
    EXPECT_EQ(NumGlyphsOfStrip(50, 16), 1);
    EXPECT_EQ(NumGlyphsOfStrip(16, 0), 1); // zero height: no division
    EXPECT_EQ(NumGlyphsOfStrip(0, 16), 1);
}

TEST(ButtonLayout, FourLayoutsWithAutomaticMarginAndSpacing) {
    const TRect face{0, 0, 60, 40};
    const TSize glyph{16, 16}, caption{20, 10};
    // Left: (60 - 16 - 20) / 3 = 8 for margin and spacing.
    auto l = LayoutButtonContent(face, glyph, caption, false, 9, blGlyphLeft, -1, -1);
    EXPECT_EQ(l.Glyph, Bounds(8, 12, 16, 16));
    EXPECT_EQ(l.Caption, Bounds(32, 15, 20, 10));
    auto r = LayoutButtonContent(face, glyph, caption, false, 9, blGlyphRight, -1, -1);
    EXPECT_EQ(r.Glyph, Bounds(36, 12, 16, 16));
    EXPECT_EQ(r.Caption, Bounds(8, 15, 20, 10));
    // Top: (40 - 16 - 10) / 3 = 4.
    auto t = LayoutButtonContent(face, glyph, caption, false, 9, blGlyphTop, -1, -1);
    EXPECT_EQ(t.Glyph, Bounds(22, 4, 16, 16));
    EXPECT_EQ(t.Caption, Bounds(20, 24, 20, 10));
    auto b = LayoutButtonContent(face, glyph, caption, false, 9, blGlyphBottom, -1, -1);
    EXPECT_EQ(b.Glyph, Bounds(22, 20, 16, 16));
    EXPECT_EQ(b.Caption, Bounds(20, 6, 20, 10));
}

TEST(ButtonLayout, MarginOrSpacingAloneCentresTheGroup) {
    const TRect face{2, 1, 62, 41};
    // Margin -1, spacing 4: (60 - 16 - 4 - 20 + 1) / 2 = 10, from the face.
    auto m = LayoutButtonContent(face, {16, 16}, {20, 10}, false, 9, blGlyphLeft, -1, 4);
    EXPECT_EQ(m.Glyph.Left, 12);
    EXPECT_EQ(m.Caption.Left, 12 + 16 + 4);
    // Spacing -1, margin 2: (60 - 2 - 16 - 20) / 2 = 11.
    auto s = LayoutButtonContent(face, {16, 16}, {20, 10}, false, 9, blGlyphLeft, 2, -1);
    EXPECT_EQ(s.Caption.Left, 2 + 2 + 16 + 11);
    // A glyph alone ignores a top layout and the spacing.
    auto g = LayoutButtonContent(face, {16, 16}, {}, false, 9, blGlyphTop, -1, 4);
    EXPECT_EQ(g.Glyph, Bounds(2 + 22, 1 + 12, 16, 16));
    EXPECT_TRUE(g.Caption.Empty());
    // The arrow takes ArrowWidth + 3 after the caption.
    auto a = LayoutButtonContent(face, {}, {20, 10}, true, 9, blGlyphLeft, -1, 4);
    EXPECT_EQ(a.Caption.Left, 2 + (60 - 20 - 12 + 1) / 2);
    EXPECT_TRUE(a.HasArrow);
    EXPECT_GT(a.Arrow.X, a.Caption.Right);
    EXPECT_LE(a.Arrow.X + 2, face.Right);
}

TEST(ButtonPaint, BorderPressedLookAndComboPart) {
    TButtonLook look;
    EXPECT_EQ(PlanButtonPaint(look).FaceEdge, TEdgeStyle::None); // flat, idle
    look.MouseInControl = true;
    look.State = bsMouseIn;
    EXPECT_EQ(PlanButtonPaint(look).FaceEdge, TEdgeStyle::FlatRaised);
    look.NoBorder = true;
    EXPECT_EQ(PlanButtonPaint(look).FaceEdge, TEdgeStyle::None);
    look = {};
    look.State = bsExclusive;
    auto latched = PlanButtonPaint(look);
    EXPECT_TRUE(latched.Pressed);
    EXPECT_TRUE(latched.Dither);
    EXPECT_EQ(latched.ContentOffset, (TPoint{1, 1}));
    look.MouseInControl = true; // a hot flat latched button shows no pattern
    EXPECT_FALSE(PlanButtonPaint(look).Dither);

    look = {};
    look.Width = 40;
    look.Combo = look.UsesDropdown = true;
    look.State = bsDown;
    look.MenuIsDown = true;
    auto combo = PlanButtonPaint(look);
    EXPECT_FALSE(combo.Pressed); // the arrow part is down, not the face
    EXPECT_EQ(combo.ArrowPart, (TRect{29, 0, 40, 22}));
    EXPECT_EQ(combo.ArrowEdge, TEdgeStyle::FlatSunken);
    EXPECT_EQ(combo.Face, (TRect{1, 1, 28, 21}));
}
