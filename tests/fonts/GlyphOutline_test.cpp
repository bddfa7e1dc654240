// Glyph outlines: the native format of KXGdipGetGlyphOutline with its metrics, and the paths
// RenderGlyph builds, on the small fonts made for each case.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "api/Handles.h"
#include "fonts/FontTestSupport.h"
#include "fonts/QuadraticSpline.h"
#include "geometry/Curves.h"
#include "geometry/Matrix.h"
#include "geometry/Path.h"

// FixedPoint is a global type: its comparison lives beside it, private to this file.
static bool operator==(const FixedPoint& a, const FixedPoint& b) {
    return a.x == b.x && a.y == b.y;
}

namespace kx5::test {
namespace {

// One curve record of a contour. Its points leave out the one it starts from, which is the
// contour's start or the last point of the record before.
struct NativeCurve {
    WORD type;
    std::vector<std::pair<int, int>> points;
};
// One contour: a 16-byte header followed by its curve records. cb counts the header and the
// records together, so adding it to the header's offset gives the next contour.
struct NativeContour {
    DWORD cb;
    DWORD type;
    std::pair<int, int> start;
    std::vector<NativeCurve> curves;
};

// Copies the point out with memcpy because the outline is a plain byte buffer. The fractions are
// checked to be zero before they are dropped, so comparing whole numbers in the tests loses
// nothing.
std::pair<int, int> ReadPoint(const uint8_t* p) {
    POINTFX fx;
    std::memcpy(&fx, p, sizeof fx);
    EXPECT_EQ(fx.x.fract, 0);
    EXPECT_EQ(fx.y.fract, 0);
    return {fx.x.value, fx.y.value};
}

// Parses a whole native outline; fails the test when its sizes do not add up.
std::vector<NativeContour> ParseNative(const uint8_t* data, size_t size) {
    std::vector<NativeContour> contours;
    size_t at = 0;
    while (at < size) {
        NativeContour c;
        std::memcpy(&c.cb, data + at, 4);
        std::memcpy(&c.type, data + at + 4, 4);
        c.start = ReadPoint(data + at + 8);
        EXPECT_GE(c.cb, 16u);
        const size_t end = at + c.cb;
        EXPECT_LE(end, size);
        // The EXPECTs above record a failure but let the loop go on. Without this return a cb of 0
        // would leave the offset where it is and loop forever, and a cb too large would lead to
        // reads past the data.
        if (c.cb < 16 || end > size) return contours;
        for (size_t p = at + 16; p < end;) {
            NativeCurve curve;
            WORD count;
            std::memcpy(&curve.type, data + p, 2);
            std::memcpy(&count, data + p + 2, 2);
            for (WORD i = 0; i < count; ++i)
                curve.points.push_back(ReadPoint(data + p + 4 + 8 * i));
            // Type and count take 4 bytes and each point 8, so a record of three points advances
            // by 28.
            p += 4 + 8 * size_t(count);
            c.curves.push_back(curve);
        }
        contours.push_back(c);
        at = end;
    }
    return contours;
}

class GlyphOutline : public ::testing::Test {
  protected:
    void SetUp() override {
        font_ = FontFromBytes(ReadBytes(CaseFontPath("Basic.ttf")));
        // A fatal failure in SetUp keeps the test body from running, so no test works on a null
        // font.
        ASSERT_NE(font_, nullptr);
    }
    // The handle is borrowed: font_ keeps the ownership, so a test must not delete it.
    GpFont* Handle() { return ToHandle(font_.get()); }

    // Follows the two-call protocol: a query with no buffer gives the size, then a buffer of that
    // size is filled and must report the same size. The metrics handed out are those of the second
    // call.
    std::vector<NativeContour> Native(UINT code, GLYPHMETRICS* metrics = nullptr) {
        GLYPHMETRICS gm;
        const UINT size =
            KXGdipGetGlyphOutline(Handle(), code, GGO_NATIVE, &gm, 0, nullptr, nullptr);
        EXPECT_NE(size, GDI_ERROR);
        // The extra byte keeps data() a real pointer for a glyph without contours; the call is
        // still told the exact size.
        std::vector<uint8_t> buffer(size + 1);
        EXPECT_EQ(
            KXGdipGetGlyphOutline(Handle(), code, GGO_NATIVE, &gm, size, buffer.data(), nullptr),
            size);
        if (metrics) *metrics = gm;
        return ParseNative(buffer.data(), size);
    }

    FontPtr font_;
};

using Points = std::vector<std::pair<int, int>>;

// Only three of the four corners follow the start, since the edge back to it is implied: 16 + 4 +
// 3 * 8 = 44 bytes. The black box is 600 - 100 by 700 - 0, and the origin is its top left corner,
// with y pointing up.
TEST_F(GlyphOutline, ASquareIsOneHeaderAndOneLine) {
    GLYPHMETRICS gm;
    const auto contours = Native('A', &gm);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours[0].cb, 16u + 4 + 3 * 8);
    EXPECT_EQ(contours[0].type, DWORD(TT_POLYGON_TYPE));
    EXPECT_EQ(contours[0].start, std::make_pair(100, 0));
    ASSERT_EQ(contours[0].curves.size(), 1u);
    EXPECT_EQ(contours[0].curves[0].type, TT_PRIM_LINE);
    EXPECT_EQ(contours[0].curves[0].points, (Points{{100, 700}, {600, 700}, {600, 0}}));
    EXPECT_EQ(gm.gmBlackBoxX, 500u);
    EXPECT_EQ(gm.gmBlackBoxY, 700u);
    EXPECT_EQ(gm.gmptGlyphOrigin.x, 100);
    EXPECT_EQ(gm.gmptGlyphOrigin.y, 700);
    EXPECT_EQ(gm.gmCellIncX, 700);
    EXPECT_EQ(gm.gmCellIncY, 0);
}

// The first point becomes the start as it is, although it lies off the curve; no midpoint is
// worked out for it. The three others share one record, and the start is not repeated at the end.
TEST_F(GlyphOutline, OffCurvePointsOnlyMakeOneSplineFromTheFirstPoint) {
    const auto contours = Native('B');
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours[0].start, std::make_pair(300, 0));
    ASSERT_EQ(contours[0].curves.size(), 1u);
    EXPECT_EQ(contours[0].curves[0].type, TT_PRIM_QSPLINE);
    EXPECT_EQ(contours[0].curves[0].points, (Points{{600, 350}, {300, 700}, {0, 350}}));
}

TEST_F(GlyphOutline, AContourStartingOffTheCurveStartsItsSplineThere) {
    const auto contours = Native('C');
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours[0].start, std::make_pair(50, 50));
    ASSERT_EQ(contours[0].curves.size(), 2u);
    EXPECT_EQ(contours[0].curves[0].type, TT_PRIM_QSPLINE);
    EXPECT_EQ(contours[0].curves[0].points, (Points{{400, 0}, {400, 600}}));
    EXPECT_EQ(contours[0].curves[1].type, TT_PRIM_QSPLINE);  // back to the first point
    EXPECT_EQ(contours[0].curves[1].points, (Points{{50, 650}, {50, 50}}));
}

TEST_F(GlyphOutline, ComponentsArePlacedByTheirOffsetsUnscaled) {
    const auto contours = Native('D');
    ASSERT_EQ(contours.size(), 2u);
    // The box at (-10, 20): the byte offset 0xF6 is -10; its scale of one half is not applied.
    EXPECT_EQ(contours[0].start, std::make_pair(90, 20));
    // Each corner of the square of 'A' moved by the offset: (100, 700) gives (90, 720). Had the
    // scale been applied, the sides would be half as long.
    EXPECT_EQ(contours[0].curves[0].points, (Points{{90, 720}, {590, 720}, {590, 20}}));
    // The diamond at (1000, -300).
    EXPECT_EQ(contours[1].start, std::make_pair(1300, -300));
    EXPECT_EQ(contours[1].curves[0].points, (Points{{1600, 50}, {1300, 400}, {1000, 50}}));
}

TEST_F(GlyphOutline, SizeQueryAndFilledBufferAgreeAndContourSizesAddUp) {
    GLYPHMETRICS gm;
    // Length 0 makes the call a size query. The one after it passes a pointer as well, to show
    // that the length decides and not the missing buffer.
    const UINT size = KXGdipGetGlyphOutline(Handle(), 'E', GGO_NATIVE, &gm, 0, nullptr, nullptr);
    const UINT sizeWithoutLength =
        KXGdipGetGlyphOutline(Handle(), 'E', GGO_NATIVE, &gm, 0, &gm, nullptr);
    EXPECT_EQ(size, 2u * (16 + 4 + 3 * 8));
    EXPECT_EQ(sizeWithoutLength, size);
    const auto contours = Native('E');
    ASSERT_EQ(contours.size(), 2u);
    EXPECT_EQ(contours[0].cb + contours[1].cb, size);
    EXPECT_EQ(contours[1].start, std::make_pair(100, 100));
}

TEST_F(GlyphOutline, ATooSmallBufferIsNotOverrunAndGivesGdiError) {
    GLYPHMETRICS gm;
    const UINT size = KXGdipGetGlyphOutline(Handle(), 'E', GGO_NATIVE, &gm, 0, nullptr, nullptr);
    ASSERT_EQ(size, 88u);
    // The sizes sit around the boundaries of two 44-byte contours: inside the first header, just
    // that header, one byte short of the first contour, exactly it, the second header added, and
    // one byte short of the whole.
    for (UINT given : {UINT(1), UINT(16), UINT(43), UINT(44), UINT(60), size - 1}) {
        std::vector<uint8_t> buffer(size + 8, 0xAB);
        EXPECT_EQ(
            KXGdipGetGlyphOutline(Handle(), 'E', GGO_NATIVE, &gm, given, buffer.data(), nullptr),
            GDI_ERROR)
            << given;
        // The buffer is 8 bytes longer than the full outline and filled with 0xAB, so a write at
        // or beyond the given length shows up, even one past the outline's real end.
        for (size_t i = given; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xAB) << given;
    }
    // What fits is whole: with room for one contour the first is there, complete.
    std::vector<uint8_t> buffer(44);
    // The result is ignored here: the loop above already expects GDI_ERROR for 44 bytes, and only
    // the contents matter now.
    KXGdipGetGlyphOutline(Handle(), 'E', GGO_NATIVE, &gm, 44, buffer.data(), nullptr);
    const auto first = ParseNative(buffer.data(), 44);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].start, std::make_pair(0, 0));
}

TEST_F(GlyphOutline, ErrorsAndTheMetricsOfAnUnmappedCharacter) {
    GLYPHMETRICS gm;
    std::vector<uint8_t> buffer(200);
    EXPECT_EQ(KXGdipGetGlyphOutline(nullptr, 'A', GGO_NATIVE, &gm, 0, nullptr, nullptr), GDI_ERROR);
    EXPECT_EQ(KXGdipGetGlyphOutline(Handle(), 'A', 1, &gm, 0, nullptr, nullptr), GDI_ERROR);
    EXPECT_EQ(KXGdipGetGlyphOutline(Handle(), 'A', 3, &gm, 0, nullptr, nullptr), GDI_ERROR);
    // A null metrics pointer fails even after the outline was written.
    EXPECT_EQ(
        KXGdipGetGlyphOutline(Handle(), 'A', GGO_NATIVE, nullptr, 200, buffer.data(), nullptr),
        GDI_ERROR);
    // Only the first 44 bytes are parsed, the length of this one contour; the rest of the 200 was
    // never part of the outline.
    EXPECT_EQ(ParseNative(buffer.data(), 44).size(), 1u);
    EXPECT_EQ(KXGdipGetGlyphOutline(Handle(), 'A', GGO_METRICS, &gm, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(gm.gmCellIncX, 700);
    // Unmapped: glyph 0, an empty glyph whose box of zero size reports 1 by 1.
    EXPECT_EQ(KXGdipGetGlyphOutline(Handle(), 'z', GGO_NATIVE, &gm, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(gm.gmBlackBoxX, 1u);
    EXPECT_EQ(gm.gmBlackBoxY, 1u);
    EXPECT_EQ(gm.gmptGlyphOrigin.x, 0);
    EXPECT_EQ(gm.gmptGlyphOrigin.y, 0);
    EXPECT_EQ(gm.gmCellIncX, 500);
}

std::vector<FixedPoint> PathPoints(const Path& path) {
    return std::vector<FixedPoint>(path.points.Data(), path.points.Data() + path.PointCount());
}

FixedPoint P(int x, int y) { return {FixedFromInt(x), FixedFromInt(y)}; }

// Glyph 1 is the square of 'A'. Where the native format leaves the last edge implied, the path
// repeats the first point as a fifth one, and that point carries the close flag.
TEST_F(GlyphOutline, RenderGlyphClosesEachContourWithALine) {
    Path path;
    font_->outlineTarget = &path;
    Matrix identity;
    EXPECT_EQ(font_->RenderGlyph(1, identity, false, nullptr, nullptr), 1);
    const std::vector<FixedPoint> expected = {P(100, 0), P(100, 700), P(600, 700), P(600, 0),
                                              P(100, 0)};
    EXPECT_EQ(PathPoints(path), expected);
    EXPECT_EQ(path.types[4] & kPointCloseFlag, kPointCloseFlag);
}

// Aligning shifts the glyph so that its corner (100, 700) lands on the translation (50, 60). Under
// the flipped y axis the point (100, 0) then lies 700 further down, at (50, 760). The matrix is
// passed as a modifiable object, so the test also checks that it comes back unchanged.
TEST_F(GlyphOutline, RenderGlyphWithAlignPutsTheTopLeftCornerOnTheTranslation) {
    Path path;
    font_->outlineTarget = &path;
    Matrix flip(kFixedOne, 0, 0, -kFixedOne, FixedFromInt(50), FixedFromInt(60));
    font_->RenderGlyph(1, flip, true, nullptr, nullptr);
    EXPECT_TRUE(
        flip.Equals(Matrix(kFixedOne, 0, 0, -kFixedOne, FixedFromInt(50), FixedFromInt(60))));
    ASSERT_EQ(path.PointCount(), 5u);
    EXPECT_EQ(path.points[1], P(50, 60));  // (xMin, yMax)
    EXPECT_EQ(path.points[0], P(50, 760));
}

// Four points give two cubics and a closing line. Each piece stores its own first point, so joints
// appear twice: 4 + 4 + 2 = 10 points. The first joint is halfway between (600, 350) and (300,
// 700); the last cubic ends on the last point itself.
TEST_F(GlyphOutline, RenderGlyphSplinesBecomeCubicsThroughMidpoints) {
    Path path;
    font_->outlineTarget = &path;
    Matrix identity;
    font_->RenderGlyph(2, identity, false, nullptr, nullptr);  // the four off-curve points
    ASSERT_EQ(path.PointCount(), 10u);
    EXPECT_EQ(path.points[0], P(300, 0));
    EXPECT_EQ(path.points[3], P(450, 525));  // midpoint of the second and third points
    EXPECT_EQ(path.points[4], P(450, 525));
    EXPECT_EQ(path.points[7], P(0, 350));
    EXPECT_EQ(path.points[8], P(0, 350));
    EXPECT_EQ(path.points[9], P(300, 0));
    for (uint32_t i : {1u, 2u, 3u, 5u, 6u, 7u})
        EXPECT_EQ(path.types[i] & kPointKindMask, kPointBezier);
}

// Splines are appended in one step; the path holds what one AddBezier per segment gives: the
// same points, types, figure lengths and bounds, after whatever the path held before.
TEST(QuadraticSpline, OneAppendEqualsOneBezierPerSegment) {
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 random(7);
    auto coordinate = [&] {
        // With 32 fraction bits, a shift by 28 gives sixteenths: coordinates from -2500 to 2500
        // whose halves and thirds exercise the rounding.
        return Fixed(std::uniform_int_distribution<int64_t>(-40000, 40000)(random)) << 28;
    };
    for (int round = 0; round < 2000; ++round) {
        // Three points are the least a spline can have: start, control point and end.
        std::vector<FixedPoint> q(std::uniform_int_distribution<size_t>(3, 12)(random));
        for (FixedPoint& p : q) p = {coordinate(), coordinate()};
        Path batched, reference;
        // Odd rounds begin with a line ending at q[0], so the spline continues a figure; even
        // rounds start on an empty path.
        if (round % 2) {
            for (Path* path : {&batched, &reference}) {
                path->AddLine(q[1], q[0]);
            }
        }
        AddQuadraticSpline(batched, q.data(), uint32_t(q.size()));
        FixedPoint from = q[0];
        // A spline of n points has n - 2 segments. Each inner one ends halfway between its control
        // point and the next, while the last ends on the final point: with four points, j = 0
        // stops at the midpoint of q[1] and q[2], and j = 1 at q[3].
        for (size_t j = 0; j + 2 < q.size(); ++j) {
            const FixedPoint to =
                j + 3 == q.size()
                    ? q.back()
                    : FixedPoint{HalfFixed(q[j + 1].x + q[j + 2].x), HalfFixed(q[j + 1].y + q[j + 2].y)};
            FixedPoint c1, c2;
            QuadraticToCubic(from, q[j + 1], to, &c1, &c2);
            AddBezier(reference, from, c1, c2, to);
            from = to;
        }
        // The counts are compared first, so the memcmp calls below stay within what both paths
        // hold. They compare bits, with no tolerance for rounding.
        ASSERT_EQ(batched.PointCount(), reference.PointCount());
        ASSERT_EQ(memcmp(batched.points.Data(), reference.points.Data(),
                         batched.PointCount() * sizeof(FixedPoint)), 0);
        ASSERT_EQ(memcmp(batched.types.Data(), reference.types.Data(), batched.PointCount()), 0);
        ASSERT_EQ(batched.FigureCount(), reference.FigureCount());
        ASSERT_EQ(batched.CurrentFigureLength(), reference.CurrentFigureLength());
        ASSERT_EQ(memcmp(&batched.bounds, &reference.bounds, sizeof(IntRect)), 0) << round;
    }
}

// The first control point lies two thirds of the way from the start to the quadratic's control
// point, the second one third of the way from there to the end: for (0, 0), (3, 3), (6, 0) that is
// (2, 2) and (4, 2).
TEST(QuadraticToCubic, ThirdsAtSixteenFractionBitsTruncatedTowardZero) {
    FixedPoint c1, c2;
    QuadraticToCubic(P(0, 0), P(3, 3), P(6, 0), &c1, &c2);
    EXPECT_EQ(c1, P(2, 2));
    EXPECT_EQ(c2, P(4, 2));
    QuadraticToCubic(P(0, 0), P(-1, 1), P(0, 0), &c1, &c2);
    EXPECT_EQ(c1.x, -(Fixed(43690) << 16));  // -2/3 cut to 16 bits, toward zero
    EXPECT_EQ(c1.y, Fixed(43690) << 16);
    // The second point is built from the control point, -1 plus a truncated third, so it is
    // -43691/65536 where the first is -43690/65536. The curve is symmetric, yet the two differ in
    // the last kept bit.
    EXPECT_EQ(c2.x, -kFixedOne + (Fixed(21845) << 16));
    EXPECT_EQ(c2.y, kFixedOne - (Fixed(21845) << 16));
}

}  // namespace
}  // namespace kx5::test
