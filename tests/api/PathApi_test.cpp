/*
 * Drives the exported path functions through GpPath handles and looks behind them at the kx5::Path
 * object to see what really changed. PathHandle owns the path under test, while PathSnapshot keeps
 * a copy of its state, so a refused call can be shown to have left nothing behind. The tests go
 * from bad arguments and failed allocations to a full build, clone, flatten and transform
 * sequence, and end with extreme coordinates. Tests that set the allocation countdown restore it
 * to -1 before going on.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "api/Handles.h"
#include "foundation/Memory.h"
#include "geometry/Path.h"
#include "geometry/PathSnapshot.h"
#include "kx5gdip.h"

namespace {

using kx5::F;
using kx5::PathSnapshot;

// Owns one path, created with the alternate fill mode, and deletes it at scope end. It must not be
// copied, since both copies would delete the same handle.
struct PathHandle {
    GpPath* h = nullptr;
    PathHandle() { EXPECT_EQ(KXGdipCreatePath(FillModeAlternate, &h), Ok); }
    ~PathHandle() { KXGdipDeletePath(h); }
    // Gives a reference to the live object, not a copy: values read through it change with later
    // calls on the handle.
    const kx5::Path& path() const { return *ToObject(h); }
};

TEST(PathApi, NullHandlesAndArrays) {
    PathHandle p;
    GpMatrix* m = nullptr;
    ASSERT_EQ(KXGdipCreateMatrix(&m), Ok);
    const FixedPoint pts[4] = {};
    GpPath* out = nullptr;
    // Besides null handles, this includes a null point array with a count of zero, which is still
    // refused by AddPathLine2.
    const std::function<GpStatus()> calls[] = {
        [&] { return KXGdipCreatePath(0, nullptr); },
        [&] { return KXGdipClonePath(nullptr, &out); },
        [&] { return KXGdipClonePath(p.h, nullptr); },
        [&] { return KXGdipDeletePath(nullptr); },
        [&] { return KXGdipResetPath(nullptr); },
        [&] { return KXGdipSetPathFillMode(nullptr, 1); },
        [&] { return KXGdipStartPathFigure(nullptr); },
        [&] { return KXGdipClosePathFigure(nullptr); },
        [&] { return KXGdipClosePathFigures(nullptr); },
        [&] { return KXGdipAddPathLine(nullptr, 0, 0, 1, 1); },
        [&] { return KXGdipAddPathLine2(nullptr, pts, 2); },
        [&] { return KXGdipAddPathLine2(p.h, nullptr, 2); },
        [&] { return KXGdipAddPathLine2(p.h, nullptr, 0); },
        [&] { return KXGdipAddPathPolygon(nullptr, pts, 3); },
        [&] { return KXGdipAddPathPolygon(p.h, nullptr, 3); },
        [&] { return KXGdipAddPathRectangle(nullptr, 0, 0, F(1), F(1)); },
        [&] { return KXGdipAddPathPath(nullptr, p.h, FALSE); },
        [&] { return KXGdipAddPathPath(p.h, nullptr, FALSE); },
        [&] { return KXGdipAddPathBezier(nullptr, 0, 0, 0, 0, 0, 0, 0, 0); },
        [&] { return KXGdipAddPathBeziers(nullptr, pts, 4); },
        [&] { return KXGdipAddPathBeziers(p.h, nullptr, 4); },
        [&] { return KXGdipAddPathEllipse(nullptr, 0, 0, F(1), F(1)); },
        [&] { return KXGdipAddPathArc(nullptr, 0, 0, F(1), F(1), 0, F(90)); },
        [&] { return KXGdipAddPathPie(nullptr, 0, 0, F(1), F(1), 0, F(90)); },
        [&] { return KXGdipFlattenPath(nullptr, m, kx5::kFixedQuarter); },
        [&] { return KXGdipFlattenPath(p.h, nullptr, kx5::kFixedQuarter); },
        [&] { return KXGdipTransformPath(nullptr, m); },
        [&] { return KXGdipTransformPath(p.h, nullptr); },
    };
    // Taken before the loop runs the calls, several of which pass the valid handle p.h with a null
    // second argument.
    const PathSnapshot before(p.path());
    for (size_t i = 0; i < sizeof calls / sizeof *calls; ++i) {
        EXPECT_EQ(calls[i](), InvalidParameter) << "call " << i;
    }
    EXPECT_TRUE(PathSnapshot(p.path()) == before);
    KXGdipDeleteMatrix(m);
}

TEST(PathApi, BadCountsAreOutOfMemoryAndChangeNothing) {
    PathHandle p;
    // Gives the path some content, so that losing or altering existing points would show up as
    // well as adding new ones.
    ASSERT_EQ(KXGdipAddPathLine(p.h, 0, 0, F(1), F(1)), Ok);
    const PathSnapshot before(p.path());
    const FixedPoint pts[4] = {};
    using Add = GpStatus (*)(GpPath*, const FixedPoint*, INT);
    const Add adds[] = {KXGdipAddPathLine2, KXGdipAddPathPolygon, KXGdipAddPathBeziers};
    for (Add add : adds) {
        // The array holds four points, so the larger counts must be refused before anything is
        // read. At 16 bytes a point, 0x10000000 points take 2^32 bytes, which would wrap to zero
        // in a 32-bit size.
        for (INT count : {-1, -4, INT_MIN, 0x10000000, INT_MAX}) {
            EXPECT_EQ(add(p.h, pts, count), OutOfMemory) << count;
        }
        // The temporary copy cannot be had.
        kx5::SetAllocationFailureCountdown(0);
        // The status is kept in a variable so that the countdown is back to normal before the
        // expectation is evaluated.
        const GpStatus status = add(p.h, pts, 4);
        kx5::SetAllocationFailureCountdown(-1);
        EXPECT_EQ(status, OutOfMemory);
    }
    // Zero points are a successful no-op for lines and curves, whereas a polygon refuses them.
    EXPECT_EQ(KXGdipAddPathLine2(p.h, pts, 0), Ok);
    EXPECT_EQ(KXGdipAddPathBeziers(p.h, pts, 0), Ok);
    EXPECT_EQ(KXGdipAddPathPolygon(p.h, pts, 0), InvalidParameter);
    EXPECT_TRUE(PathSnapshot(p.path()) == before);
}

TEST(PathApi, CreateAndCloneWriteNullOnFailure) {
    // The variable's own address serves as a non-null start value, so null afterwards must have
    // been written by the export.
    GpPath* out = reinterpret_cast<GpPath*>(&out);
    kx5::SetAllocationFailureCountdown(0);
    EXPECT_EQ(KXGdipCreatePath(0, &out), OutOfMemory);
    kx5::SetAllocationFailureCountdown(-1);
    EXPECT_EQ(out, nullptr);
    PathHandle p;
    // The path needs points of its own, so that cloning has contents to copy and not just an empty
    // object.
    KXGdipAddPathEllipse(p.h, 0, 0, F(4), F(4));
    out = reinterpret_cast<GpPath*>(&out);
    // Lets two allocations through and fails the next, so the clone breaks off partway and still
    // has to report null.
    kx5::SetAllocationFailureCountdown(2);
    EXPECT_EQ(KXGdipClonePath(p.h, &out), OutOfMemory);
    kx5::SetAllocationFailureCountdown(-1);
    EXPECT_EQ(out, nullptr);
}

TEST(PathApi, BuildCloneFlattenAndTransform) {
    PathHandle p;
    ASSERT_EQ(KXGdipSetPathFillMode(p.h, FillModeWinding), Ok);
    ASSERT_EQ(KXGdipAddPathRectangle(p.h, F(0.5), F(0.5), F(2), F(2)), Ok);
    // Bounds are whole numbers that enclose the shape: 0.5 to 2.5 widens to 0 to 3, hence a width
    // of 3 for a rectangle 2 wide.
    EXPECT_EQ(p.path().bounds.width, 3);
    const FixedPoint tri[3] = {{0, 0}, {F(10), 0}, {F(5), F(8)}};
    ASSERT_EQ(KXGdipAddPathLine2(p.h, tri, 3), Ok);
    ASSERT_EQ(KXGdipClosePathFigure(p.h), Ok);
    ASSERT_EQ(KXGdipAddPathPolygon(p.h, tri, 3), Ok);
    ASSERT_EQ(KXGdipAddPathBezier(p.h, 0, 0, F(1), F(5), F(4), F(5), F(5), 0), Ok);
    ASSERT_EQ(KXGdipAddPathBeziers(p.h, tri, 3), Ok);  // one short of a segment
    ASSERT_EQ(KXGdipStartPathFigure(p.h), Ok);
    ASSERT_EQ(KXGdipAddPathArc(p.h, 0, 0, F(20), F(10), F(10), F(100)), Ok);
    ASSERT_EQ(KXGdipAddPathPie(p.h, 0, 0, F(20), F(10), F(10), F(-100)), Ok);
    ASSERT_EQ(KXGdipAddPathEllipse(p.h, F(-5), F(-5), F(3), F(3)), Ok);
    ASSERT_EQ(KXGdipAddPathLine(p.h, 0, 0, F(1), 0), Ok);
    ASSERT_EQ(KXGdipClosePathFigures(p.h), Ok);

    PathHandle other;
    // The connect flag is TRUE, but the target is empty and has no figure to join, so the figure
    // lists are expected to match.
    ASSERT_EQ(KXGdipAddPathPath(other.h, p.h, TRUE), Ok);
    GpPath* clone = nullptr;
    ASSERT_EQ(KXGdipClonePath(p.h, &clone), Ok);
    EXPECT_EQ(ToObject(clone)->fillMode, FillModeWinding);
    EXPECT_EQ(kx5::Types(*ToObject(clone)), kx5::Types(p.path()));
    EXPECT_EQ(kx5::Figures(other.path()), kx5::Figures(p.path()));

    GpMatrix* m = nullptr;
    ASSERT_EQ(KXGdipCreateMatrix2(kx5::kFixedOne, 0, 0, kx5::kFixedOne, F(100), F(50), &m), Ok);
    const PathSnapshot before(*ToObject(clone));
    // The flatness has to be above zero. Refusal must come before any point is changed, which the
    // snapshot confirms.
    EXPECT_EQ(KXGdipFlattenPath(clone, m, 0), InvalidParameter);
    EXPECT_EQ(KXGdipFlattenPath(clone, m, -kx5::kFixedQuarter), InvalidParameter);
    EXPECT_TRUE(PathSnapshot(*ToObject(clone)) == before);
    ASSERT_EQ(KXGdipFlattenPath(clone, m, kx5::kFixedQuarter), Ok);
    const kx5::Path& flat = *ToObject(clone);
    uint32_t total = 0;
    // Each entry of figures is a number of points, so together they must account for the whole
    // point array.
    for (uint32_t i = 0; i < flat.FigureCount(); ++i) total += flat.figures[i];
    EXPECT_EQ(total, flat.PointCount());
    for (uint32_t i = 0; i < flat.PointCount(); ++i) {
        // Once flattened, a point's kind may be only 0 for a start or 1 for a line; a curve point,
        // kind 3, would fail.
        EXPECT_LE(flat.types[i] & kx5::kPointKindMask, 1) << i;
    }
    // Flattening applied the matrix too, hence the shift by 100 and 50. This comparison has to
    // come before p itself is transformed below.
    EXPECT_EQ(flat.bounds.x, p.path().bounds.x + 100);
    EXPECT_EQ(flat.bounds.y, p.path().bounds.y + 50);

    ASSERT_EQ(KXGdipTransformPath(p.h, m), Ok);
    // The rectangle's first corner, 0.5, moved by 100.
    EXPECT_EQ(p.path().points[0].x, F(100.5));
    EXPECT_EQ(flat.bounds.width, p.path().bounds.width);

    // flat refers to this same object, so its bounds had to be read before the reset.
    ASSERT_EQ(KXGdipResetPath(clone), Ok);
    EXPECT_EQ(ToObject(clone)->PointCount(), 0u);
    // The clone had the winding mode; a reset returns it to 0 as well as dropping the points.
    EXPECT_EQ(ToObject(clone)->fillMode, 0);
    // A path without points is refused as a source, although its handle is valid.
    EXPECT_EQ(KXGdipAddPathPath(p.h, clone, FALSE), InvalidParameter);
    KXGdipDeletePath(clone);
    KXGdipDeleteMatrix(m);
}

TEST(PathApi, HugeCoordinatesFinish) {
    // Pairing these values with each other gives 36 rounds, including zero, negative and reversed
    // sizes as well as the ends of the 64-bit range.
    const Fixed big[] = {INT64_MIN, INT64_MAX, F(-2147483648.0), F(2147483647.0), 0, -1};
    GpMatrix* m = nullptr;
    // The offsets sit at the two ends of the range, so adding them to large products strains the
    // arithmetic further.
    ASSERT_EQ(KXGdipCreateMatrix2(F(3), F(-7), F(1e6), F(0.001), INT64_MIN, INT64_MAX, &m), Ok);
    for (Fixed a : big) {
        for (Fixed b : big) {
            PathHandle p;
            EXPECT_EQ(KXGdipAddPathEllipse(p.h, a, b, b, a), Ok);
            EXPECT_EQ(KXGdipAddPathBezier(p.h, a, b, b, a, a, a, b, b), Ok);
            const GpStatus arc = KXGdipAddPathArc(p.h, a, a, b, b, a, b);
            // What matters is that the call returns with one of these statuses; which one depends
            // on the coordinates.
            EXPECT_TRUE(arc == Ok || arc == OutOfMemory);
            const GpStatus pie = KXGdipAddPathPie(p.h, b, a, a, b, b, F(45));
            EXPECT_TRUE(pie == Ok || pie == OutOfMemory);
            const GpStatus rect = KXGdipAddPathRectangle(p.h, a, b, a, b);
            EXPECT_TRUE(rect == Ok || rect == InvalidParameter);
            GpPath* copy = nullptr;
            // Copied before flattening, so that both flatness values below start from the same
            // curves.
            ASSERT_EQ(KXGdipClonePath(p.h, &copy), Ok);
            // The smallest positive flatness, 2^-32, asks for the finest subdivision, and
            // INT64_MAX for the coarsest. Both have to terminate.
            EXPECT_EQ(KXGdipFlattenPath(p.h, m, 1), Ok);
            EXPECT_EQ(KXGdipFlattenPath(copy, m, INT64_MAX), Ok);
            EXPECT_EQ(KXGdipTransformPath(copy, m), Ok);
            KXGdipDeletePath(copy);
        }
    }
    KXGdipDeleteMatrix(m);
}

}  // namespace
