/*
 * Tests turning Bezier curves into straight lines. Single cubics go through FlattenCubic into a
 * Flattened, and the result is measured against the same curve evaluated in doubles. Whole paths
 * go through FlattenPath or TransformPath, which change the path in place, so tests that need the
 * old state copy it first. A cubic's start point is not among the emitted points, so code that
 * rebuilds the polyline puts it in front.
 */
#include "geometry/Flatten.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>

#include "geometry/Curves.h"
#include "geometry/Matrix.h"
#include "geometry/PathSnapshot.h"

namespace kx5 {
namespace {

using U8 = std::vector<uint8_t>;
using U32 = std::vector<uint32_t>;

// Output target for one FlattenCubic call. What goes to out lands in the two arrays of the same
// object, which are declared first because members are initialised in declaration order.
struct Flattened {
    GrowableArray<FixedPoint> points;
    GrowableArray<uint8_t> types;
    FlattenOutput out{points, types};
};

struct V {
    double x, y;
};

// Reference value in doubles from the four Bernstein weights. At t = 0.5 they are 1/8, 3/8, 3/8,
// 1/8, so (0, 0), (0, 100), (100, 100), (100, 0) gives (50, 75).
V Bezier(const FixedPoint k[4], double t) {
    const double u = 1 - t;
    const double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
    V v = {0, 0};
    for (int i = 0; i < 4; ++i) v.x += w[i] * D(k[i].x), v.y += w[i] * D(k[i].y);
    return v;
}

// Projects p on the line through a and b and clamps the foot to the segment. For a = (0, 0), b =
// (10, 0), p = (13, 4), t is 1.3, clamped to 1, and the distance is hypot(3, 4) = 5. When a equals
// b, t is 0 and the result is the distance to that point, with no division by zero.
double SegmentDistance(V p, V a, V b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// How far the polyline k0, points... strays from the true curve, both ways: the largest
// distance of a curve sample from the polyline and of a polyline vertex from the curve.
double Stray(const FixedPoint k[4], const GrowableArray<FixedPoint>& pts) {
    // If pts were empty there would be no segment, best would stay at 1e300 and the caller's bound
    // would fail.
    std::vector<V> line = {{D(k[0].x), D(k[0].y)}};
    for (uint32_t i = 0; i < pts.Count(); ++i) line.push_back({D(pts[i].x), D(pts[i].y)});
    std::vector<V> curve;
    for (int i = 0; i <= 2000; ++i) curve.push_back(Bezier(k, i / 2000.0));
    double worst = 0;
    for (const V& c : curve) {
        double best = 1e300;
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            best = std::min(best, SegmentDistance(c, line[i], line[i + 1]));
        }
        worst = std::max(worst, best);
    }
    // The first loop can miss a vertex that juts out while the rest of the line still follows the
    // curve, so the vertices are measured as well.
    for (const V& v : line) {
        double best = 1e300;
        for (size_t i = 0; i + 1 < curve.size(); ++i) {
            best = std::min(best, SegmentDistance(v, curve[i], curve[i + 1]));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

FixedPoint P(double x, double y) { return {F(x), F(y)}; }

TEST(Flatten, EvaluateAndSubdivideAgree) {
    const FixedPoint k[4] = {P(0, 0), P(10, 40), P(70, -20), P(100, 10)};
    EXPECT_EQ(Evaluate(k, 0).x, k[0].x);
    EXPECT_EQ(Evaluate(k, kFixedOne).y, k[3].y);
    for (double t : {0.1, 0.25, 0.5, 0.9}) {
        SCOPED_TRACE(t);
        FixedPoint first[4], second[4];
        // false asks for the part from 0 to t, true for the part from t to 1. Both must give the
        // same joint, or a curve cut in two would show a gap.
        Subdivide(k, F(t), false, first);
        Subdivide(k, F(t), true, second);
        EXPECT_EQ(first[0].x, k[0].x);
        EXPECT_EQ(second[3].x, k[3].x);
        EXPECT_EQ(first[3].x, second[0].x);
        const V want = Bezier(k, t);
        // Products keep 16 fraction bits of each factor.
        EXPECT_NEAR(D(Evaluate(k, F(t)).x), want.x, 0.01);
        EXPECT_NEAR(D(Evaluate(k, F(t)).y), want.y, 0.01);
        EXPECT_NEAR(D(second[0].x), want.x, 0.01);
        EXPECT_NEAR(D(second[0].y), want.y, 0.01);
        // Source and target may be the same array, so Subdivide must not read a control point
        // after overwriting it.
        FixedPoint inPlace[4] = {k[0], k[1], k[2], k[3]};
        Subdivide(inPlace, F(t), true, inPlace);
        EXPECT_EQ(std::memcmp(inPlace, second, sizeof second), 0);
    }
}

TEST(Flatten, StraightCubicIsItsEndPoint) {
    // The last case is unevenly spaced, with y steps of -4, -5 and -7: lying on one line is what
    // counts. Even with all points equal, one point comes out.
    const FixedPoint cases[][4] = {
        {P(0, 0), P(1, 1), P(2, 2), P(3, 3)},
        {P(0, 0), P(10, 0), P(20, 0), P(30, 0)},
        {P(5, 5), P(5, 5), P(5, 5), P(5, 5)},  // all points equal
        {P(0, 7), P(0, 3), P(0, -2), P(0, -9)},
    };
    for (const auto& k : cases) {
        Flattened f;
        EXPECT_EQ(FlattenCubic(k, kFixedQuarter, f.out), 1);
        ASSERT_EQ(f.points.Count(), 1u);
        EXPECT_EQ(f.points[0].x, k[3].x);
        EXPECT_EQ(f.points[0].y, k[3].y);
        EXPECT_EQ(f.types[0], kPointLine);
    }
}

// Parabolic steps keep a curve without inflections within the tolerance. Where the curve turns
// the other way, the walk crosses the inflection in one straight step sized from the local
// deviation, and that step can stray a few times the tolerance (up to about 6 times on these
// shapes, 9.5 on the S at 0.1): those get a bound of ten times.
TEST(Flatten, CurvesStayNearTheTrueCurve) {
    struct Case {
        const char* name;
        FixedPoint k[4];
        double factor;
    };
    // The cusp has zero speed at t = 0.5: its control point differences are 100, -100, 100 in x
    // and 100, 0, -100 in y, and the weights 1/4, 1/2, 1/4 bring both sums to 0.
    const Case cases[] = {
        {"arch", {P(0, 0), P(0, 100), P(100, 100), P(100, 0)}, 1.25},
        {"loop", {P(0, 0), P(150, 100), P(-50, 100), P(100, 0)}, 1.25},
        {"hook", {P(0, 0), P(200, 0), P(200, 50), P(150, 60)}, 1.25},
        {"S", {P(0, 0), P(100, 0), P(0, 100), P(100, 100)}, 10},
        {"leaning S", {P(0, 0), P(100, 0), P(0, 100), P(100, 80)}, 10},
        {"cusp", {P(0, 0), P(100, 100), P(0, 100), P(100, 0)}, 10},
        {"wave", {P(0, 0), P(50, 80), P(50, -80), P(100, 0)}, 10},
        {"shallow", {P(0, 0), P(30, 2), P(70, -2), P(100, 0)}, 10},
        {"small", {P(10, 10), P(10.5, 12), P(12, 12.5), P(13, 10)}, 2},
    };
    for (const Case& c : cases) {
        for (double tolerance : {0.25, 0.1, 1.0}) {
            SCOPED_TRACE(testing::Message() << c.name << " " << tolerance);
            Flattened f;
            const int32_t n = FlattenCubic(c.k, F(tolerance), f.out);
            ASSERT_EQ(uint32_t(n), f.points.Count());
            EXPECT_EQ(f.points.Last().x, c.k[3].x);
            EXPECT_EQ(f.points.Last().y, c.k[3].y);
            // The limit is a multiple of the tolerance plus a constant: 0.3375 for the arch at
            // 0.25, 1.025 for the S at 0.1.
            EXPECT_LE(Stray(c.k, f.points), tolerance * c.factor + 0.025);
        }
    }
}

// The parameter in (0, 1) where the cross product of the first and second derivatives of the
// curve changes sign.
double Inflection(const FixedPoint k[4]) {
    auto cross = [&](double t) {
        const double u = 1 - t;
        double d1[2], d2[2];
        for (int j = 0; j < 2; ++j) {
            auto c = [&](int i) { return D(j ? k[i].y : k[i].x); };
            d1[j] = 3 * (u * u * (c(1) - c(0)) + 2 * u * t * (c(2) - c(1)) + t * t * (c(3) - c(2)));
            d2[j] = 6 * (u * (c(2) - 2 * c(1) + c(0)) + t * (c(3) - 2 * c(2) + c(1)));
        }
        return d1[0] * d2[1] - d1[1] * d2[0];
    };
    // Bisection needs the curve to bend one way at 0.01 and the other way at 0.99. Without a sign
    // change lo would creep up to 0.99 and be returned as if it were an inflection.
    double lo = 0.01, hi = 0.99;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        if ((cross(lo) < 0) == (cross(mid) < 0))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

TEST(Flatten, SCurveCrossesItsInflectionWithOneSegment) {
    const FixedPoint k[4] = {P(0, 0), P(100, 0), P(0, 100), P(100, 80)};
    // For these control points the bend changes at t = 0.5, which is the point (50, 47.5).
    const V inflection = Bezier(k, Inflection(k));
    Flattened f;
    FlattenCubic(k, kFixedQuarter, f.out);
    std::vector<V> line = {{0, 0}};
    for (uint32_t i = 0; i < f.points.Count(); ++i) {
        line.push_back({D(f.points[i].x), D(f.points[i].y)});
    }
    size_t across = 0;
    double nearest = 1e300;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const double d = SegmentDistance(inflection, line[i], line[i + 1]);
        if (d < nearest) nearest = d, across = i;
    }
    // across is also the number of segments before the crossing one, so at least two are required
    // there. The second check requires vertex across + 3 to exist, which means two more segments
    // after it.
    ASSERT_GT(across, 1u);               // a parabolic run before it...
    ASSERT_LT(across + 3, line.size());  // ... and after it
    EXPECT_LT(nearest, 0.3);
    // Its ends lie on the curve, one before the inflection and one after it.
    auto parameter = [&](V v) {
        double best = 1e300, at = 0;
        for (int i = 0; i <= 10000; ++i) {
            const V c = Bezier(k, i / 10000.0);
            const double d = std::hypot(c.x - v.x, c.y - v.y);
            if (d < best) best = d, at = i / 10000.0;
        }
        // This is EXPECT because a fatal gtest assertion returns without a value and does not
        // compile in a lambda that returns a double.
        EXPECT_LT(best, 0.01);
        return at;
    };
    EXPECT_LT(parameter(line[across]), Inflection(k));
    EXPECT_GT(parameter(line[across + 1]), Inflection(k));
}

TEST(Flatten, ToleranceChangesTheQuarterCircle) {
    Path arc;
    ASSERT_EQ(AddArc(arc, 0, 0, F(200), F(200), 0, F(90)), Ok);
    const FixedPoint k[4] = {arc.points[0], arc.points[1], arc.points[2], arc.points[3]};
    uint32_t previous = 0;
    for (double tolerance : {4.0, 1.0, 0.25, 0.05, 0.01}) {
        SCOPED_TRACE(tolerance);
        Flattened f;
        FlattenCubic(k, F(tolerance), f.out);
        EXPECT_GT(f.points.Count(), previous);
        previous = f.points.Count();
        for (uint32_t i = 0; i < f.points.Count(); ++i) {
            // The vertices lie on the circle even at tolerance 4.0: a coarse setting makes the
            // chords longer but does not move their ends off the arc.
            EXPECT_NEAR(std::hypot(D(f.points[i].x) - 100, D(f.points[i].y) - 100), 100, 0.15);
        }
        EXPECT_LE(Stray(k, f.points), tolerance * 1.25 + 0.025);
    }
    EXPECT_GE(previous, 20u);
}

TEST(Flatten, PathWithoutCurvesIsUnchanged) {
    Path p;
    const FixedPoint tri[3] = {P(0, 0), P(4.5, 0), P(4, 4)};
    p.AddPolygon(tri, 3);
    p.AddLine(P(1, 1), P(2, 2));
    const PathSnapshot before(p);
    ASSERT_EQ(FlattenPath(p, nullptr, kFixedQuarter), Ok);
    const PathSnapshot after(p);
    EXPECT_EQ(std::memcmp(after.points.data(), before.points.data(), 5 * sizeof(FixedPoint)), 0);
    EXPECT_EQ(after.types, before.types);
    EXPECT_EQ(after.figures, before.figures);
    EXPECT_EQ(std::memcmp(&after.bounds, &before.bounds, sizeof after.bounds), 0);
}

TEST(Flatten, MatrixMovesPointsAndBounds) {
    Path plain, moved;
    for (Path* p : {&plain, &moved}) {
        ASSERT_EQ(AddEllipse(*p, F(0.5), F(1), F(40), F(30)), Ok);
        ASSERT_EQ(p->AddRectangle(F(-5), F(-5), F(2), F(3)), Ok);
    }
    // Taken before flattening, which must keep the bounds the path had with its control points and
    // not shrink them to the new points.
    const IntRect bounds = plain.bounds;
    ASSERT_EQ(FlattenPath(plain, nullptr, kFixedQuarter), Ok);
    ExpectBounds(plain, bounds.x, bounds.y, bounds.width, bounds.height);
    const Matrix shift(kFixedOne, 0, 0, kFixedOne, F(10), F(-20));
    ASSERT_EQ(FlattenPath(moved, &shift, kFixedQuarter), Ok);
    // Equal types also mean equal point counts, which the loop below needs to index both paths
    // with one i.
    ASSERT_EQ(Figures(moved), Figures(plain));
    ASSERT_EQ(Types(moved), Types(plain));
    // The rectangle moves exactly; the flattened ellipse, evaluated from moved control points
    // with 16-bit factors, to within those bits.
    const uint32_t n = plain.figures[0];
    for (uint32_t i = 0; i < plain.PointCount(); ++i) {
        SCOPED_TRACE(i);
        if (i < n) {
            EXPECT_NEAR(D(moved.points[i].x), D(plain.points[i].x) + 10, 0.01);
            EXPECT_NEAR(D(moved.points[i].y), D(plain.points[i].y) - 20, 0.01);
        } else {
            EXPECT_EQ(moved.points[i].x, plain.points[i].x + F(10));
            EXPECT_EQ(moved.points[i].y, plain.points[i].y - F(20));
        }
    }
    ExpectBounds(moved, bounds.x + 10, bounds.y - 20, bounds.width, bounds.height);
    // Only kinds 0 and 1 remain; the ellipse's close flag is on its last flattened point.
    EXPECT_EQ(plain.types[0], kPointStart);
    for (uint32_t i = 1; i + 1 < n; ++i) EXPECT_EQ(plain.types[i], kPointLine) << i;
    EXPECT_EQ(plain.types[n - 1], kPointLine | kPointCloseFlag);
}

TEST(Flatten, RotatedBoundsHoldEveryPoint) {
    Path p;
    ASSERT_EQ(AddPie(p, F(10), F(10), F(50), F(20), F(30), F(200)), Ok);
    Matrix m;
    // Rotation followed by an uneven scale skews the shape, so bounds that were merely shifted
    // would lose points.
    m.Rotate(F(33), MatrixOrderAppend);
    m.Scale(F(1.5), F(0.5), MatrixOrderAppend);
    ASSERT_EQ(FlattenPath(p, &m, kFixedQuarter), Ok);
    for (uint32_t i = 0; i < p.PointCount(); ++i) {
        EXPECT_GE(FixedFloor(p.points[i].x), p.bounds.x);
        EXPECT_LE(FixedCeil(p.points[i].x), p.bounds.x + p.bounds.width);
        EXPECT_GE(FixedFloor(p.points[i].y), p.bounds.y);
        EXPECT_LE(FixedCeil(p.points[i].y), p.bounds.y + p.bounds.height);
    }
}

// Bezier points too few for a whole segment before their figure ends are drawn straight, and
// the flattener never takes points of the next figure (or past the array) as control points.
TEST(Flatten, ShortBezierRunsBecomeLines) {
    // In the first case the figure has 3 points, and points 1 and 2 lack a third Bezier point;
    // index 3 belongs to the next figure, so both become lines. In the closed case 0x83 becomes
    // 0x81: the kind changes from 3 to 1 and the close flag stays.
    struct Case {
        const char* name;
        U8 types;
        U32 figures;
        U8 flatTypes;
        U32 flatFigures;
    };
    const Case cases[] = {
        {"two after the start", {0, 3, 3, 0, 1}, {3, 2}, {0, 1, 1, 0, 1}, {3, 2}},
        {"one after a segment", {0, 3, 3, 3, 3}, {5}, {0, 1, 1}, {3}},  // cubic straight: 1 point
        {"closed", {0, 3, 0x83}, {3, 0}, {0, 1, 0x81}, {3, 0}},
        {"alone", {3}, {1}, {1}, {1}},
        {"figure longer than the points", {0, 3, 3}, {7}, {0, 1, 1}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Path p;
        p.points.Reserve(c.types.size());
        p.types.Reserve(c.types.size());
        for (size_t i = 0; i < c.types.size(); ++i) {
            p.points.Push(P(double(i), double(i)));  // on a line: each cubic flattens to 1 point
            p.types.Push(c.types[i]);
        }
        // Filled directly so that the counts are just those of the case, even 7 for 3 points.
        // Release first drops whatever a new Path may already hold.
        p.figures.Release();
        p.figures.Reserve(c.figures.size());
        for (uint32_t f : c.figures) p.figures.Push(f);
        ASSERT_EQ(FlattenPath(p, nullptr, kFixedQuarter), Ok);
        EXPECT_EQ(Types(p), c.flatTypes);
        EXPECT_EQ(Figures(p), c.flatFigures);
    }
}

TEST(Flatten, RefusalsAndFailuresLeaveThePathAsItWas) {
    Path p;
    ASSERT_EQ(AddEllipse(p, 0, 0, F(100), F(60)), Ok);
    const PathSnapshot before(p);
    EXPECT_EQ(FlattenPath(p, nullptr, 0), InvalidParameter);
    EXPECT_EQ(FlattenPath(p, nullptr, -kFixedOne), InvalidParameter);
    EXPECT_EQ(FlattenPath(p, nullptr, INT64_MIN), InvalidParameter);
    EXPECT_TRUE(PathSnapshot(p) == before);
    GpStatus status = OutOfMemory;
    int failures = 0;
    // Each round lets one more allocation through before the failure, until the call succeeds. p
    // can be reused because a failed call must leave it as it was.
    for (long countdown = 0; status == OutOfMemory && countdown < 20; ++countdown) {
        SetAllocationFailureCountdown(countdown);
        status = FlattenPath(p, nullptr, kFixedQuarter);
        SetAllocationFailureCountdown(-1);
        if (status == OutOfMemory) {
            ++failures;
            EXPECT_TRUE(PathSnapshot(p) == before) << countdown;
        }
    }
    EXPECT_EQ(status, Ok);
    EXPECT_GE(failures, 4);  // three new arrays, then growth as the curves add points
    Path empty;
    EXPECT_EQ(FlattenPath(empty, nullptr, kFixedQuarter), Ok);
    EXPECT_TRUE(PathSnapshot(empty) == PathSnapshot(Path()));
}

TEST(Flatten, TransformPathMovesPointsAndBoundsByTheCorners) {
    Path p;
    ASSERT_EQ(p.AddRectangle(F(0.5), F(0.5), F(2), F(2)), Ok);        // bounds (0, 0, 3, 3)
    ASSERT_EQ(AddBezier(p, P(1, 1), P(2, 2), P(3, 1), P(2, 0)), Ok);  // (0, 0, 4, 3)
    const PathSnapshot before(p);
    // Maps x to 2x + 1 and y to 4 - y, so the corner (2.5, 2.5) goes to (6, 1.5). The negative
    // factor swaps top and bottom, so the new bounds must be sorted from the moved corners.
    const Matrix m(F(2), 0, 0, F(-1), F(1), F(4));
    ASSERT_EQ(TransformPath(p, m), Ok);
    EXPECT_EQ(Types(p), before.types);
    EXPECT_EQ(Figures(p), before.figures);
    for (uint32_t i = 0; i < p.PointCount(); ++i) {
        EXPECT_EQ(p.points[i].x, 2 * before.points[i].x + F(1));
        EXPECT_EQ(p.points[i].y, F(4) - before.points[i].y);
    }
    ExpectBounds(p, 1, 1, 8, 3);  // corners (0, 0)..(4, 3) to x 1..9, y 4..1
    Path point;
    point.AddLine(P(0, 0), P(0, 0));  // bounds (0, 0, 1, 1)
    const Matrix flat(0, 0, 0, 0, F(5), F(6));
    ASSERT_EQ(TransformPath(point, flat), Ok);
    ExpectBounds(point, 5, 6, 1, 1);  // zero size made 1
}

TEST(Flatten, AnyCoordinatesFinishQuickly) {
    std::mt19937_64 rng(7);
    const Fixed edges[] = {INT64_MIN, INT64_MAX, F(-2147483648.0), F(2147483647.0), 0,
                           1,         -1,        0xFFFF,           -0x10000,        F(0.5)};
    // Mixes edge values, raw 64-bit values, values of widely varying magnitude and whole numbers
    // from -1000 to 999. The lowest bits of r choose the kind and the bits from 8 up choose within
    // it, so the two choices use separate bits.
    auto pick = [&]() -> Fixed {
        const uint64_t r = rng();
        switch (r % 4) {
            case 0:
                return edges[(r >> 8) % (sizeof edges / sizeof *edges)];
            case 1:
                return Fixed(rng());
            case 2:
                return Fixed(rng()) >> (r >> 8) % 63;
            default:
                return F(double(int64_t(r >> 8) % 2000) - 1000);
        }
    };
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < 20000; ++i) {
        const FixedPoint k[4] = {
            {pick(), pick()}, {pick(), pick()}, {pick(), pick()}, {pick(), pick()}};
        // Every third round takes a random tolerance. The mask clears the sign bit, so -1 becomes
        // INT64_MAX and INT64_MIN becomes 0, which leaves only 0 for the next line to skip. That
        // skip is needed because FlattenCubic is called directly, without the refusal FlattenPath
        // makes.
        const Fixed tolerance = i % 3 == 0 ? pick() & INT64_MAX : kFixedQuarter;
        if (tolerance <= 0) continue;
        Flattened f;
        const int32_t n = FlattenCubic(k, tolerance, f.out);
        ASSERT_GE(n, 1);
        ASSERT_EQ(uint32_t(n), f.points.Count());
        ASSERT_EQ(f.points.Last().x, k[3].x);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // Allows 250 microseconds per cubic on average, so a step count that grew with the size of the
    // coordinates would show up here.
    EXPECT_LT(seconds, 5.0);
}

}  // namespace
}  // namespace kx5
