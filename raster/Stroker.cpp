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
#include "raster/StrokeArea.h"
#include "raster/StrokeCanvas.h"
#include "raster/StrokePieces.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

namespace {

// Every segment of a figure with the join at its end.
GpStatus StrokeSolidFigure(StrokeCanvas& canvas, const Pen& pen, const StrokeFigure& figure) {
    const FixedPoint* p = figure.points;
    for (int32_t j = figure.closed ? 0 : 1; j < figure.count; ++j) {
        const int32_t prev = figure.Before(j), next = figure.After(j);
        GpStatus status = DrawStrokePiece(canvas, pen, p[figure.Before(prev)], p[prev], p[j],
                                          p[next], figure.HasBefore(j), figure.HasAfter(j), false);
        if (status == Ok && figure.JoinsAt(j) && PenDrawsJoins(pen)) {
            status = DrawJoin(canvas, pen, p[prev], p[j], p[next]);
        }
        if (status != Ok) return status;
    }
    return Ok;
}

GpStatus StrokeSolid(StrokeCanvas& canvas, const Pen& pen, Path& flat) {
    uint32_t start = 0;
    for (uint32_t f = 0; f < flat.FigureCount(); ++f) {
        const uint32_t n = flat.figures[f];
        if (n == 0) continue;
        const StrokeFigure figure = {flat.points.Data() + start, int32_t(n),
                                     (flat.types[start + n - 1] & kPointCloseFlag) != 0};
        DrawFigureCaps(canvas, pen, figure);
        const GpStatus status = StrokeSolidFigure(canvas, pen, figure);
        if (status != Ok) return status;
        start += n;
    }
    return Ok;
}

}  // namespace

bool PenDrawsJoins(const Pen& pen) { return pen.compoundCount == 0 && pen.width > kFixedOne; }

void DrawFigureCaps(StrokeCanvas& canvas, const Pen& pen, const StrokeFigure& figure) {
    FixedPoint* p = figure.points;
    const int32_t n = figure.count;
    if (figure.closed || n < 2) return;
    if (n == 2) {
        DrawLineCap(canvas, pen, pen.startCap, &p[0], &p[1], nullptr, false);
        DrawLineCap(canvas, pen, pen.endCap, &p[1], &p[0], nullptr, false);
        return;
    }
    DrawLineCap(canvas, pen, pen.startCap, &p[0], &p[1], &p[2], true);
    DrawLineCap(canvas, pen, pen.endCap, &p[n - 1], &p[n - 2], &p[n - 3], true);
}

GpStatus DrawStrokePiece(StrokeCanvas& canvas, const Pen& pen, const FixedPoint& before,
                         const FixedPoint& p1, const FixedPoint& p2, const FixedPoint& after,
                         bool hasBefore, bool hasAfter, bool dashPiece) {
    if (FixedFloor(pen.width) < 2) {
        // One-pixel lines are set in device pixels.
        FixedPoint ends[2] = {p1, p2};
        const Matrix& world = canvas.graphics->worldTransform;
        if (!world.IsIdentity()) world.TransformPoints(ends, 2);
        return DrawHairline(canvas, pen, ends[0], ends[1], canvas.graphics->roundingMode,
                            !dashPiece);
    }
    if (pen.compoundCount != 0) {
        return StrokeCompoundSegment(canvas, pen, before, p1, p2, after, hasBefore, hasAfter);
    }
    return FillSegment(canvas, pen, p1, p2);
}

namespace {

// False when the stroke surely draws nothing: its area misses the update rectangle.
bool MayDraw(const Graphics& graphics, const Pen& pen, const Path& path, bool cull) {
    if (!cull) return true;
    Fixed reach;
    IntRect area, visible;
    if (!PenReach(pen, PathHasCorners(path), &reach) ||
        !StrokeArea(path.bounds, reach, graphics.worldTransform, &area)) {
        return true;  // the pieces are culled one by one
    }
    return IntersectRect(&visible, graphics.updateRect, area);
}

// The checks, the frame and the walk, for a path the stroke may flatten in place (the caller's
// own copy, or a path made for this call).
GpStatus StrokeFlattening(Graphics* graphics, const Pen* pen, Path& path, bool direct,
                          bool cull) {
    if (ClipIsEmpty(*graphics)) return Ok;
    if (!graphics->surface) return GenericError;
    if (!MayDraw(*graphics, *pen, path, cull)) return Ok;
    GpStatus status = FlattenPath(path, nullptr, kFixedQuarter);
    if (status != Ok) return status;

    // The pieces draw into one target: while a clip region is set, a copy of the surface that
    // they find marked and draw into without copies of their own.
    bool madeCopy = false;
    if (BeginClipCopy(graphics, &madeCopy) != Ok) return OutOfMemory;

    StrokeCanvas canvas(graphics, pen->brush, direct);
    status = pen->dashCount != 0 ? WalkDashes(canvas, *pen, path)
                                 : StrokeSolid(canvas, *pen, path);

    // A stroke that ended early on a failing piece keeps the pieces drawn so far: its copy is
    // merged all the same, and, as for a failed fill, nothing is copied to the device.
    if (madeCopy) MergeCopyThroughClip(graphics);
    IntRect surface, painted;
    graphics->GetSurfaceBounds(&surface);
    if (graphics->hdc && status == Ok && canvas.Painted(surface, &painted)) {
        // The filled pieces have reached the device as they were filled, unless a clip held
        // them in its copy; one-pixel lines reach it only now.
        graphics->FlushRect(painted.x, painted.y, painted.width, painted.height);
    }
    return status;
}

GpStatus StrokeCopy(Graphics* graphics, const Pen* pen, const Path* path, bool direct,
                    bool cull) {
    if (!graphics || !pen || !path) return InvalidParameter;
    // The early exits come before the copy is made.
    if (ClipIsEmpty(*graphics)) return Ok;
    if (!graphics->surface) return GenericError;
    if (!MayDraw(*graphics, *pen, *path, cull)) return Ok;
    Path* copy = path->Clone();
    if (!copy) return OutOfMemory;
    const GpStatus status = StrokeFlattening(graphics, pen, *copy, direct, false);
    Delete(copy);
    return status;
}

}  // namespace

GpStatus StrokePath(Graphics* graphics, const Pen* pen, const Path* path) {
    return StrokeCopy(graphics, pen, path, true, true);
}

GpStatus StrokePathByFills(Graphics* graphics, const Pen* pen, const Path* path) {
    return StrokeCopy(graphics, pen, path, false, true);
}

GpStatus StrokePathUnculled(Graphics* graphics, const Pen* pen, const Path* path) {
    return StrokeCopy(graphics, pen, path, true, false);
}

GpStatus StrokeOwnPath(Graphics* graphics, const Pen* pen, Path* path) {
    if (!graphics || !pen || !path) return InvalidParameter;
    return StrokeFlattening(graphics, pen, *path, true, true);
}

}  // namespace kx5
