// StrokePath: the frame, the line caps and the walk over the figures of a solid pen.
#include "raster/Stroker.h"

#include "foundation/Memory.h"
#include "geometry/Flatten.h"
#include "geometry/Path.h"
#include "graphics/Clip.h"
#include "graphics/Graphics.h"
#include "raster/CompoundStroke.h"
#include "raster/DashWalker.h"
#include "raster/Pen.h"
#include "raster/StrokePieces.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

namespace {

// Every segment of a figure with the join at its end.
GpStatus StrokeSolidFigure(Graphics* graphics, const Pen& pen, const StrokeFigure& figure) {
    const FixedPoint* p = figure.points;
    for (int32_t j = figure.closed ? 0 : 1; j < figure.count; ++j) {
        const int32_t prev = figure.Before(j), next = figure.After(j);
        GpStatus status = DrawStrokePiece(graphics, pen, p[figure.Before(prev)], p[prev], p[j],
                                          p[next], figure.HasBefore(j), figure.HasAfter(j));
        if (status == Ok && figure.JoinsAt(j) && PenDrawsJoins(pen)) {
            status = DrawJoin(graphics, pen, p[prev], p[j], p[next]);
        }
        if (status != Ok) return status;
    }
    return Ok;
}

GpStatus StrokeSolid(Graphics* graphics, const Pen& pen, Path& flat) {
    uint32_t start = 0;
    for (uint32_t f = 0; f < flat.FigureCount(); ++f) {
        const uint32_t n = flat.figures[f];
        if (n == 0) continue;
        const StrokeFigure figure = {flat.points.Data() + start, int32_t(n),
                                     (flat.types[start + n - 1] & kPointCloseFlag) != 0};
        DrawFigureCaps(graphics, pen, figure);
        const GpStatus status = StrokeSolidFigure(graphics, pen, figure);
        if (status != Ok) return status;
        start += n;
    }
    return Ok;
}

}  // namespace

bool PenDrawsJoins(const Pen& pen) { return pen.compoundCount == 0 && pen.width > kFixedOne; }

void DrawFigureCaps(Graphics* graphics, const Pen& pen, const StrokeFigure& figure) {
    FixedPoint* p = figure.points;
    const int32_t n = figure.count;
    if (figure.closed || n < 2) return;
    if (n == 2) {
        DrawLineCap(graphics, pen, pen.startCap, &p[0], &p[1], nullptr, false);
        DrawLineCap(graphics, pen, pen.endCap, &p[1], &p[0], nullptr, false);
        return;
    }
    DrawLineCap(graphics, pen, pen.startCap, &p[0], &p[1], &p[2], true);
    DrawLineCap(graphics, pen, pen.endCap, &p[n - 1], &p[n - 2], &p[n - 3], true);
}

GpStatus DrawStrokePiece(Graphics* graphics, const Pen& pen, const FixedPoint& before,
                         const FixedPoint& p1, const FixedPoint& p2, const FixedPoint& after,
                         bool hasBefore, bool hasAfter) {
    if (FixedFloor(pen.width) < 2) {
        return DrawHairline(graphics, pen, p1, p2, graphics->roundingMode);
    }
    if (pen.compoundCount != 0) {
        return StrokeCompoundSegment(graphics, pen, before, p1, p2, after, hasBefore, hasAfter);
    }
    return FillSegment(graphics, pen, p1, p2);
}

GpStatus StrokePath(Graphics* graphics, const Pen* pen, const Path* path) {
    if (!graphics || !pen || !path) return InvalidParameter;
    if (ClipIsEmpty(*graphics)) return Ok;
    if (!graphics->surface) return GenericError;
    IntRect visible;
    if (!IntersectRect(&visible, graphics->updateRect, path->bounds)) return Ok;

    Path* copy = path->Clone();
    if (!copy) return OutOfMemory;
    GpStatus status = FlattenPath(*copy, nullptr, kFixedQuarter);
    if (status != Ok) {
        Delete(copy);
        return status;
    }

    // The pieces draw into one target: while a clip region is set, a copy of the surface that
    // they find marked and draw into without copies of their own.
    bool madeCopy = false;
    if (BeginClipCopy(graphics, &madeCopy) != Ok) {
        Delete(copy);
        return OutOfMemory;
    }

    status = pen->dashCount != 0 ? WalkDashes(graphics, *pen, *copy)
                                 : StrokeSolid(graphics, *pen, *copy);
    Delete(copy);

    // A stroke that ended early on a failing piece keeps the pieces drawn so far: its copy is
    // merged all the same, and, as for a failed fill, nothing is copied to the device.
    if (madeCopy) MergeCopyThroughClip(graphics);
    if (graphics->hdc && status == Ok) {
        // Without a clip every piece has reached the device as it was filled. A clipped stroke
        // reaches the surface only now, and its pieces lie beyond the path's own bounds (the
        // pen's width, the world transform), so the whole surface is copied then.
        IntRect b = path->bounds;
        if (madeCopy) graphics->GetSurfaceBounds(&b);
        graphics->FlushRect(b.x, b.y, b.width, b.height);
    }
    return status;
}

}  // namespace kx5
