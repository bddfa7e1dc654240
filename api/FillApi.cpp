// Fill exports: each builds a temporary path in world coordinates and fills it.
#include "api/ArrayCopy.h"
#include "api/Handles.h"
#include "api/TempPath.h"
#include "foundation/Memory.h"
#include "geometry/Curves.h"
#include "geometry/Path.h"
#include "graphics/FillPath.h"

using kx5::Brush;
using kx5::Graphics;
using kx5::Path;

namespace {

// Fills what build added to a fresh path, unless creating or building it failed.
template <class Build>
GpStatus FillBuilt(Graphics* graphics, Brush* brush, GpFillMode mode, Build build) {
    // TempPath holds the path until this function returns, which is after the fill. Its get() is
    // null when no path could be created.
    const TempPath path(mode);
    if (!path.get()) return OutOfMemory;
    const GpStatus status = build(*path.get());
    // A path that failed while being built is never filled, so a failure draws nothing of the
    // shape.
    if (status != Ok) return status;
    return kx5::FillPathOnGraphics(graphics, brush, path.get());
}

// The polygon filled as a path of it would be, without the path: a count that
// ArrayCountStatus refuses is OutOfMemory, 0 InvalidParameter.
GpStatus FillPolygonWithMode(GpGraphics* graphics, GpBrush* brush, const FixedPoint* points,
                             INT count) {
    Graphics* g = ToObject(graphics);
    Brush* b = ToObject(brush);
    // The pointers are checked before the count, so a null array gives InvalidParameter even with
    // a count that would be refused.
    if (!g || !b || !points) return InvalidParameter;
    const GpStatus counted = kx5::ArrayCountStatus(count);
    if (counted != Ok) return counted;
    // ArrayCountStatus lets 0 through as Ok, so the empty polygon needs this test of its own
    // before the bounds of its points are taken.
    if (count == 0) return InvalidParameter;
    // One entry per polygon, each its number of points: a triangle gives {3}, and the 1 in the
    // call below is the number of polygons.
    const int32_t counts[1] = {count};
    // The points are read straight from the caller's array, with no ArrayCopy. The cast to
    // unsigned for PointBounds loses nothing, since count is above 0 here.
    return kx5::FillPolygonsOnGraphics(g, b, points, counts, 1,
                                       kx5::PointBounds(points, uint32_t(count)));
}

}  // namespace

extern "C" {

GpStatus KXGdipFillRectangle(GpGraphics* graphics, GpBrush* brush, Fixed x, Fixed y, Fixed width,
                             Fixed height) {
    Graphics* g = ToObject(graphics);
    Brush* b = ToObject(brush);
    if (!g || !b) return InvalidParameter;
    // With both sizes positive the corners below run in order round the rectangle from (x, y). For
    // x 10, y 20, width 30 and height 5 they are (10, 20), (40, 20), (40, 25) and (10, 25).
    if (width <= 0 || height <= 0) return InvalidParameter;
    // The corners a path would hold, filled without the path.
    const Fixed right = x + width, bottom = y + height;
    const FixedPoint corners[4] = {{x, y}, {right, y}, {right, bottom}, {x, bottom}};
    const int32_t counts[1] = {4};
    return kx5::FillPolygonsOnGraphics(g, b, corners, counts, 1,
                                       kx5::RectangleBounds({x, y, width, height}));
}

GpStatus KXGdipFillRectangles(GpGraphics* graphics, GpBrush* brush, const FixedRect* rects,
                              INT count) {
    Graphics* g = ToObject(graphics);
    Brush* b = ToObject(brush);
    if (!g || !b || !rects) return InvalidParameter;
    // The copy must stay alive until FillBuilt returns, because the lambda reads from it. A count
    // of 0 gets past the status check and reaches AddRectangles with a null pointer.
    const kx5::ArrayCopy<FixedRect> copy(rects, count);
    if (copy.Status() != Ok) return copy.Status();
    return FillBuilt(g, b, FillModeAlternate,
                     [&](Path& p) { return p.AddRectangles(copy.Data(), count); });
}

GpStatus KXGdipFillPolygon(GpGraphics* graphics, GpBrush* brush, const FixedPoint* points,
                           INT count, GpFillMode fillMode) {
    (void)fillMode;  // even-odd whatever the mode
    return FillPolygonWithMode(graphics, brush, points, count);
}

GpStatus KXGdipFillPolygon2(GpGraphics* graphics, GpBrush* brush, const FixedPoint* points,
                            INT count) {
    // Sharing the helper with KXGdipFillPolygon makes both exports fill the same points alike,
    // with the same status for a bad count.
    return FillPolygonWithMode(graphics, brush, points, count);
}

GpStatus KXGdipFillEllipse(GpGraphics* graphics, GpBrush* brush, Fixed x, Fixed y, Fixed width,
                           Fixed height) {
    Graphics* g = ToObject(graphics);
    Brush* b = ToObject(brush);
    if (!g || !b) return InvalidParameter;
    return FillBuilt(g, b, FillModeAlternate,
                     [&](Path& p) { return kx5::AddEllipse(p, x, y, width, height); });
}

GpStatus KXGdipFillPie(GpGraphics* graphics, GpBrush* brush, Fixed x, Fixed y, Fixed width,
                       Fixed height, Fixed startAngle, Fixed sweepAngle) {
    Graphics* g = ToObject(graphics);
    Brush* b = ToObject(brush);
    if (!g || !b) return InvalidParameter;
    return FillBuilt(g, b, FillModeAlternate, [&](Path& p) {
        return kx5::AddPie(p, x, y, width, height, startAngle, sweepAngle);
    });
}

GpStatus KXGdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path) {
    Graphics* g = ToObject(graphics);
    Brush* b = ToObject(brush);
    Path* p = ToObject(path);
    if (!g || !b || !p) return InvalidParameter;
    // The caller's path is filled as it is, so no fill mode is chosen here as the temporary paths
    // have to do.
    return kx5::FillPathOnGraphics(g, b, p);
}

}  // extern "C"
