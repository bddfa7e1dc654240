// Path: points in Fixed coordinates grouped into figures, one type byte per point, and integer
// bounds kept up to date as points are added.
//
// The figure-length array is never empty: its last entry is the current figure, the one that
// adding operations extend (it may be 0). The figure lengths add up to the point count, which
// equals the type count. Every adding operation plans all the growth it needs first, so when an
// allocation fails it returns OutOfMemory and leaves the path exactly as it was.
#pragma once

#include "foundation/Fixed.h"
#include "geometry/GrowableArray.h"

namespace kx5 {

enum : uint8_t {
    kPointStart = 0,
    kPointLine = 1,
    kPointBezier = 3,
    kPointKindMask = 7,
    kPointCloseFlag = 0x80,
};

// Bounds count as empty when the width or the height is below 1.
inline bool IsEmptyBounds(const IntRect& r) { return r.width < 1 || r.height < 1; }

// A negative width or height made positive by moving the origin, then 0 made 1 (32-bit wrap).
IntRect NormaliseBounds(IntRect r);
// The smallest rectangle holding a and b (32-bit wrap on the far edges).
IntRect UnionBounds(const IntRect& a, const IntRect& b);
// The bounds adding them gives an empty path: of n > 0 points (floors and ceilings, plus 1), and
// of one rectangle (the whole parts of its arguments, plus 1).
IntRect PointBounds(const FixedPoint* pts, uint32_t n);
IntRect RectangleBounds(const FixedRect& r);

class Path {
public:
    GpFillMode fillMode = 0;
    IntRect bounds = {0, 0, 0, 0};
    GrowableArray<FixedPoint> points;
    GrowableArray<uint8_t> types;
    GrowableArray<uint32_t> figures;

    // A new path has one empty figure. If even that cannot be allocated the path is not
    // valid (IsValid false) and must not be used: heap paths come from Create, which checks.
    explicit Path(GpFillMode mode = 0);
    bool IsValid() const { return figures.Count() != 0; }

    // A new path, or null when allocation fails.
    static Path* Create(GpFillMode mode);
    // A deep copy (each array with exactly its count as capacity), or null.
    Path* Clone() const;

    uint32_t PointCount() const { return points.Count(); }
    uint32_t FigureCount() const { return figures.Count(); }
    uint32_t CurrentFigureLength() const { return figures.Count() ? figures.Last() : 0; }

    GpStatus Reset();
    // Reset's empty path with the blocks kept for what comes next.
    GpStatus Clear();
    GpStatus StartFigure();
    GpStatus CloseFigure();
    GpStatus CloseAllFigures();

    GpStatus AddLine(const FixedPoint& p1, const FixedPoint& p2);
    GpStatus AddLines(const FixedPoint* pts, int32_t count);
    GpStatus AddPolygon(const FixedPoint* pts, int32_t count);
    GpStatus AddRectangle(Fixed x, Fixed y, Fixed width, Fixed height);
    GpStatus AddRectangles(const FixedRect* rects, int32_t count);
    GpStatus AddPath(const Path& source, bool connect);

    // The building blocks of the adding operations (also used by the curve code).
    // Grow makes room for the requests of the two plans, all-or-nothing.
    bool Grow(const CapacityPlan& pointPlan, const CapacityPlan& figurePlan);
    // Appends n points to the current figure, the first with firstType and the others with
    // otherType; the room must have been made. Bounds are left alone.
    void AppendRun(const FixedPoint* pts, uint32_t n, uint8_t firstType, uint8_t otherType) {
        for (uint32_t i = 0; i < n; ++i) {
            points.Push(pts[i]);
            types.Push(i == 0 ? firstType : otherType);
        }
        figures.Last() += n;
    }
    // Merges the rectangle of the floors and ceilings of n points, plus 1 (nothing for n = 0).
    void MergePointBounds(const FixedPoint* pts, uint32_t n);
    // Reserves and appends a run and merges its bounds: in a new figure first when newFigure
    // and the current one is not empty, closed after when close.
    GpStatus AddRun(const FixedPoint* pts, uint32_t n, uint8_t firstType, uint8_t otherType,
                    bool newFigure, bool close);
    // The close flag on the last point and a new figure; the room for it must have been made.
    void CloseWithinCapacity();
    void MergeBounds(const IntRect& r);
};

}  // namespace kx5
