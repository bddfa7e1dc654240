/*
 * Checks the fill exports by the status they return and the pixels they leave, mostly on small
 * white bitmaps. A test sets the update rectangle or world transform on the graphics context,
 * fills through it, then reads the surface back as a set of non-white pixels. The expected set is
 * a computed block, the same figure filled through FillPath, or the output of ReferenceFill.
 * Transform and update rectangle are state of the context and must be set before the fill; loops
 * over cases build fresh canvases so that neither ink nor state carries over.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "api/Handles.h"
#include "brushes/Brush.h"
#include "foundation/platform/PlatformTestSupport.h"
#include "geometry/Path.h"
#include "geometry/PathSnapshot.h"
#include "kx5gdip.h"
#include "raster/RasterTestSupport.h"

namespace {

using kx5::F;
// The same colour in two layouts: ARGB keeps red above blue, COLORREF keeps red in the low byte,
// so kInkRef has the value 0x00A05020. Three different components make a swap of red and blue show
// up in the GetPixel checks.
constexpr ARGB kInk = 0xFF2050A0;
constexpr COLORREF kInkRef = RGB(0x20, 0x50, 0xA0), kWhiteRef = RGB(255, 255, 255);

// A white 24-bit DIB section with a graphics context on it and a solid brush.
struct Canvas {
    // Declared first and destroyed last: g draws on this section's DC, so the DC has to exist
    // before g is created and outlive it.
    kx5::test::Section section;
    GpGraphics* g = nullptr;
    GpBrush* brush = nullptr;
    // The negative height asks for a top-down DIB, whose first row in memory is the top one.
    // EXPECT is used in the body because the ASSERT macros return from the function, which does
    // not compile in a constructor.
    Canvas(int width, int height) : section(24, width, -height) {
        section.Fill(kWhiteRef);
        EXPECT_EQ(KXGdipCreateFromHDC(section.dc, nullptr, &g), Ok);
        GpSolidFill* solid = nullptr;
        EXPECT_EQ(KXGdipCreateSolidFill(kInk, &solid), Ok);
        // The exports take a GpBrush*, so the solid fill is kept under its base handle type, and
        // the destructor deletes it through that handle.
        brush = reinterpret_cast<GpBrush*>(solid);
    }
    // The body runs before the members are destroyed, so the context is gone by the time the
    // section releases its DC.
    ~Canvas() {
        KXGdipDeleteBrush(brush);
        KXGdipDeleteGraphics(g);
    }
    // Tells only which pixels are no longer white, not which colour they have. A fill in a wrong
    // colour would pass here, which is why some tests also compare single pixels with kInkRef.
    kx5::test::PixelSet Inked() const {
        return kx5::test::PixelsNot(section.dc, section.width, section.height, kWhiteRef);
    }
};

// The far edges are exclusive: Block(5, 5, 20, 20) holds columns and rows 5 to 24. A width or
// height of 0 gives the empty set.
kx5::test::PixelSet Block(int x, int y, int w, int h) {
    kx5::test::PixelSet set;
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) set.insert({i, j});
    }
    return set;
}

// Five points on a circle, joined in the order that draws a star in one stroke.
std::vector<FixedPoint> Star(double cx, double cy) {
    // Offsets from the centre, about 12 long: 7.05 and 9.71 give 12.0. With y growing downwards
    // the first point is the top tip, and each next point skips one neighbour, so the outline
    // crosses itself and goes round the centre twice.
    const double p[5][2] = {{0, -12}, {7.05, 9.71}, {-11.41, -3.71}, {11.41, -3.71},
                            {-7.05, 9.71}};
    std::vector<FixedPoint> star;
    for (const auto& q : p) star.push_back({F(cx + q[0]), F(cy + q[1])});
    return star;
}

// The update rectangle culls whole shapes but does not clip them. The first fill lies entirely
// outside columns and rows 0 to 9 and still returns Ok; the second only overlaps them, yet is
// painted out to 24.
TEST(FillApi, UpdateRectSkipsShapesThatMissItAndDrawsOverlappingOnesWhole) {
    Canvas c(40, 40);
    const GpRect update = {0, 0, 10, 10};
    ASSERT_EQ(KXGdipSetGraphicsUpdateRect(c.g, &update), Ok);
    EXPECT_EQ(KXGdipFillRectangle(c.g, c.brush, F(20), F(20), F(5), F(5)), Ok);
    EXPECT_TRUE(c.Inked().empty());
    EXPECT_EQ(KXGdipFillRectangle(c.g, c.brush, F(5), F(5), F(20), F(20)), Ok);
    EXPECT_EQ(c.Inked(), Block(5, 5, 20, 20));
}

// Draws on the display's own DC instead of a bitmap, so the result is read back from the screen.
TEST(FillApi, WorldTransformMovesTheShapeAndTheChangedAreaReachesTheScreen) {
    ASSERT_TRUE(KXCreateDisplay(160, 120, 24, 96));
    HDC screen = KXGetDC(nullptr);
    GpGraphics* g = nullptr;
    ASSERT_EQ(KXGdipCreateFromHDC(screen, nullptr, &g), Ok);
    ASSERT_EQ(KXGdipGraphicsClear(g, 0xFFFFFFFF), Ok);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(KXGdipCreateSolidFill(kInk, &brush), Ok);
    // Set after the clear and before the fill: the rectangle at (0, 0) then lands on columns and
    // rows 100 to 109.
    ASSERT_EQ(KXGdipTranslateWorldTransform(g, F(100), F(100), MatrixOrderAppend), Ok);
    ASSERT_EQ(KXGdipFillRectangle(g, reinterpret_cast<GpBrush*>(brush), 0, 0, F(10), F(10)), Ok);
    EXPECT_EQ(kx5::test::PixelsNot(screen, 160, 120, kWhiteRef), Block(100, 100, 10, 10));
    // The block comparison accepts any colour but white; this checks the ink itself, at the last
    // pixel of the moved rectangle.
    EXPECT_EQ(KXGetPixel(screen, 109, 109), kInkRef);
    KXGdipDeleteBrush(reinterpret_cast<GpBrush*>(brush));
    // The context draws through the screen DC, so it is deleted before the DC is released.
    KXGdipDeleteGraphics(g);
    KXReleaseDC(nullptr, screen);
}

// The centre is the telling spot: the outline goes round it twice, so a non-zero winding rule
// would paint it and an even-odd rule leaves it blank. The test pins the blank centre for both
// modes.
TEST(FillApi, WindingFillsLikeAlternateAndLeavesTheStarsCentreEmpty) {
    Canvas alternate(32, 32), winding(32, 32);
    const std::vector<FixedPoint> star = Star(16, 16);
    ASSERT_EQ(KXGdipFillPolygon(alternate.g, alternate.brush, star.data(), 5, FillModeAlternate),
              Ok);
    ASSERT_EQ(KXGdipFillPolygon(winding.g, winding.brush, star.data(), 5, FillModeWinding), Ok);
    EXPECT_EQ(winding.Inked(), alternate.Inked());
    EXPECT_EQ(KXGetPixel(winding.section.dc, 16, 16), kWhiteRef);
    EXPECT_EQ(KXGetPixel(winding.section.dc, 16, 7), kInkRef);  // the top arm
}

TEST(FillApi, EveryShapeExportPaintsItsShape) {
    // Each export against the same shape filled as a path.
    const std::vector<FixedPoint> star = Star(16, 16);
    // The two rectangles do not overlap. In the single Alternate path built from them, an overlap
    // would be covered twice and come out blank.
    const FixedRect rects[2] = {{F(2), F(3), F(10), F(4)}, {F(20), F(20), F(6), F(9)}};
    struct Case {
        const char* name;
        std::function<GpStatus(GpGraphics*, GpBrush*)> fill;
        std::function<void(GpPath*)> build;
    };
    // The lambdas hold star and rects by reference, so both must be declared before this table and
    // live as long as it does.
    const std::vector<Case> cases = {
        {"rectangle", [](GpGraphics* g, GpBrush* b) {
             // The fractional left edge at 3.5, right edge at 23.5 and bottom edge at 15.5 make
             // both routes round the same way or fail.
             return KXGdipFillRectangle(g, b, F(3.5), F(4), F(20), F(11.5)); },
         [](GpPath* p) { KXGdipAddPathRectangle(p, F(3.5), F(4), F(20), F(11.5)); }},
        {"rectangles", [&](GpGraphics* g, GpBrush* b) {
             return KXGdipFillRectangles(g, b, rects, 2); },
         [&](GpPath* p) { for (const FixedRect& r : rects) {
             KXGdipAddPathRectangle(p, r.x, r.y, r.width, r.height); } }},
        {"polygon2", [&](GpGraphics* g, GpBrush* b) {
             return KXGdipFillPolygon2(g, b, star.data(), 5); },
         [&](GpPath* p) { KXGdipAddPathPolygon(p, star.data(), 5); }},
        {"ellipse", [](GpGraphics* g, GpBrush* b) {
             return KXGdipFillEllipse(g, b, F(2), F(5), F(27), F(19)); },
         [](GpPath* p) { KXGdipAddPathEllipse(p, F(2), F(5), F(27), F(19)); }},
        {"pie", [](GpGraphics* g, GpBrush* b) {
             // Start angle and sweep, not start and end: from -30 the slice turns through the
             // bottom to 210 degrees and leaves a wedge of 120 degrees open at the top.
             return KXGdipFillPie(g, b, F(2), F(2), F(28), F(28), F(-30), F(240)); },
         [](GpPath* p) { KXGdipAddPathPie(p, F(2), F(2), F(28), F(28), F(-30), F(240)); }},
    };
    for (const Case& k : cases) {
        Canvas direct(32, 32), viaPath(32, 32);
        ASSERT_EQ(k.fill(direct.g, direct.brush), Ok) << k.name;
        GpPath* path = nullptr;
        ASSERT_EQ(KXGdipCreatePath(FillModeAlternate, &path), Ok);
        k.build(path);
        ASSERT_EQ(KXGdipFillPath(viaPath.g, viaPath.brush, path), Ok);
        KXGdipDeletePath(path);
        // Without this, two canvases left blank by both routes would count as equal.
        EXPECT_FALSE(direct.Inked().empty()) << k.name;
        EXPECT_EQ(direct.Inked(), viaPath.Inked()) << k.name;
    }
}

// FillRectangle and FillPolygon fill their points without building a path: the pixels must be
// those of FillPath on a path holding the same figure, byte for byte, for random rectangles and
// polygons (some far off the surface, some huge) under random world transforms.
TEST(FillApi, RectanglesAndPolygonsFillLikeTheirPaths) {
    // The fixed seed and the generator's standardised sequence make a failing trial number
    // reproducible.
    std::mt19937 rng(777);
    // Picks one of 8192 equal steps from low; high itself is never reached. For -30 to 30 the
    // largest value is about 29.993, while low can occur exactly, so a width of 0 is possible.
    auto coordinate = [&](double low, double high) {
        return F(low + (high - low) * double(rng() % 8192) / 8192.0);
    };
    for (int trial = 0; trial < 1500; ++trial) {
        Canvas direct(36, 28), viaPath(36, 28);
        // 0 leaves the identity transform, 1 moves, 2 rotates and then moves, 3 scales unevenly.
        const int transform = int(rng() % 4);
        // Drawn once, before the loop over the canvases, so that both get the same transform.
        const Fixed a = coordinate(-30, 30), b = coordinate(0, 360);
        for (Canvas* c : {&direct, &viaPath}) {
            if (transform == 1) {
                ASSERT_EQ(KXGdipTranslateWorldTransform(c->g, a, -a / 2, MatrixOrderAppend), Ok);
            } else if (transform == 2) {
                ASSERT_EQ(KXGdipRotateWorldTransform(c->g, b, MatrixOrderAppend), Ok);
                // Appended after the rotation, so the figure turns about the origin and the origin
                // then moves to (18, 14), the middle of the 36 x 28 surface.
                ASSERT_EQ(KXGdipTranslateWorldTransform(c->g, F(18), F(14), MatrixOrderAppend), Ok);
            } else if (transform == 3) {
                ASSERT_EQ(KXGdipScaleWorldTransform(c->g, F(0.75), F(1.5), MatrixOrderAppend), Ok);
            }
        }
        GpPath* path = nullptr;
        ASSERT_EQ(KXGdipCreatePath(FillModeAlternate, &path), Ok);
        if (trial % 2 == 0) {
            // Even trials fill rectangles, and every twentieth of those (trials 0, 40, 80 and so
            // on) uses coordinates up to 3000 instead of 40, far beyond the surface.
            const double reach = trial % 40 == 0 ? 3000 : 40;
            const Fixed x = coordinate(-reach, reach), y = coordinate(-reach, reach);
            const Fixed w = coordinate(0, reach), h = coordinate(0, reach);
            // Compares the two statuses instead of expecting Ok, since a width or height drawn as
            // 0 is refused. The second argument also builds the path that FillPath uses below, so
            // it cannot be dropped.
            EXPECT_EQ(KXGdipFillRectangle(direct.g, direct.brush, x, y, w, h),
                      KXGdipAddPathRectangle(path, x, y, w, h));
        } else {
            std::vector<FixedPoint> points(1 + rng() % 12);
            for (FixedPoint& p : points) p = {coordinate(-8, 44), coordinate(-8, 36)};
            const INT n = INT(points.size());
            // Direct Winding fill against an Alternate path: random points often cross themselves,
            // so this also requires that the fill mode changes no pixel.
            EXPECT_EQ(KXGdipFillPolygon(direct.g, direct.brush, points.data(), n, FillModeWinding),
                      KXGdipAddPathPolygon(path, points.data(), n));
        }
        ASSERT_EQ(KXGdipFillPath(viaPath.g, viaPath.brush, path), Ok);
        KXGdipDeletePath(path);
        // A row of 36 pixels at 3 bytes is 108 bytes, already a multiple of 4, so no padding bytes
        // enter the comparison. Unlike Inked, it also compares colours.
        const size_t bytes = size_t(direct.section.stride) * size_t(direct.section.height);
        ASSERT_EQ(memcmp(direct.section.raw, viaPath.section.raw, bytes), 0) << trial;
    }
}

TEST(FillApi, PieAnglesChooseTheSlice) {
    // A quarter from 0 to 90 degrees turns from +x towards +y: the lower right quarter.
    Canvas c(40, 40);
    // The circle has its centre at (20, 20) and radius 20. The four probes lie 8 pixels from the
    // centre on both axes, about 11.3 away and so well inside the circle, one in each quarter.
    ASSERT_EQ(KXGdipFillPie(c.g, c.brush, F(0), F(0), F(40), F(40), F(0), F(90)), Ok);
    EXPECT_EQ(KXGetPixel(c.section.dc, 28, 28), kInkRef);
    EXPECT_EQ(KXGetPixel(c.section.dc, 12, 28), kWhiteRef);
    EXPECT_EQ(KXGetPixel(c.section.dc, 28, 12), kWhiteRef);
    EXPECT_EQ(KXGetPixel(c.section.dc, 12, 12), kWhiteRef);
}

TEST(FillApi, FillPathLeavesTheCallersPathAsItWas) {
    Canvas c(64, 64);
    GpPath* path = nullptr;
    ASSERT_EQ(KXGdipCreatePath(FillModeWinding, &path), Ok);
    ASSERT_EQ(KXGdipAddPathBezier(path, F(2), F(2), F(60), F(0), F(0), F(60), F(50), F(50)), Ok);
    ASSERT_EQ(KXGdipAddPathEllipse(path, F(10), F(10), F(30.5), F(20)), Ok);
    // Curves together with a rotation mean the fill needs flattened and transformed points;
    // working on the caller's path in place would show up in the snapshot.
    ASSERT_EQ(KXGdipRotateWorldTransform(c.g, F(20), MatrixOrderAppend), Ok);
    const kx5::PathSnapshot before(*ToObject(path));
    ASSERT_EQ(KXGdipFillPath(c.g, c.brush, path), Ok);
    // Makes sure the fill really ran; one that gave up early would leave the path unchanged as
    // well.
    EXPECT_FALSE(c.Inked().empty());
    EXPECT_TRUE(kx5::PathSnapshot(*ToObject(path)) == before);
    KXGdipDeletePath(path);
}

TEST(FillApi, NullHandlesAndArraysAreInvalidParameter) {
    Canvas c(8, 8);
    GpPath* path = nullptr;
    ASSERT_EQ(KXGdipCreatePath(FillModeAlternate, &path), Ok);
    const FixedPoint pts[3] = {{0, 0}, {F(5), 0}, {0, F(5)}};
    const FixedRect rect = {0, 0, F(4), F(4)};
    GpGraphics* g = c.g;
    GpBrush* b = c.brush;
    // Each call has exactly one null and otherwise usable arguments, so InvalidParameter can only
    // come from that null. The label names the argument.
    const std::vector<std::pair<const char*, std::function<GpStatus()>>> calls = {
        {"rectangle g", [&] { return KXGdipFillRectangle(nullptr, b, 0, 0, F(1), F(1)); }},
        {"rectangle b", [&] { return KXGdipFillRectangle(g, nullptr, 0, 0, F(1), F(1)); }},
        {"rectangles g", [&] { return KXGdipFillRectangles(nullptr, b, &rect, 1); }},
        {"rectangles b", [&] { return KXGdipFillRectangles(g, nullptr, &rect, 1); }},
        {"rectangles array", [&] { return KXGdipFillRectangles(g, b, nullptr, 1); }},
        {"polygon g", [&] { return KXGdipFillPolygon(nullptr, b, pts, 3, 0); }},
        {"polygon b", [&] { return KXGdipFillPolygon(g, nullptr, pts, 3, 0); }},
        {"polygon array", [&] { return KXGdipFillPolygon(g, b, nullptr, 3, 0); }},
        {"polygon2 g", [&] { return KXGdipFillPolygon2(nullptr, b, pts, 3); }},
        {"polygon2 b", [&] { return KXGdipFillPolygon2(g, nullptr, pts, 3); }},
        {"polygon2 array", [&] { return KXGdipFillPolygon2(g, b, nullptr, 3); }},
        {"ellipse g", [&] { return KXGdipFillEllipse(nullptr, b, 0, 0, F(4), F(4)); }},
        {"ellipse b", [&] { return KXGdipFillEllipse(g, nullptr, 0, 0, F(4), F(4)); }},
        {"pie g", [&] { return KXGdipFillPie(nullptr, b, 0, 0, F(4), F(4), 0, F(90)); }},
        {"pie b", [&] { return KXGdipFillPie(g, nullptr, 0, 0, F(4), F(4), 0, F(90)); }},
        {"path g", [&] { return KXGdipFillPath(nullptr, b, path); }},
        {"path b", [&] { return KXGdipFillPath(g, nullptr, path); }},
        {"path path", [&] { return KXGdipFillPath(g, b, nullptr); }},
    };
    for (const auto& call : calls) EXPECT_EQ(call.second(), InvalidParameter) << call.first;
    EXPECT_TRUE(c.Inked().empty());
    KXGdipDeletePath(path);
}

TEST(FillApi, NegativeOrHugeCountsAreOutOfMemoryAndDrawNothing) {
    Canvas c(8, 8);
    const FixedPoint pts[3] = {{0, 0}, {F(8), 0}, {0, F(8)}};
    const FixedRect rect = {0, 0, F(8), F(8)};
    // The arrays hold three points and one rectangle, so these counts have to be refused before
    // the elements are read. INT(0x80000000) is the most negative INT. A count of 0 is another
    // matter, covered with the degenerate shapes.
    for (INT count : {-1, -3, INT(0x10000000), INT(0x7FFFFFFF), INT(0x80000000)}) {
        EXPECT_EQ(KXGdipFillPolygon(c.g, c.brush, pts, count, 0), OutOfMemory) << count;
        EXPECT_EQ(KXGdipFillPolygon2(c.g, c.brush, pts, count), OutOfMemory) << count;
        EXPECT_EQ(KXGdipFillRectangles(c.g, c.brush, &rect, count), OutOfMemory) << count;
    }
    EXPECT_TRUE(c.Inked().empty());
}

TEST(FillApi, AContextWithoutSurfaceGivesGenericError) {
    HDC plotter = KXCreatePlotterDC(100, 100);
    GpGraphics* g = nullptr;
    // Creating the context on the plotter DC succeeds; the failure appears only when something is
    // filled. The arguments below are all usable, so GenericError stems from the DC.
    ASSERT_EQ(KXGdipCreateFromHDC(plotter, nullptr, &g), Ok);
    GpSolidFill* solid = nullptr;
    ASSERT_EQ(KXGdipCreateSolidFill(kInk, &solid), Ok);
    GpBrush* b = reinterpret_cast<GpBrush*>(solid);
    GpPath* path = nullptr;
    ASSERT_EQ(KXGdipCreatePath(FillModeAlternate, &path), Ok);
    ASSERT_EQ(KXGdipAddPathRectangle(path, 0, 0, F(5), F(5)), Ok);
    const FixedPoint pts[3] = {{0, 0}, {F(5), 0}, {0, F(5)}};
    const FixedRect rect = {0, 0, F(4), F(4)};
    EXPECT_EQ(KXGdipFillRectangle(g, b, 0, 0, F(5), F(5)), GenericError);
    EXPECT_EQ(KXGdipFillRectangles(g, b, &rect, 1), GenericError);
    EXPECT_EQ(KXGdipFillPolygon(g, b, pts, 3, FillModeWinding), GenericError);
    EXPECT_EQ(KXGdipFillPolygon2(g, b, pts, 3), GenericError);
    EXPECT_EQ(KXGdipFillEllipse(g, b, 0, 0, F(5), F(5)), GenericError);
    EXPECT_EQ(KXGdipFillPie(g, b, 0, 0, F(5), F(5), 0, F(90)), GenericError);
    EXPECT_EQ(KXGdipFillPath(g, b, path), GenericError);
    KXGdipDeletePath(path);
    KXGdipDeleteBrush(b);
    KXGdipDeleteGraphics(g);
    KXDeleteDC(plotter);
}

TEST(FillApi, DegenerateShapesPaintNothing) {
    const FixedPoint same[4] = {{F(5), F(5)}, {F(5), F(5)}, {F(5), F(5)}, {F(5), F(5)}};
    const FixedRect empty[2] = {{F(3), F(3), 0, F(4)}, {F(3), F(3), 0, 0}};
    struct Case {
        const char* name;
        std::function<GpStatus(GpGraphics*, GpBrush*)> fill;
        // The status differs from case to case, the pixels do not: none of the shapes may leave
        // ink, whether it is refused or accepted.
        GpStatus want;
    };
    const std::vector<Case> cases = {
        // A path refuses an empty rectangle; the many-rectangle fill takes it and paints nothing.
        {"rectangle 0 wide", [](GpGraphics* g, GpBrush* b) {
             return KXGdipFillRectangle(g, b, F(3), F(3), 0, F(4)); }, InvalidParameter},
        {"rectangle 0 x 0", [](GpGraphics* g, GpBrush* b) {
             return KXGdipFillRectangle(g, b, F(3), F(3), 0, 0); }, InvalidParameter},
        {"rectangles", [&](GpGraphics* g, GpBrush* b) {
             return KXGdipFillRectangles(g, b, empty, 2); }, Ok},
        {"rectangles none", [&](GpGraphics* g, GpBrush* b) {
             // An empty list of rectangles is accepted, whereas a polygon of no points, the last
             // case, is InvalidParameter.
             return KXGdipFillRectangles(g, b, empty, 0); }, Ok},
        {"ellipse 0 x 0", [](GpGraphics* g, GpBrush* b) {
             return KXGdipFillEllipse(g, b, F(4), F(4), 0, 0); }, Ok},
        {"ellipse 0 wide", [](GpGraphics* g, GpBrush* b) {
             return KXGdipFillEllipse(g, b, F(4), F(1), 0, F(10)); }, Ok},
        {"ellipse 0 high", [](GpGraphics* g, GpBrush* b) {
             return KXGdipFillEllipse(g, b, F(1), F(4), F(10), 0); }, Ok},
        {"pie 0 x 0", [](GpGraphics* g, GpBrush* b) {
             return KXGdipFillPie(g, b, F(4), F(4), 0, 0, F(10), F(100)); }, Ok},
        {"pie sweep 0", [](GpGraphics* g, GpBrush* b) {
             return KXGdipFillPie(g, b, F(0), F(0), F(10), F(10), F(10), 0); }, Ok},
        {"polygon of one point", [&](GpGraphics* g, GpBrush* b) {
             // Four equal points are a valid count but enclose no area, so the call succeeds
             // without ink.
             return KXGdipFillPolygon(g, b, same, 4, FillModeAlternate); }, Ok},
        {"polygon of no points", [&](GpGraphics* g, GpBrush* b) {
             return KXGdipFillPolygon2(g, b, same, 0); }, InvalidParameter},
    };
    for (const Case& k : cases) {
        Canvas c(12, 12);
        EXPECT_EQ(k.fill(c.g, c.brush), k.want) << k.name;
        EXPECT_TRUE(c.Inked().empty()) << k.name;
    }
}

TEST(FillApi, HugeCoordinatesFinishQuicklyWithTheRightPixels) {
    // Shapes reaching about 1e9 pixels from the surface: only the surface's rows and columns
    // may cost anything, and the brush's cache is no wider than the surface.
    const double far = 1.0e9;
    const std::vector<kx5::test::PolygonSet> shapes = {
        kx5::test::PolygonSet().Rect(-far, -far, far, far),
        kx5::test::PolygonSet().Add({{-far, -far}, {60.25, 17.5}, {-far, far * 0.5}}),
        kx5::test::PolygonSet().Add({{30.5, -far}, {far, far}, {2.75, 40.5}}),
        kx5::test::PolygonSet().Add({{-far, 20.5}, {far, -far}, {far * 0.25, far}}),
        kx5::test::PolygonSet().Add({{10, -far}, {50, -far}, {50.5, 47.5}, {10.5, 47.5}}),
        // More than 2^31 pixels wide and high: the path's bounds wrap.
        kx5::test::PolygonSet().Rect(-1.5e9, -1.5e9, 1.5e9, 1.5e9),
    };
    for (size_t i = 0; i < shapes.size(); ++i) {
        // Built before the clock starts, so only the fill is timed.
        Canvas c(64, 48);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(KXGdipFillPolygon2(c.g, c.brush, shapes[i].points.data(),
                                     INT(shapes[i].points.size())),
                  Ok);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Stepping through some 2e9 rows one by one would not fit in this limit; a fill confined
        // to the 48 visible rows does so easily.
        EXPECT_LT(seconds, 0.5) << i;
        // Read after the fill, which determines the cached area; 64 is the surface width.
        EXPECT_LE(ToObject(c.brush)->cacheRect.width, 64) << i;
        const std::vector<uint8_t> want = kx5::test::ReferenceFill(shapes[i], 64, 48);
        kx5::test::PixelSet wantSet;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                // The reference is stored row by row, 64 entries to a row: pixel (3, 2) is entry
                // 131.
                if (want[size_t(y) * 64 + x]) wantSet.insert({x, y});
            }
        }
        // Guards the test data: a shape that missed the surface would make the comparison below
        // one of two empty sets.
        EXPECT_FALSE(wantSet.empty()) << i;
        EXPECT_EQ(c.Inked(), wantSet) << i;
    }
}

TEST(FillApi, HugeEllipseAroundTheSurfaceFillsItAll) {
    Canvas c(40, 30);
    // A circle of radius 1e9 about the origin. The surface's far corner is only 50 pixels from its
    // centre, so all 40 x 30 pixels must be inked.
    ASSERT_EQ(KXGdipFillEllipse(c.g, c.brush, F(-1e9), F(-1e9), F(2e9), F(2e9)), Ok);
    EXPECT_EQ(c.Inked(), Block(0, 0, 40, 30));
}

}  // namespace
