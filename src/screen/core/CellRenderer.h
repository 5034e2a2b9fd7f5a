// Turning screen cells into pixels: the glyph cache and the two renderers
// (opaque cells, or text over a background picture with black see-through).
//
// Only glyph rasterising needs a font engine; it sits behind
// TGlyphRasterizer so these rules run and are tested without one.
#pragma once
#include "screen/core/Big5Cells.h"
#include "screen/core/PixelBuffer.h"
#include "screen/core/Row.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

// A lead byte starts a two-cell (Big5) character unless in the last column.
using screen::IsLeadByte;

class TGlyphRasterizer {
public:
    virtual ~TGlyphRasterizer() = default;
    // Fills out (cells x cell width by cell height, already sized) with bg and
    // draws the character in fg: one byte (trail = 0) in one cell, or a lead
    // and trail byte as one two-cell glyph. No underline: the renderer draws it.
    // Which pixels are ink must not depend on the colours asked for.
    virtual void Rasterize(TPixelBuffer& out, std::uint8_t lead, std::uint8_t trail, TBgr fg,
                           TBgr bg) = 0;
};

// Rasterised glyphs. A glyph whose pixels are only ever its foreground or its
// background colour is kept once per character, as a two-colour mask painted
// in each cell's colours as it is drawn; any other glyph (one the font draws in
// colours of its own) is kept per character and colour pair.
class TGlyphCache {
public:
    // perColour keeps every glyph per character and colour pair, as rasterised.
    explicit TGlyphCache(TGlyphRasterizer& rasterizer, bool perColour = false)
        : FRasterizer(rasterizer), FPerColour(perColour) {}
    // A new cell size (font change) drops every glyph.
    void SetCellSize(int width, int height);
    void Clear() {
        FShapes.clear();
        FGlyphs.clear();
    }
    int CellWidth() const { return FCellWidth; }
    int CellHeight() const { return FCellHeight; }
    std::size_t Size() const { return FShapes.size() + FGlyphs.size(); }
    // The glyph rasterised in fg on bg, kept per colour pair.
    const TPixelBuffer& Get(std::uint8_t lead, std::uint8_t trail, TBgr fg, TBgr bg);
    // Copies the w x h area at (sx, sy) of the glyph in fg on bg to dst at
    // (dx, dy), as CopyRect of Get(...) would; with seeThrough, black pixels
    // leave dst as it is, as CopyRectTransparent would.
    void Draw(TPixelBuffer& dst, int dx, int dy, std::uint8_t lead, std::uint8_t trail, int sx,
              int sy, int w, int h, TBgr fg, TBgr bg, bool seeThrough);

private:
    struct TShape {
        bool TwoColour = false; // Mask holds the glyph; otherwise ask Get
        TPixelBuffer Mask;      // ink white, paper black
    };
    const TShape& Shape(std::uint8_t lead, std::uint8_t trail);
    void Rasterize(TPixelBuffer& out, std::uint8_t lead, std::uint8_t trail, TBgr fg, TBgr bg);

    static constexpr std::size_t MaxShapes = 8192, MaxGlyphs = 8192;
    TGlyphRasterizer& FRasterizer;
    bool FPerColour;
    int FCellWidth = 0, FCellHeight = 0;
    std::unordered_map<std::uint16_t, TShape> FShapes;
    std::unordered_map<std::uint64_t, TPixelBuffer> FGlyphs;
};

struct TCellGeometry {
    int CellWidth = 8, CellHeight = 16;       // CellHeight includes the extra line spacing
    int MarginX = 0, MarginY = 0;             // top-left of the text area
    int UnderlineY = 14, UnderlineHeight = 1; // within a cell
};

struct TRenderContext {
    TPixelBuffer* Display = nullptr; // what the control shows
    // Background renderer: restore these pixels under every cell and copy
    // black-background text see-through. Null with Background set: black.
    const TPixelBuffer* Back = nullptr;
    bool Background = false;
    const std::uint32_t* FgTable = nullptr; // 16 colours 0x00BBGGRR
    const std::uint32_t* BgTable = nullptr;
    bool BlinkHidden = false; // blinking cells show their background only
    int Columns = 80;
    TCellGeometry Geometry;
    TGlyphCache* Cache = nullptr;
};

// The column to start drawing at so that a run from column left never begins
// with the second half of a two-cell character: walks from column 0.
int RunStartColumn(const TRow& row, int left, int columns);

// Draws cells from..to (inclusive, to is widened to finish a two-cell
// character) of row at text line `line` of the display.
void DrawRowRun(const TRenderContext& ctx, const TRow& row, int line, int from, int to);

// Draws only the blinking cells of a row (after a blink step).
void DrawBlinkingCells(const TRenderContext& ctx, const TRow& row, int line);
bool RowHasBlink(const TRow& row, int columns);
