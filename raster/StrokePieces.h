// The pieces a stroke is cut into: one quadrilateral per segment, one patch per join and one
// shape per line cap, each filled on its own through the fill pipeline with the pen's brush,
// under the world transform; and one-pixel lines, set directly into the context's target.
//
// All geometry is in the path's own coordinates, except for the end points of one-pixel lines. w is the pen's width and h is w / 2
// truncated to 16 fraction bits.
#pragma once

#include "foundation/Fixed.h"

namespace kx5 {

class Graphics;
class StrokeCanvas;
class Pen;

// Fills one closed polygon / the circle of half-width half around centre / the pie of that
// circle, with the pen's brush. OutOfMemory when the temporary path cannot be built.
GpStatus FillPiece(StrokeCanvas& canvas, const Pen& pen, const FixedPoint* points, int32_t count);
GpStatus FillDisc(StrokeCanvas& canvas, const Pen& pen, const FixedPoint& centre, Fixed half);
GpStatus FillHalfDisc(StrokeCanvas& canvas, const Pen& pen, const FixedPoint& centre, Fixed half,
                      Fixed startDegrees);

// A one-pixel line between device points in the colour of the brush's cache pixel (0, 0)
// (opaque black when the brush cannot be prepared). Columns and rows are the rounded
// coordinates (floored for rounding modes 2 and 4); stepping starts from the exact end point.
// A vertical line leaves out its last pixel, and so does every line without endPixel. Always
// Ok.
GpStatus DrawHairline(StrokeCanvas& canvas, const Pen& pen, const FixedPoint& p0,
                      const FixedPoint& p1, int32_t roundingMode, bool endPixel);

// The segment's rectangle [p0 + n, p1 + n, p1 - n, p0 - n]. Always Ok: its fill reports
// nothing.
GpStatus FillSegment(StrokeCanvas& canvas, const Pen& pen, const FixedPoint& p0,
                     const FixedPoint& p1);

// The join at j between the segments prev -> j and j -> next, by the pen's lineJoin: a circle
// (Round), the bevel quad (Bevel), the bevel quad and a miter within the limit (Miter: a cut
// miter beyond it; MiterClipped and others: the bevel alone). The status of the last fill.
GpStatus DrawJoin(StrokeCanvas& canvas, const Pen& pen, const FixedPoint& prev, const FixedPoint& j,
                  const FixedPoint& next);

// The cap at a figure's end point, pointing away from its neighbour; second is the point after
// the neighbour, used (with lookAhead) by the arrow cap on a short end segment. The arrow cap
// moves end (and on a short end segment neighbour too) so that the line stops under it. Pens
// narrower than 2 draw only the anchor caps, as 2 wide. The status of the fill.
GpStatus DrawLineCap(StrokeCanvas& canvas, const Pen& pen, int32_t cap, FixedPoint* end,
                     FixedPoint* neighbour, const FixedPoint* second, bool lookAhead);

}  // namespace kx5
