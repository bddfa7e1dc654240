// Glyph outlines into a Path. A failed allocation leaves the path without that piece.
#include "fonts/PathOutline.h"

#include "fonts/QuadraticSpline.h"

namespace kx5 {

void PathOutline::Polyline(const FixedPoint* points, uint32_t n) {
    path_.AddLines(points, int32_t(n));
}

void PathOutline::Spline(const FixedPoint* points, uint32_t n) {
    AddQuadraticSpline(path_, points, n);
}

void PathOutline::CloseContour(const FixedPoint* points, uint32_t n) {
    path_.AddLines(points, int32_t(n + 1));
}

void PathOutline::EndContour() { path_.CloseFigure(); }

}  // namespace kx5
