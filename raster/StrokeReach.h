// StrokeReach: how far from its path a pen's stroke can reach, and a rectangle that surely
// holds a path's stroke.
//
// Kept on the safe side of every piece the stroker draws: the segments' half width, miters up
// to the limit, caps and anchors, with hairlines (narrower than 2) counted as 2 pixels wide
// like their anchors. Two pieces can reach further at a sharp turn and are left out: a Miter
// join whose cut falls behind the join by more than the neighbouring segment is long, and
// compound stripes, whose ends move to where the neighbouring segment's stripe lines meet.
#pragma once

#include "foundation/Fixed.h"

namespace kx5 {

class Matrix;
class Path;
class Pen;

// The largest distance from the path any pixel of the stroke's pieces can lie, in the path's
// own units (the stroke is drawn before the world transform), plus one for the rounding of
// the pieces' corners; saturated at 2^30.
Fixed StrokeReach(const Pen& pen);

// The bounds of the path's points (control points included) mapped by the matrix, widened by
// the pen's reach through the matrix when a pen is given; (0, 0, 0, 0) without points. Edges
// saturate at the Fixed range instead of wrapping.
FixedRect StrokeBounds(const Path& path, const Matrix& matrix, const Pen* pen);

}  // namespace kx5
