// StrokePath: draws the outline of a path with a pen, as separately filled convex pieces.
//
// The path is flattened without the world transform and stroked in its own coordinates; each
// wide piece goes through the fill pipeline, which transforms it, while pens narrower than 2
// set one-pixel lines between the transformed end points of their segments. The stroke shares
// the fill pipeline's frame: the early exits, the drawing target for the pieces, and the copy
// to the device.
#pragma once

#include "foundation/Fixed.h"

namespace kx5 {

class Graphics;
class StrokeCanvas;
class Path;
class Pen;

// Ok without drawing when the stroke's area (StrokeArea.h) misses the update rectangle;
// GenericError without a surface. A failing join (or a failing piece of a dashed or compound
// stroke) ends the stroke with its status. The caller's path is not changed. A context with a
// device context gets what the stroke painted copied to it, cut to the surface.
GpStatus StrokePath(Graphics* graphics, const Pen* pen, const Path* path);
// StrokePath with every piece sent through the fill pipeline: the reference for the pieces the
// stroke's canvas stores itself.
GpStatus StrokePathByFills(Graphics* graphics, const Pen* pen, const Path* path);
// StrokePath without the test of its area: the reference for what that test may leave out.
GpStatus StrokePathUnculled(Graphics* graphics, const Pen* pen, const Path* path);
// StrokePath of a path made for the call, flattened in place instead of copied first.
GpStatus StrokeOwnPath(Graphics* graphics, const Pen* pen, Path* path);

// One figure of the flattened copy. Point indices wrap around it: the point before the first
// is the last.
struct StrokeFigure {
    FixedPoint* points;
    int32_t count;
    bool closed;

    int32_t Before(int32_t i) const { return i == 0 ? count - 1 : i - 1; }
    int32_t After(int32_t i) const { return i + 1 == count ? 0 : i + 1; }
    // Whether the segment ending at point j has a segment before / after it in the figure.
    bool HasBefore(int32_t j) const { return closed || Before(j) != 0; }
    bool HasAfter(int32_t j) const { return closed || After(j) != 0; }
    // Whether point j gets a join after the segment that ends there.
    bool JoinsAt(int32_t j) const { return closed || j != count - 1; }
};

// The line caps of an open figure (nothing for a closed one or one of fewer than 2 points);
// the arrow cap moves the figure's end points. Their fills report nothing.
void DrawFigureCaps(StrokeCanvas& canvas, const Pen& pen, const StrokeFigure& figure);

// A stretch p1 -> p2 of the stroke: a one-pixel line between the transformed points for pens
// narrower than 2, compound stripes (with the neighbouring points before and after, where they
// exist), or the segment quad. The one-pixel line of a piece of a dash leaves out its end
// pixel, so that a gap of one pixel stays open.
GpStatus DrawStrokePiece(StrokeCanvas& canvas, const Pen& pen, const FixedPoint& before,
                         const FixedPoint& p1, const FixedPoint& p2, const FixedPoint& after,
                         bool hasBefore, bool hasAfter, bool dashPiece);

// Whether the pen draws joins between the pieces of one figure: compound pens make their own,
// and only pens wider than 1 make any.
bool PenDrawsJoins(const Pen& pen);

}  // namespace kx5
