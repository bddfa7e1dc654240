// Random shapes in exact coordinates, and their Cairo paths.
#pragma once

#include <vector>

#include "Harness.h"

namespace kx5bench {

using Figures = std::vector<std::vector<FixedPoint>>;

// Triangles of 5 to 50 pixels anywhere on the screen.
Figures RandomTriangles(int count, uint64_t seed);
// Star-like polygons: `vertices` points at even angles around a random centre, each at a
// random distance, so that edges cross and the even-odd rule matters.
Figures RandomStars(int vertices, int count, uint64_t seed);
// One such star around (cx, cy), each point at 20 to 100 % of `outer` from it.
std::vector<FixedPoint> RandomStar(double cx, double cy, double outer, int vertices,
                                   Random& random);
// Boxes of ellipses from `least` to `most` pixels wide and high, anywhere on the screen.
std::vector<FixedRect> RandomEllipses(int count, int least, int most, uint64_t seed);
// Open polylines of random points on the screen.
Figures RandomPolylines(int vertices, int count, uint64_t seed);

// The figure as a Cairo path (closed or open).
void AddFigure(cairo_t* cr, const std::vector<FixedPoint>& figure, bool close);
// The ellipse in the box as the library makes it: four Bezier curves from the right-hand
// point clockwise, with control points 0.27614 of the full width or height from the ends.
void AddEllipse(cairo_t* cr, double x, double y, double w, double h);

// Library objects made once and kept for the whole run.
GpBrush* InkBrush();

}  // namespace kx5bench
