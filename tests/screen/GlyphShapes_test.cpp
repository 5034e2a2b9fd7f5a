// Glyphs kept once per character and painted in each cell's colours must give
// the very pixels of glyphs rasterised per colour pair, with the real font
// rasteriser: many colours, Big5 pairs with split colours, block and box
// characters, underline, both blink phases, opaque and over a picture.
#include "platform/core/Big5.h"
#include "screen/ScreenFont.h"
#include "screen/core/BlockGlyphs.h"
#include "screen/core/CellRenderer.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace {

// The real rasteriser, counting how often it is asked.
class TCountingRasterizer : public TQtGlyphRasterizer {
public:
    int Calls = 0;
    void Rasterize(TPixelBuffer& out, std::uint8_t lead, std::uint8_t trail, TBgr fg,
                   TBgr bg) override {
        ++Calls;
        TQtGlyphRasterizer::Rasterize(out, lead, trail, fg, bg);
    }
};

const std::uint32_t Colours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAAAA00, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
constexpr int Columns = 80, Lines = 16;

// Big5 pairs the renderer draws from geometry (blocks, triangles, box lines).
std::vector<std::pair<std::uint8_t, std::uint8_t>> BlockPairs() {
    std::vector<std::pair<std::uint8_t, std::uint8_t>> out;
    for (int lead = 0xA1; lead <= 0xA3; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail)
            if (IsBlockGlyph(win::Big5PairToUnicode(std::uint8_t(lead), std::uint8_t(trail))))
                out.emplace_back(std::uint8_t(lead), std::uint8_t(trail));
    return out;
}

// Rows of Chinese text, block and box characters, letters and blanks, every
// cell in its own colours (so pairs are often split), some underlined, some
// blinking.
std::vector<TRow> VariedScreen() {
    const auto blocks = BlockPairs();
    std::mt19937 rng(39);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    std::vector<TRow> rows(Lines);
    for (TRow& row : rows) {
        for (int c = 0; c < Columns;) {
            const int kind = pick(6);
            auto cell = [&](std::uint8_t ch) {
                return TCell{ch, std::uint8_t(pick(16)), std::uint8_t(pick(4) ? pick(16) : 0),
                             std::uint8_t(pick(6) == 0), std::uint8_t(pick(5) == 0)};
            };
            if (kind <= 2 && c < Columns - 1) { // Chinese characters
                row.Cells[c] = cell(std::uint8_t(0xA4 + pick(0xC6 - 0xA4)));
                row.Cells[c + 1] =
                    cell(std::uint8_t(pick(2) ? 0x40 + pick(0x3F) : 0xA1 + pick(0x5E)));
                if (pick(2))
                    row.Cells[c + 1].Fg = row.Cells[c].Fg, row.Cells[c + 1].Bg = row.Cells[c].Bg;
                c += 2;
            } else if (kind == 3 && c < Columns - 1) {
                const auto [lead, trail] = blocks[std::size_t(pick(int(blocks.size())))];
                row.Cells[c] = cell(lead);
                row.Cells[c + 1] = cell(trail);
                c += 2;
            } else {
                row.Cells[c] = cell(kind == 5 ? ' ' : std::uint8_t(33 + pick(94)));
                ++c;
            }
        }
    }
    return rows;
}

struct GlyphShapes : ::testing::Test {
    TCountingRasterizer Shared, PerColour;
    TGlyphCache SharedCache{Shared}, PerColourCache{PerColour, true};
    TCellGeometry Geometry;
    TPixelBuffer Picture;

    void SetUp() override {
        const QFont font = MakeScreenFont(DefaultScreenFace(), 12);
        const QFontMetrics fm(font);
        Geometry.CellWidth = std::max(1, fm.averageCharWidth());
        Geometry.CellHeight = std::max(1, fm.height() + 2);
        Geometry.UnderlineY = std::clamp(fm.ascent() + std::max(1, fm.underlinePos()), 0,
                                         std::max(0, fm.height() - 1));
        Geometry.UnderlineHeight = std::max(1, fm.lineWidth());
        Geometry.MarginX = 3, Geometry.MarginY = 2;
        for (TCountingRasterizer* r : {&Shared, &PerColour})
            r->SetFont(font, Geometry.CellWidth, Geometry.CellHeight);
        for (TGlyphCache* c : {&SharedCache, &PerColourCache})
            c->SetCellSize(Geometry.CellWidth, Geometry.CellHeight);
        Picture.SetSize(Width(), Height());
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                Picture.SetPixel(x, y, TBgr{std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y)});
    }
    int Width() const { return 2 * Geometry.MarginX + Columns * Geometry.CellWidth; }
    int Height() const { return 2 * Geometry.MarginY + Lines * Geometry.CellHeight; }

    TPixelBuffer Render(TGlyphCache& cache, const std::vector<TRow>& rows, bool background,
                        const TPixelBuffer* back, bool blinkHidden) {
        TPixelBuffer display(Width(), Height());
        display.Fill(TBgr{7, 77, 177}); // stale pixels, to be covered
        TRenderContext ctx;
        ctx.Display = &display;
        ctx.Back = back;
        ctx.Background = background;
        ctx.FgTable = Colours;
        ctx.BgTable = Colours;
        ctx.BlinkHidden = blinkHidden;
        ctx.Columns = Columns;
        ctx.Geometry = Geometry;
        ctx.Cache = &cache;
        for (int line = 0; line < Lines; ++line)
            DrawRowRun(ctx, rows[std::size_t(line)], line, 0, Columns - 1);
        return display;
    }
};

} // namespace

TEST_F(GlyphShapes, EveryPixelMatchesGlyphsRasterisedPerColour) {
    ASSERT_GE(BlockPairs().size(), 20u); // the block and box characters are in the screen
    const std::vector<TRow> rows = VariedScreen();
    struct TCase {
        const char* Name;
        bool Background;
        const TPixelBuffer* Back;
    };
    const TCase cases[] = {{"opaque", false, nullptr},
                           {"over a picture", true, &Picture},
                           {"over black", true, nullptr}};
    for (const TCase& c : cases)
        for (bool hidden : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (hidden ? ", blink hidden" : ", blink shown"));
            const TPixelBuffer want = Render(PerColourCache, rows, c.Background, c.Back, hidden);
            const TPixelBuffer got = Render(SharedCache, rows, c.Background, c.Back, hidden);
            int bad = 0;
            for (int y = 0; y < Height(); ++y)
                for (int x = 0; x < Width(); ++x)
                    if (got.Pixel(x, y) != want.Pixel(x, y) && bad++ < 5)
                        ADD_FAILURE() << "pixel " << x << "," << y << " (cell "
                                      << (x - Geometry.MarginX) / Geometry.CellWidth << ", line "
                                      << (y - Geometry.MarginY) / Geometry.CellHeight << ")";
            EXPECT_EQ(bad, 0);
        }
    // The font draws every character in its two colours only: each was
    // rasterised twice (to learn its shape) and none is kept per colour pair.
    EXPECT_EQ(std::size_t(Shared.Calls), 2 * SharedCache.Size());
}
