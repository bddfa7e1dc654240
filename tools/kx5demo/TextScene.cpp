// The "text" scene: the installed DejaVu families at several sizes and styles, kerned pairs,
// a paragraph of lines cut by its layout box, rotated and stretched text, and text painted
// with a hatch and a gradient brush. A family that is not installed is left out.
#include "Scene.h"

namespace kx5demo {

namespace {

constexpr Fixed I(int v) { return FixedInt(v); }

constexpr ARGB kInk = 0xFF202830, kBoxPaper = 0xFFE8EEF4, kNavy = 0xFF203070;
constexpr ARGB kRed = 0xFFC02020, kGold = 0xFFF0C020, kTeal = 0xFF108080;

GpBrush* AsBrush(GpSolidFill* brush) { return reinterpret_cast<GpBrush*>(brush); }
GpBrush* AsBrush(GpHatch* brush) { return reinterpret_cast<GpBrush*>(brush); }
GpBrush* AsBrush(GpLineGradient* brush) { return reinterpret_cast<GpBrush*>(brush); }

// Draws text in family at size (pixels) and style with brush in the box (x, y, w, h).
GpStatus Text(GpGraphics* g, const WCHAR* family, int size, INT style, GpBrush* brush,
              const WCHAR* text, Fixed x, Fixed y, Fixed w = 0, Fixed h = 0) {
    GpFontFamily* fontFamily = nullptr;
    if (KXGdipCreateFontFamilyFromName(family, nullptr, &fontFamily) != Ok) return Ok;
    GpFont* font = nullptr;
    GpStatus status = KXGdipCreateFont(fontFamily, I(size), style, UnitPixel, &font);
    if (status == Ok) {
        const FixedRect box{x, y, w, h};
        status = KXGdipDrawString(g, text, -1, font, &box, nullptr, brush);
    }
    KXGdipDeleteFont(font);
    KXGdipDeleteFontFamily(fontFamily);
    return status == FontStyleNotFound ? Ok : status;
}

GpStatus Solid(ARGB colour, GpSolidFill** out) { return KXGdipCreateSolidFill(colour, out); }

// Only faces every DejaVu installation has and no other face of the family shares: where
// the extra DejaVu fonts are installed, their Oblique and ExtraLight faces count as regular
// faces of DejaVu Sans and DejaVu Sans Mono too.
GpStatus Samples(GpGraphics* g, GpBrush* ink) {
    StatusKeeper s;
    s = Text(g, u"DejaVu Serif", 12, FontStyleRegular, ink,
             u"DejaVu Serif 12: The quick brown fox jumps over the lazy dog. 0123456789", I(12),
             I(6));
    s = Text(g, u"DejaVu Serif", 16, FontStyleBold, ink,
             u"DejaVu Serif Bold 16: Sphinx of black quartz, judge my vow.", I(12), I(24));
    s = Text(g, u"DejaVu Sans Mono", 20, FontStyleBold, ink,
             u"Sans Mono Bold 20: {x = 42;} // fixed", I(12), I(46));
    s = Text(g, u"DejaVu Sans", 28, FontStyleBold, ink, u"Sans Bold 28: Hamburgefonstiv",
             I(12), I(74));
    // Kerned pairs.
    s = Text(g, u"DejaVu Sans", 56, FontStyleBold, ink, u"AV To Ta WAVE Yo", I(12), I(112));
    return s.status;
}

// Lines longer and more than the box holds: the box cuts them. The box is a clip in device
// pixels, so the paragraph is drawn untransformed with its box and size scaled to the target.
GpStatus Paragraph(GpGraphics* g, GpBrush* ink) {
    const int x = 12, y = 200, w = 300, h = 120;
    StatusKeeper s;
    GpSolidFill* paper = nullptr;
    s = Solid(kBoxPaper, &paper);
    if (!paper) return s.status;
    s = KXGdipFillRectangle(g, AsBrush(paper), I(x), I(y), I(w), I(h));
    KXGdipDeleteBrush(AsBrush(paper));
    Fixed sx = 0, sy = 0;
    DesignScale(&sx, &sy);
    GraphicsState state = 0;
    s = KXGdipSaveGraphics(g, &state);
    s = KXGdipResetWorldTransform(g);
    const auto scaled = [](int v, Fixed k) { return Fixed(int64_t(v) * k); };
    GpFontFamily* family = nullptr;
    if (KXGdipCreateFontFamilyFromName(u"DejaVu Serif", nullptr, &family) == Ok) {
        GpFont* font = nullptr;
        s = KXGdipCreateFont(family, scaled(18, sy), FontStyleRegular, UnitPixel, &font);
        const FixedRect box{scaled(x, sx), scaled(y, sy), scaled(w, sx), scaled(h, sy)};
        s = KXGdipDrawString(g,
                             u"A paragraph\n"
                             u"in a layout box: each line feed starts\n"
                             u"a new line at the box's left edge, and\n"
                             u"what runs past the box on the right or\n"
                             u"below it is cut off by the box, which is\n"
                             u"the clip while the text is drawn.\n"
                             u"This line is not seen at all.",
                             -1, font, &box, nullptr, ink);
        KXGdipDeleteFont(font);
        KXGdipDeleteFontFamily(family);
    }
    s = KXGdipRestoreGraphics(g, state);
    return s.status;
}

GpStatus Transformed(GpGraphics* g, GpBrush* ink, GpBrush* red) {
    StatusKeeper s;
    GraphicsState state = 0;
    s = KXGdipSaveGraphics(g, &state);
    s = KXGdipTranslateWorldTransform(g, I(372), I(336), MatrixOrderPrepend);
    s = KXGdipRotateWorldTransform(g, I(-30), MatrixOrderPrepend);
    s = Text(g, u"DejaVu Serif", 24, FontStyleBold, red, u"rotated by 30\u00B0", 0, 0);
    s = KXGdipRestoreGraphics(g, state);
    s = KXGdipSaveGraphics(g, &state);
    s = KXGdipTranslateWorldTransform(g, I(340), I(196), MatrixOrderPrepend);
    s = KXGdipScaleWorldTransform(g, I(2), FixedRatio(3, 4), MatrixOrderPrepend);
    s = Text(g, u"DejaVu Serif", 20, FontStyleRegular, ink, u"stretched", 0, 0);
    s = KXGdipRestoreGraphics(g, state);
    return s.status;
}

GpStatus Painted(GpGraphics* g) {
    StatusKeeper s;
    GpHatch* hatch = nullptr;
    s = KXGdipCreateHatchBrush(HatchStyleDiagonalCross, kNavy, kGold, &hatch);
    if (!hatch) return s.status;
    s = Text(g, u"DejaVu Sans", 72, FontStyleBold, AsBrush(hatch), u"Hatch", I(12), I(336));
    KXGdipDeleteBrush(AsBrush(hatch));
    const GpRect rect{240, 392, 360, 72};
    GpLineGradient* gradient = nullptr;
    s = KXGdipCreateLineBrushFromRectI(&rect, kTeal, kRed, LinearGradientModeHorizontal,
                                       WrapModeTile, &gradient);
    if (!gradient) return s.status;
    s = Text(g, u"DejaVu Sans", 64, FontStyleBold, AsBrush(gradient), u"Gradient", I(240),
             I(392));
    KXGdipDeleteBrush(AsBrush(gradient));
    return s.status;
}

}  // namespace

extern const std::vector<Probe> kTextProbes = {
    {300, 206, kBoxPaper & 0xFFFFFF},  // the paragraph box, right of its short first line
    {630, 470, 0xFFFFFF},
};

GpStatus DrawText(GpGraphics* graphics) {
    StatusKeeper s;
    GpSolidFill* ink = nullptr;
    GpSolidFill* red = nullptr;
    s = Solid(kInk, &ink);
    s = Solid(kRed, &red);
    if (s.status == Ok) s = Samples(graphics, AsBrush(ink));
    if (s.status == Ok) s = Paragraph(graphics, AsBrush(ink));
    if (s.status == Ok) s = Transformed(graphics, AsBrush(ink), AsBrush(red));
    if (s.status == Ok) s = Painted(graphics);
    KXGdipDeleteBrush(AsBrush(ink));
    KXGdipDeleteBrush(AsBrush(red));
    return s.status;
}

}  // namespace kx5demo
