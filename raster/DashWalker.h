// The dash walker: measures a dashed pen's pattern along the flattened figures and draws the
// "on" stretches with the stroke's pieces, with dash caps at the ends of every dash.
//
// Entries are in multiples of the pen width. The pattern's phase runs on across corners and
// from one figure into the next. With a dash cap every dash is drawn half a width earlier and
// a width shorter, so that with its caps it keeps its nominal length.
#pragma once

#include "foundation/Fixed.h"

namespace kx5 {

class Graphics;
class StrokeCanvas;
class Path;
class Pen;

// Strokes every figure of the flattened path with the pen's dash pattern (dashCount != 0),
// line caps first. A failing piece or join ends the walk with its status.
GpStatus WalkDashes(StrokeCanvas& canvas, const Pen& pen, Path& flat);

// The cap at one end of a dash, at p and pointing toward q: a circle half a width from p
// toward q (Round), or a triangle with its apex at p and its base half a width toward q
// (Triangle); nothing for other caps or pens narrower than 2. The status of the fill.
GpStatus DrawDashCap(StrokeCanvas& canvas, const Pen& pen, int32_t cap, const FixedPoint& p,
                     const FixedPoint& q);

}  // namespace kx5
