// Clip: combining the context's clip, the merge through it, and region fills.
#include "graphics/Clip.h"

#include <cstring>

#include "brushes/Brush.h"
#include "foundation/Memory.h"
#include "graphics/Graphics.h"
#include "region/MaskBits.h"
#include "region/Region.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

// The pixels of a drawing call's area that its clip keeps out, run after run in row order.
struct ClipSave {
    IntRect box;
    uint8_t* pixels;
};

namespace {

// Whether the call can draw into the surface itself: pixels copied as bytes, a plain mask.
bool DrawsInPlace(const Graphics& graphics) {
    const Bitmap* s = graphics.surface;
    const Region* clip = graphics.clip;
    const Bitmap* m = clip->mask;
    return s->bits && (s->bitsPerPixel == 24 || s->bitsPerPixel == 32) && clip->IsMasked() &&
           (!m || (m->bitsPerPixel == 1 && m->bits && m->header->biClrUsed == 0));
}

// Calls copy(row address, bytes) for each run of box that the clip keeps out.
template <class Copy>
void KeptOut(const Graphics& graphics, const IntRect& box, Copy copy) {
    const Region* clip = graphics.clip;
    Bitmap* s = graphics.surface;
    const int32_t bpp = s->bytesPerPixel;
    for (int32_t y = box.y; y < box.y + box.height; ++y) {
        uint8_t* row = s->Row(y);
        ClipRuns(clip->mask, clip->outside, y, box.x, box.x + box.width, false,
                 [&](int32_t x0, int32_t x1) {
                     copy(row + size_t(x0) * bpp, size_t(x1 - x0) * bpp);
                 });
    }
}

// Saves what the clip keeps out of box (within the surface) and makes the surface the
// target; false, nothing changed, when out of memory.
bool SaveKeptOut(Graphics* graphics, const IntRect& box) {
    size_t bytes = 0;
    KeptOut(*graphics, box, [&](uint8_t*, size_t n) { bytes += n; });
    ClipSave* save = New<ClipSave>();
    uint8_t* pixels = bytes ? AllocateArray<uint8_t>(bytes) : nullptr;
    if (!save || (bytes && !pixels)) {
        Delete(save);
        Free(pixels);
        return false;
    }
    uint8_t* at = pixels;
    KeptOut(*graphics, box, [&](uint8_t* p, size_t n) { memcpy(at, p, n), at += n; });
    save->box = box;
    save->pixels = pixels;
    graphics->clipSave = save;
    return true;
}

}  // namespace

GpStatus CombineClip(Graphics* graphics, const Region& region, CombineMode mode) {
    if (!graphics->clip) {
        graphics->clip = New<Region>();
        if (!graphics->clip) return OutOfMemory;
    }
    const GpStatus status = graphics->clip->Combine(region, mode);
    if (graphics->clip->infinite) {
        Delete(graphics->clip);
        graphics->clip = nullptr;
    }
    return status;
}

bool ClipIsEmpty(const Graphics& graphics) { return graphics.clip && graphics.clip->empty; }

namespace {

// BeginClipCopy, in place for the part of the surface in touched, or with a copy without it.
GpStatus Begin(Graphics* graphics, const IntRect* touched, bool* madeCopy) {
    *madeCopy = false;
    if (graphics->targetIsCopy) return Ok;
    graphics->target = graphics->surface;
    if (!graphics->clip) return Ok;
    if (touched && DrawsInPlace(*graphics)) {
        IntRect surface, box;
        graphics->GetSurfaceBounds(&surface);
        if (!IntersectRect(&box, *touched, surface)) box = IntRect{0, 0, 0, 0};
        if (!SaveKeptOut(graphics, box)) return OutOfMemory;
        graphics->targetIsCopy = true;
        *madeCopy = true;
        return Ok;
    }
    Bitmap* copy = New<Bitmap>(*graphics->surface);
    if (!copy || copy->lastStatus != Ok) {
        Delete(copy);
        return OutOfMemory;
    }
    graphics->target = copy;
    graphics->targetIsCopy = true;
    *madeCopy = true;
    return Ok;
}

}  // namespace

GpStatus BeginClipCopy(Graphics* graphics, bool* madeCopy) {
    // A stroke's pieces reach a device context as they are filled: with one, they are drawn
    // into a copy, so that a stroke that fails half-way leaves the device as it was.
    IntRect all;
    graphics->GetSurfaceBounds(&all);
    return Begin(graphics, graphics->hdc ? nullptr : &all, madeCopy);
}

GpStatus BeginClipCopy(Graphics* graphics, const IntRect& touched, bool* madeCopy) {
    return Begin(graphics, &touched, madeCopy);
}

void MergeCopyThroughClip(Graphics* graphics) {
    if (ClipSave* save = graphics->clipSave) {
        const uint8_t* at = save->pixels;
        KeptOut(*graphics, save->box, [&](uint8_t* p, size_t n) { memcpy(p, at, n), at += n; });
        Free(save->pixels);
        Delete(save);
        graphics->clipSave = nullptr;
        graphics->targetIsCopy = false;
        return;
    }
    const Region* clip = graphics->clip;
    if (clip && clip->mask) {
        MergeThroughMask(graphics->surface, graphics->target, clip->mask, clip->outside);
    } else if (!clip || clip->outside) {
        MergeThroughMask(graphics->surface, graphics->target, nullptr, true);
    }  // a clip without mask and without its outside lets nothing through
    Delete(graphics->target);
    graphics->target = graphics->surface;
    graphics->targetIsCopy = false;
}

GpStatus FillRegion(Graphics* graphics, Brush* brush, const Region& region) {
    if (ClipIsEmpty(*graphics) || region.empty) return Ok;
    if (!graphics->surface) return GenericError;
    IntRect area{0, 0, region.MaskWidth(), region.MaskHeight()};
    if (region.infinite) graphics->GetSurfaceBounds(&area);
    if (area.width < 1 || area.height < 1) return Ok;

    IntRect cacheRect;
    Bitmap* cache = nullptr;
    GpStatus status = brush->Prepare(graphics, &area, &cacheRect, &cache);
    if (status != Ok) return status;

    Bitmap* target = graphics->surface;
    bool madeCopy = false;
    if (graphics->targetIsCopy) {
        target = graphics->target;
    } else if (graphics->clip) {
        target = New<Bitmap>(*graphics->surface);
        if (!target || target->lastStatus != Ok) {
            Delete(target);
            brush->Release(cache);
            return OutOfMemory;
        }
        madeCopy = true;
    }

    const int32_t ox = graphics->renderingOrigin[0], oy = graphics->renderingOrigin[1];
    const Bitmap* mask = region.mask;
    const int32_t bytes = (area.width + 7) >> 3;
    for (int32_t y = 0; y < area.height; ++y) {
        if (region.infinite) {
            int32_t sx = 0, sy = y - oy;
            brush->MapToCache(&sx, &sy);
            // The row goes in pieces that never run past the cache: a cache narrower than the
            // surface (a gradient's period, a hatch band) goes on from its first column.
            for (int32_t x = 0; x < area.width && cache->width > 0;) {
                if (sx < 0 || sx >= cache->width) sx = 0;
                const int32_t room = cache->width - sx;
                const int32_t piece = area.width - x < room ? area.width - x : room;
                target->CopySpan(x, y, sx, sy, piece, cache);
                x += piece;
                sx = 0;
            }
            continue;
        }
        // Set pixels only, found a byte at a time.
        for (int32_t i = 0; i < bytes; ++i) {
            uint8_t bits = MaskByte(mask, y, i);
            while (bits) {
                const int32_t bit = __builtin_clz(uint32_t(bits)) - 24;
                bits &= uint8_t(~(0x80 >> bit));
                const int32_t x = i * 8 + bit;
                int32_t sx = x - ox, sy = y - oy;
                brush->MapToCache(&sx, &sy);
                ARGB colour = 0;
                cache->GetPixel(sx, sy, &colour);
                target->SetPixelValue(x, y, colour);
            }
        }
    }

    if (madeCopy) {
        if (graphics->clip->mask) {
            MergeThroughMask(graphics->surface, target, graphics->clip->mask, false);
        }
        Delete(target);
    }
    brush->Release(cache);
    return Ok;
}

}  // namespace kx5
