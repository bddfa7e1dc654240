// GlyphRun: character plans, the memo of a run and the walk shared by drawing and measuring.
#include "fonts/GlyphRun.h"

#include <atomic>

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

// The box of a simple glyph's points relative to its record's corner (xMin, yMax).
IntRect InkOf(const GlyphRecord& record) {
    if (!record.points || record.numPoints == 0) return IntRect{0, 0, 0, 0};
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (uint32_t i = 0; i < record.numPoints; ++i) {
        const int32_t x = FixedFloor(record.points[i].x), y = FixedFloor(record.points[i].y);
        x0 = x < x0 ? x : x0, x1 = x > x1 ? x : x1;
        y0 = y < y0 ? y : y0, y1 = y > y1 ? y : y1;
    }
    // One unit more each way, as a path's bounds reach past its last point.
    return IntRect{x0 - record.xMin, y0 - record.yMax, x1 - x0 + 1, y1 - y0 + 1};
}

CharacterPlan PlanCharacter(TrueTypeFont& font, char16_t c, int32_t glyph) {
    CharacterPlan plan{glyph, 0, 0, 0, 0, 0, 0, 0, IntRect{0, 0, 0, 0}, false};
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
    plan.inkKnown = record && record->numberOfContours >= 0;
    if (plan.inkKnown) plan.ink = InkOf(*record);
    return plan;
}

}  // namespace

// The plan of a character below 256, made on first use under the memo's key, with the mask
// the cache gave for it while the cache has destroyed no mask since.
struct RunMemoEntry {
    CharacterPlan plan;
    MaskBitmap* mask;
    IntRect offset;
    uint64_t generation;  // GlyphCache::MaskGeneration() when the mask was found; 0: none
    uint32_t planned;     // the memo's stamp when planned
};

// Plans depend on the font's size, unit and em height, masks also on the cache name, the
// world's linear part and the glyph cache that holds them (each thread has its own): the
// key. A change of key raises the stamp, which unplans every entry.
struct RunMemo {
    static constexpr uint32_t kSize = 256;
    RunMemoEntry entries[kSize];
    uint32_t stamp = 1;
    Fixed size = 0, emHeight = 0;
    uint32_t unit = 0;
    Matrix m;
    char16_t* cacheName = nullptr;
    const GlyphCache* cache = nullptr;
    // A kept run uses it; a nested run, or one on another thread meanwhile, makes its own.
    std::atomic<bool> busy{false};
    RunMemo() {
        for (RunMemoEntry& e : entries) e.planned = 0;
    }
    ~RunMemo() { Free(cacheName); }
    void Unplan() {
        if (++stamp != 0) return;
        for (RunMemoEntry& e : entries) e.planned = 0;
        stamp = 1;
    }
};

void DeleteRunMemo(RunMemo* memo) { Delete(memo); }

void ForgetRunMemo(RunMemo* memo) {
    if (memo) memo->Unplan();
}

namespace {

// Whether name is TextCacheName(font).
bool IsCacheNameOf(const char16_t* name, const Font& font) {
    if (!name) return false;
    const char16_t* family = NameOrEmpty(font.familyName);
    while (*family && *name == *family) ++name, ++family;
    return *family == 0 && name[0] == char16_t(u'0' + font.style) && name[1] == 0;
}

bool SameLinear(const Matrix& a, const Matrix& b) {
    return a.m11 == b.m11 && a.m12 == b.m12 && a.m21 == b.m21 && a.m22 == b.m22;
}

// The memo made ready for a run of font under m: false when the cache name cannot be made.
bool Adopt(RunMemo& memo, const Font& font, const Matrix& m, const GlyphCache* cache) {
    bool same = memo.size == font.size && memo.unit == font.unit &&
                memo.emHeight == font.emHeight && SameLinear(memo.m, m) && memo.cache == cache;
    if (!IsCacheNameOf(memo.cacheName, font)) {
        Free(memo.cacheName);
        memo.cacheName = TextCacheName(font);
        if (!memo.cacheName) return false;
        same = false;
    }
    if (!same) {
        memo.Unplan();
        memo.size = font.size, memo.unit = font.unit, memo.emHeight = font.emHeight;
        memo.m = m;
        memo.cache = cache;
    }
    return true;
}

// The font's kept memo, made by the first run that asks; null without memory for it.
RunMemo* KeptMemo(TrueTypeFont& font) {
    RunMemo* memo = font.runMemo.load(std::memory_order_acquire);
    if (memo) return memo;
    RunMemo* made = New<RunMemo>();
    if (!made) return nullptr;
    if (font.runMemo.compare_exchange_strong(memo, made, std::memory_order_acq_rel)) return made;
    Delete(made);
    return memo;
}

}  // namespace

GlyphRun::GlyphRun(TrueTypeFont& font, const char16_t* string, int32_t length,
                   const int32_t* advances, const Matrix& world, bool kept)
    : font(font), string(string), length(length), advances(advances), m(world),
      wx(world.dx), wy(world.dy), cache(TheGlyphCache()), cacheName(nullptr), ownName(nullptr),
      memo(nullptr), ownMemo(false) {
    m.SetTranslation(0, 0);
    RunMemo* shared = kept ? KeptMemo(font) : nullptr;
    if (shared && !shared->busy.exchange(true, std::memory_order_acquire)) {
        memo = shared;
    } else {
        memo = New<RunMemo>();
        ownMemo = true;
    }
    if (memo && !Adopt(*memo, font, m, cache)) {
        if (ownMemo) Delete(memo);
        else memo->busy.store(false, std::memory_order_release);
        memo = nullptr;
    }
    if (memo) {
        cacheName = memo->cacheName;
    } else {
        cacheName = ownName = TextCacheName(font);
    }
    // The size key is the em in pixels: masks depend on the font's size and unit alike.
    sizeKey = UnitsToPixels(font, font.emHeight);
    ascent = UnitsToPixels(font, FixedFromInt(font.winAscent));
    lineSpacing = UnitsToPixels(font, FixedFromInt(font.lineSpacing));
    next = string && length != 0 && string[0] != 0 ? font.CharToGlyph(string[0]) : -1;
}

GlyphRun::~GlyphRun() {
    if (ownMemo) {
        Delete(memo);
    } else if (memo) {
        memo->busy.store(false, std::memory_order_release);
    }
    Free(ownName);
}

bool GlyphRun::Next(RunStep* step) {
    if (!string || i == length || string[i] == 0) return false;
    const char16_t c = string[i];
    const int32_t glyph = next;
    const bool hasNext = i + 1 != length && string[i + 1] != 0;
    if (hasNext) {
        const char16_t n = string[i + 1];
        const bool planned = memo && n < RunMemo::kSize && memo->entries[n].planned == memo->stamp;
        next = planned ? memo->entries[n].plan.glyph : font.CharToGlyph(n);
    } else {
        next = -1;
    }
    RunMemoEntry* entry = memo && c < RunMemo::kSize ? &memo->entries[c] : nullptr;
    if (entry && entry->planned != memo->stamp) {
        entry->plan = PlanCharacter(font, c, glyph);
        entry->generation = 0;
        entry->planned = memo->stamp;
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

FixedPoint GlyphRun::Corner(const RunStep& step, const FixedRect& box, Matrix* g) const {
    const CharacterPlan& plan = *step.plan;
    // The baseline lies the ascent below the top of the line.
    g->SetTranslation(box.x + step.penX + plan.ox, box.y + step.penY + ascent - plan.oy);
    g->SetScale(plan.sx, plan.sy);
    FixedPoint p{g->dx, g->dy};
    m.TransformPoints(&p, 1);
    return p;
}

bool GlyphRun::MayReach(const RunStep& step, const FixedRect& box, const IntRect& visible) const {
    const CharacterPlan& plan = *step.plan;
    if (!plan.inkKnown) return true;
    Matrix g;
    const FixedPoint p = Corner(step, box, &g);
    g.Multiply(m, MatrixOrderAppend);
    g.SetTranslation(0, 0);
    const IntRect reach = g.TransformedBounds(plan.ink);
    constexpr int64_t kMargin = 2;
    const int64_t x = int64_t(FixedFloor(wx + p.x)) + reach.x - kMargin;
    const int64_t y = int64_t(FixedFloor(wy + p.y)) + reach.y - kMargin;
    return x < int64_t(visible.x) + visible.width && y < int64_t(visible.y) + visible.height &&
           x + reach.width + 2 * kMargin > visible.x && y + reach.height + 2 * kMargin > visible.y;
}

bool GlyphRun::Mask(const RunStep& step, const FixedRect& box, MaskBitmap** mask, IntRect* r,
                    bool* owned) {
    const CharacterPlan& plan = *step.plan;
    RunMemoEntry* entry = step.entry;
    *mask = nullptr;
    *owned = false;
    // The top-left corner of the glyph's box in world pixels.
    Matrix g;
    const FixedPoint p = Corner(step, box, &g);

    IntRect offset{0, 0, 0, 0};
    if (entry && entry->generation == GlyphCache::MaskGeneration()) {
        *mask = entry->mask;
        offset = entry->offset;
    } else if (cache &&
               cache->Lookup(GlyphUse::TextRun, cacheName, step.c, sizeKey, m, mask, &offset)) {
        if (entry) {
            entry->mask = *mask, entry->offset = offset;
            entry->generation = GlyphCache::MaskGeneration();
        }
    } else {
        // The outline in font units with its box's corner (xMin, yMax) at (0, 0).
        g.Multiply(m, MatrixOrderAppend);
        g.SetTranslation(0, 0);
        *mask = BuildGlyphMask(font, uint32_t(plan.glyph), g, &offset, scratch);
        // Running out of memory ends the run; too large a glyph is only skipped.
        if (!*mask) return !GlyphBoxIsDrawable(offset);
        *owned = !cache || !cache->Insert(GlyphUse::TextRun, cacheName, step.c, sizeKey, m,
                                          *mask, offset);
    }
    *r = IntRect{FixedFloor(wx + p.x + FixedFromInt(offset.x)),
                 FixedFloor(wy + p.y + FixedFromInt(offset.y)), (*mask)->width,
                 (*mask)->height};
    return true;
}

}  // namespace kx5
