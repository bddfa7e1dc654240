// FillPathOnGraphics: give up on an empty clip, transform and flatten the path (a path without
// curves needs only its points transformed, or nothing at all), skip it when it misses the
// update rectangle, scan-convert it into the surface (into a copy merged back through the clip
// while one is set), copy its bounds to the device.
#include "graphics/FillPath.h"

#include "foundation/Memory.h"
#include "geometry/Flatten.h"
#include "geometry/Path.h"
#include "graphics/Clip.h"
#include "graphics/Graphics.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

namespace {

// Device-space polygons into the target, once the clip and the surface have been checked.
GpStatus FillDevicePolygons(Graphics* graphics, Brush* brush, const FixedPoint* points,
                            const int32_t* counts, int32_t polygonCount, const IntRect& bounds) {
    IntRect visible;
    if (!IntersectRect(&visible, graphics->updateRect, bounds)) return Ok;

    // A stroke in progress has made the copy it draws its pieces into; otherwise a clip region
    // needs a copy of the surface to merge back through its mask, or a view of it through the
    // clip.
    bool madeCopy = false;
    if (BeginClipCopy(graphics, &madeCopy, false) != Ok) return OutOfMemory;

    const GpStatus status =
        graphics->target->FillPolygons(brush, points, counts, polygonCount, &bounds,
                                       graphics->renderingOrigin, graphics->roundingMode);

    if (madeCopy) MergeCopyThroughClip(graphics);
    if (graphics->hdc && status == Ok) {
        graphics->FlushRect(bounds.x, bounds.y, bounds.width, bounds.height);
    }
    return status;
}

bool HasCurves(const Path& path) {
    const uint8_t* types = path.types.Data();
    for (uint32_t i = 0, n = path.types.Count(); i < n; ++i) {
        if ((types[i] & kPointKindMask) == kPointBezier) return true;
    }
    return false;
}

}  // namespace

GpStatus FillPolygonsOnGraphics(Graphics* graphics, Brush* brush, const FixedPoint* points,
                                const int32_t* counts, int32_t polygonCount,
                                const IntRect& bounds) {
    if (!graphics || !brush) return InvalidParameter;
    if (ClipIsEmpty(*graphics)) return Ok;
    if (!graphics->surface) return GenericError;
    const Matrix& world = graphics->worldTransform;
    int64_t total = 0;
    if (!world.IsIdentity()) {
        for (int32_t i = 0; i < polygonCount; ++i) total += counts[i] > 0 ? counts[i] : 0;
    }
    // Flattening leaves the bounds of a path without points as they are.
    if (total == 0) {
        return FillDevicePolygons(graphics, brush, points, counts, polygonCount, bounds);
    }

    // The points through the world transform, in a local array for small shapes.
    if (total > kMaxArrayElements) return OutOfMemory;
    constexpr int64_t kLocalPoints = 64;
    FixedPoint local[kLocalPoints];
    FixedPoint* moved = total <= kLocalPoints ? local : AllocateArray<FixedPoint>(size_t(total));
    if (!moved) return OutOfMemory;
    for (int64_t i = 0; i < total; ++i) moved[i] = points[i];
    world.TransformPoints(moved, int32_t(total));
    const GpStatus status = FillDevicePolygons(graphics, brush, moved, counts, polygonCount,
                                               TransformBounds(bounds, world));
    if (moved != local) Free(moved);
    return status;
}

GpStatus FillPathOnGraphics(Graphics* graphics, Brush* brush, const Path* path) {
    if (!graphics || !brush || !path) return InvalidParameter;
    // Flattening a path without curves keeps its points, figures and bounds.
    if (path->points.Count() == path->types.Count() && !HasCurves(*path)) {
        return FillPolygonsOnGraphics(graphics, brush, path->points.Data(),
                                      reinterpret_cast<const int32_t*>(path->figures.Data()),
                                      int32_t(path->figures.Count()), path->bounds);
    }
    return FillPathFlattened(graphics, brush, path);
}

GpStatus FillPathFlattened(Graphics* graphics, Brush* brush, const Path* path) {
    if (!graphics || !brush || !path) return InvalidParameter;
    if (ClipIsEmpty(*graphics)) return Ok;
    if (!graphics->surface) return GenericError;
    Path* copy = path->Clone();
    if (!copy) return OutOfMemory;
    const Matrix& world = graphics->worldTransform;
    GpStatus status = FlattenPath(*copy, world.IsIdentity() ? nullptr : &world, kFixedQuarter);
    if (status == Ok) {
        status = FillDevicePolygons(graphics, brush, copy->points.Data(),
                                    reinterpret_cast<const int32_t*>(copy->figures.Data()),
                                    int32_t(copy->figures.Count()), copy->bounds);
    }
    Delete(copy);
    return status;
}

}  // namespace kx5
