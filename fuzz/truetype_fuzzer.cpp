// TrueType fonts from memory: load, map every character, outline every glyph through both
// KXGdipGetGlyphOutline formats and by index, draw a short string and place a few glyphs.
#include <cstdint>
#include <vector>

#include "api/Handles.h"
#include "fonts/CmapFormat4.h"
#include "fonts/FontFile.h"
#include "fonts/GlyphPlacement.h"
#include "fonts/TrueTypeFont.h"
#include "foundation/Memory.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/Path.h"

using namespace kx5;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Started library;
    if (!library.ok) return 0;
    Font* font = CreateFontFromData(nullptr, data, size);
    if (!font) return 0;
    if (!font->isTrueType) {
        Delete(font);
        return 0;
    }
    auto* tt = static_cast<TrueTypeFont*>(font);
    if (!tt->familyName && !tt->secondName) tt->SetFamilyName(u"Fuzz");
    tt->unit = UnitPixel;
    tt->size = FixedFromInt(13);

    // Every character code the subtables map, with the codes next to their ranges and a
    // sample of the rest; the first code of every glyph is kept.
    std::vector<bool> codes(0x10001, false);
    for (uint32_t code = 0; code <= 0x10000; code += 61) codes[code] = true;
    for (uint32_t code = 0; code < 0x100; ++code) codes[code] = codes[0xF000 + code] = true;
    for (uint32_t i = 0; i < tt->numCmapSubtables && tt->cmapSubtables; ++i) {
        const CmapSubtable* table = tt->cmapSubtables[i];
        if (!table || table->format != 4) continue;
        const auto* f4 = static_cast<const CmapFormat4*>(table);
        for (uint32_t s = 0; s < f4->segCountX2 / 2u; ++s) {
            const uint32_t first = f4->startCode[s], last = f4->endCode[s];
            codes[first ? first - 1 : 0] = codes[last + 1] = true;
            for (uint32_t code = first; code <= last; ++code) codes[code] = true;
        }
    }
    std::vector<int32_t> firstCode(tt->numGlyphs + 1u, -1);
    for (uint32_t code = 0; code <= 0x10000; ++code) {
        if (!codes[code]) continue;
        const int32_t glyph = tt->CharToGlyph(code);
        if (glyph >= 0 && glyph <= tt->numGlyphs && firstCode[glyph] < 0) firstCode[glyph] = code;
    }
    tt->CharToGlyph(0xFFFFFFFFu);

    GpFont* handle = ToHandle(font);
    std::vector<uint8_t> buffer;
    for (int32_t code : firstCode) {
        if (code < 0) continue;
        GLYPHMETRICS metrics;
        KXGdipGetGlyphOutline(handle, uint32_t(code), GGO_METRICS, &metrics, 0, nullptr, nullptr);
        const UINT need =
            KXGdipGetGlyphOutline(handle, uint32_t(code), GGO_NATIVE, &metrics, 0, nullptr, nullptr);
        if (need == GDI_ERROR || need == 0 || need > (1u << 24)) continue;
        buffer.assign(need, 0);
        KXGdipGetGlyphOutline(handle, uint32_t(code), GGO_NATIVE, &metrics, need, buffer.data(),
                              nullptr);
        KXGdipGetGlyphOutline(handle, uint32_t(code), GGO_NATIVE, &metrics, need / 2,
                              buffer.data(), nullptr);
    }

    // Every glyph by index, also the one past the end, as a path in font units.
    Path outline;
    tt->outlineTarget = &outline;
    for (uint32_t glyph = 0; glyph <= tt->numGlyphs; ++glyph) {
        Matrix identity;
        tt->RenderGlyph(glyph, identity, glyph & 1, nullptr, nullptr);
        if (outline.PointCount() > 100000) outline.Reset();
    }
    tt->outlineTarget = nullptr;

    fuzz::Canvas canvas(96, 40);
    fuzz::SolidInk ink;
    if (canvas.g && ink.solid) {
        const FixedRect box{FixedFromInt(2), FixedFromInt(1), 0, 0};
        KXGdipDrawString(canvas.g, u"Hg fi\nAV\u00e9\u20ac", -1, handle, &box, nullptr, ink.brush());
        const INT advances[4] = {5, -3, 40, 0};
        const INT rect[4] = {0, 0, 60, 30};
        KXGdipExtTextOut(canvas.g, handle, 3, 4, 0, rect, u"Wo.y", 4, advances, ink.brush());
        // A few glyphs placed by index with a rotating, shearing matrix.
        const Matrix em(FixedFromInt(20), FixedFromInt(5), FixedFromInt(-4), FixedFromInt(-18),
                        FixedFromInt(30), FixedFromInt(30));
        for (uint32_t glyph = 0; glyph < 8 && glyph <= tt->numGlyphs; ++glyph)
            DrawSingleGlyph(*tt, glyph, em, ToObject(ink.brush()), ToObject(canvas.g));
    }
    Delete(font);
    return 0;
}
