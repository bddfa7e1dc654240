// Helpers for the brush tests: a white 24-bit canvas with a graphics context, pixels read as
// 0xRRGGBB, and the handle casts the flat API needs.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/platform/PlatformTestSupport.h"
#include "kx5gdip.h"

namespace kx5::brushtest {

// The shift is done on an unsigned value, so negative numbers work too. The whole part sits above
// 32 fraction bits: Whole(3) is 3 * 2^32.
constexpr Fixed Whole(int64_t v) { return Fixed(uint64_t(v) << 32); }

template <class H>
GpBrush* AsBrush(H* handle) {
    return reinterpret_cast<GpBrush*>(handle);
}

struct Canvas {
    test::Section section;
    GpGraphics* g = nullptr;

    Canvas(int width, int height) : section(24, width, -height) {
        // White before anything is drawn, so a pixel that a fill leaves alone reads 0xFFFFFF.
        section.Fill(RGB(255, 255, 255));
        KXGdipCreateFromHDC(section.dc, nullptr, &g);
    }
    // Runs before section is destroyed, so the graphics goes while its device context still
    // exists.
    ~Canvas() { KXGdipDeleteGraphics(g); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return section.width; }
    int height() const { return section.height; }
    uint32_t At(int x, int y) const {
        // The bytes lie blue, green, red: 11 22 33 in memory reads as 0x332211.
        const BYTE* p = section.Row(y) + 3 * x;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    // Row by row: pixel (x, y) is at y * width() + x.
    std::vector<uint32_t> All() const {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < height(); ++y) {
            for (int x = 0; x < width(); ++x) pixels.push_back(At(x, y));
        }
        return pixels;
    }
    GpStatus FillRect(GpBrush* brush, int x, int y, int w, int h) {
        return KXGdipFillRectangle(g, brush, Whole(x), Whole(y), Whole(w), Whole(h));
    }
};

inline int Channel(uint32_t rgb, int shift) { return int(rgb >> shift) & 0xFF; }

}  // namespace kx5::brushtest
