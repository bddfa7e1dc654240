/* scale_bmp: loads a BMP file and draws it enlarged three times, by nearest neighbour and by
 * bilinear filtering, side by side.
 *
 *   scale_bmp in.bmp [out.bmp]  (scaled.bmp by default)
 *
 * The library opens files by device path ("\Images\logo.bmp"), inside the host folder that
 * stands for the device's root. This program makes the input's folder the root and opens the
 * file as "\name.bmp". */
#include <kx5gdip.h>
#include <stdio.h>
#include <string.h>

enum { SCALE = 3 };

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: scale_bmp in.bmp [out.bmp]\n");
        return 2;
    }
    const char* out = argc > 2 ? argv[2] : "scaled.bmp";

    /* Root = the input's folder; the device path is "\" and the file name (ASCII here). */
    char folder[MAX_PATH];
    const char* slash = strrchr(argv[1], '/');
    const char* name = slash ? slash + 1 : argv[1];
    const size_t folderLength = slash ? (size_t)(slash - argv[1]) : 1;
    if (folderLength >= sizeof folder || strlen(name) + 2 > MAX_PATH) return 2;
    memcpy(folder, slash ? argv[1] : ".", folderLength);
    folder[folderLength] = 0;
    KXSetDeviceRoot(folderLength ? folder : "/");
    WCHAR path[MAX_PATH] = {'\\'};
    for (size_t i = 0; name[i]; ++i) path[i + 1] = (WCHAR)(unsigned char)name[i];

    if (KXGdiplusStartup(NULL, NULL, NULL) != Ok) return 1;
    GpBitmap* bitmap = NULL;
    GpStatus s = KXGdipCreateBitmapFromFile(path, &bitmap);
    GpImage* image = (GpImage*)bitmap; /* a bitmap is an image; disposed below either way */

    /* The API has no size query for images: the size is read from the file's header
     * (biWidth and biHeight, little-endian at offsets 18 and 22). */
    int w = 0, h = 0;
    if (s == Ok) {
        unsigned char header[26];
        FILE* f = fopen(argv[1], "rb");
        if (!f || fread(header, 1, sizeof header, f) != sizeof header) s = Win32Error;
        if (f) fclose(f);
        if (s == Ok) {
            w = (int)((unsigned)header[18] | (unsigned)header[19] << 8 |
                      (unsigned)header[20] << 16 | (unsigned)header[21] << 24);
            h = (int)((unsigned)header[22] | (unsigned)header[23] << 8 |
                      (unsigned)header[24] << 16 | (unsigned)header[25] << 24);
            if (h < 0) h = -h; /* top-down rows */
            if (w < 1 || h < 1 || w > 1024 || h > 1024) s = InvalidParameter;
        }
    }
    if (s != Ok) {
        fprintf(stderr, "scale_bmp: cannot load %s (status %d)\n", argv[1], (int)s);
        KXGdipDisposeImage(image);
        KXGdiplusShutdown(0);
        return 1;
    }

    const int W = 2 * SCALE * w + 3, H = SCALE * h + 2;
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
    if (s == Ok) s = KXGdipGraphicsClear(g, 0xFF808080);
    if (s == Ok) s = KXGdipSetInterpolationMode(g, InterpolationModeNearestNeighbor);
    if (s == Ok) s = KXGdipDrawImageRectI(g, image, 1, 1, SCALE * w, SCALE * h);
    if (s == Ok) s = KXGdipSetInterpolationMode(g, InterpolationModeBilinear);
    if (s == Ok) s = KXGdipDrawImageRectI(g, image, 2 + SCALE * w, 1, SCALE * w, SCALE * h);
    KXGdipDeleteGraphics(g);
    /* Image draws write the DIB section's pixels; saving reads them from the same memory. */
    const BOOL saved = s == Ok && KXSaveDCImage(dc, out);
    KXSelectObject(dc, old);
    KXDeleteObject(section);
    KXDeleteDC(dc);
    KXGdipDisposeImage(image);
    KXGdiplusShutdown(0);
    if (!saved) {
        fprintf(stderr, "scale_bmp: %s (status %d)\n",
                s == Ok ? "cannot write the file" : "drawing failed", (int)s);
        return 1;
    }
    printf("%s: %d x %d, drawn at %d x %d\n", out, w, h, SCALE * w, SCALE * h);
    return 0;
}
