/* text: registers the fonts of a folder with the device and draws kerned text.
 *
 *   text FONT-FOLDER [out.bmp]  (text.bmp by default)
 *   e.g. text /usr/share/fonts/truetype/dejavu
 *
 * The installed font collection is built once, at the first KXGdiplusStartup, from the
 * device's "\Windows\*.TTF" files and from two registry keys under HKEY_LOCAL_MACHINE:
 * "...\GlyphBox\Fonts" maps a name to a font file's device path, and "...\GlyphBox\Installed"
 * maps the same name to the DWORD 1. This program makes FONT-FOLDER the device root, writes
 * both values for every *.ttf file in it, then starts the library and draws with DejaVu Sans
 * Bold. (A family name can stand for several files of one style: with fonts-dejavu-extra,
 * DejaVu Sans ExtraLight is a regular face of "DejaVu Sans" too. The bold face is one file.)
 * KXGdipDrawString places glyphs by their advances and the font's kerning pairs ("AV", "To"
 * close up); the second line is KXGdipExtTextOut with advances given by the caller, here a
 * fixed pitch, which replace both. */
#include <kx5gdip.h>
#include <stdio.h>
#include <string.h>

#define FONTS_KEY u"Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Fonts"
#define INSTALLED_KEY u"Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Installed"
#define I(n) KXFixedFromInt(n)

enum { W = 380, H = 110, SIZE = 36 };

static DWORD Units(const WCHAR* s) { /* bytes of a string with its NUL */
    DWORD n = 0;
    while (s[n]) ++n;
    return (n + 1) * (DWORD)sizeof(WCHAR);
}

/* Registers every *.ttf file of the device root; returns how many. */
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

static GpStatus Draw(GpGraphics* g) {
    static const WCHAR text[] = u"AVATAR Tokyo";
    GpStatus s = KXGdipGraphicsClear(g, 0xFFFFFFFF);
    GpFontFamily* family = NULL;
    if (s == Ok) s = KXGdipCreateFontFamilyFromName(u"DejaVu Sans", NULL, &family);
    GpFont* font = NULL; /* the collection's own object: KXGdipDeleteFont releases nothing */
    if (s == Ok) s = KXGdipCreateFont(family, I(SIZE), FontStyleBold, UnitPixel, &font);
    GpSolidFill* ink = NULL;
    if (s == Ok) s = KXGdipCreateSolidFill(0xFF202830, &ink);
    const FixedRect line = {I(10), I(8), 0, 0}; /* 0 x 0: no clip box */
    if (s == Ok) s = KXGdipDrawString(g, text, -1, font, &line, NULL, (GpBrush*)ink);
    if (s == Ok) {
        INT advances[sizeof text / sizeof text[0]];
        for (size_t i = 0; i < sizeof text / sizeof text[0]; ++i) advances[i] = SIZE * 3 / 4;
        const INT box[4] = {10, 64, 0, 0}; /* the box is (x, y, box[2], box[3]) */
        const INT ok = KXGdipExtTextOut(g, font, 10, 64, 0, box, text,
                                        (INT)(sizeof text / sizeof text[0]) - 1, advances,
                                        (GpBrush*)ink);
        if (ok != 1) s = ok;
    }
    KXGdipDeleteBrush((GpBrush*)ink);
    KXGdipDeleteFont(font);
    KXGdipDeleteFontFamily(family);
    return s;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: text FONT-FOLDER [out.bmp]\n");
        return 2;
    }
    const char* out = argc > 2 ? argv[2] : "text.bmp";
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
        fprintf(stderr, "text: %s (status %d; %d fonts registered from %s)\n",
                s == FontFamilyNotFound ? "no DejaVu Sans among the fonts"
                : s == Ok               ? "cannot write the file"
                                        : "drawing failed",
                (int)s, registered, argv[1]);
        return 1;
    }
    printf("%s: %d fonts registered\n", out, registered);
    return 0;
}
