// Small pictures for the pixel tests: one colour, or a gradient whose every
// pixel tells its own coordinates.
#pragma once
#include "screen/core/PixelBuffer.h"

#include <cstdint>

inline TPixelBuffer Solid(int w, int h, TBgr c) {
    TPixelBuffer b(w, h);
    b.Fill(c);
    return b;
}

// B = x, G = y.
inline TPixelBuffer Gradient(int w, int h) {
    TPixelBuffer b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, TBgr{std::uint8_t(x), std::uint8_t(y), 200});
    return b;
}

inline const TBgr Red{0, 0, 255}, Black{};
