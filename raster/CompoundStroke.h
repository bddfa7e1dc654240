// Compound strokes: a segment drawn as parallel stripes, one per pair of the pen's compound
// array (fractions of the width across the line, the first pair on the most negative side).
#pragma once

#include "foundation/Fixed.h"

namespace kx5 {

class Graphics;
class StrokeCanvas;
class Pen;

// The stripes of the segment p1 -> p2. Each is the segment of a temporary pen as wide as the
// stripe, moved sideways to the stripe's centre, and meets the stripes of the same offset on
// the segments before and after (where hasBefore and hasAfter say they exist) by the pen's
// join: mitred, bevelled by a connector, or for Round mitred on the inner side of the turn and
// closed by a ring piece round the corner on the outer side. OutOfMemory when a temporary pen
// cannot be made; otherwise the status of the first failing join.
GpStatus StrokeCompoundSegment(StrokeCanvas& canvas, const Pen& pen, const FixedPoint& before,
                               const FixedPoint& p1, const FixedPoint& p2, const FixedPoint& after,
                               bool hasBefore, bool hasAfter);

}  // namespace kx5
