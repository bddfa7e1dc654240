// The outline sinks that stand in for a path: bounds and flattening as the path would give.
#include "fonts/FlatOutline.h"

#include "fonts/QuadraticSpline.h"

namespace kx5 {

// Only the first point is added by itself. Each later segment begins where the one before ended,
// and that end has already been counted.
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
    // Subtracting as unsigned keeps a very wide range from being a signed overflow, which is
    // undefined in C++. With minX 2 and maxX 5 the width is 5 - 2 + 1 = 4.
    return NormaliseBounds({b_.minX, b_.minY, int32_t(uint32_t(b_.maxX) - uint32_t(b_.minX) + 1),
                            int32_t(uint32_t(b_.maxY) - uint32_t(b_.minY) + 1)});
}

bool OuterBounds::Exact() const {
    // A Box starts with its minimum above its maximum, so this order still holding means that
    // nothing was added.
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

// On false *bounds is left untouched and the caller has to walk the outline instead.
bool SimpleGlyphBounds(const GlyphRecord& g, Fixed dx, Fixed dy, IntRect* bounds) {
    if (g.numberOfContours <= 0 || g.numPoints == 0) return false;
    uint32_t start = 0;
    for (int32_t c = 0; c < g.numberOfContours; ++c) {
        const uint32_t end = g.contourEnds[c];
        // The tests run in this order so that flags[start] is read only once start <= end <
        // numPoints is known.
        if (end < start || end >= g.numPoints || !(g.flags[start] & kGlyphOnCurve)) return false;
        start = end + 1;
    }
    // Points after the last contour belong to no outline, but the loop below would count them.
    if (start != g.numPoints) return false;
    // The outline builder's points under a translation: whole units, moved.
    Fixed on[4] = {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    Fixed off[4] = {INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (uint32_t i = 0; i < g.numPoints; ++i) {
        // Clearing the low 16 bits rounds down, for negative values too: 0x2FFFF becomes 0x20000
        // and -1 becomes -0x10000.
        const Fixed x = g.points[i].x & ~Fixed(0xFFFF), y = g.points[i].y & ~Fixed(0xFFFF);
        Fixed* b = g.flags[i] & kGlyphOnCurve ? on : off;
        b[0] = x < b[0] ? x : b[0];
        b[1] = y < b[1] ? y : b[1];
        b[2] = x > b[2] ? x : b[2];
        b[3] = y > b[3] ? y : b[3];
    }
    // The first test is false when there are no off-curve points. The on-curve box cannot be empty
    // here, as each contour starts on the curve.
    if (off[0] <= off[2] &&
        (off[0] < on[0] || off[1] < on[1] || off[2] > on[2] || off[3] > on[3])) {
        return false;
    }
    IntBounds b;
    // A translation moves every point alike, so adding it to the two extreme corners is enough.
    b.Extend({dx + on[0], dy + on[1]});
    b.Extend({dx + on[2], dy + on[3]});
    *bounds = NormaliseBounds({b.minX, b.minY, int32_t(uint32_t(b.maxX) - uint32_t(b.minX) + 1),
                               int32_t(uint32_t(b.maxY) - uint32_t(b.minY) + 1)});
    return true;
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
        // The mapped end is carried over as the next start, so neighbouring segments share exactly
        // the same point and it is mapped once.
        from = k[3];
    });
}

void FlatOutline::EndContour() {
    const uint32_t end = out_.points.Count();
    // A contour that added no points gets no figure. Otherwise the length is the growth since
    // start_: from 10 to 14 points gives 4.
    if (end != start_ && !figures_.Append(end - start_)) failed_ = true;
    start_ = end;
}

}  // namespace kx5
