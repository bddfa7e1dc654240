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

enum : INT { kModeGlyphIndex = 0, kModeCharset = 1, kModeCharacter = 2 };

}  // namespace

extern "C" {

GpStatus KXGdipPlaceGlyph(GpGraphics* graphics, UINT16 code, const GpMatrix* matrix,
                          GpBrush* brush, INT mode) {
    if (!graphics || !matrix || !brush) return InvalidParameter;
    Font* font = kx5::SelectedResourceFont();
    if (!font) return GenericError;
    const kx5::Matrix copy = *ToObject(matrix);
    if (font->isTrueType) {
        auto* tt = static_cast<TrueTypeFont*>(font);
        int32_t glyph = -1;
        if (mode == kModeGlyphIndex) glyph = code;
        if (mode == kModeCharacter) glyph = tt->CharToGlyph(code) & 0xFFFF;
        if (glyph >= 0)
            kx5::DrawSingleGlyph(*tt, uint32_t(glyph), copy, ToObject(brush), ToObject(graphics));
    } else {
        auto* ps = static_cast<PostScriptFont*>(font);
        uint32_t glyph = 0;  // .notdef: never drawn
        if (mode == kModeCharset) glyph = ps->SidToGlyph(code);
        if (mode == kModeCharacter) glyph = ps->CodeToGlyph(code);
        kx5::DrawSingleGlyph(*ps, glyph, copy, ToObject(brush), ToObject(graphics));
    }
    return Ok;
}

GpStatus KXGdipPlaceGlyphName(GpGraphics* graphics, const char* glyphName,
                              const GpMatrix* matrix, GpBrush* brush) {
    if (!graphics || !glyphName || !matrix || !brush) return InvalidParameter;
    Font* font = kx5::SelectedResourceFont();
    if (!font || font->isTrueType) return GenericError;
    auto* ps = static_cast<PostScriptFont*>(font);
    kx5::DrawSingleGlyph(*ps, ps->NameToGlyph(glyphName), *ToObject(matrix), ToObject(brush),
                         ToObject(graphics));
    return Ok;
}

GpStatus KXGdipDrawString(GpGraphics* graphics, const WCHAR* string, INT length,
                          const GpFont* font, const FixedRect* layoutRect, const GpStringFormat*,
                          const GpBrush* brush) {
    if (!graphics || !string || !font || !layoutRect || !brush) return InvalidParameter;
    // Fonts and brushes are not changed by drawing; the font's outline target is scratch.
    return kx5::DrawTextInBox(ToObject(graphics), const_cast<Font*>(ToObject(font)), string,
                              length, *layoutRect, nullptr,
                              const_cast<kx5::Brush*>(ToObject(brush)));
}

INT KXGdipExtTextOut(GpGraphics* graphics, GpFont* font, INT x, INT y, UINT, const INT* rect,
                     const WCHAR* string, INT count, const INT* advances, GpBrush* brush) {
    if (!graphics || !rect || !string || !brush) return InvalidParameter;
    if (!font) return 1;
    const FixedRect box{kx5::FixedFromInt(x), kx5::FixedFromInt(y), kx5::FixedFromInt(rect[2]),
                        kx5::FixedFromInt(rect[3])};
    kx5::DrawTextInBox(ToObject(graphics), ToObject(font), string, count, box, advances,
                       ToObject(brush));
    return 1;
}

GpStatus KXGdipMeasureString(GpGraphics* graphics, const WCHAR* string, INT length,
                             const GpFont* font, const FixedRect* layoutRect,
                             const GpStringFormat*, FixedRect* boundingBox,
                             INT* codepointsFitted, INT* linesFilled) {
    if (!graphics || !string || !font || !layoutRect || !boundingBox) return InvalidParameter;
    // The font's outline target is scratch, as in drawing.
    Font* f = const_cast<Font*>(ToObject(font));
    if (!f->isTrueType) return NotTrueTypeFont;
    if (f->emHeight <= 0) return GenericError;
    kx5::StringMeasure measure{};
    const GpStatus status =
        kx5::MeasureGlyphRun(*static_cast<TrueTypeFont*>(f), string, length, *layoutRect,
                             ToObject(graphics)->worldTransform, &measure);
    if (status != Ok) return status;
    *boundingBox = measure.box;
    if (codepointsFitted) *codepointsFitted = measure.codeUnitsFitted;
    if (linesFilled) *linesFilled = measure.linesFilled;
    return Ok;
}

GpStatus KXGdipGetStringAdvances(GpGraphics* graphics, const WCHAR* string, INT length,
                                 const GpFont* font, Fixed* advances) {
    if (!graphics || !string || !font || !advances) return InvalidParameter;
    Font* f = const_cast<Font*>(ToObject(font));
    if (!f->isTrueType) return NotTrueTypeFont;
    if (f->emHeight <= 0) return GenericError;
    return kx5::StringAdvances(*static_cast<TrueTypeFont*>(f), string, length, advances);
}

}  // extern "C"
