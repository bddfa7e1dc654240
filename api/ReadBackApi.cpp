// Read-back exports: what paths, pens, brushes and contexts hold, and the flush to the device.
#include "api/Handles.h"
#include "brushes/SolidBrush.h"
#include "geometry/Path.h"
#include "graphics/ClipBounds.h"
#include "graphics/Graphics.h"
#include "raster/Pen.h"
#include "raster/StrokeArea.h"

using kx5::Path;

namespace {

// The path's count when the caller's array has room for it.
bool Fits(const Path& path, INT count) { return count >= 0 && uint32_t(count) >= path.PointCount(); }

}  // namespace

extern "C" {

// Callers use this count to size the arrays for KXGdipGetPathPoints and KXGdipGetPathTypes, which
// refuse an array with fewer entries.
GpStatus KXGdipGetPointCount(GpPath* path, INT* count) {
    if (!ToObject(path) || !count) return InvalidParameter;
    *count = INT(ToObject(path)->PointCount());
    return Ok;
}

// count is the capacity of the caller's array, not the number of points wanted. For a path of 5
// points, a count of 8 writes 5 entries and leaves the last 3 alone, while a count of 4 writes
// nothing and returns InvalidParameter.
GpStatus KXGdipGetPathPoints(GpPath* path, FixedPoint* points, INT count) {
    if (!ToObject(path) || !points) return InvalidParameter;
    const Path& p = *ToObject(path);
    // Fits tests the sign before its cast to uint32_t. Without that, a count of -1 would turn into
    // 4294967295 and pass as ample room.
    if (!Fits(p, count)) return InvalidParameter;
    for (uint32_t i = 0; i < p.PointCount(); ++i) points[i] = p.points[i];
    return Ok;
}

// Entry i belongs to point i of KXGdipGetPathPoints, since both loops run over the same
// PointCount. The capacity rule is the same.
GpStatus KXGdipGetPathTypes(GpPath* path, BYTE* types, INT count) {
    if (!ToObject(path) || !types) return InvalidParameter;
    const Path& p = *ToObject(path);
    if (!Fits(p, count)) return InvalidParameter;
    for (uint32_t i = 0; i < p.PointCount(); ++i) types[i] = p.types[i];
    return Ok;
}

GpStatus KXGdipGetPathFillMode(GpPath* path, GpFillMode* fillmode) {
    if (!ToObject(path) || !fillmode) return InvalidParameter;
    *fillmode = ToObject(path)->fillMode;
    return Ok;
}

GpStatus KXGdipGetPathWorldBounds(GpPath* path, FixedRect* bounds, const GpMatrix* matrix,
                                  const GpPen* pen) {
    const Path* p = ToObject(path);
    if (!p || !bounds) return InvalidParameter;
    // The matrix and the pen may be left out; one given must be live.
    const kx5::Matrix* m = ToObject(matrix);
    const kx5::Pen* stroke = ToObject(pen);
    // A handle left out and a dead one both give a null object, so the original arguments are
    // tested too in order to tell them apart.
    if ((matrix && !m) || (pen && !stroke)) return InvalidParameter;
    // Stands in when no matrix is given. A missing pen has no such substitute: StrokeBounds
    // receives the null pointer itself.
    const kx5::Matrix identity;
    *bounds = kx5::StrokeBounds(*p, m ? *m : identity, stroke);
    return Ok;
}

GpStatus KXGdipGetWorldTransform(GpGraphics* graphics, GpMatrix* matrix) {
    if (!ToObject(graphics)) return InvalidParameter;
    // A null or dead matrix handle: InvalidParameter from the context.
    return ToObject(graphics)->GetWorldTransform(ToObject(matrix));
}

GpStatus KXGdipGetClipBoundsI(GpGraphics* graphics, GpRect* rect) {
    if (!ToObject(graphics) || !rect) return InvalidParameter;
    *rect = kx5::ClipWorldBounds(*ToObject(graphics));
    return Ok;
}

GpStatus KXGdipGetPenWidth(GpPen* pen, Fixed* width) {
    if (!ToObject(pen) || !width) return InvalidParameter;
    *width = ToObject(pen)->width;
    return Ok;
}

GpStatus KXGdipGetPenColor(GpPen* pen, ARGB* argb) {
    if (!ToObject(pen) || !argb) return InvalidParameter;
    const kx5::Brush* brush = ToObject(pen)->brush;
    // The cast below is valid only for a solid brush, so the type tag has to be tested first. A
    // pen with no brush, or with one of another type, is refused and argb keeps its old value.
    if (!brush || brush->type != BrushTypeSolidColor) return InvalidParameter;
    *argb = static_cast<const kx5::SolidBrush*>(brush)->color;
    return Ok;
}

GpStatus KXGdipGetPenDashStyle(GpPen* pen, GpDashStyle* dashstyle) {
    if (!ToObject(pen) || !dashstyle) return InvalidParameter;
    *dashstyle = ToObject(pen)->dashStyle;
    return Ok;
}

GpStatus KXGdipGetSolidFillColor(GpSolidFill* brush, ARGB* color) {
    // The handle type already leads to a SolidBrush, so no tag test or cast is needed here, unlike
    // in KXGdipGetPenColor.
    const kx5::SolidBrush* solid = ToObject(brush);
    if (!solid || !color) return InvalidParameter;
    *color = solid->color;
    return Ok;
}

GpStatus KXGdipGetInterpolationMode(GpGraphics* graphics, InterpolationMode* interpolationMode) {
    if (!ToObject(graphics) || !interpolationMode) return InvalidParameter;
    *interpolationMode = ToObject(graphics)->interpolationMode;
    return Ok;
}

GpStatus KXGdipFlush(GpGraphics* graphics, GpFlushIntention intention) {
    if (!ToObject(graphics)) return InvalidParameter;
    // Both accepted intentions lead to the same FlushUpdateRect call. Another value is refused
    // before anything is flushed.
    if (intention != FlushIntentionFlush && intention != FlushIntentionSync) {
        return InvalidParameter;
    }
    ToObject(graphics)->FlushUpdateRect();
    return Ok;
}

}  // extern "C"
