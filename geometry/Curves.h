// Curved outlines added to a Path: cubic Bezier runs, ellipses, elliptical arcs and pies. Every
// curve is stored as cubic Bezier segments (point kind 3); flattening happens later.
//
// Rectangles give the inscribed ellipse; angles are degrees from +x turning towards +y. None of
// these starts a new figure first; AddEllipse and AddPie close theirs. Each operation makes all
// the room it needs before writing, so OutOfMemory leaves the path as it was.
#pragma once

#include "geometry/Path.h"

namespace kx5 {

// Points with kinds 0, 3, 3, 3.
GpStatus AddBezier(Path& path, const FixedPoint& p0, const FixedPoint& p1, const FixedPoint& p2,
                   const FixedPoint& p3);
// The first point with kind 0, the others with kind 3. Any count is taken: the flattener
// treats a run that ends short of a whole segment as straight lines.
GpStatus AddBeziers(Path& path, const FixedPoint* pts, int32_t count);
// Four segments (13 points) from the rightmost point through the bottom, left and top; closed.
GpStatus AddEllipse(Path& path, Fixed x, Fixed y, Fixed width, Fixed height);
// Segments of at most 90 degrees, each with its own start point.
GpStatus AddArc(Path& path, Fixed x, Fixed y, Fixed width, Fixed height, Fixed startAngle,
                Fixed sweepAngle);
// The centre, then the arc; closed.
GpStatus AddPie(Path& path, Fixed x, Fixed y, Fixed width, Fixed height, Fixed startAngle,
                Fixed sweepAngle);

// v / 2 truncated toward zero to 16 fraction bits.
inline Fixed HalfFixed(Fixed v) { return FixedShl((v < 0 ? v + 0x1FFFF : v) >> 17, 16); }

// An arc needing more segments than this (a sweep of about 5.9 million degrees, 16384 turns)
// is refused with OutOfMemory, like a request for more points than a path can be given.
constexpr uint32_t kMaxArcSegments = 1u << 16;

}  // namespace kx5
