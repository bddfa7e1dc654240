// The "postscript" scene: glyphs of an OpenType CFF font (NimbusSans-Regular.otf) and of a
// Type 1 font (NimbusRoman-Regular.t1) of fonts-urw-base35, placed one by one as resource
// fonts: by character code through the encoding, by glyph name, and through the charset.
// The two fonts are added from "\Windows\" of the device root; missing fonts fail the scene.
#include "Scene.h"

namespace kx5demo {

namespace {

constexpr ARGB kInk = 0xFF202830, kTeal = 0xFF108080, kNavy = 0xFF203070, kRed = 0xFFC02020;

GpBrush* AsBrush(GpSolidFill* brush) { return reinterpret_cast<GpBrush*>(brush); }

// A glyph to place: by name, or by code with a mode (1 charset, 2 encoding); its advance in
// font units (the fonts' widths, from their AFM files).
struct Glyph {
    const char* name;
    UINT16 code;
    INT mode;
    int advance;
};

// Places glyphs from the design point (x, y) at size pixels per em. Glyph placement works in
// device pixels, so the em square and the origin are scaled to the target here.
GpStatus Line(GpGraphics* g, const WCHAR* font, const std::vector<Glyph>& glyphs, int size,
              int x, int y, GpBrush* brush) {
    if (KXGdipSelectFont(font) == 0) return GenericError;
    Fixed sx = 0, sy = 0;
    DesignScale(&sx, &sy);
    StatusKeeper s;
    int64_t pen = int64_t(x) * 1000;  // in thousandths of a design pixel
    for (const Glyph& glyph : glyphs) {
        GpMatrix* em = nullptr;
        s = KXGdipCreateMatrix2(size * sx, 0, 0, -size * sy, Fixed(pen * sx / 1000), y * sy,
                                &em);
        if (!em) return s.status;
        s = glyph.name ? KXGdipPlaceGlyphName(g, glyph.name, em, brush)
                       : KXGdipPlaceGlyph(g, glyph.code, em, brush, glyph.mode);
        KXGdipDeleteMatrix(em);
        pen += int64_t(glyph.advance) * size;
    }
    return s.status;
}

// The characters of text through the encoding, with their advances.
std::vector<Glyph> ByCode(const char* text, const std::vector<int>& advances) {
    std::vector<Glyph> glyphs;
    for (size_t i = 0; text[i] && i < advances.size(); ++i)
        glyphs.push_back({nullptr, UINT16(uint8_t(text[i])), 2, advances[i]});
    return glyphs;
}

// The digits zero ... nine through the charset: their standard strings are SIDs 17 ... 26.
std::vector<Glyph> Digits(int advance) {
    std::vector<Glyph> glyphs;
    for (UINT16 sid = 17; sid <= 26; ++sid) glyphs.push_back({nullptr, sid, 1, advance});
    return glyphs;
}

const WCHAR kSans[] = u"kx5demo NimbusSans", kRoman[] = u"kx5demo NimbusRoman";

GpStatus Glyphs(GpGraphics* g, GpBrush* ink, GpBrush* teal, GpBrush* navy, GpBrush* red) {
    StatusKeeper s;
    // OpenType CFF: by code, by name, through the charset, and a large bullet by code.
    s = Line(g, kSans,
             ByCode("Hamburgefonstiv", {722, 556, 833, 556, 556, 333, 556, 556, 278, 556, 556,
                                        500, 278, 222, 500}),
             48, 20, 70, ink);
    s = Line(g, kSans,
             {{"Aring", 0, 0, 667}, {"ccedilla", 0, 0, 500}, {"eacute", 0, 0, 556},
              {"germandbls", 0, 0, 611}, {"ampersand", 0, 0, 667}, {"section", 0, 0, 556},
              {"fi", 0, 0, 500}, {"fl", 0, 0, 500}, {"oe", 0, 0, 944}, {"AE", 0, 0, 1000}},
             48, 20, 140, teal);
    s = Line(g, kSans, Digits(556), 36, 300, 340, ink);
    s = Line(g, kSans, {{nullptr, 0xB7, 2, 350}}, 160, 40, 440, navy);
    // Type 1: the same ways.
    s = Line(g, kRoman,
             ByCode("Sphinx of quartz", {556, 500, 500, 278, 500, 500, 250, 500, 333, 250, 500,
                                         500, 444, 333, 278, 444}),
             48, 20, 210, ink);
    s = Line(g, kRoman,
             {{"ampersand", 0, 0, 778}, {"section", 0, 0, 500}, {"paragraph", 0, 0, 453},
              {"daggerdbl", 0, 0, 500}, {"fi", 0, 0, 556}, {"fl", 0, 0, 556},
              {"oe", 0, 0, 722}, {"AE", 0, 0, 889}, {"germandbls", 0, 0, 500}},
             48, 20, 280, red);
    s = Line(g, kRoman, Digits(500), 36, 300, 400, ink);
    s = Line(g, kRoman, {{"bullet", 0, 0, 350}}, 160, 160, 440, red);
    return s.status;
}

}  // namespace

extern const std::vector<Probe> kPostScriptProbes = {
    {68, 385, kNavy & 0xFFFFFF},  // inside the OpenType bullet (50 ... 300 by 220 ... 470 units)
    {188, 387, kRed & 0xFFFFFF},  // inside the Type 1 bullet (41 ... 309 by 195 ... 463 units)
    {630, 470, 0xFFFFFF},
};

GpStatus DrawPostScript(GpGraphics* graphics) {
    StatusKeeper s;
    s = KXGdipAddFontResource(u"\\Windows\\NimbusSans-Regular.otf", kSans);
    s = KXGdipAddFontResource(u"\\Windows\\NimbusRoman-Regular.t1", kRoman);
    GpSolidFill* brushes[4] = {};
    const ARGB colours[4] = {kInk, kTeal, kNavy, kRed};
    for (int i = 0; i < 4; ++i) s = KXGdipCreateSolidFill(colours[i], &brushes[i]);
    if (s.status == Ok)
        s = Glyphs(graphics, AsBrush(brushes[0]), AsBrush(brushes[1]), AsBrush(brushes[2]),
                   AsBrush(brushes[3]));
    for (GpSolidFill* brush : brushes) KXGdipDeleteBrush(AsBrush(brush));
    KXGdipRemoveFontResource(kSans);
    KXGdipRemoveFontResource(kRoman);
    return s.status;
}

}  // namespace kx5demo
