/* window: draws through a window on the simulated screen and saves the whole screen.
 *
 *   window [out.bmp]            (window.bmp by default)
 *
 * KXCreateDisplay sets the screen up (here 320 x 240 at 16 bits, 5-6-5); KXCreateWindow puts
 * a window on it, and a graphics context made from the window draws into its client area, in
 * client coordinates. KXGetDC(NULL) is the screen itself. */
#include <kx5gdip.h>
#include <stdio.h>

#define I(n) KXFixedFromInt(n)

int main(int argc, char** argv) {
    const char* out = argc > 1 ? argv[1] : "window.bmp";
    if (!KXCreateDisplay(320, 240, 16, 96)) return 1;
    if (KXGdiplusStartup(NULL, NULL, NULL) != Ok) return 1;

    /* The screen's background, drawn straight through the device context. */
    HDC screen = KXGetDC(NULL);
    const RECT all = {0, 0, 320, 240};
    HBRUSH grey = KXCreateSolidBrush(RGB(0x40, 0x48, 0x50));
    KXFillRect(screen, &all, grey);
    KXDeleteObject(grey);

    HWND window = KXCreateWindow(40, 30, 240, 160);
    RECT client;
    KXGetClientRect(window, &client); /* (0, 0, 240, 160): client coordinates */

    GpGraphics* g = NULL;
    GpStatus s = KXGdipCreateFromHWND(window, &g);
    if (s == Ok) s = KXGdipGraphicsClear(g, 0xFFFFFFFF);
    GpSolidFill* gold = NULL;
    if (s == Ok) s = KXGdipCreateSolidFill(0xFFF0C020, &gold);
    /* A pie and a rotated square: the world transform rotates about the window's centre. */
    if (s == Ok) s = KXGdipFillPie(g, (GpBrush*)gold, I(10), I(10), I(100), I(100), I(-30),
                                   I(300));
    if (s == Ok) s = KXGdipTranslateWorldTransform(g, I(client.right * 2 / 3),
                                                   I(client.bottom / 2), MatrixOrderPrepend);
    if (s == Ok) s = KXGdipRotateWorldTransform(g, I(30), MatrixOrderPrepend);
    GpPen* pen = NULL;
    if (s == Ok) s = KXGdipCreatePen1(0xFF3060C0, I(5), UnitPixel, &pen);
    if (s == Ok) s = KXGdipSetPenLineJoin(pen, LineJoinRound);
    if (s == Ok) s = KXGdipDrawRectangle(g, pen, I(-30), I(-30), I(60), I(60));
    KXGdipDeletePen(pen);
    KXGdipDeleteBrush((GpBrush*)gold);
    KXGdipDeleteGraphics(g);

    /* The window sits on the screen at (40, 30): save what the screen shows. */
    const BOOL saved = s == Ok && KXSaveDCImage(screen, out);
    KXReleaseDC(NULL, screen);
    KXDestroyWindow(window);
    KXGdiplusShutdown(0);
    if (!saved) {
        fprintf(stderr, "window: %s (status %d)\n",
                s == Ok ? "cannot write the file" : "drawing failed", (int)s);
        return 1;
    }
    printf("%s\n", out);
    return 0;
}
