/* type1: places glyphs of a Type 1 font one by one.
 *
 *   type1 [out.bmp]             (type1.bmp by default)
 *
 * Needs fonts-urw-base35: the installed device root's "\Windows\" folder links its .t1 files.
 * KXGdipAddFontResource loads a font file (TrueType, OpenType CFF or Type 1) into the
 * resource font list under a name of your choice; KXGdipSelectFont picks the font that
 * KXGdipPlaceGlyph and KXGdipPlaceGlyphName draw with. The list owns its fonts until
 * KXGdipRemoveFontResource, also across KXGdiplusShutdown.
 *
 * Each glyph gets a matrix that maps the font's em square to device pixels; its translation
 * is the glyph origin (on the baseline). y points down on the device and up in the font, so
 * the em is scaled by (size, -size). NimbusMonoPS is fixed pitch: every advance is 600/1000
 * of the em. */
#include <kx5gdip.h>
#include <stdio.h>
#include <string.h>

enum { W = 360, H = 110, SIZE = 36 };

/* Places one glyph, by character code (name NULL) or by glyph name, at pen x, baseline y. */
static GpStatus Place(GpGraphics* g, GpBrush* ink, unsigned char code, const char* name,
                      Fixed x, int y) {
    GpMatrix* em = NULL;
    GpStatus s = KXGdipCreateMatrix2(KXFixedFromInt(SIZE), 0, 0, KXFixedFromInt(-SIZE), x,
                                     KXFixedFromInt(y), &em);
    /* Mode 2: the code goes through the font's encoding (mode 1 would take a charset index). */
    if (s == Ok) s = name ? KXGdipPlaceGlyphName(g, name, em, ink)
                          : KXGdipPlaceGlyph(g, code, em, ink, 2);
    KXGdipDeleteMatrix(em);
    return s;
}

static GpStatus Draw(GpGraphics* g) {
    const Fixed advance = KXFixedFromRatio(600 * SIZE, 1000);
    GpStatus s = KXGdipGraphicsClear(g, 0xFFFFFFFF);
    GpSolidFill* ink = NULL;
    if (s == Ok) s = KXGdipCreateSolidFill(0xFF203070, &ink);
    /* By character code, through the encoding. */
    const char* text = "Type 1 {ok}";
    Fixed x = KXFixedFromInt(10);
    for (size_t i = 0; s == Ok && text[i]; ++i, x += advance)
        s = Place(g, (GpBrush*)ink, (unsigned char)text[i], NULL, x, 44);
    /* By PostScript glyph name: also glyphs the encoding does not reach. */
    const char* names[] = {"Aring", "germandbls", "Eth", "thorn", "section", "paragraph",
                           "daggerdbl", "guillemotleft", "ae", "guillemotright"};
    x = KXFixedFromInt(10);
    for (size_t i = 0; s == Ok && i < sizeof names / sizeof names[0]; ++i, x += advance)
        s = Place(g, (GpBrush*)ink, 0, names[i], x, 94);
    KXGdipDeleteBrush((GpBrush*)ink);
    return s;
}

int main(int argc, char** argv) {
    const char* out = argc > 1 ? argv[1] : "type1.bmp";
    if (KXGdiplusStartup(NULL, NULL, NULL) != Ok) return 1;
    GpStatus s = KXGdipAddFontResource(u"\\Windows\\NimbusMonoPS-Regular.t1", u"Mono");
    if (s != Ok || !KXGdipSelectFont(u"Mono")) {
        fprintf(stderr, "type1: cannot load \\Windows\\NimbusMonoPS-Regular.t1 (status %d); "
                        "is fonts-urw-base35 installed?\n", (int)s);
        KXGdiplusShutdown(0);
        return 1;
    }

    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = W;
    info.bmiHeader.biHeight = -H;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    HDC dc = KXCreateCompatibleDC(NULL);
    void* bits = NULL;
    HBITMAP section = KXCreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    HGDIOBJ old = KXSelectObject(dc, section);
    GpGraphics* g = NULL;
    s = KXGdipCreateFromHDC(dc, NULL, &g);
    if (s == Ok) s = Draw(g);
    KXGdipDeleteGraphics(g);
    const BOOL saved = s == Ok && KXSaveDCImage(dc, out);
    KXSelectObject(dc, old);
    KXDeleteObject(section);
    KXDeleteDC(dc);
    KXGdipRemoveFontResource(u"Mono");
    KXGdiplusShutdown(0);
    if (!saved) {
        fprintf(stderr, "type1: %s (status %d)\n",
                s == Ok ? "cannot write the file" : "drawing failed", (int)s);
        return 1;
    }
    printf("%s\n", out);
    return 0;
}
