#include "geometry/Curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry/PathSnapshot.h"

namespace kx5 {
namespace {

using U8 = std::vector<uint8_t>;
using U32 = std::vector<uint32_t>;

constexpr double kPi = 3.14159265358979323846;

// The angle of a point seen from (cx, cy), in degrees within (-180, 180].
double AngleOf(const FixedPoint& p, double cx, double cy) {
    return std::atan2(D(p.y) - cy, D(p.x) - cx) * 180 / kPi;
}
double RadiusOf(const FixedPoint& p, double cx, double cy) {
    return std::hypot(D(p.x) - cx, D(p.y) - cy);
}

TEST(Curves, EllipsePointsAreExact) {
    Path p;
    ASSERT_EQ(AddEllipse(p, 0, 0, F(100), F(50)), Ok);
    // Control offsets: the whole width (height) in 16.16 times 18097.
    const Fixed ox = Fixed(100) * 65536 * 18097, oy = Fixed(50) * 65536 * 18097;
    EXPECT_NEAR(D(ox), 27.61, 0.005);
    EXPECT_NEAR(D(oy), 13.81, 0.005);
    const Fixed r = F(100), b = F(50), cx = F(50), cy = F(25);
    const FixedPoint want[13] = {
        {r, cy},      {r, cy + oy}, {cx + ox, b}, {cx, b},      {cx - ox, b}, {0, cy + oy}, {0, cy},
        {0, cy - oy}, {cx - ox, 0}, {cx, 0},      {cx + ox, 0}, {r, cy - oy}, {r, cy},
    };
    ASSERT_EQ(p.PointCount(), 13u);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(p.points[i].x, want[i].x) << i;
        EXPECT_EQ(p.points[i].y, want[i].y) << i;
    }
    EXPECT_EQ(Types(p), (U8{0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0x83}));
    EXPECT_EQ(Figures(p), (U32{13, 0}));
    ExpectBounds(p, 0, 0, 101, 51);
}

TEST(Curves, HalfTruncatesTowardZeroTo16Bits) {
    EXPECT_EQ(HalfFixed(F(100)), F(50));
    EXPECT_EQ(HalfFixed(F(3)), F(1.5));
    EXPECT_EQ(HalfFixed(0x3FFFF), 0x10000);
    EXPECT_EQ(HalfFixed(-0x3FFFF), -0x10000);
    EXPECT_EQ(HalfFixed(-F(3)), -F(1.5));
}

// Arcs on the circle of radius 100 about (100, 100): the number of 90-degree (or shorter)
// segments, each of four points starting on the circle at the expected angle (within what the
// library's sine and cosine give: about 0.1 percent).
TEST(Curves, ArcSegments) {
    struct Case {
        double start, sweep;
        uint32_t segments;
        std::vector<double> segmentStarts;  // degrees
        double end;
    };
    const Case cases[] = {
        {0, 90, 1, {0}, 90},           {0, 180, 2, {0, 90}, 180},
        {30, 100, 2, {30, 120}, 130},  {0, -360, 4, {0, -90, 180, 90}, 0},
        {45, -100, 2, {45, -45}, -55}, {0, -720, 8, {0, -90, 180, 90, 0, -90, 180, 90}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.sweep);
        Path p;
        ASSERT_EQ(AddArc(p, 0, 0, F(200), F(200), F(c.start), F(c.sweep)), Ok);
        ASSERT_EQ(p.PointCount(), 4 * c.segments);
        EXPECT_EQ(Figures(p), U32{4 * c.segments});  // no figure started or closed
        for (uint32_t s = 0; s < c.segments; ++s) {
            EXPECT_EQ(p.types[4 * s], kPointStart);
            for (int k = 1; k < 4; ++k) EXPECT_EQ(p.types[4 * s + k], kPointBezier);
            EXPECT_NEAR(RadiusOf(p.points[4 * s], 100, 100), 100, 0.15);
            EXPECT_NEAR(RadiusOf(p.points[4 * s + 3], 100, 100), 100, 0.15);
            const double a = AngleOf(p.points[4 * s], 100, 100);
            EXPECT_NEAR(std::remainder(a - c.segmentStarts[s], 360), 0, 0.1) << s;
            if (s > 0) {
                // Each segment repeats the joint point as its own start.
                EXPECT_NEAR(D(p.points[4 * s].x), D(p.points[4 * s - 1].x), 0.15);
                EXPECT_NEAR(D(p.points[4 * s].y), D(p.points[4 * s - 1].y), 0.15);
            }
        }
        const double end = AngleOf(p.points[p.PointCount() - 1], 100, 100);
        EXPECT_NEAR(std::remainder(end - c.end, 360), 0, 0.1);
    }
}

TEST(Curves, FullSweepIsTheEllipse) {
    Path arc, ellipse, pie;
    ASSERT_EQ(AddArc(arc, F(1), F(2), F(30), F(20), F(77), F(360)), Ok);
    ASSERT_EQ(AddPie(pie, F(1), F(2), F(30), F(20), F(10), F(400.5)), Ok);
    ASSERT_EQ(AddEllipse(ellipse, F(1), F(2), F(30), F(20)), Ok);
    EXPECT_TRUE(PathSnapshot(arc) == PathSnapshot(ellipse));
    EXPECT_TRUE(PathSnapshot(pie) == PathSnapshot(ellipse));
    Path none;
    ASSERT_EQ(AddArc(none, 0, 0, F(10), F(10), F(5), 0), Ok);
    ASSERT_EQ(AddPie(none, 0, 0, F(10), F(10), F(5), 0), Ok);
    EXPECT_TRUE(PathSnapshot(none) == PathSnapshot(Path()));
}

TEST(Curves, EllipticalAnglesFollowTheRay) {
    // Ellipse 200 x 100 about (100, 50). An angle is corrected to the ellipse point on that
    // ray from the centre, unless its whole part is a multiple of 90 (then it is the parameter
    // angle of the ellipse).
    struct Case {
        double start;
        double x, y;    // the arc's first point
        double within;  // the library's arctangent is good to about 0.3 degrees
    };
    const double t45 = 1 / std::sqrt(1 / 10000.0 + 1 / 2500.0);  // the ray at 45 degrees
    const Case cases[] = {
        {45, 100 + t45, 50 + t45, 0.5},  // uncorrected it would be (170.7, 85.4)
        {-135, 100 - t45, 50 - t45, 0.5},
        {405, 100 + t45, 50 + t45, 0.5},
        {0, 200, 50, 0.15},
        {90, 100, 100, 0.15},
        {180, 0, 50, 0.15},
        {270, 100, 0, 0.15},
        // 90.5 is not corrected: the parameter angle 90.5.
        {90.5, 100 + 100 * std::cos(90.5 * kPi / 180), 50 + 50 * std::sin(90.5 * kPi / 180), 0.15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Path p;
        ASSERT_EQ(AddArc(p, 0, 0, F(200), F(100), F(c.start), F(10)), Ok);
        EXPECT_NEAR(D(p.points[0].x), c.x, c.within);
        EXPECT_NEAR(D(p.points[0].y), c.y, c.within);
    }
    // The corrected 89.5 is not the parameter angle 89.5.
    Path p;
    ASSERT_EQ(AddArc(p, 0, 0, F(200), F(100), F(89.5), F(10)), Ok);
    const double ray = std::atan2(2 * std::sin(89.5 * kPi / 180), std::cos(89.5 * kPi / 180));
    EXPECT_NEAR(D(p.points[0].x), 100 + 100 * std::cos(ray), 0.15);
}

TEST(Curves, PieAndEllipseFigures) {
    Path pie;
    ASSERT_EQ(AddPie(pie, F(0.5), F(0.5), F(20), F(20), 0, F(90)), Ok);
    EXPECT_EQ(Types(pie), (U8{0, 0, 3, 3, 0x83}));
    EXPECT_EQ(Figures(pie), (U32{5, 0}));
    EXPECT_EQ(pie.points[0].x, F(10.5));
    EXPECT_EQ(pie.points[0].y, F(10.5));
    ExpectBounds(pie, 10, 10, 12, 12);  // the arc from (20.5, 10.5) to (10.5, 20.5), and the centre

    Path line;
    line.AddLine({0, 0}, {F(5), 0});
    ASSERT_EQ(AddEllipse(line, 0, 0, F(10), F(10)), Ok);
    EXPECT_EQ(Figures(line), (U32{15, 0}));
    EXPECT_EQ(line.types[14], 0x83);
    EXPECT_EQ(line.types[2], kPointStart);
}

TEST(Curves, BezierRuns) {
    Path p;
    ASSERT_EQ(AddBezier(p, {0, 0}, {F(1), F(2)}, {F(3), F(2)}, {F(4), 0}), Ok);
    const FixedPoint run[3] = {{F(4), 0}, {F(5), F(1)}, {F(6), F(-1)}};
    // Not 3k + 1 points: taken as they are (the flattener draws the leftovers straight).
    ASSERT_EQ(AddBeziers(p, run, 3), Ok);
    ASSERT_EQ(AddBeziers(p, run, 0), Ok);
    EXPECT_EQ(Types(p), (U8{0, 3, 3, 3, 0, 3, 3}));
    EXPECT_EQ(Figures(p), U32{7});
    ExpectBounds(p, 0, -1, 7, 4);
}

TEST(Curves, TinySegmentsAndFlatEllipsesAreSafe) {
    // A sweep whose half-angle is 0 at 16 fraction bits collapses to one point.
    Path tiny;
    ASSERT_EQ(AddArc(tiny, 0, 0, F(200), F(200), F(30), 0x10000), Ok);
    ASSERT_EQ(tiny.PointCount(), 4u);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(tiny.points[i].x, tiny.points[0].x);
        EXPECT_EQ(tiny.points[i].y, tiny.points[0].y);
    }
    EXPECT_NEAR(AngleOf(tiny.points[0], 100, 100), 30, 0.02);
    // ... also as the short last segment of a longer arc.
    Path tail;
    ASSERT_EQ(AddArc(tail, 0, 0, F(200), F(200), 0, F(90) + 0x10000), Ok);
    ASSERT_EQ(tail.PointCount(), 8u);
    EXPECT_EQ(tail.points[7].x, tail.points[4].x);

    // Heights below 2^-16 leave no divisor for the elliptical correction: none is made.
    for (Fixed height : {Fixed(0), Fixed(1), Fixed(0xFFFF), Fixed(0x1FFFF), Fixed(0x20000)}) {
        SCOPED_TRACE(height);
        Path flat;
        ASSERT_EQ(AddArc(flat, 0, 0, F(100), height, F(45), F(90)), Ok);
        ASSERT_EQ(AddPie(flat, 0, 0, F(100), height, F(45), F(90)), Ok);
        for (uint32_t i = 0; i < flat.PointCount(); ++i) {
            EXPECT_GE(D(flat.points[i].x), -0.1);
            EXPECT_LE(D(flat.points[i].x), 100.1);
            EXPECT_LE(std::fabs(D(flat.points[i].y)), 1.0);
        }
    }
    // A zero-size ellipse, and all points equal.
    Path zero;
    ASSERT_EQ(AddEllipse(zero, F(3), F(4), 0, 0), Ok);
    ASSERT_EQ(AddArc(zero, F(3), F(4), 0, 0, F(10), F(300)), Ok);
    for (uint32_t i = 0; i < zero.PointCount(); ++i) {
        EXPECT_NEAR(D(zero.points[i].x), 3, 1e-3);
        EXPECT_NEAR(D(zero.points[i].y), 4, 1e-3);
    }
    ExpectBounds(zero, 3, 4, 1, 1);
}

TEST(Curves, HugeSweepsAreRefusedWithoutTouchingThePath) {
    Path p;
    p.AddLine({0, 0}, {F(1), F(1)});
    const PathSnapshot before(p);
    // More segments than a path could hold: refused before anything is allocated.
    EXPECT_EQ(AddArc(p, 0, 0, F(10), F(10), 0, INT64_MIN), OutOfMemory);
    EXPECT_EQ(AddPie(p, 0, 0, F(10), F(20), F(1e9), F(-1e9)), OutOfMemory);
    EXPECT_TRUE(PathSnapshot(p) == before);
    // Many turns that do fit are traced.
    ASSERT_EQ(AddArc(p, 0, 0, F(10), F(10), 0, F(-36000)), Ok);
    EXPECT_EQ(p.PointCount(), 2u + 4 * 400);
}

TEST(Curves, AllocationFailureLeavesThePathAsItWas) {
    const FixedPoint run[4] = {{0, 0}, {F(1), 0}, {F(2), F(1)}, {F(3), 0}};
    struct Case {
        const char* name;
        std::function<GpStatus(Path&)> op;
    };
    const Case cases[] = {
        {"bezier", [&](Path& p) { return AddBezier(p, run[0], run[1], run[2], run[3]); }},
        {"beziers", [&](Path& p) { return AddBeziers(p, run, 4); }},
        {"ellipse", [](Path& p) { return AddEllipse(p, 0, 0, F(10), F(20)); }},
        {"arc", [](Path& p) { return AddArc(p, 0, 0, F(10), F(20), F(5), F(-300)); }},
        {"pie", [](Path& p) { return AddPie(p, 0, 0, F(10), F(20), F(5), F(200)); }},
    };
    Path base;
    base.AddLine({0, 0}, {F(2), F(2)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Path* full = base.Clone();
        ASSERT_NE(full, nullptr);
        const PathSnapshot before(*full);
        GpStatus status = OutOfMemory;
        for (long countdown = 0; status == OutOfMemory && countdown < 10; ++countdown) {
            SetAllocationFailureCountdown(countdown);
            status = c.op(*full);
            SetAllocationFailureCountdown(-1);
            if (status == OutOfMemory) {
                EXPECT_TRUE(PathSnapshot(*full) == before) << countdown;
            }
        }
        EXPECT_EQ(status, Ok);
        Delete(full);
    }
}

TEST(Curves, AnyArgumentsFinish) {
    std::mt19937_64 rng(4);
    const Fixed extremes[] = {0,       1,      -1,      INT64_MIN,       INT64_MAX,        F(90),
                              F(-90),  F(360), F(-360), F(2147483647.0), F(-2147483648.0), 0x1FFFF,
                              -0x1FFFF};
    auto pick = [&]() -> Fixed {
        const uint64_t r = rng();
        if (r % 3 == 0) return extremes[(r >> 8) % (sizeof extremes / sizeof *extremes)];
        if (r % 3 == 1) return Fixed(rng() >> (r >> 8) % 60) * ((r >> 20) & 1 ? -1 : 1);
        return Fixed(rng());
    };
    for (int i = 0; i < 1000; ++i) {
        Path p;
        const Fixed x = pick(), y = pick(), w = pick(), h = pick(), a = pick(), s = pick();
        const GpStatus arc = AddArc(p, x, y, w, h, a, s);
        const GpStatus pie = AddPie(p, x, y, w, h, a, s);
        EXPECT_TRUE(arc == Ok || arc == OutOfMemory);
        EXPECT_TRUE(pie == Ok || pie == OutOfMemory);
        EXPECT_EQ(AddEllipse(p, x, y, w, h), Ok);
        EXPECT_LE(p.PointCount(), 13u + 2 * (1 + 4 * kMaxArcSegments));
    }
}

}  // namespace
}  // namespace kx5
