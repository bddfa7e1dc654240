// FillPathOnGraphics: give up on an empty clip, copy, transform and flatten the path, skip it
// when it misses the update rectangle, scan-convert it into the surface (into a copy merged
// back through the clip while one is set), copy its bounds to the device.
#include "graphics/FillPath.h"

#include "foundation/Memory.h"
#include "geometry/Flatten.h"
#include "geometry/Path.h"
#include "graphics/Clip.h"
#include "graphics/Graphics.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

GpStatus FillPathOnGraphics(Graphics* graphics, Brush* brush, const Path* path) {
    if (!graphics || !brush || !path) return InvalidParameter;
    if (ClipIsEmpty(*graphics)) return Ok;
    if (!graphics->surface) return GenericError;

    Path* copy = path->Clone();
    if (!copy) return OutOfMemory;
    const Matrix& world = graphics->worldTransform;
    GpStatus status = FlattenPath(*copy, world.IsIdentity() ? nullptr : &world, kFixedQuarter);
    IntRect visible;
    if (status != Ok || !IntersectRect(&visible, graphics->updateRect, copy->bounds)) {
        Delete(copy);
        return status;
    }

    // A stroke in progress has made the copy it draws its pieces into; otherwise a clip region
    // needs a copy of the surface to merge back through its mask, or a view of it through the
    // clip.
    bool madeCopy = false;
    if (BeginClipCopy(graphics, &madeCopy, false) != Ok) {
        Delete(copy);
        return OutOfMemory;
    }

    const IntRect bounds = copy->bounds;
    status = graphics->target->FillPolygons(
        brush, copy->points.Data(), reinterpret_cast<const int32_t*>(copy->figures.Data()),
        int32_t(copy->figures.Count()), &bounds, graphics->renderingOrigin,
        graphics->roundingMode);
    Delete(copy);

    if (madeCopy) MergeCopyThroughClip(graphics);
    if (graphics->hdc && status == Ok) {
        graphics->FlushRect(bounds.x, bounds.y, bounds.width, bounds.height);
    }
    return status;
}

}  // namespace kx5
