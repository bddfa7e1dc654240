// The simulated screen, windows on it, device capabilities of every kind of context.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "kx5platform.h"
#include "tests/foundation/platform/PlatformTestSupport.h"

namespace kx5::test {
namespace {

// Six KXGetDeviceCaps answers held as one value, so a test can compare a context with a whole
// expected device at once.
struct Caps {
    INT horz, vert, technology, bits, dpiX, dpiY;
    bool operator==(const Caps& o) const {
        return horz == o.horz && vert == o.vert && technology == o.technology && bits == o.bits &&
               dpiX == o.dpiX && dpiY == o.dpiY;
    }
};
// GoogleTest prints a Caps through this operator when a comparison fails; without it the message
// would show raw bytes.
std::ostream& operator<<(std::ostream& os, const Caps& c) {
    return os << c.horz << "x" << c.vert << " tech " << c.technology << " " << c.bits << " bits "
              << c.dpiX << "x" << c.dpiY << " dpi";
}
Caps CapsOf(HDC dc) {
    return Caps{KXGetDeviceCaps(dc, HORZRES),    KXGetDeviceCaps(dc, VERTRES),
                KXGetDeviceCaps(dc, TECHNOLOGY), KXGetDeviceCaps(dc, BITSPIXEL),
                KXGetDeviceCaps(dc, LOGPIXELSX), KXGetDeviceCaps(dc, LOGPIXELSY)};
}

// Returns a bool instead of using EXPECT macros because the caller may need the answer as a
// process exit status. The first failed check skips the later ones, but the context is released on
// either path.
bool ScreenIsTheDefault() {
    HDC screen = KXGetDC(nullptr);
    bool ok = CapsOf(screen) == Caps{480, 272, DT_RASDISPLAY, 16, 96, 96};
    // Proves the 5-6-5 layout by rounding. Green 0x07 keeps its top six bits, 7 >> 2 = 1, which
    // widens back to 4; with five bits it would come back as 0. Blue 0x08 keeps five bits, 8 >> 3
    // = 1, which widens to 8. The pixel is the bottom right one, so the write also confirms the
    // size.
    ok = ok && KXSetPixel(screen, 479, 271, RGB(0xFF, 0x07, 0x08)) == RGB(0xFF, 4, 8);
    ok = ok && KXGetPixel(screen, 480, 0) == CLR_INVALID;
    KXReleaseDC(nullptr, screen);
    return ok;
}

// Needs a process in which nothing has configured the screen yet: ctest runs every test in a
// process of its own; when other tests share the process, the check moves to a child that
// starts the program afresh.
TEST(Display, DefaultScreenIsA480By272FiveSixFiveRasterDisplay) {
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 1) {
        EXPECT_TRUE(ScreenIsTheDefault());
        return;
    }
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The threadsafe style executes the program again; a plain fork would inherit whatever display
    // an earlier test had set up. The flag belongs to the whole process, so the previous style is
    // put back afterwards.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(ScreenIsTheDefault() ? 0 : 1), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

// Contexts tied to the screen, including memory contexts, answer with the current display
// settings, while a plotter keeps its own.
TEST(Display, EveryContextReportsItsDevice) {
    // Size, depth and resolution all differ from the default screen and from the plotter below, so
    // an answer taken from the wrong device shows up.
    ASSERT_TRUE(KXCreateDisplay(320, 240, 32, 120));
    HWND window = KXCreateWindow(10, 10, 50, 40);
    HDC screen = KXGetDC(nullptr), windowDc = KXGetDC(window);
    HDC memory = KXCreateCompatibleDC(nullptr), fromWindow = KXCreateCompatibleDC(windowDc);
    HDC plotter = KXCreatePlotterDC(100, 50);
    Section section(8, 7, 7);  // a selected bitmap does not change a memory context's answers
    const Caps screenCaps = {320, 240, DT_RASDISPLAY, 32, 120, 120};
    EXPECT_EQ(screenCaps, CapsOf(screen));
    EXPECT_EQ(screenCaps, CapsOf(windowDc));
    EXPECT_EQ(screenCaps, CapsOf(memory));
    EXPECT_EQ(screenCaps, CapsOf(fromWindow));
    EXPECT_EQ(screenCaps, CapsOf(section.dc));
    // The plotter reports the size it was created with, and 96 dpi even though the screen is at
    // 120.
    EXPECT_EQ((Caps{100, 50, DT_PLOTTER, 24, 96, 96}), CapsOf(plotter));
    // An index without an answer gives 0, whether it is a known Windows index or out of range.
    EXPECT_EQ(0, KXGetDeviceCaps(screen, 4 /* HORZSIZE */));
    EXPECT_EQ(0, KXGetDeviceCaps(screen, -1));

    ASSERT_TRUE(KXCreateDisplay(64, 48, 24, 72));  // reconfiguring reaches live contexts
    EXPECT_EQ((Caps{64, 48, DT_RASDISPLAY, 24, 72, 72}), CapsOf(windowDc));
    EXPECT_EQ((Caps{64, 48, DT_RASDISPLAY, 24, 72, 72}), CapsOf(memory));

    // Each row breaks one rule: zero width, negative height, an unsupported depth or zero dpi. The
    // last row has legal depth and dpi, but at 4 bytes a pixel it would need nearly 2^64 bytes.
    struct Bad {
        INT w, h, bits, dpi;
    } bad[] = {{0, 10, 16, 96},
               {10, -1, 16, 96},
               {10, 10, 8, 96},
               {10, 10, 15, 96},
               {10, 10, 16, 0},
               {10, 10, 1, 96},
               {2147483647, 2147483647, 32, 96}};
    for (const Bad& b : bad) EXPECT_FALSE(KXCreateDisplay(b.w, b.h, b.bits, b.dpi)) << b.bits;
    // The refused calls left the previous display in force.
    EXPECT_EQ((Caps{64, 48, DT_RASDISPLAY, 24, 72, 72}), CapsOf(screen));

    // Contexts that were created are deleted and those from KXGetDC are released. The window goes
    // last, because destroying it would end windowDc and the release would then return 0.
    KXDeleteDC(plotter);
    KXDeleteDC(fromWindow);
    KXDeleteDC(memory);
    EXPECT_EQ(1, KXReleaseDC(window, windowDc));
    EXPECT_EQ(1, KXReleaseDC(nullptr, screen));
    KXDestroyWindow(window);
}

TEST(Display, ScreenBitmapIsADeviceBitmapNotADibSection) {
    for (int bits : {16, 24, 32}) {
        ASSERT_TRUE(KXCreateDisplay(40, 30, bits, 96));
        HDC screen = KXGetDC(nullptr);
        HWND window = KXCreateWindow(1, 2, 3, 4);
        HDC windowDc = KXGetDC(window);
        // The 3x4 window's context must show the same 40x30 bitmap as the screen context.
        for (HDC dc : {screen, windowDc}) {
            HGDIOBJ bitmap = KXGetCurrentObject(dc, OBJ_BITMAP);
            ASSERT_NE(nullptr, bitmap);
            DIBSECTION ds;
            memset(&ds, 0, sizeof ds);
            // The buffer has room for a DIBSECTION, yet only the size of a BITMAP is returned;
            // that result is what tells a device bitmap from a section.
            EXPECT_EQ(INT(sizeof(BITMAP)), KXGetObjectW(bitmap, sizeof ds, &ds));
            EXPECT_EQ(40, ds.dsBm.bmWidth);
            EXPECT_EQ(30, ds.dsBm.bmHeight);
            EXPECT_EQ(bits, ds.dsBm.bmBitsPixel);
            EXPECT_EQ(nullptr, ds.dsBm.bmBits);
            // The display's bitmap can be neither deleted by a caller nor selected into a memory
            // context.
            EXPECT_FALSE(KXDeleteObject(bitmap));
            HDC memory = KXCreateCompatibleDC(dc);
            EXPECT_EQ(nullptr, KXSelectObject(memory, bitmap));
            KXDeleteDC(memory);
        }
        Section section(24, 2, 2);
        EXPECT_EQ(nullptr, KXSelectObject(screen, section.bitmap));  // memory contexts only
        EXPECT_FALSE(KXDeleteDC(screen));                            // given back with KXReleaseDC
        // A release must name the window the context was obtained for. A mismatch returns 0 and
        // leaves the context alive, which is why the matching releases below still return 1,
        // though only once.
        EXPECT_EQ(0, KXReleaseDC(window, screen));
        EXPECT_EQ(0, KXReleaseDC(nullptr, windowDc));
        EXPECT_EQ(1, KXReleaseDC(nullptr, screen));
        EXPECT_EQ(0, KXReleaseDC(nullptr, screen));
        EXPECT_EQ(1, KXReleaseDC(window, windowDc));
        EXPECT_TRUE(KXDestroyWindow(window));
    }
}

// For each window, floods its context with ink and compares the changed screen pixels with the
// visible part worked out by hand.
TEST(Display, WindowContextDrawsAtTheClientOriginAndClipsToTheClientArea) {
    ASSERT_TRUE(KXCreateDisplay(64, 48, 16, 96));
    HDC screen = KXGetDC(nullptr);
    HBRUSH black = KXCreateSolidBrush(0), ink = KXCreateSolidBrush(RGB(255, 0, 0));
    // The visible part is the window cut to the 64x48 screen. A 10x10 window at (-5,-3) spans x -5
    // to 5 and y -3 to 7, leaving {0, 0, 5, 7}. Windows off the screen or of zero size can be
    // created but show nothing.
    struct Case {
        INT x, y, w, h;
        RECT visible;  // on the screen
    } cases[] = {
        {10, 5, 20, 10, {10, 5, 30, 15}}, {0, 0, 64, 48, {0, 0, 64, 48}},
        {-5, -3, 10, 10, {0, 0, 5, 7}},   {60, 40, 10, 10, {60, 40, 64, 48}},
        {70, 0, 10, 10, {0, 0, 0, 0}},    {5, 5, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        RECT all = {0, 0, 64, 48};
        KXFillRect(screen, &all, black);
        HWND window = KXCreateWindow(c.x, c.y, c.w, c.h);
        ASSERT_NE(nullptr, window);
        RECT client;
        ASSERT_TRUE(KXGetClientRect(window, &client));
        EXPECT_EQ(0, client.left);
        EXPECT_EQ(0, client.top);
        EXPECT_EQ(c.w, client.right);
        EXPECT_EQ(c.h, client.bottom);
        HDC dc = KXGetDC(window);
        ASSERT_NE(nullptr, dc);
        RECT huge = {-1000, -1000, 1000, 1000};
        EXPECT_NE(0, KXFillRect(dc, &huge, ink));
        PixelSet expected;
        for (int y = c.visible.top; y < c.visible.bottom; ++y) {
            for (int x = c.visible.left; x < c.visible.right; ++x) expected.insert({x, y});
        }
        EXPECT_EQ(expected, PixelsNot(screen, 64, 48, 0));
        // Client pixel (0,0) is screen pixel (c.x, c.y). For the window at (-5,-3) that is off the
        // screen, so setting it fails although part of the window is visible.
        bool originShows = c.x >= 0 && c.y >= 0 && c.x < 64 && c.y < 48 && c.w > 0 && c.h > 0;
        COLORREF set = KXSetPixel(dc, 0, 0, RGB(0, 255, 0));
        EXPECT_EQ(originShows ? RGB(0, 255, 0) : CLR_INVALID, set);
        if (originShows) {
            EXPECT_EQ(RGB(0, 255, 0), KXGetPixel(screen, c.x, c.y));
        }
        // These points lie just outside the client area and fail even where the screen has a
        // pixel: for the first case, client (20,0) would be screen (30,5).
        EXPECT_EQ(CLR_INVALID, KXSetPixel(dc, c.w, 0, 0));
        EXPECT_EQ(CLR_INVALID, KXSetPixel(dc, 0, c.h, 0));
        EXPECT_EQ(CLR_INVALID, KXGetPixel(dc, -1, 0));
        EXPECT_EQ(1, KXReleaseDC(window, dc));
        EXPECT_TRUE(KXDestroyWindow(window));
    }
    KXDeleteObject(black);
    KXDeleteObject(ink);
    KXReleaseDC(nullptr, screen);
}

TEST(Display, WindowContextsBlitWithinTheirClientArea) {
    ASSERT_TRUE(KXCreateDisplay(32, 32, 24, 96));
    HDC screen = KXGetDC(nullptr);
    for (int y = 0; y < 32; ++y) {
        // Gives each pixel its own colour, with 31 * 8 = 248 still fitting a byte, so a copy that
        // is off by one pixel is noticed.
        for (int x = 0; x < 32; ++x) KXSetPixel(screen, x, y, RGB(x * 8, y * 8, 1));
    }
    HWND window = KXCreateWindow(4, 6, 8, 5);
    HDC dc = KXGetDC(window);
    Section out(24, 10, 10);
    out.Fill(RGB(1, 1, 1));
    // Reading: from the client area only, placed at the destination.
    ASSERT_TRUE(KXBitBlt(out.dc, 0, 0, 10, 10, dc, -1, -1, SRCCOPY));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            // The source starts at (-1,-1), so output (1,1) is client (0,0), screen (4,6), colour
            // (32,48,1). Row 0, column 0 and whatever lies past the 8x5 client area keep the fill,
            // whose red value of 1 cannot occur in the pattern.
            int cx = x - 1, cy = y - 1;
            bool inside = cx >= 0 && cx < 8 && cy >= 0 && cy < 5;
            COLORREF expected = inside ? RGB((cx + 4) * 8, (cy + 6) * 8, 1) : RGB(1, 1, 1);
            ASSERT_EQ(expected, KXGetPixel(out.dc, x, y)) << x << "," << y;
        }
    }
    // Writing: lands at the client origin, clipped to the client area.
    Section patch(24, 20, 20);
    patch.Fill(RGB(9, 9, 9));
    // The patch overhangs the client area on all four sides, so only clipping limits the change to
    // screen x 4 to 11 and y 6 to 10.
    ASSERT_TRUE(KXBitBlt(dc, -3, -3, 20, 20, patch.dc, 0, 0, SRCCOPY));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            bool inside = x >= 4 && x < 12 && y >= 6 && y < 11;
            ASSERT_EQ(inside ? RGB(9, 9, 9) : RGB(x * 8, y * 8, 1), KXGetPixel(screen, x, y));
        }
    }
    // Destroying the window ends its contexts.
    EXPECT_TRUE(KXDestroyWindow(window));
    EXPECT_EQ(CLR_INVALID, KXGetPixel(dc, 0, 0));
    EXPECT_EQ(0, KXReleaseDC(window, dc));
    // A negative size is refused, unlike the zero size accepted in the clipping test.
    EXPECT_EQ(nullptr, KXCreateWindow(0, 0, -1, 5));
    KXReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace kx5::test
