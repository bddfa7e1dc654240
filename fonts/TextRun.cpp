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

}  // namespace

void DrawGlyphRun(TrueTypeFont& font, const char16_t* string, int32_t length,
                  const FixedRect& box, const int32_t* advances, Brush* brush, Graphics* graphics,
                  const Matrix& world, IntRect* updated) {
    if (updated) *updated = IntRect{0, 0, 0, 0};
    if (!TheGlyphCache() || !string || !brush || !graphics || font.emHeight <= 0) return;
    GlyphRun run(font, string, length, advances, world);
    if (!run.IsValid()) return;

    IntRect update{0, 0, 0, 0};
    bool complete = true;
    RunStep step;
    while (run.Next(&step)) {
        if (step.kind != RunStepKind::Glyph) continue;
        MaskBitmap* mask = nullptr;
        IntRect r;
        bool owned = false;
        if (!run.Mask(step, box, &mask, &r, &owned)) {
            complete = false;
            break;
        }
        if (!mask) continue;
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
