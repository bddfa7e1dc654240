/*
 * Checks how Path keeps four things in step: points, one type byte per point, a list of point
 * counts per figure, and integer bounds. The last figure count belongs to the current figure,
 * which adding calls extend and closing or starting calls end. Expected lists are written out in
 * full for each shape. Later tests make allocations fail one at a time and compare snapshots,
 * since a refused or failed call must leave contents and capacities unchanged.
 */
#include "geometry/Path.h"

#include <gtest/gtest.h>

#include <functional>

#include "foundation/Memory.h"
#include "geometry/PathSnapshot.h"

namespace kx5 {
namespace {

using U8 = std::vector<uint8_t>;
using U32 = std::vector<uint32_t>;

FixedPoint P(double x, double y) { return {F(x), F(y)}; }

TEST(Path, NewPathHasOneEmptyFigure) {
    Path p(FillModeWinding);
    EXPECT_EQ(p.fillMode, FillModeWinding);
    EXPECT_EQ(p.PointCount(), 0u);
    // The list is not empty even without points: its last entry is the current figure, here with a
    // count of 0.
    EXPECT_EQ(Figures(p), U32{0});
    ExpectBounds(p, 0, 0, 0, 0);
}

TEST(Path, FigureOperations) {
    struct Case {
        const char* name;
        std::function<void(Path&)> build;
        // 0 starts a piece, 1 is a line to the point, and 0x80 is added on the last point of a
        // closed figure, giving 0x81.
        U8 types;
        // The counts add up to the number of points. A trailing 0 is the new empty figure that
        // follows a closed one.
        U32 figures;
    };
    const FixedPoint tri[3] = {P(0, 0), P(4, 0), P(4, 4)};
    const Case cases[] = {
        {"start twice", [](Path& p) { p.StartFigure(), p.StartFigure(); }, {}, {0}},
        {"close empty", [](Path& p) { p.CloseFigure(); }, {}, {0}},
        {"two lines closed",
         [](Path& p) {
             // A second AddLine stays in the same figure but writes another 0, so the figure holds
             // four points, and closing marks just the last of them.
             p.AddLine(P(0, 0), P(1, 0));
             p.AddLine(P(1, 1), P(0, 1));
             p.CloseFigure();
         },
         {0, 1, 0, 0x81},
         {4, 0}},
        {"lines", [&](Path& p) { p.AddLines(tri, 3); }, {1, 1, 1}, {3}},
        {"polygon after line",
         [&](Path& p) {
             // The polygon ends the line's figure without closing it, so the line's last type
             // stays 1 and its count stays 2.
             p.AddLine(P(0, 0), P(1, 0));
             p.AddPolygon(tri, 3);
         },
         {0, 1, 0, 1, 0x81},
         {2, 3, 0}},
        {"close all with empty current",
         [&](Path& p) {
             p.AddLine(P(0, 0), P(1, 0));
             p.StartFigure();
             p.AddLines(tri, 3);
             // The empty figure started here is already the current one when all are closed. It is
             // kept as the trailing 0, and no second empty entry follows it.
             p.StartFigure();
             p.CloseAllFigures();
         },
         {0, 0x81, 1, 1, 0x81},
         {2, 3, 0}},
        {"close all with open current",
         [&](Path& p) {
             // The polygon is closed already and its 0x81 stays as it is. The open line is closed
             // and followed by a new empty figure.
             p.AddPolygon(tri, 3);
             p.AddLine(P(0, 0), P(1, 0));
             p.CloseAllFigures();
         },
         {0, 1, 0x81, 0, 0x81},
         {3, 2, 0}},
        {"rectangles",
         [](Path& p) {
             p.AddLine(P(0, 0), P(1, 0));
             // The second rectangle has no width but still adds its four points and its own closed
             // figure.
             const FixedRect r[2] = {{0, 0, F(1), F(1)}, {F(2), F(2), 0, F(1)}};
             p.AddRectangles(r, 2);
         },
         {0, 1, 0, 1, 1, 0x81, 0, 1, 1, 0x81},
         {2, 4, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Path p;
        c.build(p);
        EXPECT_EQ(Types(p), c.types);
        EXPECT_EQ(Figures(p), c.figures);
        EXPECT_EQ(p.PointCount(), c.types.size());
    }
}

TEST(Path, RectanglePoints) {
    Path p;
    ASSERT_EQ(p.AddRectangle(F(1), F(2), F(3), F(4)), Ok);
    // Corners run from the origin along x first, then y: 1 + 3 = 4 and 2 + 4 = 6.
    const FixedPoint want[4] = {P(1, 2), P(4, 2), P(4, 6), P(1, 6)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.points[i].x, want[i].x);
        EXPECT_EQ(p.points[i].y, want[i].y);
    }
}

TEST(Path, Bounds) {
    struct Case {
        const char* name;
        std::function<GpStatus(Path&)> add;
        GpStatus status;
        IntRect bounds;
    };
    const FixedPoint far[2] = {P(-3.25, 7), P(10, -1.5)};
    // Rectangles use whole parts: position 0.5 gives 0, and size 2 gives 2 + 1 = 3. Points use the
    // floor of the minimum and the ceiling of the maximum: 0.5 to 2.5 gives 0 to 3, and 3 - 0 + 1
    // = 4. So the same corners give a wider box as a line than as a rectangle.
    const Case cases[] = {
        {"rectangle from whole parts",
         [](Path& p) { return p.AddRectangle(F(0.5), F(0.5), F(2), F(2)); },
         Ok,
         {0, 0, 3, 3}},
        {"line from floor and ceiling plus one",
         [](Path& p) { return p.AddLine(P(0.5, 0.5), P(2.5, 2.5)); },
         Ok,
         {0, 0, 4, 4}},
        {"lines", [&](Path& p) { return p.AddLines(far, 2); }, Ok, {-4, -2, 15, 10}},
        {"single point", [](Path& p) { return p.AddLine(P(2, 3), P(2, 3)); }, Ok, {2, 3, 1, 1}},
        {"no lines", [&](Path& p) { return p.AddLines(far, 0); }, Ok, {0, 0, 0, 0}},
        {"union",
         [](Path& p) {
             // The rectangle covers 0 to 3 both ways and the line covers x 5 to 7, y -1 to 0.
             // Together that is x 0 to 7 and y -1 to 3.
             p.AddRectangle(F(0), F(0), F(2), F(2));
             return p.AddLine(P(5, -1), P(6, -1));
         },
         Ok,
         {0, -1, 7, 4}},
        {"zero-width rectangle refused",
         [](Path& p) { return p.AddRectangle(F(1), F(1), 0, F(2)); },
         InvalidParameter,
         {0, 0, 0, 0}},
        {"negative-height rectangle refused",
         [](Path& p) { return p.AddRectangle(F(1), F(1), F(2), F(-2)); },
         InvalidParameter,
         {0, 0, 0, 0}},
        {"zero-width rectangle among rectangles",
         [](Path& p) {
             // AddRectangle refuses this shape, but the list form takes it, with a width of 0 + 1
             // = 1.
             const FixedRect r = {F(1), F(1), 0, F(2)};
             return p.AddRectangles(&r, 1);
         },
         Ok,
         {1, 1, 1, 3}},
        {"negative rectangle among rectangles",
         [](Path& p) {
             // The one is added before the sign is dealt with: -3 + 1 = -2, and a box of width -2
             // at 5 is the box of width 2 at 3.
             const FixedRect r = {F(5), F(5), F(-3), F(-3)};
             return p.AddRectangles(&r, 1);
         },
         Ok,
         {3, 3, 2, 2}},
        {"no rectangles", [](Path& p) { return p.AddRectangles(nullptr, 0); }, Ok, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Path p;
        EXPECT_EQ(c.add(p), c.status);
        ExpectBounds(p, c.bounds.x, c.bounds.y, c.bounds.width, c.bounds.height);
    }
}

TEST(Path, RefusedShapesChangeNothing) {
    Path p;
    p.AddLine(P(0, 0), P(1, 1));
    // The path already holds a line, so the comparison covers real points, types and bounds and
    // not just zeros.
    const PathSnapshot before(p);
    const FixedPoint pt = P(1, 1);
    EXPECT_EQ(p.AddRectangle(0, 0, 0, F(1)), InvalidParameter);
    EXPECT_EQ(p.AddPolygon(&pt, 0), InvalidParameter);
    Path empty;
    EXPECT_EQ(p.AddPath(empty, false), InvalidParameter);
    EXPECT_TRUE(PathSnapshot(p) == before);
}

TEST(Path, PointCapacityGrowsByHalfOrByTheRequest) {
    Path p;
    // A full array grows by the number of elements then needed: 1 + 2 = 3, 3 + 4 = 7, 7 + 8 = 15.
    // Half the old capacity would be less in each of these steps.
    const uint32_t want[] = {1, 3, 3, 7, 7, 7, 7, 15};
    for (uint32_t capacity : want) {
        const FixedPoint pt = P(1, 1);
        ASSERT_EQ(p.AddLines(&pt, 1), Ok);
        EXPECT_EQ(p.points.Capacity(), capacity);
        EXPECT_EQ(p.types.Capacity(), capacity);
    }
    // One request for many: c + n when that is more than c + c/2.
    FixedPoint many[20] = {};
    ASSERT_EQ(p.AddLines(many, 20), Ok);
    // The path holds 8 points, so 28 are needed, and these are added to the old capacity of 15.
    EXPECT_EQ(p.points.Capacity(), 15u + 28u);
}

TEST(Path, AddPath) {
    Path source;
    // The temporary vector lives until the end of this statement, long enough for the call to copy
    // the points.
    source.AddPolygon(std::vector<FixedPoint>{P(10, 10), P(12, 10), P(12, 12)}.data(), 3);
    source.AddLine(P(20, 20), P(21, 21));
    // source: figures {3, 2}, types 0 1 0x81 0 1, bounds (10, 10, 12, 12)

    Path open;
    open.AddLine(P(0, 0), P(1, 0));
    ASSERT_EQ(open.AddPath(source, false), Ok);
    // Without joining, the figure that was open is closed first: its last type turns from 1 to
    // 0x81.
    EXPECT_EQ(Types(open), (U8{0, 0x81, 0, 1, 0x81, 0, 1}));
    EXPECT_EQ(Figures(open), (U32{2, 3, 2}));
    ExpectBounds(open, 0, 0, 22, 22);

    Path joined;
    joined.AddLine(P(0, 0), P(1, 0));
    ASSERT_EQ(joined.AddPath(source, true), Ok);
    // Joining leaves the line open and merges the first source figure into it, 2 + 3 = 5 points.
    // The source's second figure stays separate.
    EXPECT_EQ(Types(joined), (U8{0, 1, 0, 1, 0x81, 0, 1}));
    EXPECT_EQ(Figures(joined), (U32{5, 2}));

    Path empty;
    ASSERT_EQ(empty.AddPath(source, false), Ok);
    // The empty current figure takes the first source figure, so no 0 is left in front of the
    // counts.
    EXPECT_EQ(Figures(empty), (U32{3, 2}));
    ExpectBounds(empty, 10, 10, 12, 12);

    // Adding a path to itself adds what it held before.
    ASSERT_EQ(source.AddPath(source, true), Ok);
    EXPECT_EQ(Types(source), (U8{0, 1, 0x81, 0, 1, 0, 1, 0x81, 0, 1}));
    EXPECT_EQ(Figures(source), (U32{3, 5, 2}));
    // Index 5 is the first added point, a copy of index 0. Growing may move the array that is also
    // being read, so the source must still be found after that.
    EXPECT_EQ(source.points[5].x, F(10));
}

TEST(Path, CloneCopiesExactlyAndResetEmpties) {
    Path p(FillModeWinding);
    FixedPoint pts[5] = {P(0, 0), P(1, 0), P(2, 0), P(3, 0), P(4, 2)};
    p.AddLines(pts, 5);           // capacity 5
    p.AddLine(P(0, 0), P(9, 9));  // capacity 12
    Path* copy = p.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->fillMode, FillModeWinding);
    // The copy gets just the room its 7 points need, not the 12 of the original. The allocation
    // failure test relies on this to obtain full arrays.
    EXPECT_EQ(copy->points.Capacity(), 7u);
    EXPECT_EQ(copy->figures.Capacity(), 1u);
    EXPECT_EQ(Types(*copy), Types(p));
    EXPECT_EQ(std::memcmp(&copy->bounds, &p.bounds, sizeof p.bounds), 0);
    ASSERT_EQ(copy->Reset(), Ok);
    EXPECT_EQ(copy->fillMode, 0);
    EXPECT_EQ(copy->points.Capacity(), 0u);
    EXPECT_EQ(Figures(*copy), U32{0});
    ExpectBounds(*copy, 0, 0, 0, 0);
    // Resetting the copy leaves the original's points alone, so the two share no arrays.
    EXPECT_EQ(p.PointCount(), 7u);
    Delete(copy);
}

// Every adding operation, run on a path whose arrays are full, with the n-th allocation
// failing for n = 0, 1, ... until it succeeds: each failure is OutOfMemory and leaves the path
// exactly as it was.
TEST(Path, AllocationFailureLeavesThePathAsItWas) {
    Path source;
    source.AddLine(P(5, 5), P(6, 6));
    source.StartFigure();
    source.AddLine(P(7, 7), P(8, 8));
    const FixedPoint pts[3] = {P(-1, -1), P(3, 9), P(4, 4)};
    const FixedRect rects[2] = {{0, 0, F(1), F(1)}, {F(3), F(3), F(1), F(1)}};
    struct Case {
        const char* name;
        std::function<GpStatus(Path&)> op;
    };
    const Case cases[] = {
        {"line", [](Path& p) { return p.AddLine(P(1, 2), P(3, 4)); }},
        {"lines", [&](Path& p) { return p.AddLines(pts, 3); }},
        {"polygon", [&](Path& p) { return p.AddPolygon(pts, 3); }},
        {"rectangle", [](Path& p) { return p.AddRectangle(0, 0, F(2), F(2)); }},
        {"rectangles", [&](Path& p) { return p.AddRectangles(rects, 2); }},
        {"path", [&](Path& p) { return p.AddPath(source, false); }},
        {"itself", [](Path& p) { return p.AddPath(p, false); }},
        {"close", [](Path& p) { return p.CloseFigure(); }},
        {"close all", [](Path& p) { return p.CloseAllFigures(); }},
        {"start", [](Path& p) { return p.StartFigure(); }},
        {"reset", [](Path& p) { return p.Reset(); }},
    };
    Path base;
    // The current figure has points, so starting or closing a figure needs a new entry in a figure
    // list that is full.
    base.AddLine(P(0, 0), P(2, 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Path* full = base.Clone();  // every array exactly full
        ASSERT_NE(full, nullptr);
        const PathSnapshot before(*full);
        GpStatus status = OutOfMemory;
        long failures = 0;
        // One path serves all tries, which works because each failure must leave it as it was. The
        // limit of 10 stops an operation that would never succeed.
        for (long countdown = 0; status == OutOfMemory && countdown < 10; ++countdown) {
            SetAllocationFailureCountdown(countdown);
            status = c.op(*full);
            // Failure is switched off before anything else runs, or a countdown still pending
            // could hit the next Clone.
            SetAllocationFailureCountdown(-1);
            if (status == OutOfMemory) {
                ++failures;
                EXPECT_TRUE(PathSnapshot(*full) == before) << "countdown " << countdown;
            }
        }
        EXPECT_EQ(status, Ok);
        // At least one failure shows that the operation really allocated; otherwise the check
        // inside the loop would not have run.
        EXPECT_GE(failures, 1);
        Delete(full);
    }
}

TEST(Path, CreateAndCloneReportAllocationFailure) {
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(Path::Create(0), nullptr);
    SetAllocationFailureCountdown(1);  // the record, then not its figure array
    EXPECT_EQ(Path::Create(0), nullptr);
    SetAllocationFailureCountdown(-1);
    Path p;
    p.AddLine(P(0, 0), P(1, 1));
    // Failing at countdowns 0 to 3 covers the first four allocations of a clone, and each must
    // give null, not a partly filled path.
    for (long countdown = 0; countdown < 4; ++countdown) {
        SetAllocationFailureCountdown(countdown);
        Path* copy = p.Clone();
        SetAllocationFailureCountdown(-1);
        EXPECT_EQ(copy, nullptr) << countdown;
        Delete(copy);
    }
}

TEST(Path, HugeRequestsFailWithoutAllocating) {
    Path p;
    p.AddLine(P(0, 0), P(1, 1));
    const PathSnapshot before(p);
    // The count is checked before the points are read, so no array is needed.
    EXPECT_EQ(p.AddLines(nullptr, int32_t(kMaxArrayElements)), OutOfMemory);
    // At four points each this asks for 8589934588 points, more than 32 bits can hold, so the
    // product must not be allowed to wrap into a small request.
    EXPECT_EQ(p.AddRectangles(nullptr, 0x7FFFFFFF), OutOfMemory);
    EXPECT_TRUE(PathSnapshot(p) == before);
}

TEST(Path, BoundsWrapLikeThirtyTwoBitWords) {
    Path p;
    // From the most negative to the most positive whole part: the width wraps.
    ASSERT_EQ(p.AddLine({INT64_MIN, 0}, {INT64_MAX, 0}), Ok);
    // INT64_MIN has no fraction bits, so its floor is exactly -2^31.
    EXPECT_EQ(p.bounds.x, INT32_MIN);
    EXPECT_EQ(p.bounds.width, 1);  // the largest ceiling wraps to the smallest: 0, plus 1
}

}  // namespace
}  // namespace kx5
