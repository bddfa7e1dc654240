// Read-back getters of paths, pens, brushes and contexts, and the flush to the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "foundation/platform/PlatformTestSupport.h"
#include "kx5gdip.h"

// Found by the assertions: GpRect lives in the global namespace.
static bool operator==(const GpRect& a, const GpRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

namespace {

// Fixed carries 32 fractional bits, so I(3) is 3.0, I(3) / 2 is 1.5 and a bare 1 is the smallest
// step, 2^-32. The shift is done on an unsigned value because shifting a negative signed one is
// not defined in older C++ standards; the cast back restores the sign.
constexpr Fixed I(int64_t v) { return Fixed(uint64_t(v) << 32); }
// Fill pattern for output arrays: a slot that still holds it after a call was not written.
constexpr Fixed kSentinel = 0x5A5A5A5A5A5A5A5A;

// The caller owns the path and releases it with KXGdipDeletePath. The check is an EXPECT because
// the ASSERT macros return without a value and so cannot be used in a function that returns one;
// after a failure the caller gets whatever the pointer then holds.
GpPath* NewPath(GpFillMode mode = FillModeAlternate) {
    GpPath* path = nullptr;
    EXPECT_EQ(KXGdipCreatePath(mode, &path), Ok);
    return path;
}

// Solid fills are created under their own type, while the fill, pen and delete calls take GpBrush,
// hence the cast. Tests that need the colour calls cast the pointer back to GpSolidFill. The
// caller deletes the brush.
GpBrush* NewBrush(ARGB colour) {
    GpSolidFill* solid = nullptr;
    EXPECT_EQ(KXGdipCreateSolidFill(colour, &solid), Ok);
    return reinterpret_cast<GpBrush*>(solid);
}

bool SameRect(const FixedRect& a, const FixedRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Builds three figures and checks the buffer rule of both array getters: a count below the path's
// own, or a negative one, is refused before anything is written, while a larger count is accepted
// and only the path's points are filled in.
TEST(ReadBackApi, PathPointsAndTypesCarryTheCloseFlagAndCountsTooSmallWriteNothing) {
    GpPath* path = NewPath(FillModeWinding);
    ASSERT_EQ(KXGdipAddPathLine(path, I(1), I(2), I(3), I(4)), Ok);
    // The end point's y is the raw value 1, or 2^-32, so a getter that rounded or went through a
    // narrower type would lose it.
    ASSERT_EQ(KXGdipAddPathLine(path, I(5), I(6), I(7), 1), Ok);
    ASSERT_EQ(KXGdipClosePathFigure(path), Ok);
    ASSERT_EQ(KXGdipAddPathBezier(path, 0, 0, I(1), 0, I(2), I(1), I(3), I(3)), Ok);
    INT count = -1;
    ASSERT_EQ(KXGdipGetPointCount(path, &count), Ok);
    ASSERT_EQ(count, 8);
    // Type 0 starts a figure, 1 is a line's end, 3 a Bezier point, and 0x80 is added on the last
    // point of a closed figure. The second line has a start of its own, so closing marks only its
    // end, 0x81, and leaves the first line's 1 as it is.
    const BYTE wantTypes[8] = {0, 1, 0, 0x81, 0, 3, 3, 3};
    const FixedPoint wantPoints[8] = {{I(1), I(2)}, {I(3), I(4)}, {I(5), I(6)}, {I(7), 1},
                                      {0, 0},       {I(1), 0},    {I(2), I(1)}, {I(3), I(3)}};
    // One slot more than the path's 8 points, so that a write past the count can be seen.
    std::vector<BYTE> types(9, 0xEE);
    std::vector<FixedPoint> points(9, FixedPoint{kSentinel, kSentinel});
    EXPECT_EQ(KXGdipGetPathTypes(path, types.data(), 7), InvalidParameter);
    EXPECT_EQ(KXGdipGetPathPoints(path, points.data(), 7), InvalidParameter);
    EXPECT_EQ(KXGdipGetPathTypes(path, types.data(), -1), InvalidParameter);
    EXPECT_EQ(KXGdipGetPathPoints(path, points.data(), INT32_MIN), InvalidParameter);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(types[i], 0xEE);
        EXPECT_EQ(points[i].x, kSentinel);
    }
    ASSERT_EQ(KXGdipGetPathTypes(path, types.data(), 9), Ok);
    ASSERT_EQ(KXGdipGetPathPoints(path, points.data(), 8), Ok);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(types[i], wantTypes[i]) << i;
        EXPECT_EQ(points[i].x, wantPoints[i].x) << i;
        EXPECT_EQ(points[i].y, wantPoints[i].y) << i;
    }
    EXPECT_EQ(types[8], 0xEE);  // past the path's count the array is left alone
    // The start value -1 is neither fill mode, so the check below cannot pass on a variable that
    // was never written. Resetting the path then drops its points and also returns the mode to
    // alternate.
    GpFillMode mode = -1;
    ASSERT_EQ(KXGdipGetPathFillMode(path, &mode), Ok);
    EXPECT_EQ(mode, FillModeWinding);
    ASSERT_EQ(KXGdipResetPath(path), Ok);
    ASSERT_EQ(KXGdipGetPathFillMode(path, &mode), Ok);
    EXPECT_EQ(mode, FillModeAlternate);
    ASSERT_EQ(KXGdipGetPointCount(path, &count), Ok);
    EXPECT_EQ(count, 0);
    KXGdipDeletePath(path);
}

// The matrix maps x to 2x + 10 and y to y / 2 - 1. The rectangle's corners (1, 2), (4, 2), (4, 6)
// and (1, 6) therefore land on (12, 0), (18, 0), (18, 2) and (12, 2). All of these are exact in
// Fixed, so the comparison allows no tolerance, and the types must come through unchanged.
TEST(ReadBackApi, PathPointsAfterATransformAreExact) {
    GpPath* path = NewPath();
    ASSERT_EQ(KXGdipAddPathRectangle(path, I(1), I(2), I(3), I(4)), Ok);
    GpMatrix* m = nullptr;
    ASSERT_EQ(KXGdipCreateMatrix2(I(2), 0, 0, I(1) / 2, I(10), -I(1), &m), Ok);
    ASSERT_EQ(KXGdipTransformPath(path, m), Ok);
    FixedPoint p[4];
    BYTE t[4];
    ASSERT_EQ(KXGdipGetPathPoints(path, p, 4), Ok);
    ASSERT_EQ(KXGdipGetPathTypes(path, t, 4), Ok);
    const FixedPoint want[4] = {{I(12), 0}, {I(18), 0}, {I(18), I(2)}, {I(12), I(2)}};
    const BYTE wantTypes[4] = {0, 1, 1, 0x81};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p[i].x, want[i].x) << i;
        EXPECT_EQ(p[i].y, want[i].y) << i;
        EXPECT_EQ(t[i], wantTypes[i]) << i;
    }
    KXGdipDeleteMatrix(m);
    KXGdipDeletePath(path);
}

// Gives both ends of the line the same cap and leaves the miter limit at its default, which the
// expected reaches in the bounds test take to be 10. The caller deletes the pen.
GpPen* NewPen(Fixed width, GpLineCap cap, GpLineJoin join) {
    GpPen* pen = nullptr;
    EXPECT_EQ(KXGdipCreatePen1(0xFF000000, width, UnitPixel, &pen), Ok);
    EXPECT_EQ(KXGdipSetPenLineCap197819(pen, cap, cap, DashCapFlat), Ok);
    EXPECT_EQ(KXGdipSetPenLineJoin(pen, join), Ok);
    return pen;
}

// Each pen is tried on both paths, with and without a matrix. Both paths have the same point
// bounds, so a difference between their results comes only from the turn, where a miter can stick
// out further than the stroke's sides and caps.
TEST(ReadBackApi, WorldBoundsAreThePointsMappedAndWidenedByThePensReach) {
    // One segment, and a turned path over the same points' bounds (x 1 ... 5, y -3 ... 2).
    GpPath* path = NewPath();
    ASSERT_EQ(KXGdipAddPathLine(path, I(1), I(2), I(5), -I(3)), Ok);
    GpPath* turned = NewPath();
    const FixedPoint corner[3] = {{I(1), I(2)}, {I(5), -I(3)}, {I(1), -I(3)}};
    ASSERT_EQ(KXGdipAddPathLine2(turned, corner, 3), Ok);
    GpMatrix* m = nullptr;
    // The negative y scale turns the path over, so the lowest source y gives the highest mapped
    // one; the getter has to sort the edges again to return a positive height.
    ASSERT_EQ(KXGdipCreateMatrix2(I(2), 0, 0, -I(3), I(10), I(20), &m), Ok);
    const Fixed quarters[4] = {0, I(1) / 4, I(3) / 4, I(1)};
    const Fixed wider[4] = {0, I(1) / 4, I(3) / 4, I(3) / 2};  // spread 1: twice as wide
    // Worked for width 4: the plain reach is 3 * 4 + 4 = 16, and a mitred turn gives 10 * 4 / 2 +
    // 4 = 24, plus 4, so 28. The wider compound pen counts as w = 8, which gives 28 and, on a
    // turn, 40 + 8 + 4 = 52. Width 1 keeps 10 even on the turn, while 1.5 counts as 2 and gets the
    // mitred 16. Dashed compound miters take the larger reach on the plain segment too.
    struct Case {
        Fixed width;
        GpLineCap cap;
        GpLineJoin join;
        const Fixed* compound;  // 4 entries, or none
        bool dashed;
        // w the width (2 for narrower pens; w * 2 * spread for compound ones), limit 10:
        // 3w + 4, and on a turn (miter joins, mitred stripes) max(3w, 10w / 2 + w) + 4.
        Fixed reach, turnedReach;
    } cases[] = {
        {I(4), LineCapFlat, LineJoinBevel, nullptr, false, I(16), I(16)},
        {I(4), LineCapRound, LineJoinRound, nullptr, false, I(16), I(16)},
        {I(4), LineCapArrowAnchor, LineJoinRound, nullptr, true, I(16), I(16)},
        {I(4), LineCapFlat, LineJoinMiter, nullptr, false, I(16), I(28)},
        {I(4), LineCapSquare, LineJoinMiterClipped, nullptr, true, I(16), I(28)},
        {I(1), LineCapFlat, LineJoinMiter, nullptr, false, I(10), I(10)},  // one-pixel lines
        {I(3) / 2, LineCapFlat, LineJoinMiter, nullptr, false, I(10), I(16)},  // joins 2 wide
        {I(5) + 0x20000, LineCapFlat, LineJoinBevel, nullptr, false, I(19) + 0x60000,
         I(19) + 0x60000},
        {I(4), LineCapFlat, LineJoinBevel, quarters, true, I(16), I(16)},
        {I(4), LineCapFlat, LineJoinRound, quarters, false, I(16), I(28)},
        {I(4), LineCapFlat, LineJoinMiter, quarters, true, I(28), I(28)},  // dash pieces
        {I(4), LineCapFlat, LineJoinMiterClipped, wider, false, I(28), I(52)},
    };
    FixedRect r;
    // Without matrix and pen the result is the bare point bounds; both arguments are optional.
    ASSERT_EQ(KXGdipGetPathWorldBounds(path, &r, nullptr, nullptr), Ok);
    EXPECT_TRUE(SameRect(r, {I(1), -I(3), I(4), I(5)}));
    // x 12 ... 20, y -(-3) * 3 + 20 = 29 down to 14.
    ASSERT_EQ(KXGdipGetPathWorldBounds(path, &r, m, nullptr), Ok);
    EXPECT_TRUE(SameRect(r, {I(12), I(14), I(8), I(15)}));
    for (const Case& c : cases) {
        // Names the failing case by its cap times 100 plus its join, and by the raw Fixed width.
        SCOPED_TRACE(testing::Message() << c.cap * 100 + c.join << " w " << c.width
                                        << (c.compound ? " compound" : "")
                                        << (c.dashed ? " dashed" : ""));
        GpPen* pen = NewPen(c.width, c.cap, c.join);
        if (c.compound) {
            ASSERT_EQ(KXGdipSetPenCompoundArray(pen, c.compound, 4), Ok);
        }
        if (c.dashed) {
            ASSERT_EQ(KXGdipSetPenDashStyle(pen, DashStyleDash), Ok);
        }
        for (GpPath* p : {path, turned}) {
            const Fixed reach = p == path ? c.reach : c.turnedReach;
            ASSERT_EQ(KXGdipGetPathWorldBounds(p, &r, nullptr, pen), Ok);
            EXPECT_TRUE(SameRect(r, {I(1) - reach, -I(3) - reach, I(4) + 2 * reach,
                                     I(5) + 2 * reach}))
                << (p == path ? "segment" : "turned");
            ASSERT_EQ(KXGdipGetPathWorldBounds(p, &r, m, pen), Ok);
            // The reach grows by the size of each axis' scale, 2 and 3, and the sign of the y
            // scale plays no part. For a reach of 16 the mapped bounds widen by 32 to the left and
            // right and by 48 above and below.
            const Fixed rx = 2 * reach, ry = 3 * reach;
            EXPECT_TRUE(SameRect(r, {I(12) - rx, I(14) - ry, I(8) + 2 * rx, I(15) + 2 * ry}))
                << (p == path ? "segment" : "turned");
        }
        KXGdipDeletePen(pen);
    }
    // A miter limit beyond the reach's range widens to the whole range; the sizes saturate
    // rather than wrap.
    GpPen* pen = NewPen(I(4), LineCapFlat, LineJoinMiter);
    // With the reach at INT64_MAX, the left edge 1 - reach still fits in 64 bits, but the top edge
    // -3 - reach does not and is held at INT64_MIN. Width and height would be about twice the
    // range, so both stop at INT64_MAX.
    ASSERT_EQ(KXGdipSetPenMiterLimit(pen, I(1000)), Ok);
    ASSERT_EQ(KXGdipGetPathWorldBounds(turned, &r, nullptr, pen), Ok);
    EXPECT_TRUE(SameRect(r, {I(1) - INT64_MAX, INT64_MIN, INT64_MAX, INT64_MAX}));
    ASSERT_EQ(KXGdipGetPathWorldBounds(path, &r, nullptr, pen), Ok);  // no turn: no miter
    EXPECT_TRUE(SameRect(r, {I(1) - I(16), -I(3) - I(16), I(4 + 32), I(5 + 32)}));
    // The distance between these points is 2^64 - 1, which no signed 64-bit width can hold, so
    // saturation is needed even without a pen.
    const FixedPoint far[2] = {{INT64_MIN, INT64_MIN}, {INT64_MAX, INT64_MAX}};
    GpPath* wide = NewPath();
    ASSERT_EQ(KXGdipAddPathLine2(wide, far, 2), Ok);
    ASSERT_EQ(KXGdipGetPathWorldBounds(wide, &r, nullptr, nullptr), Ok);
    EXPECT_TRUE(SameRect(r, {INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX}));
    KXGdipDeletePath(wide);
    GpPath* empty = NewPath();
    // A path without points has nothing to widen: the result is all zeros although both a matrix
    // and a pen with a huge miter limit are given.
    ASSERT_EQ(KXGdipGetPathWorldBounds(empty, &r, m, pen), Ok);
    EXPECT_TRUE(SameRect(r, {0, 0, 0, 0}));
    KXGdipDeletePen(pen);
    KXGdipDeletePath(empty);
    KXGdipDeleteMatrix(m);
    KXGdipDeletePath(turned);
    KXGdipDeletePath(path);
}

// Every pixel of random strokes, dashed ones included, lies in the bounds the pen's reach
// gives. The plain miter takes part with a limit above every turn's miter, so that none is cut
// (a cut at a sharper turn can fall far behind the join); compound stripes are left out, as
// their ends move to where neighbouring stripe lines meet.
TEST(ReadBackApi, RandomStrokesStayWithinTheirWorldBounds) {
    constexpr int kSide = 160;
    kx5::test::Section section(24, kSide, -kSide);
    GpGraphics* g = nullptr;
    ASSERT_EQ(KXGdipCreateFromHDC(section.dc, nullptr, &g), Ok);
    // The fixed seed repeats the same strokes on each run of a build, so the round number in the
    // trace is enough to find a failure again. Adding, dropping or reordering a draw changes all
    // the strokes after it.
    std::mt19937 rng(20240611);
    // Gives 0 to n - 1; n must be above zero.
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    const GpLineCap caps[] = {LineCapFlat,         LineCapSquare,        LineCapRound,
                              LineCapTriangle,     LineCapSquareAnchor,  LineCapRoundAnchor,
                              LineCapDiamondAnchor, LineCapArrowAnchor};
    const GpLineJoin joins[] = {LineJoinBevel, LineJoinRound, LineJoinMiterClipped,
                                LineJoinMiter};
    int miters = 0;
    for (int round = 0; round < 160; ++round) {
        SCOPED_TRACE(round);
        // The pixel scan takes whatever is not white for this round's ink, so strokes of earlier
        // rounds must be wiped first.
        ASSERT_EQ(KXGdipGraphicsClear(g, 0xFFFFFFFF), Ok);
        GpPath* path = NewPath();
        const int n = 2 + pick(5);
        std::vector<FixedPoint> pts;
        for (int i = 0; i < n; ++i) {
            // The raw 32-bit random number fills the fraction, so points fall anywhere from 50 to
            // just under 110. That leaves about 50 pixels around them on the 160-pixel surface,
            // where caps and joins can show up in the scan.
            pts.push_back({I(50 + pick(60)) + Fixed(rng()), I(50 + pick(60)) + Fixed(rng())});
        }
        // The pick comes before the test of n, so a number is drawn in every round whatever n is.
        // One Bezier curve takes exactly four points.
        const bool curve = pick(3) == 0 && n == 4;
        if (curve) {
            ASSERT_EQ(KXGdipAddPathBeziers(path, pts.data(), 4), Ok);
        } else {
            ASSERT_EQ(KXGdipAddPathLine2(path, pts.data(), n), Ok);
        }
        const bool closed = pick(2) != 0;
        if (closed) KXGdipClosePathFigure(path);
        GpPen* pen = nullptr;
        ASSERT_EQ(KXGdipCreatePen1(0xFF000000, I(pick(14)) + Fixed(rng()), UnitPixel, &pen), Ok);
        KXGdipSetPenLineCap197819(pen, caps[pick(8)], caps[pick(8)], pick(2) ? DashCapRound : DashCapTriangle);
        GpLineJoin join = joins[pick(4)];
        Fixed limit = I(1 + pick(10));
        if (join == LineJoinMiter) {
            // The largest miter over width, 1 / sin(angle / 2), of the polyline's turns.
            double largest = 1;
            // An open polyline turns only at its inner points, 1 to n - 2; a closed one turns at
            // all n, with the neighbours wrapping round. Curves skip the loop, as they do not get
            // a plain miter.
            for (int i = closed ? 0 : 1; i < (closed ? n : n - 1) && !curve; ++i) {
                const FixedPoint& a = pts[(i + n - 1) % n];
                const FixedPoint& b = pts[i];
                const FixedPoint& c = pts[(i + 1) % n];
                const double ux = double(b.x - a.x), uy = double(b.y - a.y);
                const double vx = double(c.x - b.x), vy = double(c.y - b.y);
                const double cosine =
                    (ux * vx + uy * vy) / std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy));
                // The cosine is that of the change of direction, so this root equals the sine of
                // half the angle between the two sides. A right-angled turn has cosine 0, half
                // 0.707 and a miter ratio of 1.414.
                const double half = std::sqrt((1 + cosine) / 2);
                // A line that doubles back, such as a closed two-point path, gives a half of 0 or
                // nearly 0. Repeated points divide 0 by 0, and the NaN also fails the comparison.
                // Both then count as 1e9, which sends the round to the clipped miter below.
                largest = half > 0 ? std::max(largest, 1 / half) : 1e9;
            }
            // Curves flatten to turns of their own; turns too sharp for a limit within the
            // reach's range take the clipped miter.
            if (curve || largest > 60) {
                join = LineJoinMiterClipped;
            } else {
                // Keeps the limit clear of the sharpest turn despite rounding: 1.414 * 1.05 is
                // 1.485, rounded up to 2, plus 1 gives 3.
                limit = I(int(std::ceil(largest * 1.05)) + 1);
                ++miters;
            }
        }
        KXGdipSetPenLineJoin(pen, join);
        KXGdipSetPenMiterLimit(pen, limit);
        // About one round in three is dashed, with one of the styles 1 to 4.
        if (pick(3) == 0) KXGdipSetPenDashStyle(pen, 1 + pick(4));
        ASSERT_EQ(KXGdipDrawPath(g, pen, path), Ok);
        FixedRect b;
        ASSERT_EQ(KXGdipGetPathWorldBounds(path, &b, nullptr, pen), Ok);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                // Partly covered pixels count as ink too. The test below asks only that the
                // pixel's square overlaps the bounds: with a left edge at 49.5, pixel 49 passes
                // because 50 > 49.5, and pixel 48 fails because 49 is not.
                if (KXGetPixel(section.dc, x, y) == RGB(255, 255, 255)) continue;
                // The pixel's square meets the bounds.
                ASSERT_TRUE(I(x + 1) > b.x && I(x) < b.x + b.width && I(y + 1) > b.y &&
                            I(y) < b.y + b.height)
                    << x << "," << y;
            }
        }
        KXGdipDeletePen(pen);
        KXGdipDeletePath(path);
    }
    // Plain miters can be swapped for clipped ones above, so this makes sure that enough of them
    // were really drawn for the test to mean something.
    EXPECT_GT(miters, 20);
    KXGdipDeleteGraphics(g);
}

TEST(ReadBackApi, PenBrushAndContextGettersReadWhatWasSet) {
    GpPen* pen = nullptr;
    // The extra 5 raw units show that the width is returned bit for bit.
    ASSERT_EQ(KXGdipCreatePen1(0xFF123456, I(3) + 5, UnitPixel, &pen), Ok);
    Fixed width = 0;
    ARGB colour = 0;
    GpDashStyle style = -1;
    ASSERT_EQ(KXGdipGetPenWidth(pen, &width), Ok);
    ASSERT_EQ(KXGdipGetPenColor(pen, &colour), Ok);
    ASSERT_EQ(KXGdipGetPenDashStyle(pen, &style), Ok);
    EXPECT_EQ(width, I(3) + 5);
    EXPECT_EQ(colour, 0xFF123456u);
    EXPECT_EQ(style, DashStyleSolid);
    ASSERT_EQ(KXGdipSetPenColor(pen, 0x80FFFFFF), Ok);
    ASSERT_EQ(KXGdipSetPenDashStyle(pen, DashStyleDot), Ok);
    ASSERT_EQ(KXGdipGetPenColor(pen, &colour), Ok);
    ASSERT_EQ(KXGdipGetPenDashStyle(pen, &style), Ok);
    EXPECT_EQ(colour, 0x80FFFFFFu);
    EXPECT_EQ(style, DashStyleDot);
    // Setting a dash array also switches the style, here from dot to custom.
    const Fixed dashes[2] = {I(2), I(1)};
    ASSERT_EQ(KXGdipSetPenDashArray(pen, dashes, 2), Ok);
    ASSERT_EQ(KXGdipGetPenDashStyle(pen, &style), Ok);
    EXPECT_EQ(style, DashStyleCustom);

    // A pen painting with a hatch has no colour to give; one made from a solid brush has.
    GpHatch* hatch = nullptr;
    ASSERT_EQ(KXGdipCreateHatchBrush(HatchStyleCross, 0xFF000000, 0xFFFFFFFF, &hatch), Ok);
    GpBrush* hatchBrush = reinterpret_cast<GpBrush*>(hatch);
    ASSERT_EQ(KXGdipSetPenBrushFill(pen, hatchBrush), Ok);
    // A marker colour: the refused call must leave the caller's variable as it was.
    colour = 0x11111111;
    EXPECT_EQ(KXGdipGetPenColor(pen, &colour), InvalidParameter);
    EXPECT_EQ(colour, 0x11111111u);
    GpBrush* solid = NewBrush(0xFF00AA00);
    ASSERT_EQ(KXGdipSetPenBrushFill(pen, solid), Ok);
    ASSERT_EQ(KXGdipGetPenColor(pen, &colour), Ok);
    EXPECT_EQ(colour, 0xFF00AA00u);

    ASSERT_EQ(KXGdipGetSolidFillColor(reinterpret_cast<GpSolidFill*>(solid), &colour), Ok);
    EXPECT_EQ(colour, 0xFF00AA00u);
    ASSERT_EQ(KXGdipSetSolidFillColor(reinterpret_cast<GpSolidFill*>(solid), 0x01020304), Ok);
    ASSERT_EQ(KXGdipGetSolidFillColor(reinterpret_cast<GpSolidFill*>(solid), &colour), Ok);
    EXPECT_EQ(colour, 0x01020304u);
    colour = 0x11111111;
    // The hatch is passed under the wrong type on purpose. The getter has to look at the brush's
    // real kind and refuse it, as the cast hides the mistake from the compiler.
    EXPECT_EQ(KXGdipGetSolidFillColor(reinterpret_cast<GpSolidFill*>(hatch), &colour),
              InvalidParameter);
    EXPECT_EQ(colour, 0x11111111u);
    KXGdipDeleteBrush(solid);
    KXGdipDeleteBrush(hatchBrush);
    KXGdipDeletePen(pen);

    kx5::test::Section section(24, 8, 8);
    GpGraphics* g = nullptr;
    ASSERT_EQ(KXGdipCreateFromHDC(section.dc, nullptr, &g), Ok);
    InterpolationMode mode = -1;
    ASSERT_EQ(KXGdipGetInterpolationMode(g, &mode), Ok);
    EXPECT_EQ(mode, InterpolationModeDefault);
    ASSERT_EQ(KXGdipSetInterpolationMode(g, InterpolationModeHighQualityBicubic), Ok);
    ASSERT_EQ(KXGdipGetInterpolationMode(g, &mode), Ok);
    EXPECT_EQ(mode, InterpolationModeHighQualityBicubic);

    // The prepended rotation acts before the translation, so the offset stays (3, -2); appended,
    // it would turn the offset as well. The expected matrix is built by the same steps, which is
    // why exact equality can be asked for.
    ASSERT_EQ(KXGdipTranslateWorldTransform(g, I(3), -I(2), MatrixOrderAppend), Ok);
    ASSERT_EQ(KXGdipRotateWorldTransform(g, I(30), MatrixOrderPrepend), Ok);
    GpMatrix* m = nullptr;
    ASSERT_EQ(KXGdipCreateMatrix(&m), Ok);
    ASSERT_EQ(KXGdipGetWorldTransform(g, m), Ok);
    GpMatrix* expected = nullptr;
    ASSERT_EQ(KXGdipCreateMatrix2(I(1), 0, 0, I(1), I(3), -I(2), &expected), Ok);
    ASSERT_EQ(KXGdipRotateMatrix(expected, I(30), MatrixOrderPrepend), Ok);
    BOOL equal = FALSE;
    ASSERT_EQ(KXGdipIsMatrixEqual(m, expected, &equal), Ok);
    EXPECT_TRUE(equal);
    KXGdipDeleteMatrix(expected);
    KXGdipDeleteMatrix(m);
    KXGdipDeleteGraphics(g);
}

// The -7 values match no expected rectangle, so a call that reports Ok without writing still fails
// the comparison.
GpRect ClipBounds(GpGraphics* g) {
    GpRect r{-7, -7, -7, -7};
    EXPECT_EQ(KXGdipGetClipBoundsI(g, &r), Ok);
    return r;
}

TEST(ReadBackApi, ClipBoundsAreTheClipsPixelsCutToTheSurface) {
    kx5::test::Section section(24, 40, -30);
    GpGraphics* g = nullptr;
    ASSERT_EQ(KXGdipCreateFromHDC(section.dc, nullptr, &g), Ok);
    // The steps run in order on one clip, and the intersect and union steps depend on what the
    // step before left. The second rectangle spans x 35 to 55 and y -5 to 5, and the 40 by 30
    // surface cuts it to (35, 0, 5, 5). The third lies outside that, so nothing remains. The last
    // adds pixels the clip already had, so its bounds stay the same.
    struct Step {
        Fixed x, y, w, h;
        CombineMode mode;
        GpRect want;
    } steps[] = {
        {I(3), I(4), I(10), I(5), CombineModeReplace, {3, 4, 10, 5}},
        {I(35), -I(5), I(20), I(10), CombineModeReplace, {35, 0, 5, 5}},
        {I(50), I(50), I(5), I(5), CombineModeIntersect, {0, 0, 0, 0}},
        // Everything but a band on the left: the pixels beyond the mask belong to the clip.
        {0, 0, I(5), I(30), CombineModeComplement, {5, 0, 35, 30}},
        {I(10), I(10), I(2), I(2), CombineModeUnion, {5, 0, 35, 30}},
    };
    EXPECT_EQ(ClipBounds(g), (GpRect{0, 0, 40, 30}));
    ASSERT_EQ(KXGdipResetClip(g), Ok);
    for (const Step& s : steps) {
        // Complement serves only as a marker in the table and is never passed on; the step resets
        // the clip and excludes the rectangle instead.
        if (s.mode == CombineModeComplement) {
            // Start from the whole plane, then take the band away.
            ASSERT_EQ(KXGdipResetClip(g), Ok);
            ASSERT_EQ(KXGdipSetClipRect(g, s.x, s.y, s.w, s.h, CombineModeExclude), Ok);
        } else {
            ASSERT_EQ(KXGdipSetClipRect(g, s.x, s.y, s.w, s.h, s.mode), Ok);
        }
        EXPECT_EQ(ClipBounds(g), s.want) << s.want.x << " " << s.want.width;
    }
    // Under a scale of 2 the device rectangle (4, 6, 10, 8) is (2, 3, 5, 4) in the world.
    ASSERT_EQ(KXGdipSetClipRect(g, I(4), I(6), I(10), I(8), CombineModeReplace), Ok);
    // The clip has to be set before the scale: it then stays fixed in device pixels while the
    // reported bounds are divided by 2. Set afterwards, the same numbers would be world units.
    ASSERT_EQ(KXGdipScaleWorldTransform(g, I(2), I(2), MatrixOrderAppend), Ok);
    EXPECT_EQ(ClipBounds(g), (GpRect{2, 3, 5, 4}));
    GpMatrix* flat = nullptr;
    // All four factors are 1, so the determinant is 0 and device pixels cannot be mapped back to
    // the world. The getter still returns Ok, with an empty rectangle.
    ASSERT_EQ(KXGdipCreateMatrix2(I(1), I(1), I(1), I(1), 0, 0, &flat), Ok);
    ASSERT_EQ(KXGdipSetWorldTransform(g, flat), Ok);
    EXPECT_EQ(ClipBounds(g), (GpRect{0, 0, 0, 0}));
    KXGdipDeleteMatrix(flat);
    KXGdipDeleteGraphics(g);
}

// On a screen context fills stay pending until a flush, so the order of drawing, reading and
// flushing is what is tested here. The display is replaced by a small one for this purpose and set
// to another size at the end.
TEST(ReadBackApi, FlushBringsPendingDrawingToTheScreenAndIsANoOpOnABitmap) {
    ASSERT_TRUE(KXCreateDisplay(32, 24, 24, 96));
    HDC screen = KXGetDC(nullptr);
    GpGraphics* g = nullptr;
    ASSERT_EQ(KXGdipCreateFromHDC(screen, nullptr, &g), Ok);
    ASSERT_EQ(KXGdipGraphicsClear(g, 0xFFFFFFFF), Ok);
    GpBrush* brush = NewBrush(0xFF2050A0);
    GpRegion* a = nullptr;
    GpRegion* b = nullptr;
    const FixedRect ra{I(2), I(3), I(4), I(2)}, rb{I(20), I(10), I(3), I(3)};
    ASSERT_EQ(KXGdipCreateRegionRect(&ra, &a), Ok);
    ASSERT_EQ(KXGdipCreateRegionRect(&rb, &b), Ok);
    ASSERT_EQ(KXGdipFillRegion(g, brush, a), Ok);
    ASSERT_EQ(KXGdipFillRegion(g, brush, b), Ok);
    const COLORREF white = RGB(255, 255, 255), ink = RGB(0x20, 0x50, 0xA0);
    // Both regions have been filled, yet the screen must still read white everywhere.
    EXPECT_TRUE(kx5::test::PixelsNot(screen, 32, 24, white).empty());
    // Limited to the first square's area, only it reaches the screen.
    const GpRect update{0, 0, 10, 10};
    // The update rectangle holds region a, pixels 2 to 5 by 3 to 4, but not region b, which starts
    // at x 20.
    ASSERT_EQ(KXGdipSetGraphicsUpdateRect(g, &update), Ok);
    ASSERT_EQ(KXGdipFlush(g, FlushIntentionFlush), Ok);
    kx5::test::PixelSet want;
    for (int y = 3; y < 5; ++y) {
        for (int x = 2; x < 6; ++x) want.insert({x, y});
    }
    EXPECT_EQ(kx5::test::PixelsNot(screen, 32, 24, white), want);
    // Region b must appear now without being drawn again: the limited flush left it pending and
    // did not drop it. The wanted set keeps the first region's pixels and gains b's.
    ASSERT_EQ(KXGdipResetGraphicsUpdateRect(g), Ok);
    ASSERT_EQ(KXGdipFlush(g, FlushIntentionSync), Ok);
    for (int y = 10; y < 13; ++y) {
        for (int x = 20; x < 23; ++x) want.insert({x, y});
    }
    EXPECT_EQ(kx5::test::PixelsNot(screen, 32, 24, white), want);
    EXPECT_EQ(KXGetPixel(screen, 22, 12), ink);
    // The value 2 is neither of the two flush intentions.
    EXPECT_EQ(KXGdipFlush(g, 2), InvalidParameter);
    EXPECT_EQ(KXGdipFlush(nullptr, FlushIntentionFlush), InvalidParameter);
    KXGdipDeleteGraphics(g);
    KXReleaseDC(nullptr, screen);

    // A DIB section's context draws into its pixels: the flush leaves every byte alone.
    kx5::test::Section section(24, 8, 8);
    ASSERT_EQ(KXGdipCreateFromHDC(section.dc, nullptr, &g), Ok);
    ASSERT_EQ(KXGdipFillRegion(g, brush, a), Ok);
    const uint8_t* bytes = static_cast<const uint8_t*>(section.raw);
    const size_t size = size_t(section.stride) * size_t(section.height);
    // A copy is needed because the pointer refers to the live pixels; comparing them with
    // themselves would prove nothing. The ink check afterwards shows that the fill had reached
    // them, so the flush was not tested on an empty bitmap.
    const std::vector<uint8_t> before(bytes, bytes + size);
    ASSERT_EQ(KXGdipFlush(g, FlushIntentionFlush), Ok);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size), before);
    EXPECT_EQ(KXGetPixel(section.dc, 2, 3), ink);
    KXGdipDeleteGraphics(g);
    KXGdipDeleteRegion(a);
    KXGdipDeleteRegion(b);
    KXGdipDeleteBrush(brush);
    KXCreateDisplay(480, 272, 16, 96);
}

// Passes null for the object and then for the output of each getter. The output variables are left
// unset because no call here may succeed and fill them.
TEST(ReadBackApi, NullArgumentsAreRefused) {
    GpPath* path = NewPath();
    GpPen* pen = NewPen(I(2), LineCapFlat, LineJoinMiter);
    GpBrush* brush = NewBrush(0xFF010203);
    kx5::test::Section section(24, 4, 4);
    GpGraphics* g = nullptr;
    ASSERT_EQ(KXGdipCreateFromHDC(section.dc, nullptr, &g), Ok);
    GpSolidFill* solid = reinterpret_cast<GpSolidFill*>(brush);
    INT n;
    FixedPoint p;
    BYTE t;
    GpFillMode fm;
    FixedRect fr;
    GpRect r;
    Fixed f;
    ARGB c;
    GpDashStyle ds;
    InterpolationMode im;
    // The lambdas capture by reference, so the objects must live until the loop below has run. The
    // path is empty, which means a null array is refused even when there is nothing to copy. For
    // the world bounds only path and rectangle are tried, since a null matrix or pen is allowed
    // there.
    const std::vector<std::function<GpStatus()>> calls = {
        [&] { return KXGdipGetPointCount(nullptr, &n); },
        [&] { return KXGdipGetPointCount(path, nullptr); },
        [&] { return KXGdipGetPathPoints(nullptr, &p, 1); },
        [&] { return KXGdipGetPathPoints(path, nullptr, 1); },
        [&] { return KXGdipGetPathTypes(nullptr, &t, 1); },
        [&] { return KXGdipGetPathTypes(path, nullptr, 1); },
        [&] { return KXGdipGetPathFillMode(nullptr, &fm); },
        [&] { return KXGdipGetPathFillMode(path, nullptr); },
        [&] { return KXGdipGetPathWorldBounds(nullptr, &fr, nullptr, nullptr); },
        [&] { return KXGdipGetPathWorldBounds(path, nullptr, nullptr, pen); },
        [&] { return KXGdipGetWorldTransform(nullptr, nullptr); },
        [&] { return KXGdipGetWorldTransform(g, nullptr); },
        [&] { return KXGdipGetClipBoundsI(nullptr, &r); },
        [&] { return KXGdipGetClipBoundsI(g, nullptr); },
        [&] { return KXGdipGetPenWidth(nullptr, &f); },
        [&] { return KXGdipGetPenWidth(pen, nullptr); },
        [&] { return KXGdipGetPenColor(nullptr, &c); },
        [&] { return KXGdipGetPenColor(pen, nullptr); },
        [&] { return KXGdipGetPenDashStyle(nullptr, &ds); },
        [&] { return KXGdipGetPenDashStyle(pen, nullptr); },
        [&] { return KXGdipGetSolidFillColor(nullptr, &c); },
        [&] { return KXGdipGetSolidFillColor(solid, nullptr); },
        [&] { return KXGdipGetInterpolationMode(nullptr, &im); },
        [&] { return KXGdipGetInterpolationMode(g, nullptr); },
    };
    // The printed index is the call's position in the list, counted from 0.
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i](), InvalidParameter) << i;
    KXGdipDeleteGraphics(g);
    KXGdipDeleteBrush(brush);
    KXGdipDeletePen(pen);
    KXGdipDeletePath(path);
}

}  // namespace
