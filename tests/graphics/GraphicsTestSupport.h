// A white top-down 24-bit bitmap with a graphics context on it, and counts of what was drawn.
#pragma once

#include <gtest/gtest.h>

#include "foundation/Memory.h"
#include "graphics/Graphics.h"
#include "raster/RasterTestSupport.h"
#include "surfaces/Bitmap.h"

namespace kx5::test {

struct WhiteTarget {
    static constexpr ARGB kWhite = 0xFFFFFFFF;
    BITMAPINFOHEADER header;
    Bitmap bitmap;
    Graphics* g = nullptr;
    WhiteTarget(int32_t width, int32_t height)
        : header(Header24(width, -height)), bitmap(&header, nullptr) {
        FillAll(bitmap, kWhite);
        EXPECT_EQ(Graphics::CreateOnBitmap(&bitmap, &g), Ok);
    }
    ~WhiteTarget() { Delete(g); }
    bool Inked(int32_t x, int32_t y) const { return ReadPixel(bitmap, x, y) != kWhite; }
    // Pixels not white in [x0, x1) x [y0, y1).
    int Inked(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        int n = 0;
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t x = x0; x < x1; ++x) n += Inked(x, y);
        }
        return n;
    }
};

}  // namespace kx5::test
