/* shapes: fills and strokes shapes into a 24-bit DIB section and saves it as a BMP file.
 *
 *   shapes [out.bmp]            (shapes.bmp by default)
 *
 * The pattern of every program: start the library, make a device context with a DIB section
 * selected into it, make a graphics context on it, draw, save, and delete in reverse order.
 * Every object made by a KXGdipCreate... call is the caller's until its KXGdipDelete... call. */
#include <kx5gdip.h>
#include <stdio.h>
#include <string.h>

enum { W = 320, H = 200 };

#define I(n) KXFixedFromInt(n)

static GpBrush* AsBrush(void* brush) { return (GpBrush*)brush; }

static GpStatus Draw(GpGraphics* g) {
    GpStatus s = KXGdipGraphicsClear(g, 0xFFFFFFFF);

    /* A solid rectangle and a hatched ellipse. */
    GpSolidFill* blue = NULL;
    if (s == Ok) s = KXGdipCreateSolidFill(0xFF3060C0, &blue);
    if (s == Ok) s = KXGdipFillRectangle(g, AsBrush(blue), I(16), I(16), I(96), I(64));
    GpHatch* hatch = NULL;
    if (s == Ok) s = KXGdipCreateHatchBrush(HatchStyleDiagonalCross, 0xFFC03020, 0xFFFFF0C0,
                                            &hatch);
    if (s == Ok) s = KXGdipFillEllipse(g, AsBrush(hatch), I(128), I(16), I(120), I(72));

    /* A five-pointed star; fills use the even-odd rule, so its centre stays empty. */
    const FixedPoint star[5] = {{I(60), I(100)}, {I(90), I(180)}, {I(20), I(130)},
                                {I(100), I(130)}, {I(30), I(180)}};
    if (s == Ok) s = KXGdipFillPolygon2(g, AsBrush(blue), star, 5);

    /* A horizontal gradient from teal to gold. */
    const GpRect band = {120, 110, 180, 30};
    GpLineGradient* gradient = NULL;
    if (s == Ok) s = KXGdipCreateLineBrushFromRectI(&band, 0xFF108080, 0xFFF0C020,
                                                    LinearGradientModeHorizontal, WrapModeTile,
                                                    &gradient);
    if (s == Ok) s = KXGdipFillRectangle(g, AsBrush(gradient), I(120), I(110), I(180), I(30));

    /* A wide Bezier stroke with round caps, and a dashed one-and-a-half pixel line
     * (KXFixedFromRatio gives 1.5 exactly, no double involved). */
    GpPen* pen = NULL;
    if (s == Ok) s = KXGdipCreatePen1(0xFF202830, I(6), UnitPixel, &pen);
    if (s == Ok) s = KXGdipSetPenLineCap197819(pen, LineCapRound, LineCapRound, DashCapFlat);
    if (s == Ok) s = KXGdipDrawBezier(g, pen, I(130), I(190), I(170), I(140), I(240), I(200),
                                      I(300), I(150));
    if (s == Ok) s = KXGdipSetPenWidth(pen, KXFixedFromRatio(3, 2));
    if (s == Ok) s = KXGdipSetPenDashStyle(pen, DashStyleDash);
    if (s == Ok) s = KXGdipDrawLine(g, pen, I(16), I(92), I(300), I(92));

    KXGdipDeletePen(pen);
    KXGdipDeleteBrush(AsBrush(gradient));
    KXGdipDeleteBrush(AsBrush(hatch));
    KXGdipDeleteBrush(AsBrush(blue));
    return s;
}

int main(int argc, char** argv) {
    const char* out = argc > 1 ? argv[1] : "shapes.bmp";
    if (KXGdiplusStartup(NULL, NULL, NULL) != Ok) return 1;

    /* A top-down 24-bit DIB section in a memory device context. */
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = W;
    info.bmiHeader.biHeight = -H; /* negative: the first row is the top one */
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = KXCreateCompatibleDC(NULL);
    void* bits = NULL;
    HBITMAP section = KXCreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    HGDIOBJ old = KXSelectObject(dc, section);

    GpGraphics* g = NULL;
    GpStatus s = KXGdipCreateFromHDC(dc, NULL, &g);
    if (s == Ok) s = Draw(g);
    KXGdipDeleteGraphics(g);

    /* The pixels are in `bits` now (rows of W * 3 bytes rounded up to 4, blue first). */
    const int saved = s == Ok && KXSaveDCImage(dc, out);
    KXSelectObject(dc, old);
    KXDeleteObject(section);
    KXDeleteDC(dc);
    KXGdiplusShutdown(0);
    if (!saved) {
        fprintf(stderr, "shapes: %s (status %d)\n", s == Ok ? "cannot write the file" : "drawing failed", (int)s);
        return 1;
    }
    printf("%s\n", out);
    return 0;
}
