#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "brushes/SolidBrush.h"
#include "foundation/Memory.h"
#include "raster/RasterTestSupport.h"

namespace kx5 {
namespace {

using test::F;
using test::PolygonSet;
using test::TestBrush;

constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kInk = 0xFF204080;

using Surface = test::WhiteSurface;

GpStatus Fill(Surface& s, Brush& brush, const PolygonSet& set, const int32_t* origin = nullptr,
              int32_t roundingMode = 0) {
    const IntRect area{0, 0, s.width(), s.height()};
    const int32_t zero[2] = {0, 0};
    return s.bitmap.FillPolygons(&brush, set.points.data(), set.counts.data(), set.size(), &area,
                                 origin ? origin : zero, roundingMode);
}

// Rows of '#' (painted) and '.' for a region of the surface, for readable failures.
std::vector<std::string> Picture(const Surface& s, int32_t x0, int32_t y0, int32_t w, int32_t h) {
    std::vector<std::string> rows;
    for (int32_t y = y0; y < y0 + h; ++y) {
        std::string row;
        for (int32_t x = x0; x < x0 + w; ++x) row += s.at(x, y) == kWhite ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

TEST(FillPolygons, RectangleWithHalfPixelSidesCoversThePixelCentresInside) {
    Surface s(16, 8);
    TestBrush brush(kInk);
    ASSERT_EQ(Fill(s, brush, PolygonSet().Rect(2.5, 1.25, 7.5, 4.75)), Ok);
    // Columns i with 2.5 < i + 0.5 <= 7.5, rows sampled at the top: 2, 3, 4.
    const std::vector<std::string> expected = {
        "..........", "..........", "...#####..", "...#####..", "...#####..", "..........",
    };
    EXPECT_EQ(Picture(s, 0, 0, 10, 6), expected);
    EXPECT_EQ(s.at(3, 2), kInk);
    EXPECT_EQ(brush.prepares, 1);
    EXPECT_EQ(brush.releases, 1);
    EXPECT_TRUE(brush.releasedRight);
    EXPECT_EQ(brush.lastArea.width, 16);
}

TEST(FillPolygons, BottomUpAndTopDownSurfacesGetTheSamePixels) {
    PolygonSet set;
    set.Add({{1.3, 0.7}, {14.2, 3.1}, {6.6, 11.8}});
    Surface down(16, 12), up(16, -12);
    TestBrush brush(kInk);
    ASSERT_EQ(Fill(down, brush, set), Ok);
    ASSERT_EQ(Fill(up, brush, set), Ok);
    EXPECT_EQ(down.Painted(), up.Painted());
    EXPECT_EQ(down.Painted(), test::ReferenceFill(set, 16, 12));
}

TEST(FillPolygons, NestedSquaresLeaveAHole) {
    Surface s(12, 12);
    TestBrush brush(kInk);
    ASSERT_EQ(Fill(s, brush, PolygonSet().Rect(1, 1, 11, 11).Rect(4, 4, 8, 8)), Ok);
    const std::vector<std::string> expected = {
        "............", ".##########.", ".##########.", ".##########.",
        ".###....###.", ".###....###.", ".###....###.", ".###....###.",
        ".##########.", ".##########.", ".##########.", "............",
    };
    EXPECT_EQ(Picture(s, 0, 0, 12, 12), expected);
}

TEST(FillPolygons, StarDrawnInOneStrokeLeavesItsCentreEmpty) {
    // Every second vertex of a regular pentagon around (32, 32), radius 28.
    PolygonSet star;
    std::vector<FixedPoint> points;
    for (int k = 0; k < 5; ++k) {
        const double a = -M_PI / 2 + k * 4 * M_PI / 5;
        points.push_back(FixedPoint{F(32 + 28 * std::cos(a)), F(32 + 28 * std::sin(a))});
    }
    star.AddFixed(points);
    Surface s(64, 64);
    TestBrush brush(kInk);
    ASSERT_EQ(Fill(s, brush, star), Ok);
    EXPECT_EQ(s.at(32, 32), kWhite);
    EXPECT_EQ(s.at(30, 34), kWhite);
    // One point well inside each arm.
    for (int k = 0; k < 5; ++k) {
        const double a = -M_PI / 2 + k * 2 * M_PI / 5;
        EXPECT_EQ(s.at(int(32 + 18 * std::cos(a)), int(32 + 18 * std::sin(a))), kInk) << k;
    }
    EXPECT_EQ(s.Painted(), test::ReferenceFill(star, 64, 64));
}

TEST(FillPolygons, CrossingEdgesAreResortedWhereTheyCross) {
    // A bowtie: its diagonals cross at (10, 10). Row y paints columns 0 .. min(y, 20 - y) - 1
    // and max(y, 20 - y) .. 19.
    Surface s(24, 22);
    TestBrush brush(kInk);
    ASSERT_EQ(Fill(s, brush, PolygonSet().Add({{0, 0}, {20, 20}, {20, 0}, {0, 20}})), Ok);
    for (int y = 0; y < 22; ++y) {
        for (int x = 0; x < 24; ++x) {
            const bool inside =
                y < 20 && (x < std::min(y, 20 - y) || (x >= std::max(y, 20 - y) && x < 20));
            EXPECT_EQ(s.at(x, y) != kWhite, inside) << x << "," << y;
        }
    }
}

TEST(FillPolygons, SharedBorderRowBelongsToTheLowerShape) {
    // The upper shape ends at y = 6 and the lower one starts there: filled together, row 6 is
    // painted once (not cancelled); filled apart, the upper fill leaves row 6 alone.
    Surface together(12, 12);
    TestBrush brush(kInk);
    ASSERT_EQ(Fill(together, brush, PolygonSet().Rect(2, 2, 10, 6).Rect(2, 6, 10, 10)), Ok);
    for (int y = 0; y < 12; ++y) {
        EXPECT_EQ(together.at(5, y) != kWhite, y >= 2 && y < 10) << y;
    }

    Surface apart(12, 12);
    TestBrush lower(0xFF00FF00), upper(0xFFFF0000);
    ASSERT_EQ(Fill(apart, lower, PolygonSet().Rect(2, 6, 10, 10)), Ok);
    ASSERT_EQ(Fill(apart, upper, PolygonSet().Rect(2, 2, 10, 6)), Ok);
    EXPECT_EQ(apart.at(5, 5), 0xFFFF0000);
    EXPECT_EQ(apart.at(5, 6), 0xFF00FF00);
    EXPECT_EQ(apart.at(5, 9), 0xFF00FF00);
    EXPECT_EQ(apart.at(5, 10), kWhite);
}

TEST(FillPolygons, SubPixelSpanPaintsOnePixelFromHalfAPixelWide) {
    struct Case {
        double x0, x1;
        int column;  // -1: nothing
    } cases[] = {
        {3.6, 4.1, 4},                    // both ends round to 4, 0.5 wide
        {3.6, 4.05, -1},                  // 0.45 wide
        {3.55, 4.45, 4}, {3.2, 3.7, 3},   // ends round to 3 and 4
        {3.0, 3.4, -1},  {3.5, 3.9, -1},  // 0.4 wide, both round to 4
    };
    for (const Case& c : cases) {
        Surface s(8, 3);
        TestBrush brush(kInk);
        ASSERT_EQ(Fill(s, brush, PolygonSet().Rect(c.x0, 1, c.x1, 2)), Ok);
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(s.at(x, 1) != kWhite, x == c.column) << c.x0 << " .. " << c.x1 << " x " << x;
        }
    }
}

TEST(FillPolygons, DegeneratePolygonsPaintNothingAndReleaseOnce) {
    const std::vector<PolygonSet> sets = {
        PolygonSet().Add({{3, 3}}),
        PolygonSet().Add({{3, 3}, {9, 7}}),
        PolygonSet().Add({{3, 5}, {9, 5}, {12, 5}, {4, 5}}),
        PolygonSet().Add({{3, 5}, {9, 5 + 1.0 / 131072}, {12, 5}}),  // one edge, no row
        PolygonSet(),
    };
    for (size_t i = 0; i < sets.size(); ++i) {
        Surface s(16, 16);
        TestBrush brush(kInk);
        EXPECT_EQ(Fill(s, brush, sets[i]), Ok) << i;
        EXPECT_EQ(s.Painted(), std::vector<uint8_t>(256, 0)) << i;
        EXPECT_EQ(brush.prepares, 1);
        EXPECT_EQ(brush.releases, 1);
    }
}

TEST(FillPolygons, FailedPrepareIsReturnedAndNothingIsPainted) {
    Surface s(8, 8);
    TestBrush brush(kInk);
    brush.failure = OutOfMemory;
    EXPECT_EQ(Fill(s, brush, PolygonSet().Rect(1, 1, 6, 6)), OutOfMemory);
    EXPECT_EQ(s.Painted(), std::vector<uint8_t>(64, 0));
    EXPECT_EQ(brush.releases, 0);
}

// Whichever allocation fails, the fill reports OutOfMemory and releases the brush; with a
// later countdown it succeeds. A rectangle's two edges fit in the tables' own room, a comb of
// 60 teeth (240 sides) takes heap blocks for its edge table and active list.
TEST(FillPolygons, AllocationFailureReleasesTheBrushAndReportsOutOfMemory) {
    PolygonSet comb;
    for (int i = 0; i < 60; ++i) comb.Add({{0.5 + 0.1 * i, 1}, {7, 1.5}, {6.5, 6}, {1, 6.5}});
    const struct {
        PolygonSet set;
        long leastFailures;
    } cases[] = {{PolygonSet().Rect(1, 1, 6, 6), 0}, {comb, 2}};
    for (const auto& c : cases) {
        long countdown = 0;
        for (;; ++countdown) {
            ASSERT_LT(countdown, 100);
            Surface s(8, 8);
            TestBrush brush(kInk);
            SetAllocationFailureCountdown(countdown);
            const GpStatus status = Fill(s, brush, c.set);
            SetAllocationFailureCountdown(-1);
            EXPECT_EQ(brush.releases, brush.prepares) << countdown;
            if (status == Ok) break;
            EXPECT_EQ(status, OutOfMemory) << countdown;
        }
        EXPECT_GE(countdown, c.leastFailures);
    }
}

TEST(FillPolygons, SpansOutsideTheSurfaceAreClipped) {
    Surface s(10, 10);
    TestBrush brush(kInk);
    PolygonSet set;
    set.Rect(-5, -3, 4, 3).Add({{6, 7}, {30, 12}, {8, 40}});
    ASSERT_EQ(Fill(s, brush, set), Ok);
    EXPECT_EQ(s.Painted(), test::ReferenceFill(set, 10, 10));
}

TEST(FillPolygons, FloorRoundingModeUsesTheIntegerPartOfX) {
    for (int32_t mode : {2, 4}) {
        Surface s(12, 3);
        TestBrush brush(kInk);
        ASSERT_EQ(Fill(s, brush, PolygonSet().Rect(2.9, 0, 7.9, 1), nullptr, mode), Ok);
        const std::vector<std::string> expected = {"..#####.....", "............"};
        EXPECT_EQ(Picture(s, 0, 0, 12, 2), expected) << mode;
    }
}

TEST(FillPolygons, HatchSpansStartAtTheOffsetFromTheOrigin) {
    // Type 1: the cache position is the pixel's offset from the rendering origin, mapped.
    Surface s(32, 8);
    TestBrush hatch(BrushTypeHatchFill, 64, 8, 0);
    const int32_t origin[2] = {-3, 5};
    ASSERT_EQ(Fill(s, hatch, PolygonSet().Rect(2, 1, 7, 3), origin), Ok);
    for (int y = 1; y < 3; ++y) {
        // One copy per span from the mapped start; the copy runs on in the cache row.
        const int sx = 2 + 3, sy = ((y - 5) % 8 + 8) % 8;
        for (int x = 2; x < 7; ++x) {
            EXPECT_EQ(s.at(x, y), test::TileColour(sx + x - 2, sy)) << x << "," << y;
        }
    }
}

TEST(FillPolygons, OtherBrushSpansAreCopiedInCacheWidthPieces) {
    // Type 4 with a 6-pixel period: the span from column 3 starts at cache column 3 and wraps
    // to column 0 every 6 pixels; the origin plays no part.
    Surface s(32, 4);
    TestBrush gradient(BrushTypeLinearGradient, 6, 2, 0);
    const int32_t origin[2] = {1, 1};
    ASSERT_EQ(Fill(s, gradient, PolygonSet().Rect(3, 1, 20, 2), origin), Ok);
    for (int x = 3; x < 20; ++x) {
        const int column = x < 6 ? x : (x - 6) % 6;
        EXPECT_EQ(s.at(x, 1), test::TileColour(column, 1)) << x;
    }
    EXPECT_EQ(s.at(2, 1), kWhite);
    EXPECT_EQ(s.at(20, 1), kWhite);
}

TEST(FillPolygons, HatchAndOtherSpansAreCutToTheSurfaceAndNeverReadPastTheCache) {
    // A span of some 4.2e9 pixels over a 30-pixel surface, from caches one period wide, with
    // a rendering origin near -2^31: the surface part is painted in pieces, each from the
    // mapped position of its first pixel.
    const double far = 2100000000.0;
    const PolygonSet huge = PolygonSet().Rect(-far, 1, far, 3);
    const int32_t origin[2] = {INT32_MIN + 5, -3};
    Surface hatchSurface(30, 4), otherSurface(30, 4);
    TestBrush hatch(BrushTypeHatchFill, 8, 4, 0);
    TestBrush gradient(BrushTypeLinearGradient, 7, 1, 0);
    ASSERT_EQ(Fill(hatchSurface, hatch, huge, origin), Ok);
    ASSERT_EQ(Fill(otherSurface, gradient, huge, origin), Ok);
    for (int y = 1; y < 3; ++y) {
        for (int x = 0; x < 30; ++x) {
            // x - (INT32_MIN + 5) is x + 3 modulo 8.
            EXPECT_EQ(hatchSurface.at(x, y), test::TileColour((x + 3) % 8, (y + 3) % 4)) << x;
            EXPECT_EQ(otherSurface.at(x, y), test::TileColour(x % 7, 0)) << x;
        }
    }
    EXPECT_EQ(hatchSurface.at(0, 0), kWhite);
    EXPECT_EQ(otherSurface.at(29, 3), kWhite);
}

TEST(FillPolygons, BigRandomPolygonSetMatchesTheReference) {
    std::mt19937 rng(424242);
    for (int trial = 0; trial < 12; ++trial) {
        PolygonSet set;
        const int polygons = 20 + int(rng() % 280);
        for (int p = 0; p < polygons; ++p) {
            std::vector<FixedPoint> poly;
            const int n = 3 + int(rng() % 18);
            for (int k = 0; k < n; ++k) {
                Fixed x = F(-20) + Fixed(rng() % uint64_t(F(240)));
                Fixed y = F(-20) + Fixed(rng() % uint64_t(F(200)));
                if (rng() % 4 == 0) x = (x >> 31) << 31;  // half pixels: exact ties
                if (rng() % 4 == 0) y = (y >> 32) << 32;  // whole rows
                poly.push_back(FixedPoint{x, y});
            }
            set.AddFixed(poly);
        }
        Surface s(200, 160);
        TestBrush brush(kInk);
        ASSERT_EQ(Fill(s, brush, set), Ok);
        const std::vector<uint8_t> painted = s.Painted();
        const std::vector<uint8_t> reference = test::ReferenceFill(set, 200, 160);
        for (size_t i = 0; i < painted.size(); ++i) {
            ASSERT_EQ(painted[i], reference[i])
                << "trial " << trial << " pixel " << i % 200 << "," << i / 200;
        }
    }
}

// A white surface of 24 or 32 bits; negative height for a top-down section.
struct WhiteTarget {
    BITMAPINFOHEADER header;
    Bitmap bitmap;
    WhiteTarget(int32_t width, int32_t height, int32_t bits)
        : header(test::Header(width, height, bits, 0)), bitmap(&header, nullptr) {
        memset(bitmap.bits, 0xFF, size_t(bitmap.stride) * size_t(bitmap.height));
    }
};

// The shortcuts (rows between events of vertical edges painted without a walk, solid spans
// stored directly) against the walk of every row copying from the cache, byte for byte: random
// sets of rectangles at fractional positions, often overlapping or reaching off the surface,
// some with a slanted polygon among them, with solid, hatch and gradient caches, both column
// roundings and random rendering origins, on 24- and 32-bit surfaces.
TEST(FillPolygons, ShortcutsPaintWhatTheRowByRowWalkPaints) {
    std::mt19937 rng(9001);
    auto coordinate = [&](double low, double high) {
        return low + (high - low) * double(rng() % 4096) / 4096.0;
    };
    for (int trial = 0; trial < 3000; ++trial) {
        PolygonSet set;
        const int rects = 1 + int(rng() % (trial % 50 == 0 ? 30 : 5));
        for (int r = 0; r < rects; ++r) {
            const double x0 = coordinate(-6, 40), y0 = coordinate(-6, 30);
            set.Rect(x0, y0, x0 + coordinate(0, 20), y0 + coordinate(0, 16));
        }
        if (rng() % 4 == 0) {
            set.Add({{coordinate(0, 40), coordinate(0, 30)},
                     {coordinate(0, 40), coordinate(0, 30)},
                     {coordinate(0, 40), coordinate(0, 30)}});
        }
        const int32_t origin[2] = {int32_t(rng() % 9) - 4, int32_t(rng() % 9) - 4};
        const int32_t rounding = rng() % 2 ? 2 : 0;
        SolidBrush solid(0xFF102030 + (rng() % 2 ? 0 : 0x00101010));
        TestBrush hatch(BrushTypeHatchFill, 8, 4, 0), gradient(BrushTypeLinearGradient, 6, 3, 0);
        Brush* brushes[] = {&solid, &hatch, &gradient};
        Brush* brush = brushes[rng() % 3];
        // Rows of 48 pixels of 24 bits and of 40 of 32 bits start at the same place in a
        // 16-byte word, rows of 40 and of 41 do not.
        const int32_t bits = trial % 3 == 2 ? 32 : 24;
        const int32_t width = trial % 4 < 2 ? (bits == 24 ? 40 : 41) : (bits == 24 ? 48 : 40);
        WhiteTarget fast(width, trial % 2 ? 30 : -30, bits),
            reference(width, trial % 2 ? 30 : -30, bits);
        const IntRect area{0, 0, 40, 30};
        ASSERT_EQ(fast.bitmap.FillPolygons(brush, set.points.data(), set.counts.data(), set.size(),
                                           &area, origin, rounding),
                  Ok);
        ASSERT_EQ(reference.bitmap.FillPolygonsRowByRow(brush, set.points.data(),
                                                        set.counts.data(), set.size(), &area,
                                                        origin, rounding),
                  Ok);
        const size_t bytes = size_t(fast.bitmap.stride) * size_t(fast.bitmap.height);
        ASSERT_EQ(memcmp(fast.bitmap.bits, reference.bitmap.bits, bytes), 0) << trial;
    }
}

// The fill keeps its crossings as values (CrossingList); the row-by-row reference walks the
// pointer list. Random star-like and free polygons of 3 to 3000 vertices, whose edges cross
// everywhere, with horizontal sides and sides sharing end points, some reaching above and below
// the surface, by both column roundings: every byte of the two surfaces must agree.
TEST(FillPolygons, ValueCrossingsPaintWhatThePointerListPaints) {
    std::mt19937 rng(4242);
    auto coordinate = [&](double low, double high) {
        return low + (high - low) * double(rng() % 65536) / 65536.0;
    };
    for (int trial = 0; trial < 400; ++trial) {
        const int sizes[] = {3, 5, 12, 40, 150, 600, 3000};
        const int vertices = sizes[trial % 7] + int(rng() % 4);
        const double cx = coordinate(10, 70), cy = coordinate(-10, 70), outer = coordinate(5, 60);
        std::vector<std::pair<double, double>> points;
        for (int k = 0; k < vertices; ++k) {
            if (trial % 3 == 0) {  // anywhere, so sides cross all over
                points.push_back({coordinate(-5, 85), coordinate(-15, 75)});
                continue;
            }
            const double a = 6.283185307179586 * k / vertices;
            const double r = outer * coordinate(0.2, 1.0);
            points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        // Horizontal sides: some points take the y of the one before, a few repeat it.
        for (size_t k = 1; k < points.size(); ++k) {
            const unsigned pick = rng() % 8;
            if (pick == 0) points[k].second = points[k - 1].second;
            if (pick == 1) points[k] = points[k - 1];
        }
        // Sixteenths at times, so that crossings meet on exact values and tie.
        std::vector<FixedPoint> fixed;
        for (const auto& p : points) {
            if (trial % 2 == 0) {
                fixed.push_back({F(std::round(p.first * 16) / 16), F(std::round(p.second * 16) / 16)});
            } else {
                fixed.push_back({F(p.first), F(p.second)});
            }
        }
        PolygonSet set;
        set.AddFixed(fixed);
        if (rng() % 3 == 0) set.Rect(coordinate(0, 40), coordinate(0, 30), coordinate(40, 80), coordinate(30, 60));
        const int32_t rounding = rng() % 2 ? 2 : 0;
        SolidBrush solid(0xFF102030);
        TestBrush hatch(BrushTypeHatchFill, 8, 4, 0);
        Brush* brush = rng() % 4 ? static_cast<Brush*>(&solid) : &hatch;
        const int32_t origin[2] = {0, 0};
        Surface fast(80, 60), reference(80, 60);
        const IntRect area{0, 0, 80, 60};
        ASSERT_EQ(fast.bitmap.FillPolygons(brush, set.points.data(), set.counts.data(), set.size(),
                                           &area, origin, rounding),
                  Ok);
        ASSERT_EQ(reference.bitmap.FillPolygonsRowByRow(brush, set.points.data(),
                                                        set.counts.data(), set.size(), &area,
                                                        origin, rounding),
                  Ok);
        ASSERT_TRUE(fast == reference) << trial;
    }
}

}  // namespace
}  // namespace kx5
