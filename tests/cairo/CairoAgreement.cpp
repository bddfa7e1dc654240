// Fills through the exports compared with Cairo filling the same shapes without anti-aliasing
// by the even-odd rule. Rows are sampled differently (here at a row's top edge, with an edge's
// x taken from its upper end point; Cairo at pixel centres), so shapes agree up to pixels
// along their slanted borders: the tests hold the agreement to a figure measured over many
// random shapes with a fixed seed.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "cairo/CairoSupport.h"
#include "foundation/platform/PlatformTestSupport.h"
#include "kx5gdip.h"

namespace {

constexpr int kSize = 96;
constexpr double kOne = 4294967296.0;
constexpr COLORREF kWhiteRef = RGB(255, 255, 255);

// Measured with the seeds below; a drop of more than half a percent fails.
constexpr double kPolygonAgreement = 0.8827;
constexpr double kEllipseAgreement = 0.9484;

Fixed F(double v) { return Fixed(std::llround(v * 65536.0)) << 16; }  // 16 fraction bits
double D(Fixed f) { return double(f) / kOne; }

// The painted pixels of one fill through the exports, on a white 24-bit DIB section.
std::vector<uint8_t> Ours(const std::function<GpStatus(GpGraphics*, GpBrush*)>& fill) {
    kx5::test::Section section(24, kSize, -kSize);
    section.Fill(kWhiteRef);
    GpGraphics* g = nullptr;
    EXPECT_EQ(KXGdipCreateFromHDC(section.dc, nullptr, &g), Ok);
    GpSolidFill* brush = nullptr;
    EXPECT_EQ(KXGdipCreateSolidFill(0xFF000000u | 0x102030, &brush), Ok);
    EXPECT_EQ(fill(g, reinterpret_cast<GpBrush*>(brush)), Ok);
    KXGdipDeleteBrush(reinterpret_cast<GpBrush*>(brush));
    KXGdipDeleteGraphics(g);
    std::vector<uint8_t> map(kSize * kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            map[y * kSize + x] = KXGetPixel(section.dc, x, y) != kWhiteRef;
        }
    }
    return map;
}

// The painted pixels of Cairo filling the path that build makes.
std::vector<uint8_t> Cairos(const std::function<void(cairo_t*)>& build) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgb(cr, 0, 0, 0);
    build(cr);
    cairo_fill(cr);
    return kx5::test::PaintedPixels(cr, surface, kSize);
}

using kx5::test::Tally;

// Random coordinates with 16 fraction bits, a little beyond the surface on every side.
double Coordinate(std::mt19937& rng) {
    return -8.0 + double(rng() % uint32_t((kSize + 16) * 65536)) / 65536.0;
}

TEST(CairoAgreement, RandomPolygons) {
    std::mt19937 rng(20240611);
    Tally tally;
    for (int shape = 0; shape < 400; ++shape) {
        std::vector<FixedPoint> points(3 + rng() % 10);
        for (FixedPoint& p : points) p = FixedPoint{F(Coordinate(rng)), F(Coordinate(rng))};
        const std::vector<uint8_t> ours = Ours([&](GpGraphics* g, GpBrush* b) {
            return KXGdipFillPolygon(g, b, points.data(), INT(points.size()), FillModeAlternate);
        });
        const std::vector<uint8_t> theirs = Cairos([&](cairo_t* cr) {
            for (const FixedPoint& p : points) cairo_line_to(cr, D(p.x), D(p.y));
            cairo_close_path(cr);
        });
        tally.Add(ours, theirs);
    }
    printf("random polygons: %ld of %ld pixels differ, agreement %.4f\n", tally.differing,
           tally.either, tally.Agreement());
    EXPECT_GE(tally.Agreement(), kPolygonAgreement - 0.005);
}

TEST(CairoAgreement, RandomEllipses) {
    std::mt19937 rng(777);
    Tally tally;
    for (int shape = 0; shape < 300; ++shape) {
        const double w = 4.0 + double(rng() % (80 * 65536)) / 65536.0;
        const double h = 4.0 + double(rng() % (80 * 65536)) / 65536.0;
        const double x = -4.0 + double(rng() % uint32_t((kSize - 40) * 65536)) / 65536.0;
        const double y = -4.0 + double(rng() % uint32_t((kSize - 40) * 65536)) / 65536.0;
        const std::vector<uint8_t> ours = Ours([&](GpGraphics* g, GpBrush* b) {
            return KXGdipFillEllipse(g, b, F(x), F(y), F(w), F(h));
        });
        const std::vector<uint8_t> theirs = Cairos([&](cairo_t* cr) {
            cairo_save(cr);
            cairo_translate(cr, x + w / 2, y + h / 2);
            cairo_scale(cr, w / 2, h / 2);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
        });
        tally.Add(ours, theirs);
    }
    printf("random ellipses: %ld of %ld pixels differ, agreement %.4f\n", tally.differing,
           tally.either, tally.Agreement());
    EXPECT_GE(tally.Agreement(), kEllipseAgreement - 0.005);
}

TEST(CairoAgreement, WholePixelRectanglesAgreeExactly) {
    // With whole-pixel sides both sampling rules take the same rows and columns.
    std::mt19937 rng(99);
    for (int shape = 0; shape < 100; ++shape) {
        int x0 = int(rng() % 110) - 7, x1 = int(rng() % 110) - 7;
        int y0 = int(rng() % 110) - 7, y1 = int(rng() % 110) - 7;
        const std::vector<uint8_t> ours = Ours([&](GpGraphics* g, GpBrush* b) {
            const FixedPoint pts[4] = {
                {F(x0), F(y0)}, {F(x1), F(y0)}, {F(x1), F(y1)}, {F(x0), F(y1)}};
            return KXGdipFillPolygon2(g, b, pts, 4);
        });
        const std::vector<uint8_t> theirs = Cairos([&](cairo_t* cr) {
            cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        });
        ASSERT_TRUE(ours == theirs) << x0 << "," << y0 << " .. " << x1 << "," << y1;
    }
}

}  // namespace
