// Quadratic splines as cubic Bezier segments in a Path.
#pragma once

#include "geometry/Path.h"

namespace kx5 {

// The cubic with the shape of the quadratic segment (p0, p1, p2), at 16.16 precision:
// c1 = p0 + 2 (p1 - p0) / 3, c2 = p1 + (p2 - p1) / 3, each third truncated toward zero.
void QuadraticToCubic(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2,
                      FixedPoint* c1, FixedPoint* c2);

// PointBounds(pts, n) for n >= 1 from the two corners of the smallest and largest
// coordinates: floors and ceilings keep the order of what they round, except a ceiling that
// passes the top of int32, which is left to PointBounds itself.
IntRect SplineBounds(const FixedPoint* pts, uint32_t n);

// Appends the spline of n points (on-curve ends, off-curve controls between) as n - 2 cubic
// segments, one AddBezier each. Between two controls the curve passes through their midpoint.
void AddQuadraticSpline(Path& path, const FixedPoint* q, uint32_t n);

}  // namespace kx5
