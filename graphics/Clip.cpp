// Clip: combining the context's clip, the merge through it, and region fills.
#include "graphics/Clip.h"

#include "brushes/Brush.h"
#include "foundation/Memory.h"
#include "graphics/Graphics.h"
#include "region/MaskBits.h"
#include "region/Region.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

namespace {

// The surface seen through the clip: every pixel written outside what the clip lets through
// is dropped. The fill pipeline's spans and a stroke's pixels reach a target only through
// these four, and none of them reads the target, so drawing into the view leaves the
// surface as drawing into a copy and merging it through the clip does.
class ClipView : public Bitmap {
public:
    // Beyond the clip's mask the pixels go through when outside.
    ClipView(const Bitmap& surface, const Region& clip, bool outside)
        : Bitmap(surface, Borrow{}), mask(clip.mask), rows(clip.Rows()), outside(outside) {}

    void SetPixel(int32_t x, int32_t y, const ARGB* colour) override {
        if (Through(x, y)) Bitmap::SetPixel(x, y, colour);
    }
    void SetPixelValue(int32_t x, int32_t y, ARGB colour) override {
        if (Through(x, y)) Bitmap::SetPixelValue(x, y, colour);
    }
    void FillSpan(int32_t x, int32_t y, int32_t length, const ARGB* colour) override {
        Runs(x, y, length, [&](int32_t a, int32_t b) { Bitmap::FillSpan(a, y, b - a, colour); });
    }
    void CopySpan(int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t length,
                  Bitmap* source) override {
        // Pixel x of the span comes from source column srcX + (x - dstX), whatever part of
        // the span is copied.
        Runs(dstX, dstY, length, [&](int32_t a, int32_t b) {
            Bitmap::CopySpan(a, dstY, srcX + (a - dstX), srcY, b - a, source);
        });
    }

private:
    bool Through(int32_t x, int32_t y) const {
        if (!Contains(x, y)) return false;
        if (mask && x < mask->width && y < mask->height) return MaskBit(mask, x, y);
        return outside;
    }
    // The runs of [x, x + length) on row y that lie on the surface and that the clip lets
    // through.
    template <class Visit>
    void Runs(int32_t x, int32_t y, int32_t length, Visit visit) const {
        if (y < 0 || y >= height || length <= 0) return;
        const int64_t end = int64_t(x) + length;
        const int32_t from = x > 0 ? x : 0, to = end < width ? int32_t(end) : width;
        if (from >= to) return;
        // Most spans of a fill lie wholly inside a row of the clip that is one run.
        if (rows && y < mask->height && rows[y].runs == 1 && from >= rows[y].first &&
            to <= rows[y].end) {
            visit(from, to);
            return;
        }
        ClipRuns(mask, rows, outside, y, from, to, true, visit);
    }

    const Bitmap* mask;
    const MaskRow* rows;
    bool outside;
};

// Whether the view can stand for a copy: a surface whose pixels are copied as bytes, a plain
// mask.
bool DrawsInPlace(const Graphics& graphics) {
    const Bitmap* s = graphics.surface;
    const Region* clip = graphics.clip;
    const Bitmap* m = clip->mask;
    return s->bits && (s->bitsPerPixel == 24 || s->bitsPerPixel == 32) && clip->IsMasked() &&
           (!m || (m->bitsPerPixel == 1 && m->bits && m->header->biClrUsed == 0));
}

// Whether the target is a view of the surface rather than a copy of it.
bool IsView(const Graphics& graphics) {
    return graphics.target != graphics.surface && graphics.target->bits == graphics.surface->bits;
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

GpStatus BeginClipCopy(Graphics* graphics, bool* madeCopy, bool piecewise) {
    *madeCopy = false;
    if (graphics->targetIsCopy) return Ok;
    graphics->target = graphics->surface;
    if (!graphics->clip) return Ok;
    Bitmap* target = nullptr;
    if (!(piecewise && graphics->hdc) && DrawsInPlace(*graphics)) {
        target = New<ClipView>(*graphics->surface, *graphics->clip, graphics->clip->outside);
    } else {
        target = New<Bitmap>(*graphics->surface);
    }
    if (!target || target->lastStatus != Ok) {
        Delete(target);
        return OutOfMemory;
    }
    graphics->target = target;
    graphics->targetIsCopy = true;
    *madeCopy = true;
    return Ok;
}

void MergeCopyThroughClip(Graphics* graphics) {
    const Region* clip = graphics->clip;
    if (IsView(*graphics)) {
        // Already merged, pixel by pixel.
    } else if (clip && clip->mask) {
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

    // Each pixel is painted on its own, so drawing into a view of the surface through the
    // clip (its outside flag taken as 0) leaves what the merge of a copy leaves.
    Bitmap* target = graphics->surface;
    bool madeCopy = false, madeView = false;
    if (graphics->targetIsCopy) {
        target = graphics->target;
    } else if (graphics->clip) {
        madeView = DrawsInPlace(*graphics);
        madeCopy = !madeView;
        if (madeView) {
            target = New<ClipView>(*graphics->surface, *graphics->clip, false);
        } else {
            target = New<Bitmap>(*graphics->surface);
        }
        if (!target || target->lastStatus != Ok) {
            Delete(target);
            brush->Release(cache);
            return OutOfMemory;
        }
    }

    const int32_t ox = graphics->renderingOrigin[0], oy = graphics->renderingOrigin[1];
    const int32_t rowsOn = area.height < target->height ? area.height : target->height;
    const int32_t columnsOn = area.width < target->width ? area.width : target->width;
    // A solid brush's cache is one colour, and a span of it is what the pixels would be.
    const bool solid = brush->type == BrushTypeSolidColor &&
                       (target->bitsPerPixel == 24 || target->bitsPerPixel == 32);
    ARGB solidColour = 0;
    if (solid) cache->GetPixel(0, 0, &solidColour);
    for (int32_t y = 0; y < rowsOn; ++y) {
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
        // The set pixels on the target, a run at a time.
        MaskRuns(*region.mask, y, 0, columnsOn, true, [&](int32_t x0, int32_t x1) {
            if (solid) {
                target->FillSpan(x0, y, x1 - x0, &solidColour);
                return;
            }
            for (int32_t x = x0; x < x1; ++x) {
                int32_t sx = x - ox, sy = y - oy;
                brush->MapToCache(&sx, &sy);
                ARGB colour = 0;
                cache->GetPixel(sx, sy, &colour);
                target->SetPixelValue(x, y, colour);
            }
        });
    }

    if (madeCopy) {
        if (graphics->clip->mask) {
            MergeThroughMask(graphics->surface, target, graphics->clip->mask, false);
        }
    }
    if (madeCopy || madeView) Delete(target);
    brush->Release(cache);
    return Ok;
}

}  // namespace kx5
