// Path exports.
#include "api/ArrayCopy.h"
#include "api/Handles.h"
#include "foundation/Memory.h"
#include "geometry/Curves.h"
#include "geometry/Flatten.h"
#include "geometry/Matrix.h"
#include "geometry/Path.h"

using kx5::Path;

namespace {

using PointCopy = kx5::ArrayCopy<FixedPoint>;

// Takes over the new path. If it is null, or no handle can be issued, *out becomes null and the
// caller gets OutOfMemory; NewHandle has then destroyed any path that was made.
GpStatus Store(Path* created, GpPath** out) {
    *out = NewHandle(created);
    return *out ? Ok : OutOfMemory;
}

}  // namespace

extern "C" {

GpStatus KXGdipCreatePath(GpFillMode fillMode, GpPath** path) {
    if (!path) return InvalidParameter;
    // The path comes from a factory that can return null, which Store turns into OutOfMemory.
    return Store(Path::Create(fillMode), path);
}

GpStatus KXGdipClonePath(GpPath* path, GpPath** clone) {
    if (!ToObject(path) || !clone) return InvalidParameter;
    // The copy gets a handle of its own, so each of the two paths has to be deleted separately.
    return Store(ToObject(path)->Clone(), clone);
}

GpStatus KXGdipDeletePath(GpPath* path) {
    // The handle is closed first and the path destroyed after, so no live handle ever leads to a
    // destroyed path. Null or an already deleted handle gives InvalidParameter.
    auto* object = TakeObject(path);
    if (!object) return InvalidParameter;
    kx5::Delete(object);
    return Ok;
}

GpStatus KXGdipResetPath(GpPath* path) {
    if (!ToObject(path)) return InvalidParameter;
    // The path's own status is returned, as resetting can fail; the handle stays valid either way.
    return ToObject(path)->Reset();
}

GpStatus KXGdipSetPathFillMode(GpPath* path, GpFillMode fillMode) {
    if (!ToObject(path)) return InvalidParameter;
    // A plain assignment: the points already in the path are not touched.
    ToObject(path)->fillMode = fillMode;
    return Ok;
}

GpStatus KXGdipStartPathFigure(GpPath* path) {
    if (!ToObject(path)) return InvalidParameter;
    return ToObject(path)->StartFigure();
}

GpStatus KXGdipClosePathFigure(GpPath* path) {
    if (!ToObject(path)) return InvalidParameter;
    return ToObject(path)->CloseFigure();
}

GpStatus KXGdipClosePathFigures(GpPath* path) {
    if (!ToObject(path)) return InvalidParameter;
    return ToObject(path)->CloseAllFigures();
}

GpStatus KXGdipAddPathLine(GpPath* path, Fixed x1, Fixed y1, Fixed x2, Fixed y2) {
    if (!ToObject(path)) return InvalidParameter;
    return ToObject(path)->AddLine({x1, y1}, {x2, y2});
}

GpStatus KXGdipAddPathLine2(GpPath* path, const FixedPoint* points, INT count) {
    if (!ToObject(path) || !points) return InvalidParameter;
    // The caller's points are copied before the path is touched, and the copy's status is tested
    // before Data() is used. A refused count or failed copy therefore leaves the path as it was.
    // The copy lives until the return, long enough for AddLines to read it.
    const PointCopy copy(points, count);
    if (copy.Status() != Ok) return copy.Status();
    return ToObject(path)->AddLines(copy.Data(), count);
}

GpStatus KXGdipAddPathPolygon(GpPath* path, const FixedPoint* points, INT count) {
    if (!ToObject(path) || !points) return InvalidParameter;
    // The same order as in KXGdipAddPathLine2: copy, test, then add, so a failed copy adds no part
    // of the polygon.
    const PointCopy copy(points, count);
    if (copy.Status() != Ok) return copy.Status();
    return ToObject(path)->AddPolygon(copy.Data(), count);
}

GpStatus KXGdipAddPathRectangle(GpPath* path, Fixed x, Fixed y, Fixed width, Fixed height) {
    if (!ToObject(path)) return InvalidParameter;
    return ToObject(path)->AddRectangle(x, y, width, height);
}

GpStatus KXGdipAddPathPath(GpPath* path, const GpPath* addingPath, BOOL connect) {
    if (!ToObject(path) || !ToObject(addingPath)) return InvalidParameter;
    // Any nonzero connect counts as true, not just TRUE. Both handles may name one path, and
    // AddPath then gets its own object as the source.
    return ToObject(path)->AddPath(*ToObject(addingPath), connect != 0);
}

GpStatus KXGdipAddPathBezier(GpPath* path, Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3,
                             Fixed y3, Fixed x4, Fixed y4) {
    if (!ToObject(path)) return InvalidParameter;
    // Curves are added by free functions that take the path by reference, unlike lines and
    // rectangles, which are methods of Path.
    return kx5::AddBezier(*ToObject(path), {x1, y1}, {x2, y2}, {x3, y3}, {x4, y4});
}

GpStatus KXGdipAddPathBeziers(GpPath* path, const FixedPoint* points, INT count) {
    if (!ToObject(path) || !points) return InvalidParameter;
    const PointCopy copy(points, count);
    if (copy.Status() != Ok) return copy.Status();
    // Whether count suits a chain of curves is not judged here; AddBeziers gets it unchanged and
    // its status is returned.
    return kx5::AddBeziers(*ToObject(path), copy.Data(), count);
}

GpStatus KXGdipAddPathEllipse(GpPath* path, Fixed x, Fixed y, Fixed width, Fixed height) {
    if (!ToObject(path)) return InvalidParameter;
    return kx5::AddEllipse(*ToObject(path), x, y, width, height);
}

GpStatus KXGdipAddPathArc(GpPath* path, Fixed x, Fixed y, Fixed width, Fixed height,
                          Fixed startAngle, Fixed sweepAngle) {
    if (!ToObject(path)) return InvalidParameter;
    // The angles are passed on as fixed-point values without being checked or brought into a range
    // here.
    return kx5::AddArc(*ToObject(path), x, y, width, height, startAngle, sweepAngle);
}

GpStatus KXGdipAddPathPie(GpPath* path, Fixed x, Fixed y, Fixed width, Fixed height,
                          Fixed startAngle, Fixed sweepAngle) {
    if (!ToObject(path)) return InvalidParameter;
    return kx5::AddPie(*ToObject(path), x, y, width, height, startAngle, sweepAngle);
}

GpStatus KXGdipFlattenPath(GpPath* path, GpMatrix* matrix, Fixed flatness) {
    // A matrix is required: FlattenPath takes a pointer, but a null or dead matrix handle is
    // refused here, so the pointer it gets is not null.
    if (!ToObject(path) || !ToObject(matrix)) return InvalidParameter;
    return kx5::FlattenPath(*ToObject(path), ToObject(matrix), flatness);
}

GpStatus KXGdipTransformPath(GpPath* path, GpMatrix* matrix) {
    if (!ToObject(path) || !ToObject(matrix)) return InvalidParameter;
    // The caller's path itself is changed; to keep the original, clone it first.
    return kx5::TransformPath(*ToObject(path), *ToObject(matrix));
}

}  // extern "C"
