// Helpers for the stroke tests: a white 24-bit canvas with a graphics handle, pens made
// through the exports, and readers of the painted pixels.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/platform/PlatformTestSupport.h"
#include "kx5gdip.h"

namespace kx5::test {

inline Fixed FixD(double v) { return Fixed(std::llround(v * 65536.0)) << 16; }
inline Fixed FixI(int v) { return Fixed(v) * KX5_FIXED_ONE; }
inline double Real(Fixed f) { return double(f) / 4294967296.0; }

constexpr ARGB kInk = 0xFF203040;
constexpr COLORREF kPaper = RGB(255, 255, 255);

// A pen of the ink colour; deleted with the holder.
struct TestPen {
    GpPen* pen = nullptr;
    explicit TestPen(double width, ARGB colour = kInk) {
        EXPECT_EQ(KXGdipCreatePen1(colour, FixD(width), UnitPixel, &pen), Ok);
    }
    ~TestPen() { KXGdipDeletePen(pen); }
    TestPen(const TestPen&) = delete;
    TestPen& operator=(const TestPen&) = delete;
    operator GpPen*() const { return pen; }
};

// A top-down white section and a context drawing into it.
struct Canvas {
    Section section;
    GpGraphics* g = nullptr;
    int width, height;

    explicit Canvas(int w = 160, int h = 120) : section(24, w, -h), width(w), height(h) {
        section.Fill(kPaper);
        EXPECT_EQ(KXGdipCreateFromHDC(section.dc, nullptr, &g), Ok);
    }
    ~Canvas() { KXGdipDeleteGraphics(g); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool Painted(int x, int y) const { return KXGetPixel(section.dc, x, y) != kPaper; }
    COLORREF At(int x, int y) const { return KXGetPixel(section.dc, x, y); }
    std::vector<uint8_t> Map() const {
        std::vector<uint8_t> map(size_t(width) * height);
        for (int y = 0; y < height; ++y) {
            const BYTE* row = section.Row(y);
            for (int x = 0; x < width; ++x) {
                const BYTE* p = row + 3 * x;
                map[size_t(y) * width + x] = !(p[0] == 255 && p[1] == 255 && p[2] == 255);
            }
        }
        return map;
    }
    int Count() const {
        int n = 0;
        for (int y = 0; y < height; ++y) {
            const BYTE* row = section.Row(y);
            for (int x = 0; x < width; ++x) {
                const BYTE* p = row + 3 * x;
                n += !(p[0] == 255 && p[1] == 255 && p[2] == 255);
            }
        }
        return n;
    }
    // The painted runs of a row (or column) as [first, last] pairs.
    std::vector<std::pair<int, int>> Runs(int index, bool column = false) const {
        std::vector<std::pair<int, int>> runs;
        const int n = column ? height : width;
        for (int i = 0; i < n; ++i) {
            if (!(column ? Painted(index, i) : Painted(i, index))) continue;
            if (!runs.empty() && runs.back().second == i - 1) {
                runs.back().second = i;
            } else {
                runs.push_back({i, i});
            }
        }
        return runs;
    }
    std::vector<std::pair<int, int>> ColumnRuns(int x) const { return Runs(x, true); }
};

using RunList = std::vector<std::pair<int, int>>;

}  // namespace kx5::test
