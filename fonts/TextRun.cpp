// Text runs: DrawGlyphRun and the driver that puts the layout box in the clip.
#include "fonts/TextRun.h"

#include "fonts/GlyphCache.h"
#include "fonts/GlyphRun.h"
#include "fonts/TrueTypeFont.h"
#include "foundation/Memory.h"
#include "graphics/Clip.h"
#include "graphics/DrawCoverage.h"
#include "graphics/Graphics.h"
#include "graphics/Lifecycle.h"
#include "region/Region.h"
#include "surfaces/MaskBitmap.h"

namespace kx5 {

namespace {

// The smallest rectangle holding both (edges left, top, right, bottom).
IntRect Grow(const IntRect& a, const IntRect& b) {
    const int32_t left = a.x < b.x ? a.x : b.x, top = a.y < b.y ? a.y : b.y;
    const int32_t ar = a.x + a.width, br = b.x + b.width;
    const int32_t ab = a.y + a.height, bb = b.y + b.height;
    const int32_t right = ar > br ? ar : br, bottom = ab > bb ? ab : bb;
    return IntRect{left, top, right - left, bottom - top};
}

bool Overlaps(const IntRect& a, const IntRect& b) {
    return int64_t(a.x) < int64_t(b.x) + b.width && int64_t(b.x) < int64_t(a.x) + a.width &&
           int64_t(a.y) < int64_t(b.y) + b.height && int64_t(b.y) < int64_t(a.y) + a.height;
}

// The device pixels a glyph drawn into the surface can change: the surface cut to the clip's
// mask when nothing outside the mask belongs to the clip. False when the glyphs are not drawn
// into the surface (a device drawn directly), so that none is left out.
bool VisibleArea(const Graphics& graphics, IntRect* visible) {
    if (!graphics.dibBacked || !graphics.surface) return false;
    graphics.GetSurfaceBounds(visible);
    const Region* clip = graphics.clip;
    if (clip && clip->empty) *visible = IntRect{0, 0, 0, 0};
    if (clip && clip->IsMasked() && !clip->outside) {
        const IntRect mask{0, 0, clip->MaskWidth(), clip->MaskHeight()};
        if (!IntersectRect(visible, *visible, mask)) *visible = IntRect{0, 0, 0, 0};
    }
    return true;
}

void DrawRun(TrueTypeFont& font, const char16_t* string, int32_t length, const FixedRect& box,
             const int32_t* advances, Brush* brush, Graphics* graphics, const Matrix& world,
             bool kept, IntRect* updated) {
    if (updated) *updated = IntRect{0, 0, 0, 0};
    if (!TheGlyphCache() || !string || !brush || !graphics || font.emHeight <= 0) return;
    GlyphRun run(font, string, length, advances, world, kept);
    if (!run.IsValid()) return;

    // Glyphs wholly outside what the surface and clip show are neither rendered nor drawn
    // (the pen still moves over them), so a run costs what it shows.
    IntRect visible;
    const bool cull = VisibleArea(*graphics, &visible);
    IntRect update{0, 0, 0, 0};
    bool complete = true;
    RunStep step;
    while (run.Next(&step)) {
        if (step.kind != RunStepKind::Glyph) continue;
        if (cull && !run.MayReach(step, box, visible)) continue;
        MaskBitmap* mask = nullptr;
        IntRect r;
        bool owned = false;
        if (!run.Mask(step, box, &mask, &r, &owned)) {
            complete = false;
            break;
        }
        if (!mask) continue;
        if (cull && !Overlaps(r, visible)) {
            if (owned) Delete(mask);
            continue;
        }
        graphics->ReadBackRect(r);
        DrawCoverage(graphics, mask, r.x, r.y, brush);
        // Each glyph reaches the device before the next is read back over it, so that
        // overlapping glyph boxes keep each other's pixels.
        if (graphics->hdc && graphics->dibBacked) graphics->FlushRect(r.x, r.y, r.width, r.height);
        update = Grow(update, r);
        if (owned) Delete(mask);
    }
    if (complete && graphics->hdc && graphics->dibBacked)
        graphics->FlushRect(update.x, update.y, update.width, update.height);
    if (updated) *updated = update;
}

}  // namespace

void DrawGlyphRun(TrueTypeFont& font, const char16_t* string, int32_t length,
                  const FixedRect& box, const int32_t* advances, Brush* brush, Graphics* graphics,
                  const Matrix& world, IntRect* updated) {
    DrawRun(font, string, length, box, advances, brush, graphics, world, true, updated);
}

void DrawGlyphRunReference(TrueTypeFont& font, const char16_t* string, int32_t length,
                           const FixedRect& box, const int32_t* advances, Brush* brush,
                           Graphics* graphics, const Matrix& world, IntRect* updated) {
    DrawRun(font, string, length, box, advances, brush, graphics, world, false, updated);
}

GpStatus DrawTextInBox(Graphics* graphics, Font* font, const char16_t* string, int32_t length,
                       const FixedRect& box, const int32_t* advances, Brush* brush) {
    if (!graphics || !font) return InvalidParameter;
    GraphicsState state = 0;
    const bool boxed = box.width != 0 || box.height != 0;
    if (boxed) {
        GpStatus status = graphics->Save(&state);
        if (status != Ok) return status;
        Region* region = nullptr;
        status = Region::FromRect(box, &region);
        if (status == Ok) {
            Delete(graphics->clip);
            graphics->clip = nullptr;
            status = CombineClip(graphics, *region, CombineModeReplace);
        }
        Delete(region);
        if (status != Ok) {
            graphics->Restore(state);
            return status;
        }
    }
    font->DrawGlyphs(string, length, &box, advances, brush, graphics, &graphics->worldTransform);
    if (boxed) graphics->Restore(state);
    return Ok;
}

}  // namespace kx5
