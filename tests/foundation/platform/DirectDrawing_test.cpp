// Direct drawing: exact pixels of KXFillRect and KXPolyline, KXSetPixel quantisation.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kx5platform.h"
#include "tests/foundation/platform/PlatformTestSupport.h"

namespace kx5::test {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
// Three different channel values, so a swap of red and blue would be noticed.
constexpr COLORREF kInk = RGB(10, 20, 30);

PixelSet Points(std::initializer_list<std::pair<int, int>> points) { return PixelSet(points); }
// Pixels x0 .. x1 - 1 of row y; pixels y0 .. y1 - 1 of column x.
PixelSet Span(int x0, int x1, int y) {
    // Stays empty when x1 is not greater than x0.
    PixelSet set;
    for (int x = x0; x < x1; ++x) set.insert({x, y});
    return set;
}
PixelSet Column(int x, int y0, int y1) {
    PixelSet set;
    for (int y = y0; y < y1; ++y) set.insert({x, y});
    return set;
}
// The union of both sets. A pixel in both counts once, so shapes may be described with overlapping
// parts.
PixelSet operator+(PixelSet a, const PixelSet& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// Draws a polyline with a kInk pen on a white 16 x 16 section and returns the inked pixels.
PixelSet DrawPolyline(const std::vector<POINT>& points) {
    // At 24 bits the ink is stored exactly; a coarser format would round it and break the
    // comparison below.
    Section s(24, 16, 16);
    s.Fill(kWhite);
    HPEN pen = KXCreatePen(PS_SOLID, 1, kInk);
    HGDIOBJ old = KXSelectObject(s.dc, pen);
    EXPECT_TRUE(KXPolyline(s.dc, points.data(), INT(points.size())));
    PixelSet inked = PixelsNot(s.dc, 16, 16, kWhite);
    // PixelsNot finds whatever is no longer white; this makes sure it is the pen's colour and not
    // some other one.
    for (const auto& p : inked) EXPECT_EQ(kInk, KXGetPixel(s.dc, p.first, p.second));
    // A selected pen cannot be deleted, so the former one goes back first.
    KXSelectObject(s.dc, old);
    KXDeleteObject(pen);
    return inked;
}

// The longer axis advances one pixel at a time and the other is rounded. From (0,0) to (5,2) the
// exact y values are 0, 0.4, 0.8, 1.2 and 1.6, giving 0, 0, 1, 1, 2. The end point is left to the
// next segment, so an open line lacks its last point while a closed figure is complete.
TEST(Polyline, PaintsEachSegmentFromItsStartUpToButExcludingItsEnd) {
    struct Case {
        const char* name;
        // With n points there are n - 1 segments. In "clipped at the edges" the second segment
        // lies wholly to the right of the surface and adds nothing.
        std::vector<POINT> points;
        PixelSet expected;
    } cases[] = {
        {"horizontal", {{2, 3}, {7, 3}}, Points({{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}})},
        {"horizontal leftwards",
         {{7, 3}, {2, 3}},
         Points({{7, 3}, {6, 3}, {5, 3}, {4, 3}, {3, 3}})},
        {"vertical", {{4, 1}, {4, 6}}, Points({{4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}})},
        {"vertical upwards", {{4, 6}, {4, 1}}, Points({{4, 6}, {4, 5}, {4, 4}, {4, 3}, {4, 2}})},
        {"diagonal", {{1, 1}, {5, 5}}, Points({{1, 1}, {2, 2}, {3, 3}, {4, 4}})},
        {"diagonal up-left", {{5, 5}, {1, 1}}, Points({{5, 5}, {4, 4}, {3, 3}, {2, 2}})},
        {"anti-diagonal", {{6, 1}, {2, 5}}, Points({{6, 1}, {5, 2}, {4, 3}, {3, 4}})},
        {"shallow", {{0, 0}, {5, 2}}, Points({{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}})},
        {"shallow backwards", {{5, 2}, {0, 0}}, Points({{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}})},
        {"steep", {{0, 0}, {2, 5}}, Points({{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}})},
        {"shallow 10:3",
         {{1, 8}, {11, 5}},
         Points({{1, 8}, {2, 8}, {3, 7}, {4, 7}, {5, 7}, {6, 6}, {7, 6}, {8, 6}, {9, 6}, {10, 5}})},
        // Exact halves round toward the smaller coordinate in either direction.
        {"tie", {{0, 0}, {4, 1}}, Points({{0, 0}, {1, 0}, {2, 0}, {3, 1}})},
        {"tie backwards", {{4, 1}, {0, 0}}, Points({{4, 1}, {3, 1}, {2, 0}, {1, 0}})},
        {"steep tie", {{3, 2}, {2, 6}}, Points({{3, 2}, {3, 3}, {2, 4}, {2, 5}})},
        {"single step", {{9, 9}, {10, 10}}, Points({{9, 9}})},
        {"zero length", {{9, 9}, {9, 9}}, PixelSet()},
        {"open corner", {{1, 1}, {4, 1}, {4, 3}}, Points({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}})},
        {"closed rectangle",
         {{1, 1}, {4, 1}, {4, 3}, {1, 3}, {1, 1}},
         Points({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}, {3, 3}, {2, 3}, {1, 3}, {1, 2}})},
        {"closed triangle",
         {{2, 2}, {6, 2}, {2, 6}, {2, 2}},
         Span(2, 7, 2) + Points({{5, 3}, {4, 4}, {3, 5}, {2, 6}}) + Column(2, 3, 6)},
        {"clipped at the edges", {{-3, 2}, {20, 2}, {20, -5}}, Span(0, 16, 2)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, DrawPolyline(c.points)) << c.name;
}

TEST(Polyline, ReversedSegmentsPaintTheSamePixelsApartFromTheirEnds) {
    // The fixed seed repeats the same segments on each run with a given library, so a failure can
    // be reproduced.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> coordinate(0, 15);
    for (int i = 0; i < 300; ++i) {
        POINT a = {coordinate(random), coordinate(random)};
        POINT b = {coordinate(random), coordinate(random)};
        PixelSet forward = DrawPolyline({a, b}), backward = DrawPolyline({b, a});
        // One pixel is painted per step along the longer axis: (1,8) to (11,5) takes max(10, 3) =
        // 10.
        size_t steps = size_t(std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)));
        ASSERT_EQ(steps, forward.size());
        if (steps == 0) continue;
        // Each direction omits its own end point. With those added, both sets must be equal, which
        // holds only if exact halves round the same way in either direction.
        forward.insert({b.x, b.y});
        backward.insert({a.x, a.y});
        ASSERT_EQ(forward, backward) << a.x << "," << a.y << " - " << b.x << "," << b.y;
    }
}

// The first long line spans 4,000,000,000 pixels, more than a signed 32-bit difference can hold,
// and visiting each would take far too long. Clipping must still leave the pixels where the
// unclipped line has them. The last line starts at row 20 and runs downwards, so it never meets
// the 16 rows.
TEST(Polyline, HugeCoordinatesClipWithoutWalkingTheWholeLine) {
    EXPECT_EQ(DrawPolyline({{0, 7}, {16, 7}}), DrawPolyline({{-2000000000, 7}, {2000000000, 7}}));
    PixelSet diagonal;
    for (int i = 0; i < 16; ++i) diagonal.insert({i, i});
    EXPECT_EQ(diagonal, DrawPolyline({{-1000000000, -1000000000}, {1000000000, 1000000000}}));
    EXPECT_EQ(PixelSet(), DrawPolyline({{-2147483647 - 1, 20}, {2147483647, 2147483647}}));
}

TEST(Polyline, UsesTheSelectedPenAndDefaultsToBlack) {
    Section s(24, 8, 8);
    s.Fill(kWhite);
    // Drawn before a pen is selected, so it shows the context's initial black pen.
    POINT line[] = {{0, 0}, {3, 0}};
    EXPECT_TRUE(KXPolyline(s.dc, line, 2));
    EXPECT_EQ(RGB(0, 0, 0), KXGetPixel(s.dc, 1, 0));
    HPEN red = KXCreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ stock = KXSelectObject(s.dc, red);
    ASSERT_NE(nullptr, stock);
    POINT second[] = {{0, 1}, {3, 1}};
    EXPECT_TRUE(KXPolyline(s.dc, second, 2));
    EXPECT_EQ(RGB(255, 0, 0), KXGetPixel(s.dc, 1, 1));
    // A line needs at least two points; fewer, or a null array, makes the call fail.
    EXPECT_FALSE(KXPolyline(s.dc, second, 1));
    EXPECT_FALSE(KXPolyline(s.dc, second, 0));
    EXPECT_FALSE(KXPolyline(s.dc, nullptr, 2));
    EXPECT_EQ(red, KXSelectObject(s.dc, stock));
    EXPECT_TRUE(KXDeleteObject(red));
}

TEST(FillRect, PaintsLeftAndTopInclusiveRightAndBottomExclusive) {
    // A rectangle with its edges swapped paints nothing and is not turned round, yet the call
    // still succeeds. The row starting at -2147483648 has a width too large for 32 bits, so edges
    // have to be clipped before any width is computed.
    struct Case {
        RECT rect;
        RECT painted;  // what lands on the 10 x 8 surface; empty when nothing does
    } cases[] = {
        {{2, 1, 5, 4}, {2, 1, 5, 4}},
        {{0, 0, 10, 8}, {0, 0, 10, 8}},
        {{3, 3, 4, 4}, {3, 3, 4, 4}},
        {{3, 3, 3, 6}, {0, 0, 0, 0}},
        {{5, 2, 2, 6}, {0, 0, 0, 0}},
        {{2, 6, 5, 2}, {0, 0, 0, 0}},
        {{-4, -3, 2, 2}, {0, 0, 2, 2}},
        {{8, 6, 50, 40}, {8, 6, 10, 8}},
        {{-2147483647 - 1, -5, 2147483647, 1}, {0, 0, 10, 1}},
        {{10, 0, 12, 8}, {0, 0, 0, 0}},
    };
    Section s(24, 10, 8);
    HBRUSH brush = KXCreateSolidBrush(kInk);
    for (const Case& c : cases) {
        // Wiped for each case, otherwise the paint of the previous rectangle would be counted too.
        s.Fill(kWhite);
        EXPECT_NE(0, KXFillRect(s.dc, &c.rect, brush));
        PixelSet expected;
        for (int y = c.painted.top; y < c.painted.bottom; ++y) {
            for (int x = c.painted.left; x < c.painted.right; ++x) expected.insert({x, y});
        }
        EXPECT_EQ(expected, PixelsNot(s.dc, 10, 8, kWhite))
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    }
    RECT r = {0, 0, 1, 1};
    // Null arguments and a pen in place of the brush return 0, unlike an empty rectangle, which
    // counts as success.
    EXPECT_EQ(0, KXFillRect(s.dc, nullptr, brush));
    EXPECT_EQ(0, KXFillRect(s.dc, &r, nullptr));
    EXPECT_EQ(0, KXFillRect(s.dc, &r, reinterpret_cast<HBRUSH>(KXCreatePen(PS_SOLID, 1, 0))));
    KXDeleteObject(brush);
}

TEST(SetPixel, ReturnsTheColourTheDeviceStores) {
    // Sets up a 16-bit screen, so that the screen rows below show colours being rounded.
    ASSERT_TRUE(KXCreateDisplay(32, 32, 16, 96));
    HDC screen = KXGetDC(nullptr);
    DibInfo rgb555 = MakeInfo(16, 4, 4);
    Section s555(rgb555), s24(24, 4, 4), s32(32, 4, 4);
    Section mono(1, 4, 4, {Quad(0, 0, 0), Quad(255, 255, 255)});
    Section palette(8, 4, 4, {Quad(0, 0, 0), Quad(250, 0, 0), Quad(0, 0, 250), Quad(90, 90, 90)});
    HDC plotter = KXCreatePlotterDC(4, 4);
    // A channel loses its low bits and is widened again by repeating its top bits. On the screen,
    // with 5, 6 and 5 bits, 0x56 becomes 0x0A and then 0x50 + 0x02 = 0x52; green 0x34 survives
    // with 6 bits but turns into 0x31 with the section's 5. White stays 0xFF. Surfaces with a
    // colour table take the closest entry: (80,100,90) becomes (90,90,90).
    struct Case {
        HDC dc;
        COLORREF in, out;
    } cases[] = {
        {screen, RGB(0x12, 0x34, 0x56), RGB(0x10, 0x34, 0x52)},
        {screen, RGB(0xFF, 0xFF, 0xFF), RGB(0xFF, 0xFF, 0xFF)},
        {s555.dc, RGB(0x12, 0x34, 0x56), RGB(0x10, 0x31, 0x52)},
        {s24.dc, RGB(0x12, 0x34, 0x56), RGB(0x12, 0x34, 0x56)},
        {s32.dc, RGB(0x12, 0x34, 0x56), RGB(0x12, 0x34, 0x56)},
        {s32.dc, 0xFF123456u, 0x00123456u},
        {plotter, RGB(1, 2, 3), RGB(1, 2, 3)},
        {mono.dc, RGB(200, 200, 200), RGB(255, 255, 255)},
        {mono.dc, RGB(100, 100, 100), RGB(0, 0, 0)},
        {palette.dc, RGB(255, 10, 10), RGB(250, 0, 0)},
        {palette.dc, RGB(80, 100, 90), RGB(90, 90, 90)},
        {palette.dc, RGB(0, 0, 250), RGB(0, 0, 250)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.out, KXSetPixel(c.dc, 1, 2, c.in)) << std::hex << c.in;
        // Reading back must give the same value, which shows that KXSetPixel returned the stored
        // colour and not the requested one.
        EXPECT_EQ(c.out, KXGetPixel(c.dc, 1, 2)) << std::hex << c.in;
    }
    // One step beyond each side of the 4 x 4 surfaces, and the smallest int, which must not wrap
    // round into range.
    const int outside[][2] = {{-1, 0}, {0, -1}, {4, 0}, {0, 4}, {-2147483647 - 1, 0}};
    for (HDC dc : {s24.dc, plotter, mono.dc}) {
        for (const auto& p : outside) {
            EXPECT_EQ(CLR_INVALID, KXSetPixel(dc, p[0], p[1], 0));
            EXPECT_EQ(CLR_INVALID, KXGetPixel(dc, p[0], p[1]));
        }
    }
    EXPECT_EQ(CLR_INVALID, KXGetPixel(screen, 32, 0));
    KXDeleteDC(plotter);
    KXReleaseDC(nullptr, screen);
}

// A plotter context has no bitmap to select or query, but fills, lines and single pixels still
// land on its page and can be read back. Pens and brushes follow the same selection rules as in
// other contexts.
TEST(Plotter, TakesDirectDrawingOnAWhitePageButNoBitmap) {
    HDC plotter = KXCreatePlotterDC(20, 10);
    ASSERT_NE(nullptr, plotter);
    EXPECT_EQ(DT_PLOTTER, KXGetDeviceCaps(plotter, TECHNOLOGY));
    EXPECT_EQ(nullptr, KXGetCurrentObject(plotter, OBJ_BITMAP));
    EXPECT_EQ(PixelSet(), PixelsNot(plotter, 20, 10, kWhite));

    HBRUSH brush = KXCreateSolidBrush(RGB(1, 2, 3));
    HPEN pen = KXCreatePen(PS_SOLID, 1, RGB(4, 5, 6));
    HGDIOBJ oldBrush = KXSelectObject(plotter, brush);
    HGDIOBJ oldPen = KXSelectObject(plotter, pen);
    EXPECT_NE(nullptr, oldBrush);
    EXPECT_NE(nullptr, oldPen);
    EXPECT_EQ(pen, KXGetCurrentObject(plotter, OBJ_PEN));
    EXPECT_EQ(brush, KXGetCurrentObject(plotter, OBJ_BRUSH));
    // Reaches beyond the 20 x 10 page, so only columns 18 and 19 of rows 8 and 9 are painted.
    RECT r = {18, 8, 30, 30};
    EXPECT_NE(0, KXFillRect(plotter, &r, brush));
    POINT line[] = {{0, 0}, {3, 0}};
    EXPECT_TRUE(KXPolyline(plotter, line, 2));
    EXPECT_EQ(RGB(7, 8, 9), KXSetPixel(plotter, 5, 5, RGB(7, 8, 9)));
    PixelSet expected =
        Points({{18, 8}, {19, 8}, {18, 9}, {19, 9}, {0, 0}, {1, 0}, {2, 0}, {5, 5}});
    EXPECT_EQ(expected, PixelsNot(plotter, 20, 10, kWhite));
    EXPECT_EQ(RGB(1, 2, 3), KXGetPixel(plotter, 19, 9));
    EXPECT_EQ(RGB(4, 5, 6), KXGetPixel(plotter, 2, 0));
    EXPECT_FALSE(KXDeleteObject(pen));  // still selected
    // The original brush and pen go back first; as long as the new ones are selected they cannot
    // be deleted.
    KXSelectObject(plotter, oldBrush);
    KXSelectObject(plotter, oldPen);
    EXPECT_TRUE(KXDeleteObject(pen));
    EXPECT_TRUE(KXDeleteObject(brush));
    EXPECT_TRUE(KXDeleteDC(plotter));
    EXPECT_EQ(CLR_INVALID, KXGetPixel(plotter, 0, 0));
    // Sizes must be positive, and a page whose pixel count is out of reach gives null as well.
    EXPECT_EQ(nullptr, KXCreatePlotterDC(0, 10));
    EXPECT_EQ(nullptr, KXCreatePlotterDC(10, -1));
    EXPECT_EQ(nullptr, KXCreatePlotterDC(2147483647, 2147483647));
}

TEST(Pens, SolidOnlyAnyWidthDrawnOnePixelWide) {
    // ok tells whether the pen is created at all: negative widths and styles other than PS_SOLID
    // are refused, while width 0 is allowed.
    struct Case {
        INT style, width;
        bool ok;
    } cases[] = {{PS_SOLID, 0, true},   {PS_SOLID, 1, true},         {PS_SOLID, 5, true},
                 {PS_SOLID, -1, false}, {1 /* PS_DASH */, 1, false}, {5 /* PS_NULL */, 1, false}};
    for (const Case& c : cases) {
        HPEN pen = KXCreatePen(c.style, c.width, kInk);
        EXPECT_EQ(c.ok, pen != nullptr) << c.style << " " << c.width;
        if (!pen) continue;
        Section s(24, 8, 8);
        s.Fill(kWhite);
        KXSelectObject(s.dc, pen);
        POINT line[] = {{1, 4}, {6, 4}};
        KXPolyline(s.dc, line, 2);
        // The same five pixels are expected for widths 0, 1 and 5; a wider pen would also mark
        // rows next to row 4.
        EXPECT_EQ(Points({{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}}), PixelsNot(s.dc, 8, 8, kWhite));
        KXSelectObject(s.dc, s.previous);  // hand the bitmap back, then the pen is free
        s.previous = nullptr;
        // The pen is still selected here, so the context has to go before KXDeleteObject can
        // succeed. Both fields are nulled so that nothing can reach the deleted context through s
        // when it leaves scope.
        KXDeleteDC(s.dc);
        s.dc = nullptr;
        EXPECT_TRUE(KXDeleteObject(pen));
    }
}

}  // namespace
}  // namespace kx5::test
