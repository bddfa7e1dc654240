#include "geometry/Path.h"

#include "geometry/IntBounds.h"

namespace kx5 {

namespace {

// Adds with wraparound, where plain signed overflow would be undefined.
int32_t Add32(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

}  // namespace

// A negative size moves the origin instead: x = 10 with width -4 becomes x = 6 with width 4. A
// zero size becomes 1, so flat shapes still cover something.
IntRect NormaliseBounds(IntRect r) {
    if (r.width < 0) r.x = Add32(r.x, r.width), r.width = int32_t(0u - uint32_t(r.width));
    if (r.height < 0) r.y = Add32(r.y, r.height), r.height = int32_t(0u - uint32_t(r.height));
    if (r.width == 0) r.width = 1;
    if (r.height == 0) r.height = 1;
    return r;
}

// Works on edges, not sizes: x = 0, width 10 and x = 5, width 20 give right edges 10 and 25, so
// width 25. It has no special case for empty bounds; MergeBounds and AddPath test for those first.
IntRect UnionBounds(const IntRect& a, const IntRect& b) {
    const int32_t left = a.x < b.x ? a.x : b.x, top = a.y < b.y ? a.y : b.y;
    const int32_t ar = Add32(a.x, a.width), br = Add32(b.x, b.width);
    const int32_t ab = Add32(a.y, a.height), bb = Add32(b.y, b.height);
    const int32_t right = ar > br ? ar : br, bottom = ab > bb ? ab : bb;
    return {left, top, int32_t(uint32_t(right) - uint32_t(left)),
            int32_t(uint32_t(bottom) - uint32_t(top))};
}

// A constructor cannot return the status of StartFigure, so Create checks IsValid afterwards.
Path::Path(GpFillMode mode) : fillMode(mode) { StartFigure(); }

Path* Path::Create(GpFillMode mode) {
    Path* path = New<Path>(mode);
    if (path && !path->IsValid()) {
        Delete(path);
        return nullptr;
    }
    return path;
}

Path* Path::Clone() const {
    Path* copy = New<Path>(fillMode);
    if (!copy) return nullptr;
    copy->bounds = bounds;
    // CopyFrom replaces the figure entry made by the constructor, so that entry's own allocation
    // need not be checked here.
    if (!copy->points.CopyFrom(points) || !copy->types.CopyFrom(types) ||
        !copy->figures.CopyFrom(figures)) {
        Delete(copy);
        return nullptr;
    }
    return copy;
}

GpStatus Path::Reset() {
    // The new figure's block comes first, so a failure leaves the path as it was.
    uint32_t* block = AllocateArray<uint32_t>(1);
    if (!block) return OutOfMemory;
    fillMode = 0;
    points.Release();
    types.Release();
    figures.Release();
    // The release above left a count of 0, so Adopt copies nothing and the single slot is free for
    // the Push.
    figures.Adopt(block, 1);
    figures.Push(0);
    bounds = {0, 0, 0, 0};
    return Ok;
}

GpStatus Path::Clear() {
    if (figures.Capacity() == 0) return Reset();
    fillMode = 0;
    points.Clear();
    types.Clear();
    figures.Clear();
    figures.Push(0);
    bounds = {0, 0, 0, 0};
    return Ok;
}

GpStatus Path::StartFigure() {
    // A trailing zero already stands for an open, empty figure; a second one would add nothing.
    if (figures.Count() && figures.Last() == 0) return Ok;
    return figures.Append(0) ? Ok : OutOfMemory;
}

// The caller must have reserved one more figures entry, because Push does not check. An empty
// figure is left alone, as the flag would land on the last point of the figure before it.
void Path::CloseWithinCapacity() {
    if (CurrentFigureLength() == 0) return;
    if (types.Count()) types.Last() |= kPointCloseFlag;
    figures.Push(0);
}

GpStatus Path::CloseFigure() {
    if (CurrentFigureLength() == 0) return StartFigure();
    CapacityPlan pointPlan(points.Capacity()), figurePlan(figures.Capacity());
    figurePlan.Request(uint64_t(figures.Count()) + 1);
    if (!Grow(pointPlan, figurePlan)) return OutOfMemory;
    CloseWithinCapacity();
    return Ok;
}

GpStatus Path::CloseAllFigures() {
    if (!figures.Count()) return StartFigure();
    CapacityPlan pointPlan(points.Capacity()), figurePlan(figures.Capacity());
    // A new entry is needed only when the last figure has points; otherwise its zero already
    // serves as the open figure.
    if (CurrentFigureLength() != 0) figurePlan.Request(uint64_t(figures.Count()) + 1);
    if (!Grow(pointPlan, figurePlan)) return OutOfMemory;
    uint64_t end = 0;
    for (uint32_t i = 0; i < figures.Count(); ++i) {
        end += figures[i];
        // end is the running total of points, so lengths 3 and 4 flag indexes 2 and 6. Empty
        // figures are skipped because end - 1 would then name an earlier figure's point, or wrap
        // at the start.
        if (figures[i] != 0 && end <= types.Count()) types[uint32_t(end - 1)] |= kPointCloseFlag;
    }
    if (figures.Last() != 0) figures.Push(0);
    return Ok;
}

bool Path::Grow(const CapacityPlan& pointPlan, const CapacityPlan& figurePlan) {
    if (pointPlan.tooLarge || figurePlan.tooLarge) return false;
    // The types use the points' plan: its capacity covers every requested total.
    bool needPoints, needTypes, needFigures;
    FixedPoint* pointBlock = points.NewBlock(pointPlan.capacity, &needPoints);
    uint8_t* typeBlock = types.NewBlock(pointPlan.capacity, &needTypes);
    uint32_t* figureBlock = figures.NewBlock(figurePlan.capacity, &needFigures);
    // Nothing is adopted until every needed block exists. A null block that was not needed is no
    // failure, and Adopt ignores it.
    if ((needPoints && !pointBlock) || (needTypes && !typeBlock) || (needFigures && !figureBlock)) {
        Free(pointBlock);
        Free(typeBlock);
        Free(figureBlock);
        return false;
    }
    points.Adopt(pointBlock, pointPlan.capacity);
    types.Adopt(typeBlock, pointPlan.capacity);
    figures.Adopt(figureBlock, figurePlan.capacity);
    return true;
}

IntRect PointBounds(const FixedPoint* pts, uint32_t n) {
    IntBounds b;
    for (uint32_t i = 0; i < n; ++i) b.Extend(pts[i]);
    // The 1 is added after floor and ceiling: a lone point at x = 2.5 gives 2 and 3, so width 2,
    // and one at x = 3 gives width 1.
    const int32_t width = int32_t(uint32_t(b.maxX) - uint32_t(b.minX) + 1);
    const int32_t height = int32_t(uint32_t(b.maxY) - uint32_t(b.minY) + 1);
    return NormaliseBounds({b.minX, b.minY, width, height});
}

IntRect RectangleBounds(const FixedRect& r) {
    // For x = 1.25 and width 2.5 this gives x = 1 and width 3.
    return NormaliseBounds({FixedFloor(r.x), FixedFloor(r.y), Add32(FixedFloor(r.width), 1),
                            Add32(FixedFloor(r.height), 1)});
}

void Path::MergePointBounds(const FixedPoint* pts, uint32_t n) {
    // With no points, PointBounds would work from the starting extremes of IntBounds and give a
    // meaningless rectangle.
    if (n == 0) return;
    MergeBounds(PointBounds(pts, n));
}

void Path::MergeBounds(const IntRect& r) {
    // Empty bounds are replaced, not joined; a union with the all-zero rectangle would stretch the
    // result to the origin.
    bounds = IsEmptyBounds(bounds) ? r : UnionBounds(bounds, r);
}

GpStatus Path::AddRun(const FixedPoint* pts, uint32_t n, uint8_t firstType, uint8_t otherType,
                      bool newFigure, bool close) {
    if (!IsValid()) return OutOfMemory;
    const bool split = newFigure && CurrentFigureLength() != 0;
    CapacityPlan pointPlan(points.Capacity()), figurePlan(figures.Capacity());
    pointPlan.Request(uint64_t(points.Count()) + n);
    uint64_t figureTotal = figures.Count();
    // Requests are made one at a time because growth depends on their sequence: from capacity 1,
    // totals 2 and then 3 give 3, while a single request for 3 would give 4.
    if (split) figurePlan.Request(++figureTotal);
    // Closing needs a figure with points at the end: either the new ones, or with n = 0 those
    // already in the current figure, unless a split has just started an empty one.
    const bool closes = close && (n != 0 || (!split && CurrentFigureLength() != 0));
    if (closes) figurePlan.Request(++figureTotal);
    if (!Grow(pointPlan, figurePlan)) return OutOfMemory;
    if (split) figures.Push(0);
    AppendRun(pts, n, firstType, otherType);
    MergePointBounds(pts, n);
    if (closes) CloseWithinCapacity();
    return Ok;
}

GpStatus Path::AddLine(const FixedPoint& p1, const FixedPoint& p2) {
    const FixedPoint pts[2] = {p1, p2};
    return AddRun(pts, 2, kPointStart, kPointLine, false, false);
}

GpStatus Path::AddLines(const FixedPoint* pts, int32_t count) {
    if (count <= 0) return Ok;
    return AddRun(pts, uint32_t(count), kPointLine, kPointLine, false, false);
}

GpStatus Path::AddPolygon(const FixedPoint* pts, int32_t count) {
    // An empty polygon is an error, whereas AddLines accepts an empty list and does nothing.
    if (count <= 0) return InvalidParameter;
    return AddRun(pts, uint32_t(count), kPointStart, kPointLine, true, true);
}

GpStatus Path::AddRectangle(Fixed x, Fixed y, Fixed width, Fixed height) {
    if (width <= 0 || height <= 0) return InvalidParameter;
    const FixedRect rect = {x, y, width, height};
    return AddRectangles(&rect, 1);
}

GpStatus Path::AddRectangles(const FixedRect* rects, int32_t count) {
    if (count < 1) return Ok;
    if (!IsValid()) return OutOfMemory;
    const uint32_t n = uint32_t(count);
    // Checked in 64 bits before any planning, so the multiplication by 4 cannot wrap.
    if (uint64_t(points.Count()) + uint64_t(n) * 4 > kMaxArrayElements) return OutOfMemory;
    // Each rectangle is its own request, as adding them one by one would make.
    CapacityPlan pointPlan(points.Capacity()), figurePlan(figures.Capacity());
    uint64_t figureTotal = figures.Count();
    if (CurrentFigureLength() != 0) figurePlan.Request(++figureTotal);
    pointPlan.RequestSteps(points.Count(), 4, n);
    // Closing each rectangle adds one entry: two rectangles on a path whose figures are [0] leave
    // [4, 4, 0].
    figurePlan.RequestSteps(figureTotal, 1, n);
    if (!Grow(pointPlan, figurePlan)) return OutOfMemory;
    for (uint32_t i = 0; i < n; ++i) {
        const FixedRect& r = rects[i];
        const Fixed right = r.x + r.width, bottom = r.y + r.height;
        const FixedPoint corners[4] = {{r.x, r.y}, {right, r.y}, {right, bottom}, {r.x, bottom}};
        // Acts at most for the first rectangle, when a figure was left open; after that each close
        // has already pushed a zero.
        if (CurrentFigureLength() != 0) figures.Push(0);
        AppendRun(corners, 4, kPointStart, kPointLine);
        CloseWithinCapacity();
        // The whole parts of the arguments, not the corners.
        MergeBounds(RectangleBounds(r));
    }
    return Ok;
}

GpStatus Path::AddPath(const Path& source, bool connect) {
    // The source must start with a figure that has points, because its first count is merged into
    // this path's last entry below.
    if (!source.figures.Count() || source.figures[0] == 0) return InvalidParameter;
    if (!IsValid()) return OutOfMemory;
    if (&source == this) {
        // Adding a path to itself reads from arrays that the adding changes: add a copy.
        Path* copy = Clone();
        if (!copy) return OutOfMemory;
        const GpStatus status = AddPath(*copy, connect);
        Delete(copy);
        return status;
    }
    // The smaller count keeps the copy loop inside both source arrays.
    const uint32_t n =
        source.points.Count() < source.types.Count() ? source.points.Count() : source.types.Count();
    const uint32_t sourceFigures = source.figures.Count();
    const bool closing = !connect && CurrentFigureLength() != 0;
    CapacityPlan pointPlan(points.Capacity()), figurePlan(figures.Capacity());
    pointPlan.Request(uint64_t(points.Count()) + n);
    uint64_t figureTotal = figures.Count();
    if (closing) figurePlan.Request(++figureTotal);
    // One less than the source's entries, since its first figure reuses the last entry here.
    figurePlan.Request(figureTotal + sourceFigures - 1);
    if (!Grow(pointPlan, figurePlan)) return OutOfMemory;
    if (closing) CloseWithinCapacity();
    for (uint32_t i = 0; i < n; ++i) {
        points.Push(source.points[i]);
        types.Push(source.types[i]);
    }
    // With figures [3] here and [4, 0] in the source, connecting gives [7, 0]. Otherwise the close
    // above has made [3, 0], and the result is [3, 4, 0].
    figures.Last() += source.figures[0];
    for (uint32_t i = 1; i < sourceFigures; ++i) figures.Push(source.figures[i]);
    if (IsEmptyBounds(bounds)) {
        bounds = source.bounds;
    } else if (!IsEmptyBounds(source.bounds)) {
        bounds = UnionBounds(bounds, source.bounds);
    }
    return Ok;
}

}  // namespace kx5
