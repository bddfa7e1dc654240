// Fill exports: each builds a temporary path in world coordinates and fills it.
#include "api/ArrayCopy.h"
#include "api/Handles.h"
#include "api/TempPath.h"
#include "foundation/Memory.h"
#include "geometry/Curves.h"
#include "geometry/Path.h"
#include "graphics/FillPath.h"

using kx5::Path;

namespace {

// Fills what build added to a fresh path, unless creating or building it failed.
template <class Build>
GpStatus FillBuilt(GpGraphics* graphics, GpBrush* brush, GpFillMode mode, Build build) {
    const TempPath path(mode);
    if (!path.get()) return OutOfMemory;
    const GpStatus status = build(*path.get());
    if (status != Ok) return status;
    return kx5::FillPathOnGraphics(ToObject(graphics), ToObject(brush), path.get());
}

GpStatus FillPolygonWithMode(GpGraphics* graphics, GpBrush* brush, const FixedPoint* points,
                             INT count, GpFillMode mode) {
    if (!graphics || !brush || !points) return InvalidParameter;
    const kx5::ArrayCopy<FixedPoint> copy(points, count);
    if (copy.Status() != Ok) return copy.Status();
    return FillBuilt(graphics, brush, mode,
                     [&](Path& p) { return p.AddPolygon(copy.Data(), count); });
}

}  // namespace

extern "C" {

GpStatus KXGdipFillRectangle(GpGraphics* graphics, GpBrush* brush, Fixed x, Fixed y, Fixed width,
                             Fixed height) {
    if (!graphics || !brush) return InvalidParameter;
    return FillBuilt(graphics, brush, FillModeAlternate,
                     [&](Path& p) { return p.AddRectangle(x, y, width, height); });
}

GpStatus KXGdipFillRectangles(GpGraphics* graphics, GpBrush* brush, const FixedRect* rects,
                              INT count) {
    if (!graphics || !brush || !rects) return InvalidParameter;
    const kx5::ArrayCopy<FixedRect> copy(rects, count);
    if (copy.Status() != Ok) return copy.Status();
    return FillBuilt(graphics, brush, FillModeAlternate,
                     [&](Path& p) { return p.AddRectangles(copy.Data(), count); });
}

GpStatus KXGdipFillPolygon(GpGraphics* graphics, GpBrush* brush, const FixedPoint* points,
                           INT count, GpFillMode fillMode) {
    return FillPolygonWithMode(graphics, brush, points, count, fillMode);
}

GpStatus KXGdipFillPolygon2(GpGraphics* graphics, GpBrush* brush, const FixedPoint* points,
                            INT count) {
    return FillPolygonWithMode(graphics, brush, points, count, FillModeAlternate);
}

GpStatus KXGdipFillEllipse(GpGraphics* graphics, GpBrush* brush, Fixed x, Fixed y, Fixed width,
                           Fixed height) {
    if (!graphics || !brush) return InvalidParameter;
    return FillBuilt(graphics, brush, FillModeAlternate,
                     [&](Path& p) { return kx5::AddEllipse(p, x, y, width, height); });
}

GpStatus KXGdipFillPie(GpGraphics* graphics, GpBrush* brush, Fixed x, Fixed y, Fixed width,
                       Fixed height, Fixed startAngle, Fixed sweepAngle) {
    if (!graphics || !brush) return InvalidParameter;
    return FillBuilt(graphics, brush, FillModeAlternate, [&](Path& p) {
        return kx5::AddPie(p, x, y, width, height, startAngle, sweepAngle);
    });
}

GpStatus KXGdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path) {
    if (!graphics || !brush || !path) return InvalidParameter;
    return kx5::FillPathOnGraphics(ToObject(graphics), ToObject(brush), ToObject(path));
}

}  // extern "C"
