/* measure_text: labels centred and right-aligned in boxes by their measured size.
 *
 *   measure_text FONT-FOLDER [out.bmp]  (measure_text.bmp by default)
 *   e.g. measure_text /usr/share/fonts/truetype/dejavu
 *
 * The fonts of FONT-FOLDER are registered as text.c does. KXGdipMeasureString gives the box
 * KXGdipDrawString's text covers, with the same layout; measured from a 0 x 0 layout box at
 * x = 0, a label is centred in a box of width W at x = (W - box width) / 2 - box x, and
 * right-aligned at W - box width - box x, rounded to whole pixels. Each panel is framed and
 * the label's measured box outlined in a light colour. */
#include <kx5gdip.h>
#include <stdio.h>
#include <string.h>

#define FONTS_KEY u"Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Fonts"
#define INSTALLED_KEY u"Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Installed"
#define I(n) KXFixedFromInt(n)

enum { W = 320, H = 150, PANEL_W = 300, PANEL_H = 40 };

static DWORD Units(const WCHAR* s) { /* bytes of a string with its NUL */
    DWORD n = 0;
    while (s[n]) ++n;
    return (n + 1) * (DWORD)sizeof(WCHAR);
}

/* Registers every *.ttf file of the device root (see text.c); returns how many. */
static int RegisterFolder(void) {
    HKEY fonts = NULL, installed = NULL;
    if (KXRegCreateKeyExW(HKEY_LOCAL_MACHINE, FONTS_KEY, 0, NULL, 0, KEY_ALL_ACCESS, NULL,
                          &fonts, NULL) != ERROR_SUCCESS ||
        KXRegCreateKeyExW(HKEY_LOCAL_MACHINE, INSTALLED_KEY, 0, NULL, 0, KEY_ALL_ACCESS, NULL,
                          &installed, NULL) != ERROR_SUCCESS) {
        return 0;
    }
    int count = 0;
    WIN32_FIND_DATAW found;
    HANDLE find = KXFindFirstFileW(u"\\*.ttf", &found);
    for (BOOL more = find != INVALID_HANDLE_VALUE; more; more = KXFindNextFileW(find, &found)) {
        WCHAR path[MAX_PATH + 1] = {'\\'};
        memcpy(path + 1, found.cFileName, sizeof found.cFileName);
        const DWORD one = 1;
        if (KXRegSetValueExW(fonts, found.cFileName, 0, REG_SZ, (const BYTE*)path,
                             Units(path)) == ERROR_SUCCESS &&
            KXRegSetValueExW(installed, found.cFileName, 0, REG_DWORD, (const BYTE*)&one,
                             sizeof one) == ERROR_SUCCESS) {
            ++count;
        }
    }
    if (find != INVALID_HANDLE_VALUE) KXFindClose(find);
    KXRegCloseKey(installed);
    KXRegCloseKey(fonts);
    return count;
}

/* Draws label in the panel at (x, y): centred when centre is set, else right-aligned. */
static GpStatus Label(GpGraphics* g, GpFont* font, const WCHAR* label, INT x, INT y,
                      int centre, GpPen* frame, GpPen* outline, GpBrush* ink) {
    GpStatus s = KXGdipDrawRectangle(g, frame, I(x), I(y), I(PANEL_W), I(PANEL_H));
    FixedRect box;
    const FixedRect origin = {0, 0, 0, 0}; /* 0 x 0: unbounded */
    if (s == Ok) s = KXGdipMeasureString(g, label, -1, font, &origin, NULL, &box, NULL, NULL);
    if (s != Ok) return s;
    const Fixed room = I(PANEL_W) - box.width;
    const Fixed dx = I(KXFixedRound((centre ? room / 2 : room - I(4)) - box.x));
    const Fixed dy = I(KXFixedRound((I(PANEL_H) - box.height) / 2 - box.y));
    const FixedRect at = {I(x) + dx, I(y) + dy, 0, 0};
    FixedRect drawn;
    s = KXGdipMeasureString(g, label, -1, font, &at, NULL, &drawn, NULL, NULL);
    if (s == Ok)
        s = KXGdipDrawRectangle(g, outline, drawn.x, drawn.y, drawn.width - I(1),
                                drawn.height - I(1));
    if (s == Ok) s = KXGdipDrawString(g, label, -1, font, &at, NULL, ink);
    return s;
}

static GpStatus Draw(GpGraphics* g) {
    GpStatus s = KXGdipGraphicsClear(g, 0xFFFFFFFF);
    GpFontFamily* family = NULL;
    if (s == Ok) s = KXGdipCreateFontFamilyFromName(u"DejaVu Sans", NULL, &family);
    GpFont* font = NULL; /* the collection's own object: KXGdipDeleteFont releases nothing */
    if (s == Ok) s = KXGdipCreateFont(family, I(24), FontStyleRegular, UnitPixel, &font);
    GpSolidFill* ink = NULL;
    GpPen* frame = NULL;
    GpPen* outline = NULL;
    if (s == Ok) s = KXGdipCreateSolidFill(0xFF202830, &ink);
    if (s == Ok) s = KXGdipCreatePen1(0xFF808890, I(1), UnitPixel, &frame);
    if (s == Ok) s = KXGdipCreatePen1(0xFFB0D0F0, I(1), UnitPixel, &outline);
    if (s == Ok) s = Label(g, font, u"Centred", 10, 10, 1, frame, outline, (GpBrush*)ink);
    if (s == Ok) s = Label(g, font, u"AVATAR Tokyo", 10, 55, 1, frame, outline, (GpBrush*)ink);
    if (s == Ok) s = Label(g, font, u"Right: 42.50", 10, 100, 0, frame, outline, (GpBrush*)ink);
    KXGdipDeletePen(outline);
    KXGdipDeletePen(frame);
    KXGdipDeleteBrush((GpBrush*)ink);
    KXGdipDeleteFont(font);
    KXGdipDeleteFontFamily(family);
    return s;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: measure_text FONT-FOLDER [out.bmp]\n");
        return 2;
    }
    const char* out = argc > 2 ? argv[2] : "measure_text.bmp";
    KXSetDeviceRoot(argv[1]);
    const int registered = RegisterFolder();
    if (KXGdiplusStartup(NULL, NULL, NULL) != Ok) return 1;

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
    GpStatus s = KXGdipCreateFromHDC(dc, NULL, &g);
    if (s == Ok) s = Draw(g);
    KXGdipDeleteGraphics(g);
    const BOOL saved = s == Ok && KXSaveDCImage(dc, out);
    KXSelectObject(dc, old);
    KXDeleteObject(section);
    KXDeleteDC(dc);
    KXGdiplusShutdown(0);
    if (!saved) {
        fprintf(stderr, "measure_text: %s (status %d; %d fonts registered from %s)\n",
                s == FontFamilyNotFound ? "no DejaVu Sans among the fonts"
                : s == Ok               ? "cannot write the file"
                                        : "drawing failed",
                (int)s, registered, argv[1]);
        return 1;
    }
    printf("%s: %d fonts registered\n", out, registered);
    return 0;
}
