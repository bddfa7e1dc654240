// Quadratic splines as cubic Bezier segments.
#include "fonts/QuadraticSpline.h"

#include "geometry/Curves.h"

namespace kx5 {

namespace {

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

void AddQuadraticSpline(Path& path, const FixedPoint* q, uint32_t n) {
    if (n < 3) return;
    FixedPoint from = q[0];
    for (uint32_t j = 0; j + 2 < n; ++j) {
        const FixedPoint to = j + 3 == n ? q[n - 1] : Midpoint(q[j + 1], q[j + 2]);
        FixedPoint c1, c2;
        QuadraticToCubic(from, q[j + 1], to, &c1, &c2);
        AddBezier(path, from, c1, c2, to);
        from = to;
    }
}

}  // namespace kx5
