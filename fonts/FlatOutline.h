// FlatOutline: the sinks of the contour walk that take a glyph straight to the polygons of its
// mask, without a path in between. They give what PathOutline's path gives: OutlineBounds its
// bounds (OuterBounds and SimpleGlyphBounds the same with less work where that is sure),
// FlatOutline what FlattenFigures makes of it (the points and the figure lengths).
#pragma once

#include <cstdint>

#include "fonts/ContourWalk.h"
#include "geometry/Flatten.h"
#include "geometry/GrowableArray.h"
#include "geometry/IntBounds.h"
#include "geometry/Matrix.h"

namespace kx5 {

// The bounds of every point the path would hold, each spline's cubic control points among
// them; (0, 0, 0, 0) when it would hold none.
class OutlineBounds : public OutlineSink {
public:
    void BeginContour(const FixedPoint&) override {}
    void Polyline(const FixedPoint* points, uint32_t n) override { Extend(points, n); }
    void Spline(const FixedPoint* points, uint32_t n) override;
    void CloseContour(const FixedPoint* points, uint32_t n) override { Extend(points, n + 1); }
    void EndContour() override {}

    // The path's rule: the floors and ceilings, plus 1.
    IntRect Bounds() const;

private:
    void Extend(const FixedPoint* points, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) b_.Extend(points[i]);
        any_ |= n != 0;
    }

    IntBounds b_;
    bool any_ = false;
};

// OutlineBounds in one cheap walk when it can be had so: the bounds of the points the path
// holds besides the spline controls and midpoints, which lie between off-curve points and
// their neighbours. Those are the whole bounds when every off-curve point lies within the
// rest (Exact); otherwise OutlineBounds must walk the outline. This needs points on whole
// font units (multiples of 2^16, as the outline builder gives them under a translation by
// whole units), between which the midpoints and thirds, cut to whole units, stay.
class OuterBounds : public OutlineSink {
public:
    void BeginContour(const FixedPoint&) override {}
    void Polyline(const FixedPoint* points, uint32_t n) override { Extend(on_, points, n); }
    void Spline(const FixedPoint* points, uint32_t n) override {
        if (n < 3) return;
        Extend(on_, points, 1);
        Extend(on_, points + n - 1, 1);
        Extend(off_, points + 1, n - 2);
    }
    void CloseContour(const FixedPoint* points, uint32_t n) override {
        Extend(on_, points, n + 1);
    }
    void EndContour() override {}

    // Whether the off-curve points lie within the others; then Bounds is OutlineBounds'.
    bool Exact() const;
    IntRect Bounds() const;

private:
    struct Box {
        Fixed minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    };
    static void Extend(Box& b, const FixedPoint* points, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            const FixedPoint& p = points[i];
            b.minX = p.x < b.minX ? p.x : b.minX;
            b.maxX = p.x > b.maxX ? p.x : b.maxX;
            b.minY = p.y < b.minY ? p.y : b.minY;
            b.maxY = p.y > b.maxY ? p.y : b.maxY;
        }
    }

    Box on_, off_;
};

// OuterBounds' bounds of a simple glyph under a translation by whole units (dx, dy), read
// from its points without a walk when that is sure: contours that cover the points in order
// and each start on the curve (so that the walk puts every on-curve point into the path), and
// every off-curve point within the on-curve ones. False otherwise.
bool SimpleGlyphBounds(const GlyphRecord& glyph, Fixed dx, Fixed dy, IntRect* bounds);

// Each point through the matrix and each spline segment flattened, appended to points; one
// figure length per contour that has points. Failed once an append could not grow an array.
class FlatOutline : public OutlineSink {
public:
    FlatOutline(const Matrix& matrix, Fixed tolerance, GrowableArray<FixedPoint>& points,
                GrowableArray<uint32_t>& figures)
        : m_(matrix), tolerance_(tolerance), out_(points), figures_(figures),
          start_(points.Count()) {}

    void BeginContour(const FixedPoint&) override {}
    void Polyline(const FixedPoint* points, uint32_t n) override { Lines(points, n); }
    void Spline(const FixedPoint* points, uint32_t n) override;
    void CloseContour(const FixedPoint* points, uint32_t n) override { Lines(points, n + 1); }
    void EndContour() override;

    bool Failed() const { return failed_ || out_.failed; }

private:
    FixedPoint Map(const FixedPoint& p) const {
        return {m_.dx + FixedMul(p.x, m_.m11) + FixedMul(p.y, m_.m21),
                m_.dy + FixedMul(p.x, m_.m12) + FixedMul(p.y, m_.m22)};
    }
    void Lines(const FixedPoint* points, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) out_.Append(Map(points[i]));
    }

    const Matrix& m_;
    Fixed tolerance_;
    FlattenOutput out_;
    GrowableArray<uint32_t>& figures_;
    uint32_t start_;
    bool failed_ = false;
};

}  // namespace kx5
