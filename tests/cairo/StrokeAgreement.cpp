// Wide strokes through the draw exports compared with Cairo stroking the same paths without
// anti-aliasing, with the same width, cap and join. The pieces here are filled separately and
// sampled at a row's top edge with half widths 16-bit short of w / 2, Cairo's outline at pixel
// centres; shapes agree up to pixels along their borders, and the tests hold the agreement to
// a figure measured over many random strokes with a fixed seed.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "cairo/CairoSupport.h"
#include "foundation/platform/PlatformTestSupport.h"
#include "kx5gdip.h"

namespace {

constexpr int kSize = 128;
constexpr COLORREF kWhiteRef = RGB(255, 255, 255);

// Measured with the seeds below; a drop of more than half a percent fails. Most of what is
// left once the rows are sampled at the same height is the scan converter taking an edge's x
// on its first row from the edge's upper end point, which moves shallow borders sideways.
constexpr double kOpenAgreement = 0.8644;
constexpr double kClosedAgreement = 0.8661;
constexpr double kOpenSameRowsAgreement = 0.9297;
constexpr double kClosedSameRowsAgreement = 0.9256;

Fixed F(double v) { return Fixed(std::llround(v * 65536.0)) << 16; }  // 16 fraction bits
double D(Fixed f) { return double(f) / 4294967296.0; }

struct Style {
    GpLineCap cap;
    GpLineJoin join;
    cairo_line_cap_t cairoCap;
    cairo_line_join_t cairoJoin;
};

const Style kStyles[] = {
    {LineCapFlat, LineJoinMiter, CAIRO_LINE_CAP_BUTT, CAIRO_LINE_JOIN_MITER},
    {LineCapSquare, LineJoinBevel, CAIRO_LINE_CAP_SQUARE, CAIRO_LINE_JOIN_BEVEL},
    {LineCapRound, LineJoinRound, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_ROUND},
    {LineCapSquare, LineJoinMiter, CAIRO_LINE_CAP_SQUARE, CAIRO_LINE_JOIN_MITER},
};

std::vector<uint8_t> Ours(const std::vector<FixedPoint>& points, bool closed, double width,
                          const Style& style) {
    kx5::test::Section section(24, kSize, -kSize);
    section.Fill(kWhiteRef);
    GpGraphics* g = nullptr;
    EXPECT_EQ(KXGdipCreateFromHDC(section.dc, nullptr, &g), Ok);
    GpPen* pen = nullptr;
    EXPECT_EQ(KXGdipCreatePen1(0xFF102030, F(width), UnitPixel, &pen), Ok);
    EXPECT_EQ(KXGdipSetPenLineCap197819(pen, style.cap, style.cap, DashCapFlat), Ok);
    EXPECT_EQ(KXGdipSetPenLineJoin(pen, style.join), Ok);
    const INT n = INT(points.size());
    EXPECT_EQ(closed ? KXGdipDrawPolygon(g, pen, points.data(), n)
                     : KXGdipDrawLines(g, pen, points.data(), n),
              Ok);
    KXGdipDeletePen(pen);
    KXGdipDeleteGraphics(g);
    std::vector<uint8_t> map(kSize * kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            map[y * kSize + x] = KXGetPixel(section.dc, x, y) != kWhiteRef;
        }
    }
    return map;
}

std::vector<uint8_t> Cairos(const std::vector<FixedPoint>& points, bool closed, double width,
                            const Style& style, double rowShift) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, style.cairoCap);
    cairo_set_line_join(cr, style.cairoJoin);
    cairo_set_miter_limit(cr, 10.0);
    cairo_translate(cr, 0, rowShift);
    for (const FixedPoint& p : points) cairo_line_to(cr, D(p.x), D(p.y));
    if (closed) cairo_close_path(cr);
    cairo_stroke(cr);
    return kx5::test::PaintedPixels(cr, surface, kSize);
}

using kx5::test::Tally;

// Points with 16 fraction bits inside the surface, at least 12 pixels apart in turn, turning
// by no more than 150 degrees (sharper turns are where miter limits and the pieces' overlaps
// differ most, and are covered by the exact tests).
std::vector<FixedPoint> RandomPolyline(std::mt19937& rng, int count) {
    std::vector<FixedPoint> points;
    auto coordinate = [&] {
        return 16.0 + double(rng() % uint32_t((kSize - 32) * 65536)) / 65536.0;
    };
    while (int(points.size()) < count) {
        const double x = coordinate(), y = coordinate();
        const size_t n = points.size();
        if (n >= 1) {
            const double dx = x - D(points[n - 1].x), dy = y - D(points[n - 1].y);
            if (std::hypot(dx, dy) < 12) continue;
            if (n >= 2) {
                const double ex = D(points[n - 1].x) - D(points[n - 2].x);
                const double ey = D(points[n - 1].y) - D(points[n - 2].y);
                const double cosine =
                    (dx * ex + dy * ey) / (std::hypot(dx, dy) * std::hypot(ex, ey));
                if (cosine < std::cos(150 * M_PI / 180)) continue;
            }
        }
        points.push_back(FixedPoint{F(x), F(y)});
    }
    return points;
}

double Measure(bool closed, uint32_t seed, int shapes, double rowShift) {
    std::mt19937 rng(seed);
    Tally tally;
    for (int shape = 0; shape < shapes; ++shape) {
        const std::vector<FixedPoint> points = RandomPolyline(rng, 2 + int(rng() % 4));
        const double width = 2.0 + double(rng() % (14 * 65536)) / 65536.0;
        const Style& style = kStyles[rng() % (sizeof kStyles / sizeof kStyles[0])];
        tally.Add(Ours(points, closed, width, style),
                  Cairos(points, closed, width, style, rowShift));
    }
    printf("%s strokes, rows moved by %.1f: %ld of %ld pixels differ, agreement %.4f\n",
           closed ? "closed" : "open", rowShift, tally.differing, tally.either, tally.Agreement());
    return tally.Agreement();
}

TEST(CairoStrokeAgreement, RandomOpenPolylines) {
    EXPECT_GE(Measure(false, 4242, 300, 0.0), kOpenAgreement - 0.005);
}

TEST(CairoStrokeAgreement, RandomClosedPolygons) {
    EXPECT_GE(Measure(true, 1717, 300, 0.0), kClosedAgreement - 0.005);
}

// Cairo's outline moved down by half a row is sampled where the scan converter samples rows,
// at their top edges.
TEST(CairoStrokeAgreement, RandomStrokesSampledAtTheSameHeight) {
    EXPECT_GE(Measure(false, 4242, 300, 0.5), kOpenSameRowsAgreement - 0.005);
    EXPECT_GE(Measure(true, 1717, 300, 0.5), kClosedSameRowsAgreement - 0.005);
}

}  // namespace
