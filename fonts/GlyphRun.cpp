// GlyphRun: character plans, the memo of a run and the walk shared by drawing and measuring.
#include "fonts/GlyphRun.h"

#include "fonts/GlyphCache.h"
#include "fonts/GlyphMask.h"
#include "fonts/TrueTypeFont.h"
#include "foundation/Memory.h"
#include "foundation/platform/WideString.h"
#include "graphics/Lifecycle.h"
#include "surfaces/MaskBitmap.h"

namespace kx5 {

namespace {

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

}  // namespace

// The plan of a character below 256, made on first use in a run, with the mask the cache
// gave for it while the cache has not changed since.
struct RunMemoEntry {
    CharacterPlan plan;
    MaskBitmap* mask;
    IntRect offset;
    uint32_t generation;  // of the cache when the mask was found; 0: no mask kept
    bool planned;
};

struct RunMemo {
    static constexpr uint32_t kSize = 256;
    RunMemoEntry entries[kSize];
    uint32_t generation = 1;  // raised by every change to the cache
    RunMemo() {
        for (RunMemoEntry& e : entries) e.planned = false;
    }
};

GlyphRun::GlyphRun(TrueTypeFont& font, const char16_t* string, int32_t length,
                   const int32_t* advances, const Matrix& world)
    : font(font), string(string), length(length), advances(advances), m(world),
      wx(world.dx), wy(world.dy), cache(TheGlyphCache()), cacheName(TextCacheName(font)),
      memo(New<RunMemo>()) {
    m.SetTranslation(0, 0);
    // The size key is the em in pixels: masks depend on the font's size and unit alike.
    sizeKey = UnitsToPixels(font, font.emHeight);
    ascent = UnitsToPixels(font, FixedFromInt(font.winAscent));
    lineSpacing = UnitsToPixels(font, FixedFromInt(font.lineSpacing));
    next = string && length != 0 && string[0] != 0 ? font.CharToGlyph(string[0]) : -1;
}

GlyphRun::~GlyphRun() {
    Delete(memo);
    Free(cacheName);
}

bool GlyphRun::Next(RunStep* step) {
    if (!string || i == length || string[i] == 0) return false;
    const char16_t c = string[i];
    const int32_t glyph = next;
    const bool hasNext = i + 1 != length && string[i + 1] != 0;
    if (hasNext) {
        const char16_t n = string[i + 1];
        const bool planned = memo && n < RunMemo::kSize && memo->entries[n].planned;
        next = planned ? memo->entries[n].plan.glyph : font.CharToGlyph(n);
    } else {
        next = -1;
    }
    RunMemoEntry* entry = memo && c < RunMemo::kSize ? &memo->entries[c] : nullptr;
    if (entry && !entry->planned) {
        entry->plan = PlanCharacter(font, c, glyph);
        entry->generation = 0;
        entry->planned = true;
    }
    if (!entry) local = PlanCharacter(font, c, glyph);
    const CharacterPlan& plan = entry ? entry->plan : local;
    *step = RunStep{i, c, RunStepKind::Glyph, penX, penY, penX, &plan, entry};
    ++i;
    if (c == u'\n') {
        step->kind = RunStepKind::LineFeed;
        penX = 0;
        penY += lineSpacing;
    } else if (c == u' ') {
        step->kind = RunStepKind::Space;
        penX += plan.adv;
    } else if (glyph == -1) {
        step->kind = RunStepKind::Unmapped;
    } else if (advances) {
        penX += FixedFromInt(advances[step->index]) - plan.ox;
    } else {
        const int16_t kerning = font.KerningIn(plan.kernLow, plan.kernHigh, glyph, next);
        penX += plan.adv + (kerning ? UnitsToPixels(font, FixedFromInt(kerning)) : 0);
    }
    step->nextX = penX;
    return true;
}

bool GlyphRun::Mask(const RunStep& step, const FixedRect& box, MaskBitmap** mask, IntRect* r,
                    bool* owned) {
    const CharacterPlan& plan = *step.plan;
    RunMemoEntry* entry = step.entry;
    *mask = nullptr;
    *owned = false;
    // The top-left corner of the glyph's box in world pixels: the baseline lies the ascent
    // below the top of the line.
    Matrix g;
    g.SetTranslation(box.x + step.penX + plan.ox, box.y + step.penY + ascent - plan.oy);
    g.SetScale(plan.sx, plan.sy);
    FixedPoint p{g.dx, g.dy};
    m.TransformPoints(&p, 1);

    IntRect offset{0, 0, 0, 0};
    if (entry && entry->generation == memo->generation) {
        *mask = entry->mask;
        offset = entry->offset;
    } else if (cache &&
               cache->Lookup(GlyphUse::TextRun, cacheName, step.c, sizeKey, m, mask, &offset)) {
        if (entry) *entry = RunMemoEntry{plan, *mask, offset, memo->generation, true};
    } else {
        // The outline in font units with its box's corner (xMin, yMax) at (0, 0).
        g.Multiply(m, MatrixOrderAppend);
        g.SetTranslation(0, 0);
        *mask = BuildGlyphMask(font, uint32_t(plan.glyph), g, &offset, scratch);
        // Running out of memory ends the run; too large a glyph is only skipped.
        if (!*mask) return !GlyphBoxIsDrawable(offset);
        // An insertion may evict what other characters' entries hold.
        if (memo) ++memo->generation;
        *owned = !cache || !cache->Insert(GlyphUse::TextRun, cacheName, step.c, sizeKey, m,
                                          *mask, offset);
    }
    *r = IntRect{FixedFloor(wx + p.x + FixedFromInt(offset.x)),
                 FixedFloor(wy + p.y + FixedFromInt(offset.y)), (*mask)->width,
                 (*mask)->height};
    return true;
}

}  // namespace kx5
