// Quadratic splines as cubic Bezier segments.
#include "fonts/QuadraticSpline.h"

#include "geometry/Curves.h"

namespace kx5 {

IntRect SplineBounds(const FixedPoint* pts, uint32_t n) {
    FixedPoint lo = pts[0], hi = pts[0];
    for (uint32_t i = 1; i < n; ++i) {
        const FixedPoint& p = pts[i];
        lo.x = p.x < lo.x ? p.x : lo.x;
        lo.y = p.y < lo.y ? p.y : lo.y;
        hi.x = p.x > hi.x ? p.x : hi.x;
        hi.y = p.y > hi.y ? p.y : hi.y;
    }
    // A coordinate of exactly 2147483647.0 still has a ceiling within int32; the next larger value
    // would round up to 2147483648.
    constexpr Fixed kTopWhole = Fixed(uint64_t(INT32_MAX) << 32);
    if (hi.x > kTopWhole || hi.y > kTopWhole) return PointBounds(pts, n);
    const FixedPoint corners[2] = {lo, hi};
    return PointBounds(corners, 2);
}

void AddQuadraticSpline(Path& path, const FixedPoint* q, uint32_t n) {
    if (n < 3 || !path.IsValid()) return;
    // Room for every segment at once; each is appended as AddBezier appends it, and the union
    // of their bounds is the bounds of all their points.
    const uint32_t segments = n - 2;
    CapacityPlan pointPlan(path.points.Capacity()), figurePlan(path.figures.Capacity());
    pointPlan.Request(uint64_t(path.points.Count()) + 4 * uint64_t(segments));
    if (!path.Grow(pointPlan, figurePlan)) return;
    const uint32_t first = path.points.Count();
    ForEachSplineSegment(q, n, [&](const FixedPoint& from, const FixedPoint& c1,
                                   const FixedPoint& c2, const FixedPoint& to) {
        const FixedPoint segment[4] = {from, c1, c2, to};
        path.AppendRun(segment, 4, kPointStart, kPointBezier);
    });
    path.MergeBounds(SplineBounds(path.points.Data() + first, 4 * segments));
}

}  // namespace kx5
