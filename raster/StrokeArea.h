// The device area a stroke can paint: the path's bounds widened by how far the pen's pieces
// reach beyond the path's points, taken through the world transform.
//
// The area holds the device bounds of every piece the stroke fills (the rectangle the fill
// pipeline tests against the update rectangle) and every pixel of its one-pixel lines, so a
// stroke whose area misses the update rectangle draws nothing. Some corners have no such
// bound: a cut miter of the Miter join and a mitred corner of compound stripes reach further
// the sharper the turn, and a compound dash piece mitres its stripe ends towards its own end
// point. For those strokes there is no area; their pieces are culled one by one.
//
// Read-back (KXGdipGetPathWorldBounds) takes the same reach, and has to answer for those
// corners too: it counts them as far as a miter within the pen's miter limit reaches.
#pragma once

#include "foundation/Fixed.h"

namespace kx5 {

class Matrix;
class Path;
class Pen;

// Whether the path turns anywhere: a curve, a closed figure or a figure of 3 points or more.
bool PathHasCorners(const Path& path);

// How far the pen's pieces reach beyond the path's points, in the path's own coordinates, with
// the one unit by which a piece's bounds pass its far points; false when some piece has no
// bound (corners says whether the path turns anywhere).
bool PenReach(const Pen& pen, bool corners, Fixed* reach);

// PenReach's reach for read-back, which always answers: where PenReach has no bound, the Miter
// join's corners and mitred compound stripes (and dash pieces) count as far as a miter within
// the miter limit reaches, compound stripes with their spread; a Miter join cut at a sharper
// turn, or stripes mitred at one, can reach further. Pens beyond the ranges PenReach takes
// (widths of 65536, compound entries and miter limits of 256) reach the whole Fixed range.
Fixed PenReachWithinMiterLimit(const Pen& pen, bool corners);

// bounds widened by reach on every side, through the world transform, and a device pixel more
// on every side for the rounding of one-pixel lines. False when the area cannot be told
// exactly: coordinates or transform elements so large that the transform's sums wrap.
bool StrokeArea(const IntRect& bounds, Fixed reach, const Matrix& world, IntRect* area);

// The bounds of the path's points (control points included) mapped by the matrix, widened when
// a pen is given by PenReachWithinMiterLimit through the matrix; (0, 0, 0, 0) without points.
// Edges and sizes saturate at the Fixed range instead of wrapping.
FixedRect StrokeBounds(const Path& path, const Matrix& matrix, const Pen* pen);

}  // namespace kx5
