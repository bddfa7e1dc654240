// The body of the CFF and Type 1 targets: the data added as a resource font and selected, then
// every glyph placed by code (the encoding), by SID (the charset) and by name, and every
// charstring run into a path.
#pragma once

#include <cstdint>
#include <string>

#include "fonts/CffStandardTables.h"
#include "fonts/PostScriptFont.h"
#include "fonts/ResourceFontList.h"
#include "fuzz/FuzzSupport.h"
#include "geometry/Path.h"

namespace kx5::fuzz {

inline void PlacePostScriptGlyphs(const uint8_t* data, size_t size) {
    Started library;
    // The size is passed on as an INT, so anything above INT32_MAX is turned away before the cast.
    if (!library.ok || size > size_t(INT32_MAX)) return;
    const char16_t* name = u"FuzzPostScript";
    if (KXGdipAddFontResourceMemory(data, name, INT(size)) != Ok) return;
    if (!KXGdipSelectFont(name)) return;
    Font* font = SelectedResourceFont();
    // Only a font that is not TrueType may be cast to PostScriptFont below.
    if (!font || font->isTrueType) {
        KXGdipRemoveFontResource(name);
        return;
    }
    auto* ps = static_cast<PostScriptFont*>(font);

    Canvas canvas(64, 64);
    SolidInk ink;
    GpMatrix* em = nullptr;
    KXGdipCreateMatrix2(FixedFromInt(40), FixedFromInt(3), FixedFromInt(-2), FixedFromInt(-36),
                        FixedFromInt(12), FixedFromInt(50), &em);
    if (canvas.g && ink.solid && em) {
        for (uint32_t code = 0; code < 256; ++code)
            KXGdipPlaceGlyph(canvas.g, UINT16(code), em, ink.brush(), 2);
        // Codes just past the one-byte range and at the ends of the 16-bit range, which a
        // 256-entry encoding does not cover.
        for (UINT16 code : {256, 0x7FFF, 0xFFFF}) KXGdipPlaceGlyph(canvas.g, code, em, ink.brush(), 2);
        // The font's own strings are numbered after the standard ones; the extra 2 carries the
        // loop past the last of them. The 0xFFFF bound keeps the UINT16 cast from wrapping.
        const uint32_t sids = kCffStandardStringCount + ps->stringCount + 2;
        for (uint32_t sid = 0; sid < sids && sid <= 0xFFFF; ++sid)
            KXGdipPlaceGlyph(canvas.g, UINT16(sid), em, ink.brush(), 1);
        KXGdipPlaceGlyph(canvas.g, 0xFFFF, em, ink.brush(), 1);
        KXGdipPlaceGlyph(canvas.g, 'A', em, ink.brush(), 0);
        for (const char* standard : kCffStandardStrings)
            KXGdipPlaceGlyphName(canvas.g, standard, em, ink.brush());
        for (uint32_t i = 0; i < ps->stringCount && ps->stringData; ++i) {
            const ByteString& s = ps->stringData[i];
            // The copy adds the terminator that c_str() needs; a NUL inside the string ends the
            // name early.
            const std::string own(reinterpret_cast<const char*>(s.bytes), s.length);
            KXGdipPlaceGlyphName(canvas.g, own.c_str(), em, ink.brush());
        }
        KXGdipPlaceGlyphName(canvas.g, "", em, ink.brush());
        KXGdipPlaceGlyphName(canvas.g, std::string(300, 'a').c_str(), em, ink.brush());
    }
    if (em) KXGdipDeleteMatrix(em);

    Path outline;
    ps->outlineTarget = &outline;
    // The loop includes glyphCount itself, one past the last glyph, to try the index check.
    for (uint32_t glyph = 0; glyph <= ps->glyphCount && glyph <= 0x10000; ++glyph) {
        ps->AppendGlyphOutline(glyph);
        // Outlines pile up in the one path, so it is emptied once it grows large.
        if (outline.PointCount() > 100000) outline.Reset();
    }
    // The font must let go of the local path before that goes out of scope.
    ps->outlineTarget = nullptr;
    KXGdipRemoveFontResource(name);
}

}  // namespace kx5::fuzz
