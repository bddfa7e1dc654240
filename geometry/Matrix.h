// Matrix: a 2-D affine transform in Fixed numbers, row-vector convention:
//   x' = x*m11 + y*m21 + dx,  y' = x*m12 + y*m22 + dy.
// The six elements are the whole record; other records embed it by value.
#pragma once

#include "foundation/Fixed.h"

namespace kx5 {

class Matrix {
public:
    Fixed m11 = kFixedOne, m12 = 0, m21 = 0, m22 = kFixedOne, dx = 0, dy = 0;

    Matrix() = default;
    Matrix(Fixed e11, Fixed e12, Fixed e21, Fixed e22, Fixed ex, Fixed ey)
        : m11(e11), m12(e12), m21(e21), m22(e22), dx(ex), dy(ey) {}

    // A heap copy, or null when allocation fails.
    Matrix* Clone() const;

    void SetElements(Fixed e11, Fixed e12, Fixed e21, Fixed e22, Fixed ex, Fixed ey);
    void SetTranslation(Fixed x, Fixed y) { dx = x, dy = y; }
    void SetScale(Fixed sx, Fixed sy) { m11 = sx, m22 = sy; }

    // Order 1 (Append) applies the operation after this transform; anything else before it.
    void Multiply(const Matrix& other, GpMatrixOrder order);
    void Translate(Fixed tx, Fixed ty, GpMatrixOrder order);
    void Scale(Fixed sx, Fixed sy, GpMatrixOrder order);
    void Rotate(Fixed degrees, GpMatrixOrder order);
    void Shear(Fixed shx, Fixed shy, GpMatrixOrder order);

    // InvalidParameter, leaving the matrix unchanged, when it is not invertible.
    GpStatus Invert();

    // Inline: flattening transforms the points of each segment as it reaches them.
    void TransformPoints(FixedPoint* points, int32_t count) const {
        for (int32_t i = 0; i < count; ++i) {
            const Fixed x = points[i].x, y = points[i].y;
            points[i].x = dx + FixedMul(x, m11) + FixedMul(y, m21);
            points[i].y = dy + FixedMul(x, m12) + FixedMul(y, m22);
        }
    }
    void TransformVectors(FixedPoint* points, int32_t count) const;
    // Integer points through Fixed, rounded back; OutOfMemory when the temporary array for
    // count points (taken as unsigned) cannot be had.
    GpStatus TransformPointsI(GpPoint* points, int32_t count, bool vectors) const;

    bool IsIdentity() const;
    bool Equals(const Matrix& other) const;

    // Integer bounds of a transformed integer rectangle.
    IntRect TransformedBounds(const IntRect& rect) const;
};

}  // namespace kx5
