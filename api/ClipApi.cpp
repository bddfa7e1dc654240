// Clipping exports and KXGdipFillRegion. Clip shapes are in device pixels: the temporary
// regions they become are made without the world transform.
#include "api/Handles.h"
#include "foundation/Memory.h"
#include "geometry/Path.h"
#include "graphics/Clip.h"
#include "graphics/Graphics.h"
#include "region/Region.h"

using kx5::Graphics;
using kx5::Region;

namespace {

// CombineClip with a temporary region made by make, destroyed afterwards.
template <class Make>
GpStatus CombineWithTemporary(GpGraphics* graphics, CombineMode mode, Make make) {
    // The region starts null and make fills it through the pointer. It belongs to this function
    // alone until it is deleted below.
    Region* region = nullptr;
    const GpStatus made = make(&region);
    // A failing make leaves through here with nothing deleted, so make must not leave a region
    // behind when it reports an error.
    if (made != Ok) return made;
    // CombineClip takes the region by reference and the region is deleted on the next line
    // whatever the status, so the clip must not hold on to it.
    const GpStatus status = kx5::CombineClip(ToObject(graphics), *region, mode);
    kx5::Delete(region);
    return status;
}

}  // namespace

extern "C" {

GpStatus KXGdipSetClipRect(GpGraphics* graphics, Fixed x, Fixed y, Fixed width, Fixed height,
                           CombineMode combineMode) {
    if (!ToObject(graphics)) return InvalidParameter;
    const FixedRect rect{x, y, width, height};
    return CombineWithTemporary(graphics, combineMode,
                                [&](Region** out) { return Region::FromRect(rect, out); });
}

GpStatus KXGdipSetClipPath(GpGraphics* graphics, GpPath* path, CombineMode combineMode) {
    if (!ToObject(graphics) || !ToObject(path)) return InvalidParameter;
    return CombineWithTemporary(graphics, combineMode, [&](Region** out) {
        return Region::FromPath(*ToObject(path), out);
    });
}

GpStatus KXGdipSetClipRegion(GpGraphics* graphics, GpRegion* region, CombineMode combineMode) {
    if (!ToObject(graphics) || !ToObject(region)) return InvalidParameter;
    // The caller's region is used directly and stays the caller's; only regions made here go
    // through CombineWithTemporary, which deletes them.
    return kx5::CombineClip(ToObject(graphics), *ToObject(region), combineMode);
}

GpStatus KXGdipSetClipGraphics(GpGraphics* graphics, GpGraphics* srcgraphics,
                               CombineMode combineMode) {
    if (!ToObject(graphics) || !ToObject(srcgraphics)) return InvalidParameter;
    // A null clip means unclipped. The source's clip is only read here and remains with its own
    // graphics.
    if (const Region* source = ToObject(srcgraphics)->clip) {
        return kx5::CombineClip(ToObject(graphics), *source, combineMode);
    }
    // An unclipped source has no region to pass, so a default-constructed one stands in for it and
    // combineMode is still applied.
    return CombineWithTemporary(graphics, combineMode, [](Region** out) {
        *out = kx5::New<Region>();
        return *out ? Ok : OutOfMemory;
    });
}

GpStatus KXGdipResetClip(GpGraphics* graphics) {
    if (!ToObject(graphics)) return InvalidParameter;
    Graphics* g = ToObject(graphics);
    kx5::Delete(g->clip);
    // The pointer is cleared after the delete because null is the unclipped state that the other
    // exports test for.
    g->clip = nullptr;
    return Ok;
}

GpStatus KXGdipTranslateClip(GpGraphics* graphics, Fixed dx, Fixed dy) {
    if (!ToObject(graphics)) return InvalidParameter;
    Graphics* g = ToObject(graphics);
    // Without a clip the whole plane is visible, and moving the plane changes nothing.
    if (!g->clip) return Ok;
    const GpStatus status = g->clip->Translate(dx, dy);
    // A clip whose mask moved wholly left of or above the origin may now be the whole plane.
    if (g->clip->infinite) {
        // An infinite region is dropped in favour of null, so that unclipped keeps a single form.
        // This happens whatever Translate returned, and its status is still the one reported.
        kx5::Delete(g->clip);
        g->clip = nullptr;
    }
    return status;
}

GpStatus KXGdipIsClipEmpty(GpGraphics* graphics, BOOL* result) {
    if (!ToObject(graphics) || !result) return InvalidParameter;
    *result = kx5::ClipIsEmpty(*ToObject(graphics)) ? TRUE : FALSE;
    return Ok;
}

GpStatus KXGdipFillRegion(GpGraphics* graphics, GpBrush* brush, GpRegion* region) {
    if (!ToObject(graphics) || !ToObject(brush) || !ToObject(region)) return InvalidParameter;
    return kx5::FillRegion(ToObject(graphics), ToObject(brush), *ToObject(region));
}

}  // extern "C"
