// Glyph placement: DrawSingleGlyph and the cache-or-build steps behind it.
#include "fonts/GlyphPlacement.h"

#include "fonts/GlyphMask.h"
#include "fonts/PostScriptFont.h"
#include "fonts/TrueTypeFont.h"
#include "foundation/Memory.h"
#include "geometry/Path.h"
#include "graphics/DrawCoverage.h"
#include "graphics/Graphics.h"
#include "graphics/Lifecycle.h"
#include "surfaces/MaskBitmap.h"

namespace kx5 {

namespace {

// Draws one glyph as a coverage mask at a device position. The two DrawSingleGlyph overloads check
// the font, fold its unit scaling into the matrix and fill a GlyphSource; PlaceGlyphMask then
// takes the mask from the cache or builds it through the source's outline callback. Each callback
// points the font's outlineTarget at the caller's path for one call, so the font object is changed
// while a glyph is being outlined.
bool MissesUpdateRect(const Graphics& graphics, const IntRect& r) {
    IntRect visible;
    return !IntersectRect(&visible, graphics.updateRect, r);
}

// The result of RenderGlyph is dropped and true returned, so a glyph that yields nothing comes
// back as an empty path. The old target is put back because the path is a local of PlaceGlyphMask
// and dies before the font does.
bool AppendTrueTypeOutline(void* font, uint32_t glyph, Path& outline) {
    auto* tt = static_cast<TrueTypeFont*>(font);
    Path* previous = tt->outlineTarget;
    tt->outlineTarget = &outline;
    Matrix identity;
    tt->RenderGlyph(glyph, identity, false, nullptr, nullptr);
    tt->outlineTarget = previous;
    return true;
}

bool AppendPostScriptOutline(void* font, uint32_t glyph, Path& outline) {
    auto* ps = static_cast<PostScriptFont*>(font);
    Path* previous = ps->outlineTarget;
    ps->outlineTarget = &outline;
    const bool appended = ps->AppendGlyphOutline(glyph);
    ps->outlineTarget = previous;
    return appended;
}

}  // namespace

void PlaceGlyphMask(const GlyphSource& source, uint32_t glyph, Brush* brush, Graphics* graphics) {
    GlyphCache* cache = TheGlyphCache();
    if (!cache || !brush || !graphics) return;
    // The matrix given to the cache has no translation, so one mask serves a glyph wherever it is
    // drawn. The origin is floored to whole pixels: a dx of 10.75 places the mask from pixel 10.
    Matrix m = source.matrix;
    m.SetTranslation(0, 0);
    const int32_t tx = FixedFloor(source.matrix.dx), ty = FixedFloor(source.matrix.dy);

    MaskBitmap* mask = nullptr;
    IntRect units{0, 0, 0, 0};
    IntRect r;
    bool owned = false;  // a mask the cache could not take, drawn once and dropped
    if (cache->Lookup(GlyphUse::Placement, source.cacheName, glyph, source.sizeKey, m, &mask,
                      &units)) {
        const IntRect b = m.TransformedBounds(units);
        r = IntRect{tx + b.x, ty + b.y, mask->width, mask->height};
        if (MissesUpdateRect(*graphics, r)) return;
    } else {
        Path outline;
        if (!outline.IsValid() || !source.appendOutline(source.font, glyph, outline)) return;
        units = outline.bounds;
        const IntRect b = m.TransformedBounds(units);
        r = IntRect{tx + b.x, ty + b.y, b.width, b.height};
        // Tested before the mask is built: a glyph outside the update rectangle costs its outline
        // only, and nothing is cached for it.
        if (MissesUpdateRect(*graphics, r)) return;
        mask = BuildGlyphMask(outline, m, b);
        if (!mask) return;
        r = IntRect{tx + b.x, ty + b.y, mask->width, mask->height};
        owned = !cache->Insert(GlyphUse::Placement, source.cacheName, glyph, source.sizeKey, m,
                               mask, units);
    }
    graphics->ReadBackRect(r);
    DrawCoverage(graphics, mask, r.x, r.y, brush);
    if (graphics->hdc && graphics->dibBacked) graphics->FlushRect(r.x, r.y, r.width, r.height);
    if (owned) Delete(mask);
}

void DrawSingleGlyph(TrueTypeFont& font, uint32_t glyph, const Matrix& matrix, Brush* brush,
                     Graphics* graphics) {
    if (glyph >= font.numGlyphs) return;
    const char16_t* name = font.familyName ? font.familyName : font.secondName;
    if (!name || font.emHeight <= 0) return;
    GlyphSource source{name, font.size, matrix, AppendTrueTypeOutline, &font};
    // An emHeight of 2048 gives a factor of 1/2048. With a matrix scale of 16, a point at 1024
    // units then lands 8 pixels from the origin. Prepending makes this factor act on the points
    // before the caller's matrix.
    const Fixed s = FixedDiv(kFixedOne, font.emHeight);
    source.matrix.Scale(s, s, MatrixOrderPrepend);
    PlaceGlyphMask(source, glyph, brush, graphics);
}

void DrawSingleGlyph(PostScriptFont& font, uint32_t glyph, const Matrix& matrix, Brush* brush,
                     Graphics* graphics) {
    if (glyph < 1 || glyph >= font.glyphCount || !font.familyName) return;
    GlyphSource source{font.familyName, 0, matrix, AppendPostScriptOutline, &font};
    const Fixed* f = font.topDict.fontMatrix;
    source.matrix.Multiply(Matrix(f[0], f[1], f[2], f[3], f[4], f[5]), MatrixOrderPrepend);
    PlaceGlyphMask(source, glyph, brush, graphics);
}

}  // namespace kx5
