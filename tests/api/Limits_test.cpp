// The resource limits of docs/limits.md, each on both sides of its boundary.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/Handles.h"
#include "fonts/GlyphMask.h"
#include "fonts/PostScriptTestSupport.h"
#include "fonts/TextTestSupport.h"
#include "fonts/Type2Charstring.h"
#include "geometry/Curves.h"
#include "geometry/GrowableArray.h"
#include "geometry/Matrix.h"
#include "geometry/Path.h"
#include "graphics/GraphicsTestSupport.h"
#include "raster/Pen.h"
#include "region/MaskBits.h"
#include "support/GuardedArray.h"
#include "support/LentHandle.h"
#include "surfaces/Bitmap.h"
#include "surfaces/BmpLoader.h"
#include "surfaces/BmpTestSupport.h"
#include "surfaces/MaskBitmap.h"

namespace kx5::test {
namespace {

// A 32-bit BMP of width x height whose pixels are all there (zero bytes).
std::string WholeBmp(int32_t width, int32_t height) {
    BmpSpec layout;
    layout.width = width, layout.height = height, layout.bits = 32;
    std::string file = MakeBmp(layout);
    file.resize(file.size() + size_t(width) * 4 * size_t(height < 0 ? -height : height));
    return file;
}

// Exactly kMaxBmpPixelBytes of pixels load; one row more is refused before anything is read
// or allocated.
TEST(Limits, BmpPixelMemory) {
    const int32_t width = 8192, rows = int32_t(kMaxBmpPixelBytes / (4 * width));
    ASSERT_EQ(uint64_t(width) * 4 * rows, kMaxBmpPixelBytes);
    for (const int32_t height : {rows, -rows}) {
        const std::string file = WholeBmp(width, height);
        Bitmap* b = DecodeBmp(reinterpret_cast<const uint8_t*>(file.data()), file.size());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->lastStatus, Ok) << height;
        EXPECT_EQ(b->height, rows);
        ARGB c = 0;
        b->GetPixel(width - 1, rows - 1, &c);
        EXPECT_EQ(c, 0xFF000000u);
        Delete(b);
    }
    for (const int32_t height : {rows + 1, -(rows + 1)}) {
        BmpSpec layout;
        layout.width = width, layout.height = height, layout.bits = 32;
        const std::string file = MakeBmp(layout);  // no pixels: the size is refused first
        Bitmap* b = DecodeBmp(reinterpret_cast<const uint8_t*>(file.data()), file.size());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->lastStatus, Win32Error) << height;
        EXPECT_EQ(b->bits, nullptr);
        Delete(b);
    }
}

// DIB sections hold at most INT32_MAX bytes of pixels: a bitmap made from a 24-bit context
// one row past that gets no pixels and Win32Error.
TEST(Limits, BitmapFromGraphicsPixelMemory) {
    WhiteTarget target(4, 4);
    const test::LentHandle<Graphics> lent(target.g);
    GpGraphics* g = lent.get();
    const int32_t width = 65536, stride = 3 * width;
    const int32_t rows = int32_t(INT32_MAX / stride);  // the most that fit
    // A negative size is refused as bad input with a null handle, not taken as a row order.
    const struct {
        int32_t width, height;
        GpStatus status;
    } cases[] = {
        {width, rows + 1, Win32Error},
        {INT32_MAX, 1, Win32Error},
        {1, INT32_MAX, Win32Error},
        {0, 5, Win32Error},
        {1024, 1024, Ok},
        {width, -(rows + 1), InvalidParameter},
        {5, -1, InvalidParameter},
        {-1, 5, InvalidParameter},
        {INT32_MIN, INT32_MIN, InvalidParameter},
    };
    for (const auto& c : cases) {
        GpBitmap* bitmap = reinterpret_cast<GpBitmap*>(uintptr_t(8));
        EXPECT_EQ(KXGdipCreateBitmapFromGraphics(c.width, c.height, g, &bitmap), c.status)
            << c.width << " x " << c.height;
        if (c.status == InvalidParameter) {
            EXPECT_EQ(bitmap, nullptr);
            continue;
        }
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(ToObject(bitmap)->bits != nullptr, c.status == Ok);
        KXGdipDisposeImage(reinterpret_cast<GpImage*>(bitmap));
    }
}

// Glyph masks: a side of at most 65535 pixels (what the coverage stream addresses) and at
// most 4096 x 4096 pixels in all; past either the glyph draws nothing and no mask is made.
TEST(Limits, GlyphMaskSize) {
    const struct {
        int32_t width, height;
        bool drawable;
    } boxes[] = {
        {0, 0, true},           {1, 1, true},
        {65535, 1, true},       {65536, 1, false},
        {1, 65535, true},       {1, 65536, false},
        {4096, 4096, true},     {4097, 4096, false},
        {65535, 256, true},     {65535, 257, false},
        {-1, 10, false},        {INT32_MAX, INT32_MAX, false},
    };
    for (const auto& b : boxes) {
        EXPECT_EQ(GlyphBoxIsDrawable(IntRect{0, 0, b.width, b.height}), b.drawable)
            << b.width << " x " << b.height;
    }
    // An outline filling its box: the mask is made at the limit, not one pixel past. (The
    // outline is moved right by kGlyphNudge in its mask, which takes one column more.)
    for (const int32_t side : {4096, 4097}) {
        Path square;
        const FixedPoint corners[4] = {P(0, 0), P(side - 2, 0), P(side - 2, 4095), P(0, 4095)};
        ASSERT_EQ(square.AddPolygon(corners, 4), Ok);
        Matrix identity;
        MaskBitmap* mask = BuildGlyphMask(square, identity, IntRect{0, 0, side, 4096});
        EXPECT_EQ(mask != nullptr, side == 4096) << side;
        if (mask) {
            EXPECT_EQ(mask->width, 4096);
            EXPECT_EQ(mask->height, 4096);
        }
        Delete(mask);
    }
}

// A subroutine chain of depth levels below the glyph: the glyph moves to (10, 10), the
// deepest subroutine draws a line of 50 units, and the glyph a second line after the calls.
struct Chain {
    Bytes glyph;
    std::vector<Bytes> subrs;
};
Chain SubroutineChain(int depth, int bias) {
    Chain c;
    for (int i = 0; i + 1 < depth; ++i) c.subrs.push_back(Cs({{{i + 1 - bias}, {10}}, {{}, {11}}}));
    c.subrs.push_back(Cs({{{50, 0}, {5}}, {{}, {11}}}));
    c.glyph = Cs({{{10, 10}, {21}}, {{-bias}, {10}}, {{0, 50}, {5}}, {{}, {14}}});
    return c;
}

// Subroutine calls nest kMaxSubroutineNesting deep; the call that would go one deeper ends
// the glyph, in CFF (biased subroutine numbers) and Type 1 charstrings alike.
TEST(Limits, SubroutineNesting) {
    ASSERT_EQ(kMaxSubroutineNesting, 10);
    for (const bool type1 : {false, true}) {
        for (const int depth : {kMaxSubroutineNesting, kMaxSubroutineNesting + 1}) {
            SCOPED_TRACE(std::string(type1 ? "Type 1, " : "CFF, ") + std::to_string(depth));
            const Chain chain = SubroutineChain(depth, type1 ? 0 : 107);
            Bytes data;
            uint32_t glyph = 1;
            if (type1) {
                Type1Recipe recipe;
                recipe.subrs = chain.subrs;
                recipe.glyphs = {{".notdef", Cs({{{}, {14}}})}, {"A", chain.glyph}};
                data = BuildType1(recipe);
                glyph = 2;
            } else {
                CffRecipe recipe;
                recipe.charstrings = {Cs({{{}, {14}}}), chain.glyph};
                recipe.subrs = chain.subrs;
                data = BuildCff(recipe);
            }
            FontPtr font = FontFromBytes(data);
            PostScriptFont* f = AsPostScript(font);
            ASSERT_NE(f, nullptr);
            Path path;
            Outline(*f, glyph, &path);
            // Within the limit both lines are drawn; past it the glyph ends before either, its
            // figure closed at the start point.
            std::vector<std::pair<int, int>> points;
            for (uint32_t i = 0; i < path.PointCount(); ++i)
                points.push_back({int(FixedFloor(path.points[i].x)), int(FixedFloor(path.points[i].y))});
            using Points = std::vector<std::pair<int, int>>;
            if (depth <= kMaxSubroutineNesting) {
                EXPECT_EQ(points, (Points{{10, 10}, {60, 10}, {60, 10}, {60, 60}, {60, 60}, {10, 10}}));
            } else {
                EXPECT_EQ(points, (Points{{10, 10}, {10, 10}}));
            }
        }
    }
}

// Arrays (path points and types, figure lengths, dash and compound arrays, copies of the
// caller's arrays) hold at most kMaxArrayElements elements; a request for one more fails as
// OutOfMemory before anything is allocated or read, and the path stays as it was.
TEST(Limits, ArrayElements) {
    ASSERT_EQ(kMaxArrayElements, 0x0FFFFFFFu);
    CapacityPlan at(0), past(0), steps(0);
    at.Request(kMaxArrayElements);
    past.Request(uint64_t(kMaxArrayElements) + 1);
    EXPECT_FALSE(at.tooLarge);
    EXPECT_EQ(at.capacity, kMaxArrayElements);
    EXPECT_TRUE(past.tooLarge);
    steps.RequestSteps(3, 4, (kMaxArrayElements - 3) / 4 + 1);
    EXPECT_TRUE(steps.tooLarge);

    Path path;
    ASSERT_EQ(path.AddLine(P(0, 0), P(1, 1)), Ok);
    // Two points and four per rectangle: one rectangle past the limit.
    const int32_t rectangles = int32_t((kMaxArrayElements - 2) / 4 + 1);
    EXPECT_EQ(path.AddRectangles(nullptr, rectangles), OutOfMemory);
    EXPECT_EQ(path.AddLines(nullptr, int32_t(kMaxArrayElements - 1)), OutOfMemory);
    EXPECT_EQ(path.PointCount(), 2u);

    GpPath* handle = nullptr;
    ASSERT_EQ(KXGdipCreatePath(FillModeAlternate, &handle), Ok);
    // The counts of the exports are checked before the caller's array is read.
    const FixedPoint one[1] = {P(1, 1)};
    const Fixed dash[1] = {FixedFromInt(1)};
    EXPECT_EQ(KXGdipAddPathLine2(handle, one, INT(kMaxArrayElements + 1)), OutOfMemory);
    EXPECT_EQ(KXGdipAddPathLine2(handle, one, -1), OutOfMemory);
    GpPen* pen = nullptr;
    ASSERT_EQ(KXGdipCreatePen1(0xFF000000, FixedFromInt(1), UnitPixel, &pen), Ok);
    EXPECT_EQ(KXGdipSetPenDashArray(pen, dash, INT(kMaxArrayElements + 1)), OutOfMemory);
    KXGdipDeletePen(pen);
    KXGdipDeletePath(handle);
}

// A region's mask reaches from the origin to the far edge of its shape's bounds: for a
// rectangle the whole parts of x and width plus one, for a path the ceiling of its largest
// coordinate plus one. kMaxMaskSide at most: a rectangle from 0 may be just under 16,384 wide,
// a path may reach 16,383.0 and not 2^-32 further. A moved region may fill the mask to its
// last pixel; an offset that would move it further is refused as the caller's error, the
// region kept.
TEST(Limits, RegionMaskSide) {
    ASSERT_EQ(kMaxMaskSide, 16384);
    const Fixed edge = FixedFromInt(kMaxMaskSide - 1), under = FixedFromInt(kMaxMaskSide) - 1;
    const Fixed half = kFixedOne / 2;
    const struct {
        Fixed x, width, height;
        GpStatus status;
    } rects[] = {
        {0, under, kFixedOne, Ok},
        {0, kFixedOne, under, Ok},
        {half, edge + half, kFixedOne, Ok},  // ends at 16,384.0, whole parts 0 + 16,383
        {0, FixedFromInt(kMaxMaskSide), kFixedOne, OutOfMemory},
        {0, kFixedOne, FixedFromInt(kMaxMaskSide), OutOfMemory},
        {kFixedOne, edge, kFixedOne, OutOfMemory},
    };
    for (const auto& c : rects) {
        const FixedRect rect{c.x, 0, c.width, c.height};
        GpRegion* region = nullptr;
        EXPECT_EQ(KXGdipCreateRegionRect(&rect, &region), c.status) << c.width << " " << c.height;
        EXPECT_EQ(region != nullptr, c.status == Ok);
        KXGdipDeleteRegion(region);
    }
    const struct {
        Fixed far;
        GpStatus status;
    } paths[] = {{edge, Ok}, {edge + 1, OutOfMemory}, {FixedFromInt(kMaxMaskSide), OutOfMemory}};
    for (const auto& c : paths) {
        for (const bool across : {true, false}) {
            const FixedPoint corner =
                across ? FixedPoint{c.far, kFixedOne} : FixedPoint{kFixedOne, c.far};
            const FixedPoint triangle[3] = {P(0, 0), corner, P(1, 1)};
            GpPath* path = nullptr;
            ASSERT_EQ(KXGdipCreatePath(FillModeAlternate, &path), Ok);
            ASSERT_EQ(KXGdipAddPathPolygon(path, triangle, 3), Ok);
            GpRegion* region = nullptr;
            EXPECT_EQ(KXGdipCreateRegionPath(path, &region), c.status) << c.far << " " << across;
            KXGdipDeleteRegion(region);
            KXGdipDeletePath(path);
        }
    }

    const FixedRect square{0, 0, FixedFromInt(10), FixedFromInt(10)};
    const int64_t toLast = kMaxMaskSide - 10;  // moves the last column to the mask's last
    const struct {
        Fixed dx, dy;
        GpStatus status;
        bool lastPixel;  // whether (16383, 5) or (5, 16383) then belongs to the region
    } moves[] = {
        {FixedFromInt(toLast), 0, Ok, true},
        {0, FixedFromInt(toLast), Ok, true},
        {FixedFromInt(toLast + 1), 0, InvalidParameter, false},
        {0, FixedFromInt(toLast + 1), InvalidParameter, false},
        {FixedFromInt(2147480000), 0, InvalidParameter, false},
        {INT64_MAX, 0, InvalidParameter, false},
        {0, INT64_MAX, InvalidParameter, false},
    };
    for (const auto& c : moves) {
        GpRegion* region = nullptr;
        ASSERT_EQ(KXGdipCreateRegionRect(&square, &region), Ok);
        EXPECT_EQ(KXGdipTranslateRegion(region, c.dx, c.dy), c.status) << c.dx << " " << c.dy;
        FixedRect bounds{};
        ASSERT_EQ(KXGdipGetRegionBounds(region, nullptr, &bounds), Ok);
        const Fixed x = c.dx ? FixedFromInt(kMaxMaskSide - 1) : FixedFromInt(5);
        const Fixed y = c.dy ? FixedFromInt(kMaxMaskSide - 1) : FixedFromInt(5);
        BOOL in = -1;
        ASSERT_EQ(KXGdipIsVisibleRegionPoint(region, x, y, nullptr, &in), Ok);
        EXPECT_EQ(in == TRUE, c.lastPixel) << c.dx << " " << c.dy;
        if (c.status != Ok) {
            // Refused: the region holds the square where it was.
            EXPECT_EQ(bounds.x, 0);
            EXPECT_EQ(bounds.width, FixedFromInt(10));
            EXPECT_EQ(bounds.height, FixedFromInt(10));
        }
        KXGdipDeleteRegion(region);
    }
    // Far towards the origin is always done: the square leaves the plane's positive quarter.
    GpRegion* region = nullptr;
    ASSERT_EQ(KXGdipCreateRegionRect(&square, &region), Ok);
    EXPECT_EQ(KXGdipTranslateRegion(region, INT64_MIN, 0), Ok);
    BOOL empty = FALSE;
    ASSERT_EQ(KXGdipIsEmptyRegion(region, nullptr, &empty), Ok);
    EXPECT_EQ(empty, TRUE);
    KXGdipDeleteRegion(region);
}

// An arc of more than kMaxArcSegments 90-degree segments is refused; a sweep whose whole part
// is 360 or more is the whole ellipse, however large, so only sweeps below about -5.9 million
// degrees meet the limit. On a circle the angles are used as given: -5,898,240 degrees is
// exactly 65,536 segments.
TEST(Limits, ArcSegments) {
    ASSERT_EQ(kMaxArcSegments, 65536u);
    WhiteTarget target(8, 8);
    const test::LentHandle<Graphics> lent(target.g);
    GpGraphics* g = lent.get();
    GpPen* pen = nullptr;
    ASSERT_EQ(KXGdipCreatePen1(0xFF000000, kFixedOne, UnitPixel, &pen), Ok);
    const Fixed most = -FixedFromInt(int64_t(kMaxArcSegments) * 90);
    const struct {
        Fixed sweep;
        GpStatus status;
        INT points;  // what the arc adds
    } arcs[] = {
        {FixedFromInt(100000000), Ok, 13},          {FixedFromInt(360), Ok, 13},
        {most, Ok, INT(4 * kMaxArcSegments)},       {most - 1, OutOfMemory, 0},
        {-FixedFromInt(100000000), OutOfMemory, 0},
    };
    for (const auto& c : arcs) {
        GpPath* path = nullptr;
        ASSERT_EQ(KXGdipCreatePath(FillModeAlternate, &path), Ok);
        EXPECT_EQ(KXGdipAddPathArc(path, 0, 0, FixedFromInt(6), FixedFromInt(6), 0, c.sweep),
                  c.status)
            << c.sweep;
        EXPECT_EQ(static_cast<Path*>(ToObject(path))->PointCount(), uint32_t(c.points)) << c.sweep;
        KXGdipDeletePath(path);
        if (c.points <= 13) {
            EXPECT_EQ(KXGdipDrawArc(g, pen, 0, 0, FixedFromInt(6), FixedFromInt(6), 0, c.sweep),
                      c.status)
                << c.sweep;
        }
    }
    KXGdipDeletePen(pen);
}

// Every export that takes a count with an array, given a short valid array that ends where an
// inaccessible page begins and counts no such array can back: each gives its documented status
// without reading or writing past the array (that would fault) or changing it. Negative counts
// and counts above kMaxArrayElements give OutOfMemory, except where docs/limits.md says
// otherwise: text runs to its NUL, the image point arrays are always three points, and
// KXPolyline, a device call, gives FALSE.
TEST(Limits, CountsNoShortArrayCanBackTouchNothingPastIt) {
    StartedLibrary library;
    ASSERT_EQ(library.status, Ok);
    TextFont font(CaseFontPath("Basic.ttf"), 12);
    ASSERT_TRUE(font);
    TextCanvas canvas(16, 16);
    ASSERT_NE(canvas.g, nullptr);
    GpGraphics* g = canvas.g;
    Ink ink;
    GpPen* pen = nullptr;
    ASSERT_EQ(KXGdipCreatePen1(0xFF000000, FixedFromInt(1), UnitPixel, &pen), Ok);
    GpPath* path = nullptr;
    ASSERT_EQ(KXGdipCreatePath(FillModeAlternate, &path), Ok);
    GpMatrix* matrix = nullptr;
    ASSERT_EQ(KXGdipCreateMatrix2(FixedFromInt(2), 0, 0, FixedFromInt(2), FixedFromInt(1),
                                  FixedFromInt(1), &matrix),
              Ok);
    const FixedPoint ends[2] = {P(0, 0), P(8, 0)};
    GpLineGradient* gradient = nullptr;
    ASSERT_EQ(
        KXGdipCreateLineBrush(&ends[0], &ends[1], 0xFF000000, 0xFFFFFFFF, WrapModeTile, &gradient),
        Ok);
    GpBitmap* image = nullptr;
    ASSERT_EQ(KXGdipCreateBitmapFromGraphics(2, 2, g, &image), Ok);
    GpFontCollection* installed = nullptr;
    ASSERT_EQ(KXGdipNewInstalledFontCollection(&installed), Ok);

    GuardedArray<FixedPoint> points{P(1, 1), P(6, 2), P(3, 7), P(1, 1)};
    GuardedArray<FixedRect> rects{
        {FixedFromInt(1), FixedFromInt(1), FixedFromInt(3), FixedFromInt(3)},
        {FixedFromInt(6), FixedFromInt(6), FixedFromInt(2), FixedFromInt(2)}};
    GuardedArray<GpPoint> intPoints{{1, 1}, {5, 1}, {1, 5}};
    GuardedArray<POINT> devicePoints{{1, 1}, {9, 1}, {9, 9}};
    GuardedArray<Fixed> dashes{FixedFromInt(2), FixedFromInt(1)};
    GuardedArray<Fixed> stripes{0, kFixedOne};
    GuardedArray<ARGB> colours{0xFF000000, 0xFFFF0000};
    GuardedArray<Fixed> positions{0, kFixedOne};
    GuardedArray<WCHAR> text{u'A', u'B', 0};
    GuardedArray<INT> advances{7, 7};
    GuardedArray<GpFontFamily*> families{nullptr, nullptr};
    for (const bool ok :
         {points.ok(), rects.ok(), intPoints.ok(), devicePoints.ok(), dashes.ok(), stripes.ok(),
          colours.ok(), positions.ok(), text.ok(), advances.ok(), families.ok()}) {
        ASSERT_TRUE(ok);
    }
    GpBrush* brush = ink.brush();
    GpImage* picture = reinterpret_cast<GpImage*>(image);
    const FixedRect box{0, 0, 0, 0};
    const struct {
        const char* name;
        std::function<INT(INT)> call;
        INT expected;
    } exports[] = {
        {"AddPathLine2", [&](INT n) { return KXGdipAddPathLine2(path, points.data(), n); },
         OutOfMemory},
        {"AddPathPolygon", [&](INT n) { return KXGdipAddPathPolygon(path, points.data(), n); },
         OutOfMemory},
        {"AddPathBeziers", [&](INT n) { return KXGdipAddPathBeziers(path, points.data(), n); },
         OutOfMemory},
        {"DrawLines", [&](INT n) { return KXGdipDrawLines(g, pen, points.data(), n); },
         OutOfMemory},
        {"DrawBeziers", [&](INT n) { return KXGdipDrawBeziers(g, pen, points.data(), n); },
         OutOfMemory},
        {"DrawPolygon", [&](INT n) { return KXGdipDrawPolygon(g, pen, points.data(), n); },
         OutOfMemory},
        {"DrawRectangles", [&](INT n) { return KXGdipDrawRectangles(g, pen, rects.data(), n); },
         OutOfMemory},
        {"FillRectangles", [&](INT n) { return KXGdipFillRectangles(g, brush, rects.data(), n); },
         OutOfMemory},
        {"FillPolygon",
         [&](INT n) { return KXGdipFillPolygon(g, brush, points.data(), n, FillModeWinding); },
         OutOfMemory},
        {"FillPolygon2", [&](INT n) { return KXGdipFillPolygon2(g, brush, points.data(), n); },
         OutOfMemory},
        {"TransformMatrixPoints",
         [&](INT n) { return KXGdipTransformMatrixPoints(matrix, points.data(), n); }, OutOfMemory},
        {"VectorTransformMatrixPoints",
         [&](INT n) { return KXGdipVectorTransformMatrixPoints(matrix, points.data(), n); },
         OutOfMemory},
        {"TransformMatrixPointsI",
         [&](INT n) { return KXGdipTransformMatrixPointsI(matrix, intPoints.data(), n); },
         OutOfMemory},
        {"VectorTransformMatrixPointsI",
         [&](INT n) { return KXGdipVectorTransformMatrixPointsI(matrix, intPoints.data(), n); },
         OutOfMemory},
        {"SetLinePresetBlend",
         [&](INT n) {
             return KXGdipSetLinePresetBlend(gradient, colours.data(), positions.data(), n);
         },
         OutOfMemory},
        {"SetPenDashArray", [&](INT n) { return KXGdipSetPenDashArray(pen, dashes.data(), n); },
         OutOfMemory},
        {"SetPenCompoundArray",
         [&](INT n) { return KXGdipSetPenCompoundArray(pen, stripes.data(), n); }, OutOfMemory},
        {"GetFontCollectionFamilyList",
         [&](INT n) {
             INT found = 0;
             const INT status =
                 KXGdipGetFontCollectionFamilyList(installed, n, families.data(), &found);
             EXPECT_EQ(found, 0);
             return status;
         },
         OutOfMemory},
        {"DrawString",
         [&](INT n) {
             return KXGdipDrawString(g, text.data(), n, font.handle(), &box, nullptr, brush);
         },
         Ok},
        {"ExtTextOut",
         [&](INT n) {
             const INT rect[4] = {0, 0, 16, 16};
             return KXGdipExtTextOut(g, font.handle(), 0, 0, 0, rect, text.data(), n,
                                     advances.data(), brush);
         },
         1},
        {"DrawImagePointsI",
         [&](INT n) { return KXGdipDrawImagePointsI(g, picture, intPoints.data(), n); }, Ok},
        {"DrawImagePointsRectI",
         [&](INT n) {
             return KXGdipDrawImagePointsRectI(g, picture, intPoints.data(), n, 0, 0, 2, 2,
                                               UnitPixel, nullptr, nullptr, nullptr);
         },
         Ok},
        {"KXPolyline",
         [&](INT n) { return INT(KXPolyline(canvas.section.dc, devicePoints.data(), n)); }, FALSE},
    };
    for (const auto& e : exports) {
        for (const INT count : {INT(kMaxArrayElements + 1), INT32_MAX, -1, INT32_MIN}) {
            EXPECT_EQ(e.call(count), e.expected) << e.name << " " << count;
        }
    }
    for (const bool unchanged :
         {points.Unchanged(), rects.Unchanged(), intPoints.Unchanged(), devicePoints.Unchanged(),
          dashes.Unchanged(), stripes.Unchanged(), colours.Unchanged(), positions.Unchanged(),
          text.Unchanged(), advances.Unchanged(), families.Unchanged()}) {
        EXPECT_TRUE(unchanged);
    }
    // Nothing was added or stored: the path is empty and the pen has no dash array.
    EXPECT_EQ(ToObject(path)->PointCount(), 0u);
    EXPECT_EQ(ToObject(pen)->dashCount, 0);
    EXPECT_EQ(ToObject(pen)->compoundCount, 0);

    // Within the limit the same arrays do their work, so the calls above were refused for
    // their counts alone.
    EXPECT_EQ(KXGdipTransformMatrixPoints(matrix, points.data(), 4), Ok);
    EXPECT_EQ(points.data()[0].x, FixedFromInt(3));
    EXPECT_EQ(KXGdipSetLinePresetBlend(gradient, colours.data(), positions.data(), 2), Ok);
    EXPECT_EQ(KXGdipSetPenDashArray(pen, dashes.data(), 2), Ok);
    EXPECT_EQ(KXPolyline(canvas.section.dc, devicePoints.data(), 3), TRUE);

    KXGdipDisposeImage(picture);
    KXGdipDeleteBrush(reinterpret_cast<GpBrush*>(gradient));
    KXGdipDeleteMatrix(matrix);
    KXGdipDeletePath(path);
    KXGdipDeletePen(pen);
}

}  // namespace
}  // namespace kx5::test
