// DrawCoverage: the copy-and-merge frame of the fills around RenderCoverage.
#include "graphics/DrawCoverage.h"

#include "foundation/Memory.h"
#include "graphics/Clip.h"
#include "graphics/Graphics.h"
#include "surfaces/Bitmap.h"
#include "surfaces/MaskBitmap.h"

namespace kx5 {

GpStatus DrawCoverage(Graphics* graphics, MaskBitmap* mask, int32_t x, int32_t y, Brush* brush) {
    if (!graphics || !mask || !brush) return InvalidParameter;
    if (ClipIsEmpty(*graphics)) return Ok;
    if (!graphics->dibBacked || !graphics->clip || graphics->targetIsCopy || !graphics->surface)
        return mask->RenderCoverage(x, y, graphics, brush);

    graphics->target = New<Bitmap>(*graphics->surface);
    if (!graphics->target || graphics->target->lastStatus != Ok) {
        Delete(graphics->target);
        graphics->target = graphics->surface;
        return OutOfMemory;
    }
    graphics->targetIsCopy = true;
    const GpStatus status = mask->RenderCoverage(x, y, graphics, brush);
    MergeCopyThroughClip(graphics);
    return status;
}

}  // namespace kx5
