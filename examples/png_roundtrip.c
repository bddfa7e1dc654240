/* png_roundtrip: loads a PNG file, draws it twice as large with bicubic filtering over an
 * opaque background (its alpha blended in), and saves the result as a PNG file.
 *
 *   png_roundtrip in.png [out.png]  (scaled.png by default)
 *
 * The library opens and writes files by device path. This program makes the host's "/" the
 * device root, so that an absolute host path, written with either separator, is its own device
 * path (ASCII names here). */
#include <kx5gdip.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { SCALE = 2, MARGIN = 4 };

/* The device path of a host path: the absolute path, one WCHAR per ASCII byte. */
static int DevicePath(const char* host, WCHAR* out, size_t capacity) {
    char full[MAX_PATH];
    if (host[0] == '/') {
        if (strlen(host) >= sizeof full) return 0;
        strcpy(full, host);
    } else {
        if (!getcwd(full, sizeof full) || strlen(full) + 1 + strlen(host) >= sizeof full) return 0;
        strcat(full, "/");
        strcat(full, host);
    }
    size_t i = 0;
    for (; full[i]; ++i) {
        if ((unsigned char)full[i] > 0x7F || i + 1 >= capacity) return 0;
        out[i] = (WCHAR)full[i];
    }
    out[i] = 0;
    return 1;
}

/* The size from the file's IHDR chunk: big-endian width and height at offsets 16 and 20. */
static int PngSize(const char* path, int* w, int* h) {
    unsigned char head[24];
    FILE* f = fopen(path, "rb");
    const int ok = f && fread(head, 1, sizeof head, f) == sizeof head && !memcmp(head + 12, "IHDR", 4);
    if (f) fclose(f);
    if (!ok) return 0;
    *w = (int)((unsigned)head[16] << 24 | (unsigned)head[17] << 16 | (unsigned)head[18] << 8 | head[19]);
    *h = (int)((unsigned)head[20] << 24 | (unsigned)head[21] << 16 | (unsigned)head[22] << 8 | head[23]);
    return *w > 0 && *h > 0 && *w <= 2048 && *h <= 2048;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: png_roundtrip in.png [out.png]\n");
        return 2;
    }
    const char* out = argc > 2 ? argv[2] : "scaled.png";
    WCHAR inPath[MAX_PATH], outPath[MAX_PATH];
    int w = 0, h = 0;
    if (!DevicePath(argv[1], inPath, MAX_PATH) || !DevicePath(out, outPath, MAX_PATH) ||
        !PngSize(argv[1], &w, &h)) {
        fprintf(stderr, "png_roundtrip: cannot use %s or %s\n", argv[1], out);
        return 2;
    }
    KXSetDeviceRoot("/");
    if (KXGdiplusStartup(NULL, NULL, NULL) != Ok) return 1;

    GpImage* image = NULL;
    GpStatus s = KXGdipLoadImageFromFile(inPath, &image);

    /* The target: a 32-bit top-down bitmap in memory, with a graphics context on it. */
    const int W = SCALE * w + 2 * MARGIN, H = SCALE * h + 2 * MARGIN;
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = W;
    info.bmiHeader.biHeight = -H;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    GpBitmap* target = NULL;
    GpGraphics* g = NULL;
    if (s == Ok) s = KXGdipCreateBitmapFromGdiDib(&info, NULL, &target);
    if (s == Ok) s = KXGdipGetImageGraphicsContext((GpImage*)target, &g);
    /* Partly transparent pixels keep the background's alpha: start from an opaque one. */
    if (s == Ok) s = KXGdipGraphicsClear(g, 0xFF203040);
    if (s == Ok) s = KXGdipSetInterpolationMode(g, InterpolationModeHighQualityBicubic);
    if (s == Ok) s = KXGdipDrawImageRectI(g, image, MARGIN, MARGIN, SCALE * w, SCALE * h);
    KXGdipDeleteGraphics(g);
    /* The name's extension chooses the format; no encoder or parameters are needed. */
    if (s == Ok) s = KXGdipSaveImageToFile((GpImage*)target, outPath, NULL, NULL);
    KXGdipDisposeImage((GpImage*)target);
    KXGdipDisposeImage(image);
    KXGdiplusShutdown(0);
    if (s != Ok) {
        fprintf(stderr, "png_roundtrip: failed (status %d)\n", (int)s);
        return 1;
    }
    printf("%s: %d x %d, drawn at %d x %d\n", out, w, h, SCALE * w, SCALE * h);
    return 0;
}
