// Text runs: DrawGlyphRun and the driver that puts the layout box in the clip.
#include "fonts/TextRun.h"

#include "fonts/GlyphCache.h"
#include "fonts/GlyphMask.h"
#include "fonts/TrueTypeFont.h"
#include "foundation/Memory.h"
#include "foundation/platform/WideString.h"
#include "geometry/Path.h"
#include "graphics/Clip.h"
#include "graphics/DrawCoverage.h"
#include "graphics/Graphics.h"
#include "graphics/Lifecycle.h"
#include "region/Region.h"
#include "surfaces/MaskBitmap.h"

namespace kx5 {

namespace {

IntRect gLastUpdateRect{0, 0, 0, 0};

// The family name followed by the digit '0' + style, so that the four styles of a family
// never share masks.
char16_t* TextCacheName(const Font& font) {
    const char16_t* family = NameOrEmpty(font.familyName);
    const size_t length = platform::WideLength(family);
    char16_t* name = AllocateArray<char16_t>(length + 2);
    if (!name) return nullptr;
    for (size_t i = 0; i < length; ++i) name[i] = family[i];
    name[length] = char16_t(u'0' + font.style);
    name[length + 1] = 0;
    return name;
}

// Font units in pixels, rounded to a whole pixel.
Fixed RoundedPixels(const Font& font, int32_t units) {
    return FixedFromInt(FixedRound(UnitsToPixels(font, FixedFromInt(units))));
}

Fixed WholeOrOne(int32_t v) { return v > 0 ? FixedFromInt(v) : kFixedOne; }

// The smallest rectangle holding both (edges left, top, right, bottom).
IntRect Grow(const IntRect& a, const IntRect& b) {
    const int32_t left = a.x < b.x ? a.x : b.x, top = a.y < b.y ? a.y : b.y;
    const int32_t ar = a.x + a.width, br = b.x + b.width;
    const int32_t ab = a.y + a.height, bb = b.y + b.height;
    const int32_t right = ar > br ? ar : br, bottom = ab > bb ? ab : bb;
    return IntRect{left, top, right - left, bottom - top};
}

}  // namespace

IntRect LastTextUpdateRect() { return gLastUpdateRect; }

namespace {

// What a run needs of one character, in pixels; the same for every occurrence in a run.
struct CharacterPlan {
    int32_t glyph;   // CharToGlyph, -1 when unmapped
    Fixed adv, ox;   // rounded advance and left bearing
    Fixed oy;        // rounded top bearing
    Fixed sx, sy;    // the scale that maps the glyph's box onto its rounded pixel box
    uint32_t kernLow, kernHigh;  // the kerning pairs that can start with the glyph
};

CharacterPlan PlanCharacter(TrueTypeFont& font, char16_t c, int32_t glyph) {
    CharacterPlan plan{glyph, 0, 0, 0, 0, 0, 0, 0};
    font.KerningRange(glyph, &plan.kernLow, &plan.kernHigh);
    GLYPHMETRICS gm{};
    font.GlyphMetrics(glyph == -1 ? 0 : uint32_t(glyph), &gm);
    plan.adv = RoundedPixels(font, gm.gmCellIncX);
    plan.ox = RoundedPixels(font, gm.gmptGlyphOrigin.x);
    if (glyph == -1 || c == u'\n' || c == u' ') return plan;
    const Fixed bbX = RoundedPixels(font, int32_t(gm.gmBlackBoxX));
    const Fixed bbY = RoundedPixels(font, int32_t(gm.gmBlackBoxY));
    plan.oy = RoundedPixels(font, gm.gmptGlyphOrigin.y);
    const GlyphRecord* record = font.Glyph(uint32_t(glyph));
    const Fixed w = WholeOrOne(record ? int32_t(record->xMax) - record->xMin : 0);
    const Fixed h = WholeOrOne(record ? int32_t(record->yMax) - record->yMin : 0);
    plan.sx = FixedDiv(bbX, w);
    plan.sy = FixedDiv(bbY, -h);
    return plan;
}

// Plans of the characters below 256, made on first use in a run, with the mask the cache gave
// for them while the cache has not changed since.
struct RunMemo {
    static constexpr uint32_t kSize = 256;
    struct Entry {
        CharacterPlan plan;
        MaskBitmap* mask;
        IntRect offset;
        uint32_t generation;  // of the cache when the mask was found; 0: no mask kept
        bool planned;
    };
    Entry entries[kSize];
    uint32_t generation = 1;  // raised by every change to the cache
    RunMemo() {
        for (Entry& e : entries) e.planned = false;
    }
};

}  // namespace

void DrawGlyphRun(TrueTypeFont& font, const char16_t* string, int32_t length,
                  const FixedRect& box, const int32_t* advances, Brush* brush, Graphics* graphics,
                  const Matrix& world) {
    gLastUpdateRect = IntRect{0, 0, 0, 0};
    GlyphCache* cache = TheGlyphCache();
    if (!cache || !string || !brush || !graphics || font.emHeight <= 0) return;
    Matrix m = world;
    m.SetTranslation(0, 0);
    const Fixed wx = world.dx, wy = world.dy;
    char16_t* cacheName = TextCacheName(font);
    if (!cacheName) return;
    Path outline;
    if (!outline.IsValid()) {
        Free(cacheName);
        return;
    }
    // Without memory for the memo every character is planned and looked up anew.
    RunMemo* memo = New<RunMemo>();
    Path* previousTarget = font.outlineTarget;
    font.outlineTarget = &outline;
    // The size key is the em in pixels: masks depend on the font's size and unit alike.
    const Fixed sizeKey = UnitsToPixels(font, font.emHeight);
    const Fixed ascent = UnitsToPixels(font, FixedFromInt(font.winAscent));
    const Fixed lineSpacing = UnitsToPixels(font, FixedFromInt(font.lineSpacing));

    IntRect update{0, 0, 0, 0};
    bool complete = true;
    Fixed penX = 0, penY = 0;
    int32_t next = length != 0 && string[0] != 0 ? font.CharToGlyph(string[0]) : -1;
    for (int32_t i = 0; i != length; ++i) {
        const char16_t c = string[i];
        if (c == 0) break;
        const int32_t glyph = next;
        const bool hasNext = i + 1 != length && string[i + 1] != 0;
        if (hasNext) {
            const char16_t n = string[i + 1];
            const bool planned = memo && n < RunMemo::kSize && memo->entries[n].planned;
            next = planned ? memo->entries[n].plan.glyph : font.CharToGlyph(n);
        } else {
            next = -1;
        }
        RunMemo::Entry* entry = memo && c < RunMemo::kSize ? &memo->entries[c] : nullptr;
        CharacterPlan local;
        if (entry && !entry->planned) {
            entry->plan = PlanCharacter(font, c, glyph);
            entry->generation = 0;
            entry->planned = true;
        }
        if (!entry) local = PlanCharacter(font, c, glyph);
        const CharacterPlan& plan = entry ? entry->plan : local;
        if (c == u'\n') {
            penX = 0;
            penY += lineSpacing;
            continue;
        }
        if (c == u' ') {
            penX += plan.adv;
            continue;
        }
        if (glyph == -1) continue;

        // The top-left corner of the glyph's box in world pixels: the baseline lies the
        // ascent below the top of the line.
        Matrix g;
        g.SetTranslation(box.x + penX + plan.ox, box.y + penY + ascent - plan.oy);
        g.SetScale(plan.sx, plan.sy);
        FixedPoint p{g.dx, g.dy};
        m.TransformPoints(&p, 1);

        MaskBitmap* mask = nullptr;
        IntRect offset{0, 0, 0, 0};
        bool owned = false;
        if (entry && entry->generation == memo->generation) {
            mask = entry->mask;
            offset = entry->offset;
        } else if (cache->Lookup(GlyphUse::TextRun, cacheName, c, sizeKey, m, &mask, &offset)) {
            if (entry) *entry = RunMemo::Entry{plan, mask, offset, memo->generation, true};
        } else {
            // The outline in font units with its box's corner (xMin, yMax) at (0, 0).
            Matrix identity;
            font.RenderGlyph(uint32_t(glyph), identity, true, nullptr, nullptr);
            g.Multiply(m, MatrixOrderAppend);
            g.SetTranslation(0, 0);
            offset = g.TransformedBounds(outline.bounds);
            mask = BuildGlyphMask(outline, g, offset);
            outline.Reset();
            // Running out of memory ends the run; too large a glyph is only skipped.
            if (!mask && GlyphBoxIsDrawable(offset)) {
                complete = false;
                break;
            }
            if (mask) {
                // An insertion may evict what other characters' entries hold.
                if (memo) ++memo->generation;
                owned = !cache->Insert(GlyphUse::TextRun, cacheName, c, sizeKey, m, mask,
                                       offset);
            }
        }
        if (mask) {
            const IntRect r{FixedFloor(wx + p.x + FixedFromInt(offset.x)),
                            FixedFloor(wy + p.y + FixedFromInt(offset.y)), mask->width,
                            mask->height};
            graphics->ReadBackRect(r);
            DrawCoverage(graphics, mask, r.x, r.y, brush);
            // Each glyph reaches the device before the next is read back over it, so that
            // overlapping glyph boxes keep each other's pixels.
            if (graphics->hdc && graphics->dibBacked)
                graphics->FlushRect(r.x, r.y, r.width, r.height);
            update = Grow(update, r);
            if (owned) Delete(mask);
        }
        if (advances) {
            penX += FixedFromInt(advances[i]) - plan.ox;
        } else {
            const int16_t kerning = font.KerningIn(plan.kernLow, plan.kernHigh, glyph, next);
            penX += plan.adv + (kerning ? UnitsToPixels(font, FixedFromInt(kerning)) : 0);
        }
    }
    if (complete && graphics->hdc && graphics->dibBacked)
        graphics->FlushRect(update.x, update.y, update.width, update.height);
    gLastUpdateRect = update;
    font.outlineTarget = previousTarget;
    Delete(memo);
    Free(cacheName);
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
