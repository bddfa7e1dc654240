// KXGdipFillRegion of an infinite region with brushes whose cache is narrower than the
// surface: the rows continue through the cache as a fill of the same area does, and nothing
// is read past the cache.
#include <gtest/gtest.h>

#include <vector>

#include "kx5gdip.h"

namespace {

// Widens before shifting, since moving a 32-bit int by 32 bits is undefined. F(10) is 10 * 2^32 =
// 42949672960.
constexpr Fixed F(int v) { return Fixed(v) << 32; }

// The device context comes from its member initialiser, so it exists before the constructor body
// needs it for the section. A Dib owns all three handles.
struct Dib {
    HDC dc = KXCreateCompatibleDC(nullptr);
    HBITMAP section = nullptr;
    GpGraphics* g = nullptr;
    Dib() {
        BITMAPINFO info = {};
        // The negative height makes the rows run from the top down, 64 by 8 pixels.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 64, -8, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        section = KXCreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        KXSelectObject(dc, section);
        EXPECT_EQ(KXGdipCreateFromHDC(dc, nullptr, &g), Ok);
    }
    ~Dib() {
        // The order matters: the context draws through dc, and GDI does not delete a bitmap still
        // selected into a device context, so the section goes last.
        KXGdipDeleteGraphics(g);
        KXDeleteDC(dc);
        KXDeleteObject(section);
    }
    std::vector<COLORREF> Pixels() const {
        std::vector<COLORREF> out;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 64; ++x) out.push_back(KXGetPixel(dc, x, y));
        }
        return out;
    }
};

TEST(FillRegionBrushes, AnInfiniteRegionPaintsAsAFillOfTheSurface) {
    ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
    // The gradient repeats every 10 pixels, so a row of 64 holds six full periods and 4 pixels of
    // a seventh.
    const FixedPoint a = {0, 0}, b = {F(10), 0};
    GpLineGradient* gradient = nullptr;
    ASSERT_EQ(KXGdipCreateLineBrush(&a, &b, 0xFFFF0000, 0xFF0000FF, WrapModeTile, &gradient),
              Ok);
    GpHatch* hatch = nullptr;
    ASSERT_EQ(KXGdipCreateHatchBrush(HatchStyleDiagonalBrick, 0xFF000000, 0xFFFFFFFF, &hatch),
              Ok);
    GpRegion* everywhere = nullptr;
    ASSERT_EQ(KXGdipCreateRegion(&everywhere), Ok);
    for (GpBrush* brush : {reinterpret_cast<GpBrush*>(gradient), reinterpret_cast<GpBrush*>(hatch)}) {
        // Fresh surfaces for each brush keep one brush's pixels out of the next comparison.
        Dib filled, region;
        ASSERT_EQ(KXGdipFillRectangle(filled.g, brush, 0, 0, F(64), F(8)), Ok);
        ASSERT_EQ(KXGdipFillRegion(region.g, brush, everywhere), Ok);
        EXPECT_TRUE(filled.Pixels() == region.Pixels());
    }
    KXGdipDeleteRegion(everywhere);
    KXGdipDeleteBrush(reinterpret_cast<GpBrush*>(gradient));
    KXGdipDeleteBrush(reinterpret_cast<GpBrush*>(hatch));
    KXGdiplusShutdown(0);
}

}  // namespace
