/*
 * Keeps a picture as rows of Stride bytes, three per pixel in blue, green, red order, zero-filled
 * (black) on every resize. The free functions first cut their rectangle to both buffers, through
 * ClipCopy or their own clamping. They then work row by row through Line, so no pixel outside
 * either buffer is read or written. The copies and StretchDraw return at once when given one
 * buffer as both source and destination. Blends use integer percentages that truncate.
 */
#include "screen/core/PixelBuffer.h"

#include <algorithm>
#include <cstring>

void TPixelBuffer::SetSize(int width, int height) {
    FWidth = std::max(0, width);
    FHeight = std::max(0, height);
    // A zero in either dimension empties both, so Width, Height and Empty agree on a zero-pixel
    // buffer.
    if (FWidth == 0 || FHeight == 0) FWidth = FHeight = 0;
    // E.g. width 5 needs 15 bytes, rounded up to 16; width 4 stays at 12.
    FStride = (FWidth * 3 + 3) & ~3;
    FData.assign(std::size_t(FStride) * FHeight, 0);
}

TBgr TPixelBuffer::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return {};
    const std::uint8_t* p = Line(y) + x * 3;
    return TBgr{p[0], p[1], p[2]};
}

void TPixelBuffer::SetPixel(int x, int y, TBgr c) {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
    std::uint8_t* p = Line(y) + x * 3;
    p[0] = c.B;
    p[1] = c.G;
    p[2] = c.R;
}

void TPixelBuffer::Fill(TBgr c) {
    FillRect(0, 0, FWidth, FHeight, c);
}

void TPixelBuffer::FillRect(int x, int y, int w, int h, TBgr c) {
    int x0 = std::max(0, x), y0 = std::max(0, y);
    // A negative w or h counts as 0, and the right and bottom edges are cut to the buffer.
    int x1 = std::min(FWidth, x + std::max(0, w)), y1 = std::min(FHeight, y + std::max(0, h));
    if (x0 >= x1 || y0 >= y1) return;
    for (int yy = y0; yy < y1; ++yy) {
        std::uint8_t* p = Line(yy) + x0 * 3;
        // A grey colour has three equal bytes, so the whole row is one memset.
        if (c.B == c.G && c.G == c.R) {
            std::memset(p, c.B, std::size_t(x1 - x0) * 3);
            continue;
        }
        for (int xx = x0; xx < x1; ++xx, p += 3) {
            p[0] = c.B;
            p[1] = c.G;
            p[2] = c.R;
        }
    }
}

namespace {

// Cuts a copy of w x h pixels from src (sx, sy) to dst (dx, dy) down to what
// both buffers hold. False when nothing is left.
bool ClipCopy(int dstW, int dstH, int srcW, int srcH, int& dx, int& dy, int& sx, int& sy, int& w,
              int& h) {
    if (w <= 0 || h <= 0) return false;
    // Work in 64 bits so extreme coordinates cannot overflow.
    long long ldx = dx, ldy = dy, lsx = sx, lsy = sy, lw = w, lh = h;
    // Cuts one axis. A negative destination start moves the source start forward by as much and
    // shortens the run, and a negative source start does the same the other way. Last, the run is
    // cut to the room left in both buffers. E.g. dx -3, sx 0, w 10 gives dx 0, sx 3, w 7, which
    // dstW 5 then cuts to 5.
    auto cut = [](long long& d, long long& s, long long& len, long long dLim, long long sLim) {
        if (d < 0) {
            s -= d;
            len += d;
            d = 0;
        }
        if (s < 0) {
            d -= s;
            len += s;
            s = 0;
        }
        len = std::min({len, dLim - d, sLim - s});
    };
    cut(ldx, lsx, lw, dstW, srcW);
    cut(ldy, lsy, lh, dstH, srcH);
    if (lw <= 0 || lh <= 0) return false;
    dx = int(ldx), dy = int(ldy), sx = int(lsx), sy = int(lsy), w = int(lw), h = int(lh);
    return true;
}

inline std::uint8_t Mix(int a, int ta, int b, int tb) {
    return std::uint8_t((a * ta + b * tb) / 100);
}

} // namespace

void CopyRect(TPixelBuffer& dst, int dx, int dy, const TPixelBuffer& src, int sx, int sy, int w,
              int h) {
    if (&dst == &src) return; // no caller copies within one buffer; refuse rather than alias
    if (!ClipCopy(dst.Width(), dst.Height(), src.Width(), src.Height(), dx, dy, sx, sy, w, h))
        return;
    for (int y = 0; y < h; ++y)
        std::memcpy(dst.Line(dy + y) + dx * 3, src.Line(sy + y) + sx * 3, std::size_t(w) * 3);
}

void CopyRectTransparent(TPixelBuffer& dst, int dx, int dy, const TPixelBuffer& src, int sx, int sy,
                         int w, int h) {
    if (&dst == &src) return;
    if (!ClipCopy(dst.Width(), dst.Height(), src.Width(), src.Height(), dx, dy, sx, sy, w, h))
        return;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* d = dst.Line(dy + y) + dx * 3;
        const std::uint8_t* s = src.Line(sy + y) + sx * 3;
        for (int x = 0; x < w; ++x, d += 3, s += 3) {
            // Only a pixel whose three bytes are all 0 is skipped; (0, 0, 1) is still copied.
            if (s[0] | s[1] | s[2]) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
    }
}

void CopyRectMasked(TPixelBuffer& dst, int dx, int dy, const TPixelBuffer& mask, int sx, int sy,
                    int w, int h, TBgr ink, TBgr paper, bool seeThrough) {
    if (&dst == &mask) return;
    if (!ClipCopy(dst.Width(), dst.Height(), mask.Width(), mask.Height(), dx, dy, sx, sy, w, h))
        return;
    // Byte by byte, without branches: every mask byte is 0xFF (ink) or 0
    // (paper), so it selects between a line of ink and a line of paper, and
    // between that and what dst holds where the result is see-through black.
    constexpr int Chunk = 64;
    // Ink and paper rows of 64 pixels are built once and give the colour byte for each of up to
    // 192 bytes of a chunk.
    std::uint8_t inkLine[Chunk * 3], paperLine[Chunk * 3];
    for (int i = 0; i < Chunk; ++i) {
        inkLine[i * 3] = ink.B, inkLine[i * 3 + 1] = ink.G, inkLine[i * 3 + 2] = ink.R;
        paperLine[i * 3] = paper.B, paperLine[i * 3 + 1] = paper.G, paperLine[i * 3 + 2] = paper.R;
    }
    // Both are 0xFF only with seeThrough and a black colour. E.g. with black paper and white ink,
    // a 0 mask byte gives keep 0xFF and d stays, while a 0xFF byte gives keep 0 and d takes the
    // ink byte.
    const std::uint8_t keepInk = seeThrough && ink.IsBlack() ? 0xFF : 0;
    const std::uint8_t keepPaper = seeThrough && paper.IsBlack() ? 0xFF : 0;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* d = dst.Line(dy + y) + dx * 3;
        const std::uint8_t* s = mask.Line(sy + y) + sx * 3;
        for (int x = 0; x < w; x += Chunk) {
            const int n = std::min(Chunk, w - x) * 3;
            for (int i = 0; i < n; ++i) {
                const std::uint8_t m = s[i];
                const std::uint8_t v = std::uint8_t((inkLine[i] & m) | (paperLine[i] & ~m));
                const std::uint8_t keep = std::uint8_t((keepInk & m) | (keepPaper & ~m));
                d[i] = std::uint8_t((v & ~keep) | (d[i] & keep));
            }
            d += n;
            s += n;
        }
    }
}

void CopyArea(TPixelBuffer& dst, const TPixelBuffer& src, int sx, int sy, int w, int h) {
    if (&dst == &src) return;
    // SetSize blackens dst first, so cells the clipped copy does not reach stay black; a negative
    // w or h leaves dst empty.
    dst.SetSize(w, h);
    CopyRect(dst, 0, 0, src, sx, sy, w, h);
}

void StretchDraw(TPixelBuffer& dst, int dx, int dy, int dw, int dh, const TPixelBuffer& src) {
    if (&dst == &src || src.Empty() || dw <= 0 || dh <= 0) return;
    int x0 = std::max(0, dx), y0 = std::max(0, dy);
    long long x1 = std::min<long long>(dst.Width(), (long long)dx + dw);
    long long y1 = std::min<long long>(dst.Height(), (long long)dy + dh);
    if (x0 >= x1 || y0 >= y1) return;
    std::vector<int> srcX(std::size_t(x1 - x0));
    // Each destination column's source byte offset, (x - dx) x srcW / dw rounded down, is computed
    // once for all rows. As x >= dx and x - dx < dw, the index stays inside src. E.g. srcW 4 and
    // dw 8 map the columns to 0, 0, 1, 1, 2, 2, 3, 3.
    for (int x = x0; x < x1; ++x)
        srcX[x - x0] = int(((long long)(x - dx) * src.Width()) / dw) * 3;
    for (int y = y0; y < y1; ++y) {
        int sy = int(((long long)(y - dy) * src.Height()) / dh);
        const std::uint8_t* s = src.Line(sy);
        std::uint8_t* d = dst.Line(y) + x0 * 3;
        for (std::size_t i = 0; i < srcX.size(); ++i, d += 3) {
            const std::uint8_t* p = s + srcX[i];
            d[0] = p[0];
            d[1] = p[1];
            d[2] = p[2];
        }
    }
}

void BlendWith(TPixelBuffer& dst, const TPixelBuffer& other, int t) {
    t = std::clamp(t, 0, 100);
    // Only the top-left area both buffers share is blended. E.g. t 25, d 200, o 100 gives (5000 +
    // 7500) / 100 = 125.
    int w = std::min(dst.Width(), other.Width()), h = std::min(dst.Height(), other.Height());
    for (int y = 0; y < h; ++y) {
        std::uint8_t* d = dst.Line(y);
        const std::uint8_t* o = other.Line(y);
        for (int i = 0; i < w * 3; ++i)
            d[i] = Mix(d[i], t, o[i], 100 - t);
    }
}

void BlendWithColor(TPixelBuffer& dst, TBgr c, int t) {
    t = std::clamp(t, 0, 100);
    // The colour's share is the same for every pixel, so it is computed once, in B, G, R order to
    // match the pixel bytes. E.g. t 50, d 255, c 0 gives 127.
    const int add[3] = {c.B * (100 - t), c.G * (100 - t), c.R * (100 - t)};
    for (int y = 0; y < dst.Height(); ++y) {
        std::uint8_t* d = dst.Line(y);
        for (int x = 0; x < dst.Width(); ++x, d += 3)
            for (int k = 0; k < 3; ++k)
                d[k] = std::uint8_t((d[k] * t + add[k]) / 100);
    }
}

void BlendColorOver(TPixelBuffer& dst, TBgr c, int t) {
    // Clamping before the swap keeps the weight in range: t 150 becomes 100, so 0 is passed and
    // dst becomes c.
    BlendWithColor(dst, c, 100 - std::clamp(t, 0, 100));
}
