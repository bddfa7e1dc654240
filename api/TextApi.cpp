// Glyph placement and text exports.
#include "api/Handles.h"
#include "fonts/GlyphPlacement.h"
#include "fonts/PostScriptFont.h"
#include "fonts/ResourceFontList.h"
#include "fonts/TextMeasure.h"
#include "fonts/TextRun.h"
#include "fonts/TrueTypeFont.h"
#include "geometry/Matrix.h"
#include "graphics/Graphics.h"

using kx5::Font;
using kx5::PostScriptFont;
using kx5::TrueTypeFont;

namespace {

// How KXGdipPlaceGlyph reads its code: as a glyph number, as an identifier looked up with
// SidToGlyph, or as a character code. Not every mode has an effect for both kinds of font.
enum : INT { kModeGlyphIndex = 0, kModeCharset = 1, kModeCharacter = 2 };

}  // namespace

extern "C" {

GpStatus KXGdipPlaceGlyph(GpGraphics* graphics, UINT16 code, const GpMatrix* matrix,
                          GpBrush* brush, INT mode) {
    kx5::Graphics* g = ToObject(graphics);
    const kx5::Matrix* m = ToObject(matrix);
    kx5::Brush* b = ToObject(brush);
    if (!g || !m || !b) return InvalidParameter;
    Font* font = kx5::SelectedResourceFont();
    // All arguments were valid at this point; what is lacking is a selected resource font, hence a
    // different status from the one above.
    if (!font) return GenericError;
    const kx5::Matrix copy = *m;
    if (font->isTrueType) {
        auto* tt = static_cast<TrueTypeFont*>(font);
        // -1 means that no glyph was chosen. It cannot clash with a real code, which lies in 0 to
        // 65535. kModeCharset and unknown modes leave it at -1, so a TrueType font then draws
        // nothing and the call still returns Ok.
        int32_t glyph = -1;
        if (mode == kModeGlyphIndex) glyph = code;
        // The mask keeps the low 16 bits, so the result is never negative and always passes the
        // test below. A lookup that gives 0 is therefore still handed on as glyph 0.
        if (mode == kModeCharacter) glyph = tt->CharToGlyph(code) & 0xFFFF;
        if (glyph >= 0) kx5::DrawSingleGlyph(*tt, uint32_t(glyph), copy, b, g);
    } else {
        auto* ps = static_cast<PostScriptFont*>(font);
        uint32_t glyph = 0;  // .notdef: never drawn
        if (mode == kModeCharset) glyph = ps->SidToGlyph(code);
        if (mode == kModeCharacter) glyph = ps->CodeToGlyph(code);
        // Called in every mode, unlike the TrueType branch. kModeGlyphIndex and unknown modes
        // arrive here with glyph 0, so for these fonts a direct glyph number has no effect.
        kx5::DrawSingleGlyph(*ps, glyph, copy, b, g);
    }
    return Ok;
}

GpStatus KXGdipPlaceGlyphName(GpGraphics* graphics, const char* glyphName,
                              const GpMatrix* matrix, GpBrush* brush) {
    kx5::Graphics* g = ToObject(graphics);
    const kx5::Matrix* m = ToObject(matrix);
    kx5::Brush* b = ToObject(brush);
    if (!g || !glyphName || !m || !b) return InvalidParameter;
    Font* font = kx5::SelectedResourceFont();
    // Lookup by name exists only on PostScriptFont. A selected TrueType font gives the same
    // GenericError as no font at all, and this test is also what makes the cast below valid.
    if (!font || font->isTrueType) return GenericError;
    auto* ps = static_cast<PostScriptFont*>(font);
    kx5::DrawSingleGlyph(*ps, ps->NameToGlyph(glyphName), *m, b, g);
    return Ok;
}

// Fonts and brushes are not changed by drawing; the font's outline target is scratch.
GpStatus KXGdipDrawString(GpGraphics* graphics, const WCHAR* string, INT length,
                          const GpFont* font, const FixedRect* layoutRect, const GpStringFormat*,
                          const GpBrush* brush) {
    kx5::Graphics* g = ToObject(graphics);
    Font* f = ToObject(font);
    kx5::Brush* b = ToObject(brush);
    if (!g || !string || !f || !layoutRect || !b) return InvalidParameter;
    // The null argument is the place for caller-supplied advances, which only KXGdipExtTextOut
    // passes on.
    return kx5::DrawTextInBox(g, f, string, length, *layoutRect, nullptr, b);
}

// A null font draws nothing and succeeds; a font handle that is not live is refused.
INT KXGdipExtTextOut(GpGraphics* graphics, GpFont* font, INT x, INT y, UINT, const INT* rect,
                     const WCHAR* string, INT count, const INT* advances, GpBrush* brush) {
    kx5::Graphics* g = ToObject(graphics);
    kx5::Brush* b = ToObject(brush);
    // The result is an INT and not a GpStatus: 1 stands for done, while a refused argument comes
    // back as the number of InvalidParameter.
    if (!g || !rect || !string || !b) return InvalidParameter;
    // This must come before ToObject, after which a null font and a dead handle would look alike.
    // It also comes after the other checks, so a null font together with a null string is still
    // refused.
    if (!font) return 1;
    Font* f = ToObject(font);
    if (!f) return InvalidParameter;
    // Only the size is taken from rect; the origin comes from x and y, and rect[0] and rect[1] are
    // not read. With x = 10, y = 20 and rect = {0, 0, 200, 50}, the box starts at (10, 20) and is
    // 200 wide and 50 high. rect must hold at least four values.
    const FixedRect box{kx5::FixedFromInt(x), kx5::FixedFromInt(y), kx5::FixedFromInt(rect[2]),
                        kx5::FixedFromInt(rect[3])};
    kx5::DrawTextInBox(g, f, string, count, box, advances, b);
    return 1;
}

GpStatus KXGdipMeasureString(GpGraphics* graphics, const WCHAR* string, INT length,
                             const GpFont* font, const FixedRect* layoutRect,
                             const GpStringFormat*, FixedRect* boundingBox,
                             INT* codepointsFitted, INT* linesFilled) {
    kx5::Graphics* g = ToObject(graphics);
    Font* f = ToObject(font);
    if (!g || !string || !f || !layoutRect || !boundingBox) return InvalidParameter;
    // The font's outline target is scratch, as in drawing.
    if (!f->isTrueType) return NotTrueTypeFont;
    // A font whose em height is zero or negative is turned away before any measuring starts.
    if (f->emHeight <= 0) return GenericError;
    kx5::StringMeasure measure{};
    const GpStatus status =
        kx5::MeasureGlyphRun(*static_cast<TrueTypeFont*>(f), string, length, *layoutRect,
                             g->worldTransform, &measure);
    // Results go into a local first, so a failed measurement leaves all the caller's outputs
    // unchanged.
    if (status != Ok) return status;
    *boundingBox = measure.box;
    // These two outputs may be null, unlike boundingBox. The value is a count of code units, so a
    // character stored as a surrogate pair counts as two.
    if (codepointsFitted) *codepointsFitted = measure.codeUnitsFitted;
    if (linesFilled) *linesFilled = measure.linesFilled;
    return Ok;
}

GpStatus KXGdipGetStringAdvances(GpGraphics* graphics, const WCHAR* string, INT length,
                                 const GpFont* font, Fixed* advances) {
    Font* f = ToObject(font);
    // The context only has to be live here. Its world transform is not passed on, unlike in
    // KXGdipMeasureString.
    if (!ToObject(graphics) || !string || !f || !advances) return InvalidParameter;
    if (!f->isTrueType) return NotTrueTypeFont;
    if (f->emHeight <= 0) return GenericError;
    // No array size is passed, so the caller must provide room for every advance of the string.
    // The cast relies on the isTrueType test above.
    return kx5::StringAdvances(*static_cast<TrueTypeFont*>(f), string, length, advances);
}

}  // extern "C"
