// Region exports. The graphics argument of the queries is accepted and not used.
#include "api/Handles.h"
#include "foundation/Memory.h"
#include "geometry/Matrix.h"
#include "geometry/Path.h"
#include "region/Region.h"

using kx5::Region;

namespace {

// Shared last step of the creating exports: wraps the new region in a handle and settles the
// status. If a region exists but gets no handle, the result is OutOfMemory. If created is null,
// the factory's own status passes through, so the caller learns the real reason. *out is written
// on failure as well, so a caller must go by the status.
GpStatus Store(GpStatus status, Region* created, GpRegion** out) {
    *out = NewHandle(created);
    return created && !*out ? OutOfMemory : status;
}

// Writes through result without testing it, so each query checks the pointer before calling.
GpStatus Answer(bool value, BOOL* result) {
    *result = value ? TRUE : FALSE;
    return Ok;
}

// Combines with a temporary region made by make, destroyed afterwards.
template <class Make>
GpStatus CombineWithTemporary(GpRegion* region, CombineMode mode, Make make) {
    // make has to fill this in whenever it returns Ok, because Combine dereferences it without a
    // further test.
    Region* other = nullptr;
    const GpStatus made = make(&other);
    // When the temporary cannot be built, Combine is not reached and the target region is left as
    // it was. Nothing is deleted on this path, so make must not leave an object behind when it
    // fails.
    if (made != Ok) return made;
    // The status is held in a local so that the temporary is deleted whether or not Combine
    // succeeds. Combine must not keep a pointer to its operand, which is gone right after this
    // call.
    const GpStatus status = ToObject(region)->Combine(*other, mode);
    kx5::Delete(other);
    return status;
}

}  // namespace

extern "C" {

GpStatus KXGdipCreateRegion(GpRegion** region) {
    if (!region) return InvalidParameter;
    Region* created = kx5::New<Region>();
    // New reports failure with a null pointer and no status, so the status for Store is derived
    // from the pointer here.
    return Store(created ? Ok : OutOfMemory, created, region);
}

GpStatus KXGdipCreateRegionRect(const FixedRect* rect, GpRegion** region) {
    if (!rect || !region) return InvalidParameter;
    Region* created = nullptr;
    // The factory returns its result in two parts, the object through created and the reason
    // through status. created starts as null so that Store can tell whether an object was made.
    const GpStatus status = Region::FromRect(*rect, &created);
    return Store(status, created, region);
}

GpStatus KXGdipCreateRegionPath(GpPath* path, GpRegion** region) {
    if (!ToObject(path) || !region) return InvalidParameter;
    Region* created = nullptr;
    const GpStatus status = Region::FromPath(*ToObject(path), &created);
    return Store(status, created, region);
}

GpStatus KXGdipCloneRegion(GpRegion* region, GpRegion** cloneRegion) {
    if (!ToObject(region) || !cloneRegion) return InvalidParameter;
    Region* created = nullptr;
    // The copy gets a handle of its own, so the caller has to delete it separately from the source
    // region.
    const GpStatus status = ToObject(region)->Clone(&created);
    return Store(status, created, cloneRegion);
}

GpStatus KXGdipDeleteRegion(GpRegion* region) {
    // Deleting a null handle counts as success, while a non-null handle that yields no object is
    // refused below.
    if (!region) return Ok;
    Region* object = TakeObject(region);
    if (!object) return InvalidParameter;
    kx5::Delete(object);
    return Ok;
}

GpStatus KXGdipSetInfinite(GpRegion* region) {
    if (!ToObject(region)) return InvalidParameter;
    ToObject(region)->SetInfinite();
    return Ok;
}

GpStatus KXGdipSetEmpty(GpRegion* region) {
    if (!ToObject(region)) return InvalidParameter;
    ToObject(region)->SetEmpty();
    return Ok;
}

GpStatus KXGdipIsInfiniteRegion(GpRegion* region, GpGraphics*, BOOL* result) {
    if (!ToObject(region) || !result) return InvalidParameter;
    // The answer is a flag stored in the region, not a scan of its area. Code that changes a
    // region must therefore keep infinite, empty and bounds up to date, as the next two queries
    // read them directly too.
    return Answer(ToObject(region)->infinite, result);
}

GpStatus KXGdipIsEmptyRegion(GpRegion* region, GpGraphics*, BOOL* result) {
    if (!ToObject(region) || !result) return InvalidParameter;
    return Answer(ToObject(region)->empty, result);
}

GpStatus KXGdipGetRegionBounds(GpRegion* region, GpGraphics*, FixedRect* rect) {
    if (!ToObject(region) || !rect) return InvalidParameter;
    *rect = ToObject(region)->bounds;
    return Ok;
}

GpStatus KXGdipIsVisibleRegionPoint(GpRegion* region, Fixed x, Fixed y, GpGraphics*,
                                    BOOL* result) {
    if (!ToObject(region) || !result) return InvalidParameter;
    // Flooring picks the pixel that holds the point: x = 2.75 tests column 2, and x = -0.25 tests
    // column -1, where cutting off the fraction would wrongly give 0.
    return Answer(ToObject(region)->Contains(kx5::FixedFloor(x), kx5::FixedFloor(y)), result);
}

GpStatus KXGdipIsVisibleRegionRect(GpRegion* region, Fixed x, Fixed y, Fixed width,
                                   Fixed height, GpGraphics*, BOOL* result) {
    if (!ToObject(region) || !result) return InvalidParameter;
    // The fractions are passed on unrounded, unlike in the point query, so ContainsRect decides
    // which pixels count.
    return Answer(ToObject(region)->ContainsRect(x, y, width, height), result);
}

GpStatus KXGdipIsEqualRegion(GpRegion* region, GpRegion* region2, GpGraphics*, BOOL* result) {
    if (!ToObject(region) || !ToObject(region2) || !result) return InvalidParameter;
    return Answer(ToObject(region)->Equals(*ToObject(region2)), result);
}

GpStatus KXGdipCombineRegionRegion(GpRegion* region, GpRegion* region2,
                                   CombineMode combineMode) {
    if (!ToObject(region) || !ToObject(region2)) return InvalidParameter;
    // Both operands belong to the caller, so no temporary is made and neither is deleted. The same
    // handle may be given twice, in which case Combine gets the region itself as its operand.
    return ToObject(region)->Combine(*ToObject(region2), combineMode);
}

GpStatus KXGdipCombineRegionRect(GpRegion* region, const FixedRect* rect,
                                 CombineMode combineMode) {
    // CombineWithTemporary dereferences the region without a test of its own, so the handle must
    // be checked before the call.
    if (!ToObject(region) || !rect) return InvalidParameter;
    return CombineWithTemporary(region, combineMode,
                                [&](Region** out) { return Region::FromRect(*rect, out); });
}

GpStatus KXGdipCombineRegionPath(GpRegion* region, GpPath* path, CombineMode combineMode) {
    if (!ToObject(region) || !ToObject(path)) return InvalidParameter;
    // Capturing path by reference works because make runs inside this call and is not stored.
    return CombineWithTemporary(region, combineMode, [&](Region** out) {
        return Region::FromPath(*ToObject(path), out);
    });
}

GpStatus KXGdipTranslateRegion(GpRegion* region, Fixed dx, Fixed dy) {
    if (!ToObject(region)) return InvalidParameter;
    // Moving a region can fail, so the status is passed on, whereas SetInfinite and SetEmpty have
    // none to report.
    return ToObject(region)->Translate(dx, dy);
}

GpStatus KXGdipTransformRegion(GpRegion* region, GpMatrix* matrix) {
    if (!ToObject(region) || !ToObject(matrix)) return InvalidParameter;
    return ToObject(region)->Transform(*ToObject(matrix));
}

}  // extern "C"
