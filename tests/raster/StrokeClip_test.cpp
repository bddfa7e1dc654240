// Wide strokes under a clip: only the pixels the clip lets through change, and a context that
// copies to a device shows the whole stroke there once the call returns.
#include <gtest/gtest.h>

#include <vector>

#include "kx5gdip.h"

namespace {

constexpr Fixed F(int v) { return Fixed(v) << 32; }

struct Started {
    Started() { EXPECT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok); }
    ~Started() { KXGdiplusShutdown(0); }
};

// Strokes a thick diagonal across a 64 x 48 context clipped to its left half, from white.
void StrokeUnderLeftHalfClip(GpGraphics* g) {
    ASSERT_EQ(KXGdipGraphicsClear(g, 0xFFFFFFFF), Ok);
    ASSERT_EQ(KXGdipSetClipRect(g, 0, 0, F(32), F(48), CombineModeReplace), Ok);
    GpPen* pen = nullptr;
    ASSERT_EQ(KXGdipCreatePen1(0xFF000000, F(9), UnitPixel, &pen), Ok);
    ASSERT_EQ(KXGdipDrawLine(g, pen, F(4), F(4), F(60), F(44)), Ok);
    KXGdipDeletePen(pen);
}

// The picture on a 24-bit DIB section, as COLORREFs, top row first.
std::vector<COLORREF> StrokedInMemory() {
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 64, -48, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = KXCreateCompatibleDC(nullptr);
    HBITMAP section = KXCreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    KXSelectObject(dc, section);
    GpGraphics* g = nullptr;
    EXPECT_EQ(KXGdipCreateFromHDC(dc, nullptr, &g), Ok);
    StrokeUnderLeftHalfClip(g);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) pixels.push_back(KXGetPixel(dc, x, y));
    }
    KXGdipDeleteGraphics(g);
    KXDeleteDC(dc);
    KXDeleteObject(section);
    return pixels;
}

TEST(StrokeClip, OnADibSectionOnlyTheLeftHalfChanges) {
    Started library;
    const std::vector<COLORREF> pixels = StrokedInMemory();
    int left = 0, right = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (pixels[size_t(y * 64 + x)] == RGB(0, 0, 0)) ++(x < 32 ? left : right);
        }
    }
    EXPECT_GT(left, 200);
    EXPECT_EQ(right, 0);
}

TEST(StrokeClip, OnTheScreenTheClippedStrokeArrivesWhole) {
    Started library;
    const std::vector<COLORREF> expected = StrokedInMemory();
    ASSERT_TRUE(KXCreateDisplay(64, 48, 16, 96));
    HDC screen = KXGetDC(nullptr);
    GpGraphics* g = nullptr;
    ASSERT_EQ(KXGdipCreateFromHDC(screen, nullptr, &g), Ok);
    StrokeUnderLeftHalfClip(g);
    // Black and white survive 5-6-5 exactly: the screen shows every pixel of the stroke,
    // also those beyond the path's own bounds (the pen's width reaches past its ends).
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(KXGetPixel(screen, x, y), expected[size_t(y * 64 + x)]) << x << "," << y;
        }
    }
    KXGdipDeleteGraphics(g);
    KXReleaseDC(nullptr, screen);
}

}  // namespace
