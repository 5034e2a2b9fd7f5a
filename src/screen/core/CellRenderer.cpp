#include "screen/core/CellRenderer.h"

#include <algorithm>

void TGlyphCache::SetCellSize(int width, int height) {
    if (width == FCellWidth && height == FCellHeight) return;
    FCellWidth = width;
    FCellHeight = height;
    Clear();
}

void TGlyphCache::Rasterize(TPixelBuffer& out, std::uint8_t lead, std::uint8_t trail, TBgr fg,
                            TBgr bg) {
    out.SetSize(FCellWidth * (trail ? 2 : 1), FCellHeight);
    out.Fill(bg);
    if (!out.Empty()) FRasterizer.Rasterize(out, lead, trail, fg, bg);
}

const TPixelBuffer& TGlyphCache::Get(std::uint8_t lead, std::uint8_t trail, TBgr fg, TBgr bg) {
    // Cells never hold bytes below 32, so trail 0 safely means "one cell".
    const std::uint64_t key = std::uint64_t(lead) | std::uint64_t(trail) << 8 |
                              std::uint64_t(BgrToColor(fg)) << 16 |
                              std::uint64_t(BgrToColor(bg)) << 40;
    auto it = FGlyphs.find(key);
    if (it != FGlyphs.end()) return it->second;
    if (FGlyphs.size() >= MaxGlyphs) FGlyphs.clear();
    TPixelBuffer& g = FGlyphs[key];
    Rasterize(g, lead, trail, fg, bg);
    return g;
}

const TGlyphCache::TShape& TGlyphCache::Shape(std::uint8_t lead, std::uint8_t trail) {
    const std::uint16_t key = std::uint16_t(lead | trail << 8);
    auto it = FShapes.find(key);
    if (it != FShapes.end()) return it->second;
    if (FShapes.size() >= MaxShapes) FShapes.clear();
    // White on black and black on white: a glyph that comes out as exactly
    // the same pixels swapped is drawn in nothing but its two colours, so the
    // first picture, painted in any colours, is that glyph in those colours.
    const TBgr white{255, 255, 255};
    TShape& shape = FShapes[key];
    TPixelBuffer inverse;
    Rasterize(shape.Mask, lead, trail, white, TBgr{});
    Rasterize(inverse, lead, trail, TBgr{}, white);
    shape.TwoColour = true;
    for (int y = 0; y < shape.Mask.Height() && shape.TwoColour; ++y)
        for (int x = 0; x < shape.Mask.Width(); ++x) {
            const TBgr a = shape.Mask.Pixel(x, y), b = inverse.Pixel(x, y);
            if (!((a == white && b.IsBlack()) || (a.IsBlack() && b == white))) {
                shape.TwoColour = false;
                break;
            }
        }
    if (!shape.TwoColour) shape.Mask = TPixelBuffer();
    return shape;
}

void TGlyphCache::Draw(TPixelBuffer& dst, int dx, int dy, std::uint8_t lead, std::uint8_t trail,
                       int sx, int sy, int w, int h, TBgr fg, TBgr bg, bool seeThrough) {
    if (!FPerColour) {
        const TShape& shape = Shape(lead, trail);
        if (shape.TwoColour) {
            CopyRectMasked(dst, dx, dy, shape.Mask, sx, sy, w, h, fg, bg, seeThrough);
            return;
        }
    }
    const TPixelBuffer& glyph = Get(lead, trail, fg, bg);
    if (seeThrough)
        CopyRectTransparent(dst, dx, dy, glyph, sx, sy, w, h);
    else
        CopyRect(dst, dx, dy, glyph, sx, sy, w, h);
}

int RunStartColumn(const TRow& row, int left, int columns) {
    columns = std::clamp(columns, 1, RowCells);
    left = std::clamp(left, 0, columns - 1);
    int c = 0;
    while (c < left) {
        int step = (IsLeadByte(row.Cells[c].Char) && c < columns - 1) ? 2 : 1;
        if (c + step > left) return c; // left is the second half of the character at c
        c += step;
    }
    return left;
}

namespace {

// One drawing unit: a cell, or the two cells of a two-cell character.
void DrawUnit(const TRenderContext& ctx, const TRow& row, int line, int col, bool pair) {
    TPixelBuffer& d = *ctx.Display;
    const TCellGeometry& g = ctx.Geometry;
    const int cw = g.CellWidth, ch = g.CellHeight;
    const int x0 = g.MarginX + col * cw, y0 = g.MarginY + line * ch;
    if (x0 >= d.Width() || y0 >= d.Height()) return;
    const TCell& a = row.Cells[col];
    const TCell& b = pair ? row.Cells[col + 1] : a;
    const int cells = pair ? 2 : 1;
    const TBgr fgA = ColorToBgr(ctx.FgTable[a.Fg & 15]), bgA = ColorToBgr(ctx.BgTable[a.Bg & 15]);
    const TBgr fgB = ColorToBgr(ctx.FgTable[b.Fg & 15]), bgB = ColorToBgr(ctx.BgTable[b.Bg & 15]);
    const bool split = pair && !(fgA == fgB && bgA == bgB);

    if (ctx.Background) {
        if (ctx.Back)
            CopyRect(d, x0, y0, *ctx.Back, x0, y0, cw * cells, ch);
        else
            d.FillRect(x0, y0, cw * cells, ch, TBgr{});
    }
    // Each half wears its own cell's attributes: its colours (the glyph drawn
    // in the first cell's colours gives the left half, in the second's the
    // right half), its blink and its underline. Cells with a black background
    // (and split pairs) go over the background see-through; every other cell
    // covers it.
    for (int half = 0; half < cells; ++half) {
        const TCell& c = half ? b : a;
        const TBgr fg = half ? fgB : fgA, bg = half ? bgB : bgA;
        const bool seeThrough = ctx.Background && (split || bg.IsBlack());
        const int dx = x0 + half * cw;
        if (c.Blink && ctx.BlinkHidden) {
            if (!(seeThrough && bg.IsBlack())) d.FillRect(dx, y0, cw, ch, bg);
            continue;
        }
        ctx.Cache->Draw(d, dx, y0, a.Char, pair ? b.Char : 0, half * cw, 0, cw, ch, fg, bg,
                        seeThrough);
        if (c.Underline && !(seeThrough && fg.IsBlack()))
            d.FillRect(dx, y0 + g.UnderlineY, cw, g.UnderlineHeight, fg);
    }
}

} // namespace

void DrawRowRun(const TRenderContext& ctx, const TRow& row, int line, int from, int to) {
    if (!ctx.Display || !ctx.Cache || !ctx.FgTable || !ctx.BgTable) return;
    const int columns = std::clamp(ctx.Columns, 1, RowCells);
    to = std::min(to, columns - 1);
    for (int c = std::max(0, from); c <= to;) {
        bool pair = IsLeadByte(row.Cells[c].Char) && c < columns - 1;
        DrawUnit(ctx, row, line, c, pair);
        c += pair ? 2 : 1;
    }
}

bool RowHasBlink(const TRow& row, int columns) {
    columns = std::clamp(columns, 1, RowCells);
    for (int c = 0; c < columns; ++c)
        if (row.Cells[c].Blink) return true;
    return false;
}

void DrawBlinkingCells(const TRenderContext& ctx, const TRow& row, int line) {
    if (!ctx.Display || !ctx.Cache || !ctx.FgTable || !ctx.BgTable) return;
    const int columns = std::clamp(ctx.Columns, 1, RowCells);
    for (int c = 0; c < columns;) {
        bool pair = IsLeadByte(row.Cells[c].Char) && c < columns - 1;
        if (row.Cells[c].Blink || (pair && row.Cells[c + 1].Blink))
            DrawUnit(ctx, row, line, c, pair);
        c += pair ? 2 : 1;
    }
}
