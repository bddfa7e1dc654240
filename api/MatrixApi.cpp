// Matrix exports.
#include "api/ArrayCopy.h"
#include "api/Handles.h"
#include "foundation/Memory.h"
#include "geometry/Matrix.h"

using kx5::Matrix;

namespace {

// The common end of creating and cloning. A null from a failed allocation passes through NewHandle
// as null, so it and a full table both end as a null *out and OutOfMemory.
GpStatus Store(Matrix* created, GpMatrix** out) {
    *out = NewHandle(created);
    return *out ? Ok : OutOfMemory;
}

}  // namespace

extern "C" {

GpStatus KXGdipCreateMatrix(GpMatrix** matrix) {
    if (!matrix) return InvalidParameter;
    return Store(kx5::New<Matrix>(), matrix);
}

GpStatus KXGdipCreateMatrix2(Fixed m11, Fixed m12, Fixed m21, Fixed m22, Fixed dx, Fixed dy,
                             GpMatrix** matrix) {
    // The out pointer is tested before the matrix is made, because Store writes through it without
    // a check.
    if (!matrix) return InvalidParameter;
    return Store(kx5::New<Matrix>(m11, m12, m21, m22, dx, dy), matrix);
}

GpStatus KXGdipCloneMatrix(GpMatrix* matrix, GpMatrix** clone) {
    // A refused call makes no copy and leaves *clone as it was.
    if (!ToObject(matrix) || !clone) return InvalidParameter;
    return Store(ToObject(matrix)->Clone(), clone);
}

GpStatus KXGdipDeleteMatrix(GpMatrix* matrix) {
    // Null is refused here, unlike in KXGdipDisposeImage. Closing the handle comes before
    // destroying the matrix, so a second delete finds no object and gets InvalidParameter.
    auto* object = TakeObject(matrix);
    if (!object) return InvalidParameter;
    kx5::Delete(object);
    return Ok;
}

GpStatus KXGdipSetMatrixElements(GpMatrix* matrix, Fixed m11, Fixed m12, Fixed m21, Fixed m22,
                                 Fixed dx, Fixed dy) {
    if (!ToObject(matrix)) return InvalidParameter;
    ToObject(matrix)->SetElements(m11, m12, m21, m22, dx, dy);
    return Ok;
}

GpStatus KXGdipGetMatrixElements(const GpMatrix* matrix, Fixed* elements) {
    if (!ToObject(matrix) || !elements) return InvalidParameter;
    const Matrix& m = *ToObject(matrix);
    // The caller's array must have room for six values. They come out in the order
    // KXGdipSetMatrixElements takes them, so the result of one call can feed the other.
    const Fixed values[6] = {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy};
    for (int i = 0; i < 6; ++i) elements[i] = values[i];
    return Ok;
}

GpStatus KXGdipMultiplyMatrix(GpMatrix* matrix, const GpMatrix* matrix2, GpMatrixOrder order) {
    if (!ToObject(matrix) || !ToObject(matrix2)) return InvalidParameter;
    // Both handles may name the same matrix, in which case Multiply is given its own object as the
    // operand. The result replaces matrix.
    ToObject(matrix)->Multiply(*ToObject(matrix2), order);
    return Ok;
}

GpStatus KXGdipTranslateMatrix(GpMatrix* matrix, Fixed offsetX, Fixed offsetY,
                               GpMatrixOrder order) {
    if (!ToObject(matrix)) return InvalidParameter;
    // The order is not checked here; it reaches the matrix as the caller gave it, as in the scale,
    // rotate and shear exports.
    ToObject(matrix)->Translate(offsetX, offsetY, order);
    return Ok;
}

GpStatus KXGdipScaleMatrix(GpMatrix* matrix, Fixed scaleX, Fixed scaleY, GpMatrixOrder order) {
    if (!ToObject(matrix)) return InvalidParameter;
    ToObject(matrix)->Scale(scaleX, scaleY, order);
    return Ok;
}

GpStatus KXGdipRotateMatrix(GpMatrix* matrix, Fixed angle, GpMatrixOrder order) {
    if (!ToObject(matrix)) return InvalidParameter;
    ToObject(matrix)->Rotate(angle, order);
    return Ok;
}

GpStatus KXGdipShearMatrix(GpMatrix* matrix, Fixed shearX, Fixed shearY, GpMatrixOrder order) {
    if (!ToObject(matrix)) return InvalidParameter;
    ToObject(matrix)->Shear(shearX, shearY, order);
    return Ok;
}

GpStatus KXGdipTransformMatrixPoints(GpMatrix* matrix, FixedPoint* pts, INT count) {
    if (!ToObject(matrix) || !pts) return InvalidParameter;
    // The count is judged before the array is walked. A null array has been refused by now even
    // for a count of 0, which the integer versions let through.
    const GpStatus counted = kx5::ArrayCountStatus(count);
    if (counted != Ok) return counted;
    ToObject(matrix)->TransformPoints(pts, count);
    return Ok;
}

GpStatus KXGdipVectorTransformMatrixPoints(GpMatrix* matrix, FixedPoint* pts, INT count) {
    if (!ToObject(matrix) || !pts) return InvalidParameter;
    const GpStatus counted = kx5::ArrayCountStatus(count);
    if (counted != Ok) return counted;
    // The checks are those of KXGdipTransformMatrixPoints, and the results likewise overwrite the
    // caller's array.
    ToObject(matrix)->TransformVectors(pts, count);
    return Ok;
}

GpStatus KXGdipTransformMatrixPointsI(GpMatrix* matrix, GpPoint* pts, INT count) {
    // A null array is refused only when there is something to read from it. Null with a count of 0
    // or less goes on to TransformPointsI, whose status then decides.
    if (!ToObject(matrix) || (!pts && count > 0)) return InvalidParameter;
    // The last argument tells the two integer exports apart: false for points, true for vectors.
    return ToObject(matrix)->TransformPointsI(pts, count, false);
}

GpStatus KXGdipVectorTransformMatrixPointsI(GpMatrix* matrix, GpPoint* pts, INT count) {
    if (!ToObject(matrix) || (!pts && count > 0)) return InvalidParameter;
    return ToObject(matrix)->TransformPointsI(pts, count, true);
}

GpStatus KXGdipIsMatrixIdentity(const GpMatrix* matrix, BOOL* result) {
    if (!ToObject(matrix) || !result) return InvalidParameter;
    *result = ToObject(matrix)->IsIdentity() ? TRUE : FALSE;
    return Ok;
}

// The status tells whether the comparison could be made, not how it came out: two different
// matrices give Ok with FALSE in *result.
GpStatus KXGdipIsMatrixEqual(const GpMatrix* matrix, const GpMatrix* matrix2, BOOL* result) {
    if (!ToObject(matrix) || !ToObject(matrix2) || !result) return InvalidParameter;
    *result = ToObject(matrix)->Equals(*ToObject(matrix2)) ? TRUE : FALSE;
    return Ok;
}

}  // extern "C"
