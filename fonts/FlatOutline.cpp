// The outline sinks that stand in for a path: bounds and flattening as the path would give.
#include "fonts/FlatOutline.h"

#include "fonts/QuadraticSpline.h"

namespace kx5 {

void OutlineBounds::Spline(const FixedPoint* q, uint32_t n) {
    if (n < 3) return;  // no segment: the path gets nothing
    Extend(q, 1);
    ForEachSplineSegment(q, n, [&](const FixedPoint&, const FixedPoint& c1, const FixedPoint& c2,
                                   const FixedPoint& to) {
        b_.Extend(c1);
        b_.Extend(c2);
        b_.Extend(to);
    });
}

IntRect OutlineBounds::Bounds() const {
    if (!any_) return {0, 0, 0, 0};
    return NormaliseBounds({b_.minX, b_.minY, int32_t(uint32_t(b_.maxX) - uint32_t(b_.minX) + 1),
                            int32_t(uint32_t(b_.maxY) - uint32_t(b_.minY) + 1)});
}

bool OuterBounds::Exact() const {
    if (off_.minX > off_.maxX) return true;  // no off-curve point
    return off_.minX >= on_.minX && off_.maxX <= on_.maxX && off_.minY >= on_.minY &&
           off_.maxY <= on_.maxY;
}

IntRect OuterBounds::Bounds() const {
    if (on_.minX > on_.maxX) return {0, 0, 0, 0};
    IntBounds b;
    b.Extend({on_.minX, on_.minY});
    b.Extend({on_.maxX, on_.maxY});
    return NormaliseBounds({b.minX, b.minY, int32_t(uint32_t(b.maxX) - uint32_t(b.minX) + 1),
                            int32_t(uint32_t(b.maxY) - uint32_t(b.minY) + 1)});
}

void FlatOutline::Spline(const FixedPoint* q, uint32_t n) {
    if (n < 3) return;
    // Each segment starts with its first point as a point of its own, as in the path.
    FixedPoint from = Map(q[0]);
    ForEachSplineSegment(q, n, [&](const FixedPoint&, const FixedPoint& c1, const FixedPoint& c2,
                                   const FixedPoint& to) {
        const FixedPoint k[4] = {from, Map(c1), Map(c2), Map(to)};
        out_.Append(from);
        FlattenCubic(k, tolerance_, out_);
        from = k[3];
    });
}

void FlatOutline::EndContour() {
    const uint32_t end = out_.points.Count();
    if (end != start_ && !figures_.Append(end - start_)) failed_ = true;
    start_ = end;
}

}  // namespace kx5
