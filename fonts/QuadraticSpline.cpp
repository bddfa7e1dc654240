// Quadratic splines as cubic Bezier segments.
#include "fonts/QuadraticSpline.h"

#include "geometry/Curves.h"

namespace kx5 {

namespace {

// Turns a run of quadratic curve points into cubic segments appended to a Path. AddQuadraticSpline
// reserves the room, cuts the run at the midpoints between controls and passes each piece to
// QuadraticToCubic; SplineBounds then measures the points just written, so the path's bounds are
// merged once. Thirds keep 16 fraction bits: a difference of 1.0 gives 43690/65536 for two thirds
// and 21845/65536 for one.
Fixed TwoThirds(Fixed d) { return FixedShl(2 * (d >> 16) / 3, 16); }
Fixed OneThird(Fixed d) { return FixedShl(d / 0x30000, 16); }

FixedPoint Midpoint(const FixedPoint& a, const FixedPoint& b) {
    return {HalfFixed(a.x + b.x), HalfFixed(a.y + b.y)};
}

}  // namespace

void QuadraticToCubic(const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2,
                      FixedPoint* c1, FixedPoint* c2) {
    *c1 = {p0.x + TwoThirds(p1.x - p0.x), p0.y + TwoThirds(p1.y - p0.y)};
    *c2 = {p1.x + OneThird(p2.x - p1.x), p1.y + OneThird(p2.y - p1.y)};
}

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
    // Fewer than three points hold no control, and n - 2 would wrap below zero.
    if (n < 3 || !path.IsValid()) return;
    // Room for every segment at once; each is appended as AddBezier appends it, and the union
    // of their bounds is the bounds of all their points.
    const uint32_t segments = n - 2;
    CapacityPlan pointPlan(path.points.Capacity()), figurePlan(path.figures.Capacity());
    pointPlan.Request(uint64_t(path.points.Count()) + 4 * uint64_t(segments));
    if (!path.Grow(pointPlan, figurePlan)) return;
    const uint32_t first = path.points.Count();
    FixedPoint from = q[0];
    for (uint32_t j = 0; j < segments; ++j) {
        // With n = 4, segment 0 ends midway between q[1] and q[2], and segment 1 (1 + 3 == 4) ends
        // on q[3] itself.
        const FixedPoint to = j + 3 == n ? q[n - 1] : Midpoint(q[j + 1], q[j + 2]);
        FixedPoint segment[4] = {from, {}, {}, to};
        QuadraticToCubic(from, q[j + 1], to, &segment[1], &segment[2]);
        path.AppendRun(segment, 4, kPointStart, kPointBezier);
        from = to;
    }
    path.MergeBounds(SplineBounds(path.points.Data() + first, 4 * segments));
}

}  // namespace kx5
