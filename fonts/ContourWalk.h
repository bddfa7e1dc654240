// The contour walk: turns the points of a simple glyph into polylines and quadratic splines,
// one closed figure per contour, and hands them to a sink (a path, or the native outline
// format).
//
// A run of on-curve points becomes a polyline; a run of off-curve points between two
// on-curve points becomes one spline through them. A contour that begins with an off-curve
// point starts its first spline at that point, as if it were on the curve.
#pragma once

#include <cstdint>

#include "fonts/GlyphRecord.h"

namespace kx5 {

class OutlineSink {
public:
    virtual ~OutlineSink() = default;
    virtual void BeginContour(const FixedPoint& first) = 0;
    // n >= 2 points, all joined by lines; the first is where the outline already is.
    virtual void Polyline(const FixedPoint* points, uint32_t n) = 0;
    // n >= 2 points: on-curve ends, off-curve control points between.
    virtual void Spline(const FixedPoint* points, uint32_t n) = 0;
    // When the walk ends on a line: the last n points of the contour (n may be 0) and then, at
    // points[n], its first point; a line runs through them back to the start.
    virtual void CloseContour(const FixedPoint* points, uint32_t n) = 0;
    // Every contour ends here, after its last piece.
    virtual void EndContour() = 0;
};

// points: the glyph's points after any transform, with one spare slot after the last, which
// the walk uses and leaves as it found it.
void WalkContours(const GlyphRecord& glyph, FixedPoint* points, OutlineSink& sink);

}  // namespace kx5
