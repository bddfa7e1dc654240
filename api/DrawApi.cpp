// Draw exports: each builds a path of its own in world coordinates and strokes it, flattened
// in place.
#include "api/ArrayCopy.h"
#include "api/Handles.h"
#include "geometry/Curves.h"
#include "geometry/Path.h"
#include "raster/Stroker.h"

using kx5::Path;

namespace {

// Strokes what build added to a fresh path, unless creating or building it failed.
template <class Build>
GpStatus DrawBuilt(kx5::Graphics* graphics, kx5::Pen* pen, Build build) {
    // The path lives on the stack for this one call, so every return below releases it.
    Path path(FillModeAlternate);
    // A constructor cannot return a status, so a failed set-up is asked for here, before build
    // touches the path.
    if (!path.IsValid()) return OutOfMemory;
    const GpStatus status = build(path);
    if (status != Ok) return status;
    // StrokeOwnPath may flatten the path in place because nobody else sees it. A path that belongs
    // to a caller must not be sent this way; KXGdipDrawPath uses StrokePath instead.
    return kx5::StrokeOwnPath(graphics, pen, &path);
}

// Strokes a path built from a copy of the caller's array.
template <class T, class Build>
GpStatus DrawArray(GpGraphics* graphics, GpPen* pen, const T* items, INT count, Build build) {
    kx5::Graphics* g = ToObject(graphics);
    kx5::Pen* p = ToObject(pen);
    // The array pointer is checked before the count, so a null array is InvalidParameter even when
    // count is 0. ArrayCopy reads items without a check of its own.
    if (!g || !p || !items) return InvalidParameter;
    // The copy is a local that outlives the DrawBuilt call below, so the pointer given to build
    // stays valid until the stroke is finished.
    const kx5::ArrayCopy<T> copy(items, count);
    // This covers both a refused count and a failed allocation. A count of 0 passes with a null
    // Data(), so build then gets a null pointer with count 0 and its own status decides the
    // result.
    if (copy.Status() != Ok) return copy.Status();
    // Inside the lambda p is the path and hides the pen p outside it, which is the one handed to
    // DrawBuilt.
    return DrawBuilt(g, p, [&](Path& p) { return build(p, copy.Data()); });
}

}  // namespace

extern "C" {

GpStatus KXGdipDrawLine(GpGraphics* graphics, GpPen* pen, Fixed x1, Fixed y1, Fixed x2, Fixed y2) {
    kx5::Graphics* g = ToObject(graphics);
    kx5::Pen* stroke = ToObject(pen);
    // Both handles are resolved and checked before DrawBuilt, so a bad one fails without a path
    // being created.
    if (!g || !stroke) return InvalidParameter;
    return DrawBuilt(g, stroke, [&](Path& p) { return p.AddLine({x1, y1}, {x2, y2}); });
}

GpStatus KXGdipDrawLines(GpGraphics* graphics, GpPen* pen, const FixedPoint* points, INT count) {
    // The lambda takes its points from the copy but count from the caller. They agree because
    // DrawArray copies exactly count elements, and it refuses a bad count before build runs.
    return DrawArray(graphics, pen, points, count,
                     [&](Path& p, const FixedPoint* pts) { return p.AddLines(pts, count); });
}

GpStatus KXGdipDrawArc(GpGraphics* graphics, GpPen* pen, Fixed x, Fixed y, Fixed width,
                       Fixed height, Fixed startAngle, Fixed sweepAngle) {
    kx5::Graphics* g = ToObject(graphics);
    kx5::Pen* stroke = ToObject(pen);
    if (!g || !stroke) return InvalidParameter;
    return DrawBuilt(g, stroke, [&](Path& p) {
        return kx5::AddArc(p, x, y, width, height, startAngle, sweepAngle);
    });
}

GpStatus KXGdipDrawBezier(GpGraphics* graphics, GpPen* pen, Fixed x1, Fixed y1, Fixed x2, Fixed y2,
                          Fixed x3, Fixed y3, Fixed x4, Fixed y4) {
    kx5::Graphics* g = ToObject(graphics);
    kx5::Pen* stroke = ToObject(pen);
    if (!g || !stroke) return InvalidParameter;
    return DrawBuilt(g, stroke, [&](Path& p) {
        return kx5::AddBezier(p, {x1, y1}, {x2, y2}, {x3, y3}, {x4, y4});
    });
}

GpStatus KXGdipDrawBeziers(GpGraphics* graphics, GpPen* pen, const FixedPoint* points, INT count) {
    // No check of how many points a chain of curves needs is made here; AddBeziers gets the count
    // as it came, and its status stops the stroke if it is not Ok.
    return DrawArray(graphics, pen, points, count, [&](Path& p, const FixedPoint* pts) {
        return kx5::AddBeziers(p, pts, count);
    });
}

GpStatus KXGdipDrawRectangle(GpGraphics* graphics, GpPen* pen, Fixed x, Fixed y, Fixed width,
                             Fixed height) {
    kx5::Graphics* g = ToObject(graphics);
    kx5::Pen* stroke = ToObject(pen);
    if (!g || !stroke) return InvalidParameter;
    // Width and height are not checked here, unlike in KXGdipFillRectangle; AddRectangle's status
    // decides.
    return DrawBuilt(g, stroke, [&](Path& p) { return p.AddRectangle(x, y, width, height); });
}

GpStatus KXGdipDrawRectangles(GpGraphics* graphics, GpPen* pen, const FixedRect* rects, INT count) {
    // All rectangles go into one path and are stroked in a single pass, so if AddRectangles fails
    // none of them is drawn.
    return DrawArray(graphics, pen, rects, count,
                     [&](Path& p, const FixedRect* r) { return p.AddRectangles(r, count); });
}

GpStatus KXGdipDrawEllipse(GpGraphics* graphics, GpPen* pen, Fixed x, Fixed y, Fixed width,
                           Fixed height) {
    kx5::Graphics* g = ToObject(graphics);
    kx5::Pen* stroke = ToObject(pen);
    if (!g || !stroke) return InvalidParameter;
    return DrawBuilt(g, stroke,
                     [&](Path& p) { return kx5::AddEllipse(p, x, y, width, height); });
}

GpStatus KXGdipDrawPie(GpGraphics* graphics, GpPen* pen, Fixed x, Fixed y, Fixed width,
                       Fixed height, Fixed startAngle, Fixed sweepAngle) {
    kx5::Graphics* g = ToObject(graphics);
    kx5::Pen* stroke = ToObject(pen);
    if (!g || !stroke) return InvalidParameter;
    return DrawBuilt(g, stroke, [&](Path& p) {
        return kx5::AddPie(p, x, y, width, height, startAngle, sweepAngle);
    });
}

GpStatus KXGdipDrawPolygon(GpGraphics* graphics, GpPen* pen, const FixedPoint* points, INT count) {
    return DrawArray(graphics, pen, points, count,
                     [&](Path& p, const FixedPoint* pts) { return p.AddPolygon(pts, count); });
}

GpStatus KXGdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path) {
    kx5::Graphics* g = ToObject(graphics);
    kx5::Pen* stroke = ToObject(pen);
    Path* p = ToObject(path);
    if (!g || !stroke || !p) return InvalidParameter;
    // The path is the caller's and may be used again, so it is stroked through StrokePath and not
    // through the in-place route of DrawBuilt.
    return kx5::StrokePath(g, stroke, p);
}

}  // extern "C"
