// Strokes through the draw exports, pixel for pixel where the geometry fixes them.
#include <gtest/gtest.h>

#include "api/Handles.h"
#include "geometry/PathSnapshot.h"
#include "raster/StrokeTestSupport.h"

namespace {

using kx5::test::Canvas;
using kx5::test::FixD;
using kx5::test::FixI;
using kx5::test::RunList;
using kx5::test::TestPen;

// The line (0, 0) - (100, 0) drawn at (10, 50) through the world transform.
void DrawBaseLine(Canvas& c, GpPen* pen) {
    ASSERT_EQ(KXGdipTranslateWorldTransform(c.g, FixI(10), FixI(50), MatrixOrderAppend), Ok);
    ASSERT_EQ(KXGdipDrawLine(c.g, pen, 0, 0, FixI(100), 0), Ok);
}

TEST(DrawApi, TenPixelLineHasHalfWidthJustUnderFive) {
    Canvas c;
    TestPen pen(10);
    DrawBaseLine(c, pen);
    // y in [45.0012, 54.9988]: rows are sampled at their top edge, so 46 ... 54, not 45 ... 54.
    EXPECT_EQ(c.ColumnRuns(50), (RunList{{46, 54}}));
    EXPECT_EQ(c.ColumnRuns(10), (RunList{{46, 54}}));
    // x in [10, 110]: the columns whose centres lie inside.
    EXPECT_EQ(c.Runs(46), (RunList{{10, 109}}));
    EXPECT_EQ(c.Count(), 9 * 100);
}

TEST(DrawApi, SquareAndTriangleCapsReachFivePixelsBeyondTheEnds) {
    // The cap's reach is h times the unit vector, 5 * 0.99945 = 4.9973.
    struct Case {
        GpLineCap cap;
        RunList centreRow, rowAbove;
    } cases[] = {
        {LineCapFlat, {{10, 109}}, {{10, 109}}},
        {LineCapSquare, {{5, 114}}, {{5, 114}}},
        // The apexes on the centre line; a side's x is stepped from its upper end, one column
        // per row from row 46, so row 49 starts at 10 - 3.
        {LineCapTriangle, {{5, 114}}, {{7, 112}}},
    };
    for (const Case& k : cases) {
        Canvas c;
        TestPen pen(10);
        ASSERT_EQ(KXGdipSetPenLineCap197819(pen, k.cap, k.cap, DashCapFlat), Ok);
        DrawBaseLine(c, pen);
        EXPECT_EQ(c.Runs(50), k.centreRow) << k.cap;
        EXPECT_EQ(c.Runs(49), k.rowAbove) << k.cap;
    }
}

TEST(DrawApi, OnePixelPenStepsFromItsStartPointAndLeavesOutTheLastPixel) {
    struct Case {
        int y0, y1;
        RunList column;
    } cases[] = {{1, 6, {{1, 5}}}, {6, 1, {{2, 6}}}, {3, 3, {}}};
    for (const Case& k : cases) {
        Canvas c(8, 8);
        TestPen pen(1);
        ASSERT_EQ(KXGdipDrawLine(c.g, pen, FixI(2), FixI(k.y0), FixI(2), FixI(k.y1)), Ok);
        EXPECT_EQ(c.ColumnRuns(2), k.column) << k.y0 << " to " << k.y1;
        EXPECT_EQ(c.Count(),
                  int(k.column.empty() ? 0 : k.column[0].second - k.column[0].first + 1));
    }
}

TEST(DrawApi, OnePixelLinesSetOnePixelPerStepOfTheMajorAxis) {
    Canvas c(16, 16);
    TestPen pen(1);
    // x-major: y = 2 + x / 2 from x = 1 to x = 11 inclusive, halves rounded up.
    ASSERT_EQ(KXGdipDrawLine(c.g, pen, FixI(1), FixD(2.5), FixI(11), FixD(7.5)), Ok);
    for (int x = 1; x <= 11; ++x) {
        EXPECT_EQ(c.ColumnRuns(x), (RunList{{(5 + x) / 2, (5 + x) / 2}})) << x;
    }
    EXPECT_EQ(c.Count(), 11);
}

TEST(DrawApi, HairlinesAndWidePensFollowTheWorldTransform) {
    Canvas c(64, 64);
    ASSERT_EQ(KXGdipScaleWorldTransform(c.g, FixI(4), FixI(4), MatrixOrderAppend), Ok);
    TestPen hair(1), wide(2);
    // From (8, 4) to (8, 24), still one pixel wide and without its last pixel.
    ASSERT_EQ(KXGdipDrawLine(c.g, hair, FixI(2), FixI(1), FixI(2), FixI(6)), Ok);
    EXPECT_EQ(c.ColumnRuns(8), (RunList{{4, 23}}));
    EXPECT_EQ(c.Count(), 20);
    ASSERT_EQ(KXGdipDrawLine(c.g, wide, FixI(10), FixI(2), FixI(10), FixI(12)), Ok);
    // 2 wide, scaled by 4: columns 36 ... 43, rows 8 ... 47.
    EXPECT_EQ(c.Runs(20), (RunList{{8, 8}, {36, 43}}));
    EXPECT_EQ(c.ColumnRuns(40), (RunList{{8, 47}}));
}

TEST(DrawApi, MiterSquareHasAllFourOuterCornersSquare) {
    struct Case {
        GpLineJoin join;
        bool cornersFilled;
    } cases[] = {{LineJoinMiter, true},
                 {LineJoinMiterClipped, true},
                 {LineJoinBevel, false},
                 {LineJoinRound, false}};
    for (const Case& k : cases) {
        Canvas c(100, 100);
        TestPen pen(10);
        ASSERT_EQ(KXGdipSetPenLineJoin(pen, k.join), Ok);
        ASSERT_EQ(KXGdipDrawRectangle(c.g, pen, FixI(20), FixI(20), FixI(60), FixI(60)), Ok);
        // Outer edges at 15.0012 and 84.9988: columns 15 ... 84, rows 16 ... 84.
        const int corners[4][2] = {{15, 16}, {84, 16}, {84, 84}, {15, 84}};
        for (const auto& p : corners) {
            EXPECT_EQ(c.Painted(p[0], p[1]), k.cornersFilled)
                << k.join << " " << p[0] << "," << p[1];
        }
        EXPECT_EQ(c.Runs(50), (RunList{{15, 24}, {75, 84}})) << k.join;
        EXPECT_EQ(c.ColumnRuns(50), (RunList{{16, 24}, {76, 84}})) << k.join;
    }
}

// The top row of column 99 at the apex of a V whose arms meet at 45 degrees: the full miter
// reaches 13.07 above the apex at (100, 40) (column 99 from row 29, half a pixel off the tip),
// the bevel 1.91.
int ApexTopRow(GpLineJoin join, double limit) {
    Canvas c(200, 160);
    TestPen pen(10);
    EXPECT_EQ(KXGdipSetPenLineJoin(pen, join), Ok);
    EXPECT_EQ(KXGdipSetPenMiterLimit(pen, FixD(limit)), Ok);
    const double spread = 100 * 0.41421356;  // tan 22.5 degrees
    const FixedPoint v[3] = {
        {FixD(100 - spread), FixI(140)}, {FixI(100), FixI(40)}, {FixD(100 + spread), FixI(140)}};
    EXPECT_EQ(KXGdipDrawLines(c.g, pen, v, 3), Ok);
    const RunList runs = c.ColumnRuns(99);
    return runs.empty() ? -1 : runs[0].first;
}

TEST(DrawApi, MiterLimitsAtFortyFiveDegrees) {
    // The miter is 2.61 widths long: kept within a limit of 10; beyond 1.3 (and 2) Miter cuts it
    // where the limit ends, measured from the inner corner, and MiterClipped leaves the bevel.
    struct Case {
        GpLineJoin join;
        double limit;
        int top;
    } cases[] = {
        {LineJoinMiter, 10, 29},  {LineJoinMiterClipped, 10, 29},
        {LineJoinMiter, 2, 34},   {LineJoinMiterClipped, 2, 39},
        {LineJoinMiter, 1.3, 39}, {LineJoinMiterClipped, 1.3, 39},
        {LineJoinBevel, 10, 39},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(ApexTopRow(k.join, k.limit), k.top) << k.join << " limit " << k.limit;
    }
}

TEST(DrawApi, ArrowCapAtTheEndOfALineFromTheRight) {
    Canvas c(240, 200);
    TestPen pen(10);
    ASSERT_EQ(KXGdipSetPenEndCap(pen, LineCapArrowAnchor), Ok);
    ASSERT_EQ(KXGdipDrawLine(c.g, pen, FixI(228), FixI(100), FixI(100), FixI(100)), Ok);
    // The triangle (117.32, 90), (100, 100), (117.32, 110); the line starts again at 117.32.
    EXPECT_EQ(c.Runs(100), (RunList{{100, 227}}));
    EXPECT_EQ(c.Runs(91), (RunList{{116, 116}}));
    EXPECT_EQ(c.Runs(95), (RunList{{109, 116}}));
    EXPECT_EQ(c.Runs(96), (RunList{{107, 227}}));
    EXPECT_EQ(c.ColumnRuns(116), (RunList{{91, 109}}));
    EXPECT_EQ(c.ColumnRuns(117), (RunList{{96, 104}}));
}

TEST(DrawApi, NamedAndNoCapsDrawNothingCustomDrawsNothing) {
    const GpLineCap caps[] = {LineCapNoAnchor, LineCapCustom, 0x77};
    for (GpLineCap cap : caps) {
        Canvas c;
        TestPen pen(10);
        ASSERT_EQ(KXGdipSetPenLineCap197819(pen, cap, cap, DashCapFlat), Ok);
        DrawBaseLine(c, pen);
        EXPECT_EQ(c.Count(), 900) << cap;
    }
}

TEST(DrawApi, AnchorCapsOnThinPensAreDrawnTwoPixelsWide) {
    Canvas c(64, 64);
    TestPen pen(1);
    ASSERT_EQ(KXGdipSetPenLineCap197819(pen, LineCapRoundAnchor, LineCapSquare, DashCapFlat), Ok);
    ASSERT_EQ(KXGdipDrawLine(c.g, pen, FixI(20), FixI(30), FixI(50), FixI(30)), Ok);
    // The round anchor: a circle 2 * 2 + 1 across from (18, 28); the square cap draws nothing
    // beyond the line's last pixel.
    EXPECT_EQ(c.ColumnRuns(20), (RunList{{29, 32}}));
    EXPECT_EQ(c.ColumnRuns(50), (RunList{{30, 30}}));
    EXPECT_EQ(c.ColumnRuns(51), (RunList{}));
}

TEST(DrawApi, DashPatternTwoOnePiecesAlongTheLine) {
    Canvas c;
    TestPen pen(10);
    const Fixed pattern[2] = {FixI(2), FixI(1)};
    ASSERT_EQ(KXGdipSetPenDashArray(pen, pattern, 2), Ok);
    DrawBaseLine(c, pen);
    // [0, 20], [30, 50], [60, 80], [90, 100], moved by 10.
    const RunList pieces = {{10, 29}, {40, 59}, {70, 89}, {100, 109}};
    EXPECT_EQ(c.Runs(50), pieces);
    EXPECT_EQ(c.Runs(46), pieces);
    EXPECT_EQ(c.ColumnRuns(15), (RunList{{46, 54}}));
}

TEST(DrawApi, RoundDashCapsShiftEachDashBackByHalfAWidth) {
    Canvas c;
    TestPen pen(10);
    const Fixed pattern[2] = {FixI(2), FixI(1)};
    ASSERT_EQ(KXGdipSetPenDashArray(pen, pattern, 2), Ok);
    ASSERT_EQ(KXGdipSetPenDashCap197819(pen, DashCapRound), Ok);
    DrawBaseLine(c, pen);
    // Bodies [0, 10], [30, 40], [60, 70], [90, 100] and circles of radius 5 at 10, 30, 40, 60,
    // 70 and 90: none where the line starts or ends.
    EXPECT_EQ(c.Runs(50), (RunList{{10, 24}, {35, 54}, {65, 84}, {95, 109}}));
    // The square ends of the line itself against the round ends of the dashes. (The bodies
    // are 10 long: their half width, through 10 / 19.9994, comes out at 5.0000.)
    EXPECT_EQ(c.ColumnRuns(10), (RunList{{45, 54}}));
    EXPECT_EQ(c.ColumnRuns(109), (RunList{{45, 54}}));
    EXPECT_EQ(c.ColumnRuns(36), (RunList{{48, 53}}));
    EXPECT_EQ(c.Runs(46), (RunList{{10, 22}, {38, 52}, {68, 82}, {98, 109}}));
}

TEST(DrawApi, TriangleDashCapsPointAlongTheLine) {
    Canvas c;
    TestPen pen(10);
    const Fixed pattern[2] = {FixI(2), FixI(1)};
    ASSERT_EQ(KXGdipSetPenDashArray(pen, pattern, 2), Ok);
    ASSERT_EQ(KXGdipSetPenDashCap197819(pen, DashCapTriangle), Ok);
    DrawBaseLine(c, pen);
    // Each dash with its caps keeps its nominal 20 pixels on the centre line, pointed at the
    // inner ends; off the centre line only the 10-pixel bodies remain.
    EXPECT_EQ(c.Runs(50), (RunList{{10, 24}, {35, 54}, {65, 84}, {95, 109}}));
    EXPECT_EQ(c.Runs(46), (RunList{{10, 19}, {40, 49}, {70, 79}, {100, 109}}));
}

TEST(DrawApi, TheGapGoesOnIntoTheNextFigure) {
    Canvas c;
    TestPen pen(10);
    const Fixed pattern[2] = {FixI(2), FixI(1)};
    ASSERT_EQ(KXGdipSetPenDashArray(pen, pattern, 2), Ok);
    GpPath* path = nullptr;
    ASSERT_EQ(KXGdipCreatePath(FillModeAlternate, &path), Ok);
    ASSERT_EQ(KXGdipAddPathLine(path, 0, 0, FixI(25), 0), Ok);
    ASSERT_EQ(KXGdipStartPathFigure(path), Ok);
    ASSERT_EQ(KXGdipAddPathLine(path, 0, FixI(50), FixI(100), FixI(50)), Ok);
    ASSERT_EQ(KXGdipTranslateWorldTransform(c.g, FixI(10), FixI(10), MatrixOrderAppend), Ok);
    ASSERT_EQ(KXGdipDrawPath(c.g, pen, path), Ok);
    KXGdipDeletePath(path);
    EXPECT_EQ(c.Runs(10), (RunList{{10, 29}}));
    // Five pixels of gap left from the first figure, then the pattern.
    EXPECT_EQ(c.Runs(60), (RunList{{15, 34}, {45, 64}, {75, 94}, {105, 109}}));
}

TEST(DrawApi, DashesRunThroughCornersWithTheJoinGapsLeaveNone) {
    // A square of side 60 with the pattern (5, 1): dashes of 50 and gaps of 10.
    Canvas c(100, 100);
    TestPen pen(10);
    const Fixed pattern[2] = {FixI(5), FixI(1)};
    ASSERT_EQ(KXGdipSetPenDashArray(pen, pattern, 2), Ok);
    ASSERT_EQ(KXGdipDrawRectangle(c.g, pen, FixI(20), FixI(20), FixI(60), FixI(60)), Ok);
    // The first dash runs from (20, 20) to (70, 20); the gap to (80, 20) and down to (80, 30)
    // leaves the corner at (80, 20) open; the second dash turns the corner at (80, 80).
    EXPECT_FALSE(c.Painted(84, 16));
    EXPECT_TRUE(c.Painted(84, 84));
    EXPECT_TRUE(c.Painted(50, 20));
}

TEST(DrawApi, DashedCurvesWithDashCapsKeepTheirDashes) {
    // A circle of radius 20 flattens into segments of about 6 pixels, shorter than the width:
    // every dash crosses several. (Leaving such short stretches undrawn and uncounted would
    // leave the whole circle blank.)
    Canvas c(120, 120), solid(120, 120);
    TestPen pen(8), plain(8);
    const Fixed pattern[2] = {FixI(3), FixI(2)};
    ASSERT_EQ(KXGdipSetPenDashArray(pen, pattern, 2), Ok);
    ASSERT_EQ(KXGdipSetPenDashCap197819(pen, DashCapRound), Ok);
    ASSERT_EQ(KXGdipDrawEllipse(c.g, pen, FixI(40), FixI(40), FixI(40), FixI(40)), Ok);
    ASSERT_EQ(KXGdipDrawEllipse(solid.g, plain, FixI(40), FixI(40), FixI(40), FixI(40)), Ok);
    // Dashes of 24 and gaps of 16 round a circumference of 126: about three fifths inked.
    const double share = double(c.Count()) / solid.Count();
    EXPECT_GT(share, 0.45);
    EXPECT_LT(share, 0.8);
}

TEST(DrawApi, CompoundStripesAcrossTheLine) {
    Canvas c;
    TestPen pen(20);
    const Fixed stripes[4] = {0, FixD(0.25), FixD(0.75), KX5_FIXED_ONE};
    ASSERT_EQ(KXGdipSetPenCompoundArray(pen, stripes, 4), Ok);
    ASSERT_EQ(KXGdipDrawLine(c.g, pen, FixI(10), FixD(50.5), FixI(110), FixD(50.5)), Ok);
    // Five-pixel stripes from -10 to -5 and from 5 to 10 about y = 50.5.
    EXPECT_EQ(c.ColumnRuns(60), (RunList{{41, 45}, {56, 60}}));
    EXPECT_EQ(c.Runs(43), (RunList{{10, 109}}));
    // A compound array (0, 1) is a plain pen.
    Canvas one, plainCanvas;
    TestPen whole(20), plain(20);
    const Fixed all[2] = {0, KX5_FIXED_ONE};
    ASSERT_EQ(KXGdipSetPenCompoundArray(whole, all, 2), Ok);
    const FixedPoint zigzag[4] = {
        {FixI(10), FixI(30)}, {FixI(60), FixI(80)}, {FixI(110), FixI(30)}, {FixI(150), FixI(60)}};
    ASSERT_EQ(KXGdipDrawLines(one.g, whole, zigzag, 4), Ok);
    ASSERT_EQ(KXGdipDrawLines(plainCanvas.g, plain, zigzag, 4), Ok);
    const std::vector<uint8_t> a = one.Map(), b = plainCanvas.Map();
    int differing = 0;
    for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    EXPECT_LE(differing, 8);
}

// A compound pen of width 20 with stripes (0, 0.25) and (0.75, 1) turning left at (80, 80):
// the outer corner is to the lower right.
struct CornerCase {
    GpLineJoin join;
    bool mitredCorner, ringCorner;
};

TEST(DrawApi, CompoundStripesMeetAtCornersByTheJoin) {
    const CornerCase cases[] = {
        {LineJoinMiter, true, true}, {LineJoinBevel, false, false}, {LineJoinRound, false, true}};
    for (const CornerCase& k : cases) {
        Canvas c(120, 120);
        TestPen pen(20);
        const Fixed stripes[4] = {0, FixD(0.25), FixD(0.75), KX5_FIXED_ONE};
        ASSERT_EQ(KXGdipSetPenCompoundArray(pen, stripes, 4), Ok);
        ASSERT_EQ(KXGdipSetPenLineJoin(pen, k.join), Ok);
        const FixedPoint turn[3] = {
            {FixI(20), FixI(80)}, {FixI(80), FixI(80)}, {FixI(80), FixI(20)}};
        ASSERT_EQ(KXGdipDrawLines(c.g, pen, turn, 3), Ok);
        // The outer stripe's own corner is 7.5 beyond the centre line's on both axes, its
        // outer edge 10 beyond: (88, 88) lies in a mitred corner only, (86, 86) also in the
        // ring a Round join closes the corner with.
        EXPECT_EQ(c.Painted(88, 88), k.mitredCorner) << k.join;
        EXPECT_EQ(c.Painted(86, 86), k.ringCorner) << k.join;
        EXPECT_FALSE(c.Painted(91, 91)) << k.join;
        // The space between the stripes stays clear at the corner; the inner stripe meets.
        EXPECT_FALSE(c.Painted(82, 82)) << k.join;
        EXPECT_TRUE(c.Painted(73, 73)) << k.join;
        EXPECT_FALSE(c.Painted(68, 68)) << k.join;
    }
}

TEST(DrawApi, RoundCapOfACompoundPenIsAHalfDiscOutward) {
    Canvas c;
    TestPen pen(20);
    const Fixed stripes[4] = {0, FixD(0.25), FixD(0.75), KX5_FIXED_ONE};
    ASSERT_EQ(KXGdipSetPenCompoundArray(pen, stripes, 4), Ok);
    ASSERT_EQ(KXGdipSetPenLineCap197819(pen, LineCapRound, LineCapFlat, DashCapFlat), Ok);
    ASSERT_EQ(KXGdipDrawLine(c.g, pen, FixI(30), FixD(50.5), FixI(130), FixD(50.5)), Ok);
    EXPECT_TRUE(c.Painted(25, 50));   // the half disc beyond the start
    EXPECT_FALSE(c.Painted(34, 50));  // between the stripes, inside the line: no disc
    EXPECT_FALSE(c.Painted(135, 50));
}

TEST(DrawApi, EveryExportStrokesItsShape) {
    struct Case {
        const char* name;
        GpStatus (*draw)(GpGraphics*, GpPen*);
    } cases[] = {
        {"lines",
         [](GpGraphics* g, GpPen* p) {
             const FixedPoint v[3] = {
                 {FixI(10), FixI(10)}, {FixI(50), FixI(50)}, {FixI(90), FixI(10)}};
             return KXGdipDrawLines(g, p, v, 3);
         }},
        {"arc",
         [](GpGraphics* g, GpPen* p) {
             return KXGdipDrawArc(g, p, FixI(10), FixI(10), FixI(80), FixI(60), 0, FixI(200));
         }},
        {"bezier",
         [](GpGraphics* g, GpPen* p) {
             return KXGdipDrawBezier(g, p, FixI(10), FixI(70), FixI(30), 0, FixI(60), FixI(90),
                                     FixI(90), FixI(20));
         }},
        {"beziers",
         [](GpGraphics* g, GpPen* p) {
             const FixedPoint v[4] = {
                 {FixI(10), FixI(70)}, {FixI(30), 0}, {FixI(60), FixI(90)}, {FixI(90), FixI(20)}};
             return KXGdipDrawBeziers(g, p, v, 4);
         }},
        {"rectangles",
         [](GpGraphics* g, GpPen* p) {
             const FixedRect r[2] = {{FixI(10), FixI(10), FixI(30), FixI(20)},
                                     {FixI(50), FixI(40), FixI(30), FixI(30)}};
             return KXGdipDrawRectangles(g, p, r, 2);
         }},
        {"ellipse",
         [](GpGraphics* g, GpPen* p) {
             return KXGdipDrawEllipse(g, p, FixI(10), FixI(10), FixI(80), FixI(60));
         }},
        {"pie",
         [](GpGraphics* g, GpPen* p) {
             return KXGdipDrawPie(g, p, FixI(10), FixI(10), FixI(80), FixI(60), FixI(30),
                                  FixI(120));
         }},
        {"polygon",
         [](GpGraphics* g, GpPen* p) {
             const FixedPoint v[3] = {
                 {FixI(10), FixI(10)}, {FixI(50), FixI(70)}, {FixI(90), FixI(10)}};
             return KXGdipDrawPolygon(g, p, v, 3);
         }},
    };
    for (const Case& k : cases) {
        for (double width : {1.0, 6.0}) {
            Canvas c(100, 100);
            TestPen pen(width);
            ASSERT_EQ(k.draw(c.g, pen), Ok) << k.name;
            // An outline, not a fill: the middle of the shape stays clear.
            EXPECT_GT(c.Count(), 60) << k.name << " " << width;
            EXPECT_LT(c.Count(), 100 * 100 / 3) << k.name << " " << width;
        }
    }
}

TEST(DrawApi, ThePathIsLeftAsItWas) {
    // The arrow cap moves the end points of the flattened copy, never the caller's.
    Canvas c;
    TestPen pen(7);
    ASSERT_EQ(KXGdipSetPenLineCap197819(pen, LineCapArrowAnchor, LineCapArrowAnchor, DashCapFlat),
              Ok);
    GpPath* path = nullptr;
    ASSERT_EQ(KXGdipCreatePath(FillModeAlternate, &path), Ok);
    ASSERT_EQ(KXGdipAddPathBezier(path, FixI(10), FixI(10), FixI(40), FixI(90), FixI(70), 0,
                                  FixI(100), FixI(50)),
              Ok);
    const kx5::PathSnapshot before(*ToObject(path));
    ASSERT_EQ(KXGdipDrawPath(c.g, pen, path), Ok);
    EXPECT_TRUE(before == kx5::PathSnapshot(*ToObject(path)));
    EXPECT_GT(c.Count(), 0);
    KXGdipDeletePath(path);
}

TEST(DrawApi, UpdateRectangleDecidesOnTheTransformedStroke) {
    Canvas c;
    TestPen pen(4), hair(1);
    const GpRect corner = {0, 0, 20, 20};
    ASSERT_EQ(KXGdipSetGraphicsUpdateRect(c.g, &corner), Ok);
    ASSERT_EQ(KXGdipDrawLine(c.g, pen, FixI(40), FixI(40), FixI(90), FixI(40)), Ok);
    EXPECT_EQ(c.Count(), 0);
    // Moved onto the rectangle by the transform, the stroke is drawn there, in full: y in
    // [3.0012, 6.9988], x in [0, 50].
    ASSERT_EQ(KXGdipTranslateWorldTransform(c.g, FixI(-40), FixI(-35), MatrixOrderAppend), Ok);
    ASSERT_EQ(KXGdipDrawLine(c.g, pen, FixI(40), FixI(40), FixI(90), FixI(40)), Ok);
    EXPECT_EQ(c.ColumnRuns(30), (RunList{{4, 6}}));
    EXPECT_EQ(c.Runs(5), (RunList{{0, 49}}));
    EXPECT_EQ(c.Count(), 150);
    // A one-pixel line is drawn at its transformed place, beyond the rectangle too...
    ASSERT_EQ(KXGdipDrawLine(c.g, hair, FixI(45), FixI(45), FixI(75), FixI(45)), Ok);
    EXPECT_EQ(c.Runs(10), (RunList{{5, 35}}));
    // ...and one whose untransformed place meets the rectangle but whose pixels do not is left
    // out.
    ASSERT_EQ(KXGdipDrawLine(c.g, hair, FixI(5), FixI(5), FixI(15), FixI(5)), Ok);
    EXPECT_EQ(c.Count(), 150 + 31);
}

// A line above the surface moved onto it by the transform draws its 20 x 5 pixels.
TEST(DrawApi, StrokesMovedOntoTheSurfaceAreDrawn) {
    Canvas c(100, 60);
    TestPen pen(5);
    ASSERT_EQ(KXGdipTranslateWorldTransform(c.g, FixI(50), FixI(50), MatrixOrderAppend), Ok);
    ASSERT_EQ(KXGdipDrawLine(c.g, pen, FixI(10), -FixI(20), FixI(30), -FixI(20)), Ok);
    EXPECT_EQ(c.Count(), 100);
    EXPECT_EQ(c.Runs(30), (RunList{{60, 79}}));
    EXPECT_EQ(c.ColumnRuns(70), (RunList{{28, 32}}));
}

// A square of one-pixel lines turned by the transform sets the pixels of the square whose
// corners the caller turned.
TEST(DrawApi, OnePixelLinesUnderARotationAreThoseOfTheTurnedPoints) {
    GpMatrix* m = nullptr;
    ASSERT_EQ(KXGdipCreateMatrix(&m), Ok);
    ASSERT_EQ(KXGdipRotateMatrix(m, FixI(30), MatrixOrderAppend), Ok);
    ASSERT_EQ(KXGdipTranslateMatrix(m, FixI(40), FixI(20), MatrixOrderAppend), Ok);
    FixedPoint square[4] = {{0, 0}, {FixI(30), 0}, {FixI(30), FixI(30)}, {0, FixI(30)}};
    TestPen pen(1);
    Canvas turned(80, 80), placed(80, 80);
    ASSERT_EQ(KXGdipSetWorldTransform(turned.g, m), Ok);
    ASSERT_EQ(KXGdipDrawPolygon(turned.g, pen, square, 4), Ok);
    ASSERT_EQ(KXGdipTransformMatrixPoints(m, square, 4), Ok);
    ASSERT_EQ(KXGdipDrawPolygon(placed.g, pen, square, 4), Ok);
    EXPECT_GT(placed.Count(), 100);
    EXPECT_TRUE(turned.Map() == placed.Map());
    // Not the unturned square: its top side is not drawn.
    EXPECT_FALSE(turned.Painted(15, 0));
    KXGdipDeleteMatrix(m);
}

// A one-pixel dashed line shows its one-pixel gaps: dashes of 3 and gaps of 1, also when the
// line runs backwards, steeply, or on from one segment into the next.
TEST(DrawApi, OnePixelDashesKeepTheirGaps) {
    struct Case {
        double x0, y0, x1, y1;
        int index;
        bool column;
        RunList runs;
    } cases[] = {
        {2, 3, 18, 3, 3, false, {{2, 4}, {6, 8}, {10, 12}, {14, 16}}},
        {18, 3, 2, 3, 3, false, {{4, 6}, {8, 10}, {12, 14}, {16, 18}}},
        {3, 2, 3, 18, 3, true, {{2, 4}, {6, 8}, {10, 12}, {14, 16}}},
        {2.4, 3, 14.4, 3, 3, false, {{2, 4}, {6, 8}, {10, 12}}},
    };
    for (const Case& k : cases) {
        Canvas c(24, 24);
        TestPen pen(1);
        ASSERT_EQ(KXGdipSetPenDashStyle(pen, DashStyleDash), Ok);
        ASSERT_EQ(KXGdipDrawLine(c.g, pen, FixD(k.x0), FixD(k.y0), FixD(k.x1), FixD(k.y1)), Ok);
        EXPECT_EQ(c.Runs(k.index, k.column), k.runs) << k.x0 << "," << k.y0;
    }
    // Round a corner the pattern runs on: along (2, 3) - (7, 3) - (7, 12) the dashes are
    // [0, 3], [4, 7] (its last 2 pixels on the second segment), [8, 11] and [12, 14].
    Canvas c(24, 24);
    TestPen pen(1);
    ASSERT_EQ(KXGdipSetPenDashStyle(pen, DashStyleDash), Ok);
    const FixedPoint corner[3] = {{FixI(2), FixI(3)}, {FixI(7), FixI(3)}, {FixI(7), FixI(12)}};
    ASSERT_EQ(KXGdipDrawLines(c.g, pen, corner, 3), Ok);
    EXPECT_EQ(c.Runs(3), (RunList{{2, 4}, {6, 7}}));
    EXPECT_EQ(c.ColumnRuns(7), (RunList{{3, 4}, {6, 8}, {10, 11}}));
    // A solid one-pixel line keeps its last pixel.
    Canvas solid(24, 24);
    ASSERT_EQ(KXGdipDrawLine(solid.g, TestPen(1), FixI(2), FixI(3), FixI(18), FixI(3)), Ok);
    EXPECT_EQ(solid.Runs(3), (RunList{{2, 18}}));
}

}  // namespace
