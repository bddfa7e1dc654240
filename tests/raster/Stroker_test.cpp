// StrokePath on bad and degenerate input, and under allocation failure: it must return, leak
// nothing (the suite's leak run checks) and leave the context's target as it found it.
#include "raster/Stroker.h"

#include <gtest/gtest.h>

#include <climits>

#include "api/Handles.h"
#include "foundation/Memory.h"
#include "graphics/Graphics.h"
#include "raster/StrokeTestSupport.h"
#include "region/Region.h"

namespace kx5 {
namespace {

using test::Canvas;
using test::FixD;
using test::FixI;
using test::TestPen;

// Gives the tests the context behind a handle, so that they can set its clip and inspect target,
// surface and targetIsCopy directly.
Graphics* Object(GpGraphics* g) { return ToObject(g); }

// A dashed, compound, round-joined pen with every cap: the stroke with the most pieces.
void Decorate(GpPen* pen) {
    // Two dash and gap pairs, 2 on and 0.5 off, then 0.5 on and 0.5 off. The stripes run from 0 to
    // 0.3 and from 0.6 to 1 across the width, so a pen 9 wide draws two bands of 2.7 and 3.6 with
    // 2.7 left open between them.
    const Fixed dashes[4] = {FixI(2), FixD(0.5), FixD(0.5), FixD(0.5)};
    const Fixed stripes[4] = {0, FixD(0.3), FixD(0.6), KX5_FIXED_ONE};
    // A failed ASSERT returns from this helper only. The calling test carries on with a partly
    // decorated pen, though it is already marked as failed.
    ASSERT_EQ(KXGdipSetPenDashArray(pen, dashes, 4), Ok);
    ASSERT_EQ(KXGdipSetPenCompoundArray(pen, stripes, 4), Ok);
    ASSERT_EQ(KXGdipSetPenLineCap197819(pen, LineCapRound, LineCapArrowAnchor, DashCapRound), Ok);
    ASSERT_EQ(KXGdipSetPenLineJoin(pen, LineJoinRound), Ok);
}

// Five points give four segments and three inner joins. The status is returned, not asserted here,
// because callers first have to disarm the allocation countdown or take their clip away.
GpStatus DrawZigzag(GpGraphics* g, GpPen* pen) {
    const FixedPoint v[5] = {{FixI(10), FixI(60)},
                             {FixI(50), FixI(20)},
                             {FixI(90), FixI(70)},
                             {FixI(120), FixI(30)},
                             {FixI(150), FixI(90)}};
    return KXGdipDrawLines(g, pen, v, 5);
}

TEST(Stroker, NullHandles) {
    Canvas c;
    TestPen pen(3);
    GpPath* path = nullptr;
    ASSERT_EQ(KXGdipCreatePath(FillModeAlternate, &path), Ok);
    const FixedPoint v[2] = {{0, 0}, {FixI(9), FixI(9)}};
    const FixedRect r = {0, 0, FixI(5), FixI(5)};
    // The first pass has a valid context and a null pen, the second a null context and a valid
    // pen. Each call therefore sees exactly one null handle, and neither check can hide behind the
    // other.
    for (GpGraphics* g : {c.g, static_cast<GpGraphics*>(nullptr)}) {
        GpPen* p = g ? nullptr : pen.pen;
        EXPECT_EQ(KXGdipDrawLine(g, p, 0, 0, FixI(9), FixI(9)), InvalidParameter);
        EXPECT_EQ(KXGdipDrawLines(g, p, v, 2), InvalidParameter);
        EXPECT_EQ(KXGdipDrawArc(g, p, 0, 0, FixI(9), FixI(9), 0, FixI(90)), InvalidParameter);
        EXPECT_EQ(KXGdipDrawBezier(g, p, 0, 0, 0, 0, 0, 0, 0, 0), InvalidParameter);
        EXPECT_EQ(KXGdipDrawBeziers(g, p, v, 2), InvalidParameter);
        EXPECT_EQ(KXGdipDrawRectangle(g, p, 0, 0, FixI(5), FixI(5)), InvalidParameter);
        EXPECT_EQ(KXGdipDrawRectangles(g, p, &r, 1), InvalidParameter);
        EXPECT_EQ(KXGdipDrawEllipse(g, p, 0, 0, FixI(5), FixI(5)), InvalidParameter);
        EXPECT_EQ(KXGdipDrawPie(g, p, 0, 0, FixI(5), FixI(5), 0, FixI(90)), InvalidParameter);
        EXPECT_EQ(KXGdipDrawPolygon(g, p, v, 2), InvalidParameter);
        EXPECT_EQ(KXGdipDrawPath(g, p, path), InvalidParameter);
    }
    // From here both handles are valid, which leaves the null array or null path as the argument
    // being refused.
    EXPECT_EQ(KXGdipDrawLines(c.g, pen, nullptr, 2), InvalidParameter);
    EXPECT_EQ(KXGdipDrawPolygon(c.g, pen, nullptr, 2), InvalidParameter);
    EXPECT_EQ(KXGdipDrawRectangles(c.g, pen, nullptr, 1), InvalidParameter);
    EXPECT_EQ(KXGdipDrawPath(c.g, pen, nullptr), InvalidParameter);
    // A failing path build is returned as it is, before anything is drawn.
    EXPECT_EQ(KXGdipDrawRectangle(c.g, pen, 0, 0, 0, FixI(5)), InvalidParameter);
    // A negative count with a valid array is reported as OutOfMemory, not as InvalidParameter.
    EXPECT_EQ(KXGdipDrawLines(c.g, pen, v, -2), OutOfMemory);
    // One count at the end covers all the calls above, since they share this canvas.
    EXPECT_EQ(c.Count(), 0);
    KXGdipDeletePath(path);
}

// Making a context on a plotter DC succeeds; it is the drawing call that reports GenericError. The
// context is deleted before the DC it was made from.
TEST(Stroker, AContextWithoutSurfaceCannotBeDrawnOn) {
    HDC plotter = KXCreatePlotterDC(200, 100);
    GpGraphics* g = nullptr;
    ASSERT_EQ(KXGdipCreateFromHDC(plotter, nullptr, &g), Ok);
    TestPen pen(4);
    EXPECT_EQ(KXGdipDrawLine(g, pen, 0, 0, FixI(50), FixI(50)), GenericError);
    KXGdipDeleteGraphics(g);
    KXDeleteDC(plotter);
}

TEST(Stroker, ZeroAndNegativeWidthsDrawOnePixelLines) {
    for (double width : {0.0, -1.0, -25.0}) {
        Canvas c(32, 32);
        TestPen pen(width);
        ASSERT_EQ(KXGdipSetPenLineCap197819(pen, LineCapSquare, LineCapArrowAnchor, DashCapRound),
                  Ok);
        ASSERT_EQ(KXGdipDrawLine(c.g, pen, FixI(2), FixI(5), FixI(20), FixI(5)), Ok);
        // The one-pixel line, and the anchor cap drawn 2 wide.
        EXPECT_TRUE(c.Painted(10, 5)) << width;
        // The line from x = 2 to x = 20 takes about 19 pixels, which leaves some 20 for the cap.
        // Using the absolute value of -25 as the width would paint hundreds of pixels and break
        // the bound.
        EXPECT_LT(c.Count(), 40) << width;
    }
}

// A walk that adds up dash lengths makes no progress when a period sums to zero or less, as with
// {0, 0} or {1, -3}. In the last case the raw value 1 is 1 / 2^32, so a period of two such steps
// would need 2^31 rounds to advance by one.
TEST(Stroker, DegenerateDashPatternsEndTheWalk) {
    struct Case {
        Fixed dash, gap;
        GpDashCap cap;
        bool inked;
    } cases[] = {
        {0, 0, DashCapFlat, false},
        {0, 0, DashCapRound, true},
        {0, FixI(1), DashCapFlat, false},
        {FixI(1), 0, DashCapFlat, true},
        {-FixI(2), FixI(1), DashCapFlat, false},
        {FixI(1), -FixI(3), DashCapTriangle, true},
        {1, 1, DashCapFlat, false},
    };
    for (const Case& k : cases) {
        Canvas c(120, 120);
        TestPen pen(6);
        const Fixed pattern[2] = {k.dash, k.gap};
        ASSERT_EQ(KXGdipSetPenDashArray(pen, pattern, 2), Ok);
        ASSERT_EQ(KXGdipSetPenDashCap197819(pen, k.cap), Ok);
        // The ellipse is a closed curve and the line an open one, so both kinds of walk meet each
        // pattern. The line at y = 110 lies clear of the ellipse, which ends at y = 100.
        ASSERT_EQ(KXGdipDrawEllipse(c.g, pen, FixI(10), FixI(10), FixI(90), FixI(90)), Ok);
        ASSERT_EQ(KXGdipDrawLine(c.g, pen, FixI(5), FixI(110), FixI(115), FixI(110)), Ok);
        EXPECT_EQ(c.Count() > 0, k.inked)
            << test::Real(k.dash) << " " << test::Real(k.gap) << " " << k.cap;
    }
}

TEST(Stroker, HugeCoordinatesReturnPromptly) {
    // The value of big is 2^62 in raw units, so the distance from -big to big is 2^63, one more
    // than a signed 64-bit integer holds. The pair low and edge spans nearly twice that.
    // Differences of these coordinates overflow unless the stroker limits or widens them first.
    const Fixed big = FixI(1 << 30), edge = Fixed(INT64_MAX - 5), low = Fixed(INT64_MIN + 5);
    const FixedPoint lines[][2] = {
        {{-big, -big}, {big, big}},          {{-big, FixI(20)}, {big, FixI(21)}},
        {{FixI(20), -big}, {FixI(21), big}}, {{low, low}, {edge, edge}},
        {{FixI(5), low}, {FixI(5), edge}},   {{edge, FixI(3)}, {low, FixI(9)}},
    };
    for (double width : {1.0, 12.0}) {
        for (int decorated = 0; decorated < 2; ++decorated) {
            Canvas c(64, 64);
            TestPen pen(width);
            if (decorated) Decorate(pen);
            for (const auto& l : lines) {
                const GpStatus status = KXGdipDrawLines(c.g, pen, l, 2);
                EXPECT_TRUE(status == Ok || status == OutOfMemory) << status;
            }
            // The square's edges lie 2^30 pixels outside the 64 by 64 canvas, and the stroke must
            // still report Ok.
            const FixedPoint square[4] = {{-big, -big}, {big, -big}, {big, big}, {-big, big}};
            EXPECT_EQ(KXGdipDrawPolygon(c.g, pen, square, 4), Ok);
            // Whatever the strokes returned, the context must draw straight into its surface
            // again.
            EXPECT_EQ(Object(c.g)->target, Object(c.g)->surface);
        }
    }
    // A one-pixel diagonal across the whole coordinate range sets the surface's diagonal.
    Canvas c(64, 64);
    TestPen hair(1);
    ASSERT_EQ(KXGdipDrawLine(c.g, hair, -big, -big, big, big), Ok);
    for (int i = 0; i < 64; ++i) EXPECT_TRUE(c.Painted(i, i)) << i;
    // With the 64 diagonal pixels checked above, a total of 64 means that nothing beside the
    // diagonal was painted.
    EXPECT_EQ(c.Count(), 64);
}

// Every allocation of a decorated stroke failing in turn: each run returns Ok or OutOfMemory
// and leaves no copy behind, with and without a clip (an infinite region: every piece lands
// in the one copy the stroke makes of the surface).
TEST(Stroker, AllocationFailuresLeaveNothingBehind) {
    for (int clipped = 0; clipped < 2; ++clipped) {
        int failures = 0;
        // A countdown of 0 fails the first allocation, and each round lets one more succeed, so
        // the failure moves through the whole stroke until a run completes.
        for (long countdown = 0;; ++countdown) {
            // Canvas and pen are new in each round and made before the countdown is armed. The
            // failure therefore falls inside the drawing call, and nothing carries over from an
            // earlier failed stroke.
            Canvas c;
            TestPen pen(9);
            Decorate(pen);
            Graphics* g = Object(c.g);
            Region everywhere;
            if (clipped) g->clip = &everywhere;
            SetAllocationFailureCountdown(countdown);
            const GpStatus status = DrawZigzag(c.g, pen);
            // Disarmed before the checks and clean-up, and before the next round builds its canvas
            // and pen, which would otherwise meet the failure themselves.
            SetAllocationFailureCountdown(-1);
            // The region is destroyed before the canvas, being declared after it, so the context
            // must not still point to it when it is deleted.
            g->clip = nullptr;
            ASSERT_TRUE(status == Ok || status == OutOfMemory) << countdown;
            EXPECT_FALSE(g->targetIsCopy);
            // After a failed stroke the target may also be null; what it must not be is a leftover
            // copy.
            EXPECT_TRUE(g->target == g->surface || g->target == nullptr);
            if (status == Ok) break;
            ++failures;
            // Ends the test if the stroke keeps failing however many allocations are granted.
            ASSERT_LT(countdown, 100000);
        }
        // If the countdown had no effect, the first round would return Ok with no failures
        // counted. More than ten shows that the stroke was interrupted at many different points.
        EXPECT_GT(failures, 10) << clipped;
    }
}

TEST(Stroker, PiecesOfAClippedStrokeShareOneCopy) {
    Canvas c;
    TestPen pen(9);
    Decorate(pen);
    Graphics* g = Object(c.g);
    Region everywhere;
    g->clip = &everywhere;
    const GpStatus status = DrawZigzag(c.g, pen);
    // The clip is taken away before the ASSERT, which can leave the test early and destroy the
    // region while the context still exists.
    g->clip = nullptr;
    ASSERT_EQ(status, Ok);
    EXPECT_FALSE(g->targetIsCopy);
    EXPECT_EQ(g->target, g->surface);
}

}  // namespace
}  // namespace kx5
