// Quadratic splines as cubic Bezier segments in a Path.
#pragma once

#include "geometry/Curves.h"
#include "geometry/Path.h"

namespace kx5 {

// The cubic with the shape of the quadratic segment (p0, p1, p2), at 16.16 precision:
// c1 = p0 + 2 (p1 - p0) / 3, c2 = p1 + (p2 - p1) / 3, each third truncated toward zero.
inline void QuadraticToCubic(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2,
                             FixedPoint* c1, FixedPoint* c2) {
    const auto twoThirds = [](Fixed d) { return FixedShl(2 * (d >> 16) / 3, 16); };
    const auto oneThird = [](Fixed d) { return FixedShl(d / 0x30000, 16); };
    *c1 = {p0.x + twoThirds(p1.x - p0.x), p0.y + twoThirds(p1.y - p0.y)};
    *c2 = {p1.x + oneThird(p2.x - p1.x), p1.y + oneThird(p2.y - p1.y)};
}

// The n - 2 cubic segments of the spline of n >= 3 points (on-curve ends, off-curve controls
// between), in order: segment(from, c1, c2, to). Between two controls the curve passes
// through their midpoint.
template <class Segment>
void ForEachSplineSegment(const FixedPoint* q, uint32_t n, Segment segment) {
    FixedPoint from = q[0];
    for (uint32_t j = 0; j + 2 < n; ++j) {
        const FixedPoint to = j + 3 == n ? q[n - 1]
                                         : FixedPoint{HalfFixed(q[j + 1].x + q[j + 2].x),
                                                      HalfFixed(q[j + 1].y + q[j + 2].y)};
        FixedPoint c1, c2;
        QuadraticToCubic(from, q[j + 1], to, &c1, &c2);
        segment(from, c1, c2, to);
        from = to;
    }
}

// PointBounds(pts, n) for n >= 1 from the two corners of the smallest and largest
// coordinates: floors and ceilings keep the order of what they round, except a ceiling that
// passes the top of int32, which is left to PointBounds itself.
IntRect SplineBounds(const FixedPoint* pts, uint32_t n);

// Appends the spline of n points as its n - 2 cubic segments (ForEachSplineSegment), one
// AddBezier each.
void AddQuadraticSpline(Path& path, const FixedPoint* q, uint32_t n);

}  // namespace kx5
