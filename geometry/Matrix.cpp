#include "geometry/Matrix.h"

#include "foundation/Memory.h"
#include "geometry/IntBounds.h"

namespace kx5 {

static_assert(sizeof(Matrix) == 6 * sizeof(Fixed), "a matrix is its six elements");

namespace {

// r = a applied first, then b.
Matrix Product(const Matrix& a, const Matrix& b) {
    return Matrix(FixedMul(a.m11, b.m11) + FixedMul(a.m12, b.m21),
                  FixedMul(a.m11, b.m12) + FixedMul(a.m12, b.m22),
                  FixedMul(a.m21, b.m11) + FixedMul(a.m22, b.m21),
                  FixedMul(a.m21, b.m12) + FixedMul(a.m22, b.m22),
                  FixedMul(a.dx, b.m11) + FixedMul(a.dy, b.m21) + b.dx,
                  FixedMul(a.dx, b.m12) + FixedMul(a.dy, b.m22) + b.dy);
}

}  // namespace

Matrix* Matrix::Clone() const { return New<Matrix>(*this); }

void Matrix::SetElements(Fixed e11, Fixed e12, Fixed e21, Fixed e22, Fixed ex, Fixed ey) {
    *this = Matrix(e11, e12, e21, e22, ex, ey);
}

// Product returns a separate result before the assignment, so other may be this same matrix.
void Matrix::Multiply(const Matrix& other, GpMatrixOrder order) {
    *this = order == MatrixOrderAppend ? Product(*this, other) : Product(other, *this);
}

void Matrix::Translate(Fixed tx, Fixed ty, GpMatrixOrder order) {
    if (order == MatrixOrderAppend) {
        dx += tx;
        dy += ty;
    } else {
        // A shift applied first passes through the linear part: with m11 = 2 and m21 = 0, tx = 5
        // adds 10 to dx.
        dx += FixedMul(tx, m11) + FixedMul(ty, m21);
        dy += FixedMul(tx, m12) + FixedMul(ty, m22);
    }
}

void Matrix::Scale(Fixed sx, Fixed sy, GpMatrixOrder order) {
    // These two take the same factor in both orders. For Append the factor goes by column and
    // reaches the offsets; otherwise it goes by row and the offsets stay.
    m11 = FixedMul(m11, sx);
    m22 = FixedMul(m22, sy);
    if (order == MatrixOrderAppend) {
        m21 = FixedMul(m21, sx);
        dx = FixedMul(dx, sx);
        m12 = FixedMul(m12, sy);
        dy = FixedMul(dy, sy);
    } else {
        m12 = FixedMul(m12, sx);
        m21 = FixedMul(m21, sy);
    }
}

void Matrix::Rotate(Fixed degrees, GpMatrixOrder order) {
    // Degrees to radians in 16.16: 205887 is pi * 65536 rounded down, 11796480 is 180 * 65536.
    const int64_t radians16 = int64_t(uint64_t(degrees >> 16) * 205887) / 11796480;
    // For 90 degrees radians16 is 102943, about 1.5708 in 16.16, and the shift supplies the lower
    // 16 fraction bits. The product is formed unsigned but divided as signed, so negative angles
    // keep their sign.
    const Fixed radians = FixedShl(radians16, 16);
    const Fixed c = FixedCos(radians), s = FixedSin(radians), ns = -s;
    // The rotation's rows are (c, s) and (-s, c), to suit row vectors. Without the copy, the
    // second line would read an m11 already overwritten.
    const Matrix m = *this;
    if (order == MatrixOrderAppend) {
        m11 = FixedMul(m.m11, c) + FixedMul(m.m12, ns);
        m12 = FixedMul(m.m11, s) + FixedMul(m.m12, c);
        m21 = FixedMul(m.m21, c) + FixedMul(m.m22, ns);
        m22 = FixedMul(m.m21, s) + FixedMul(m.m22, c);
        dx = FixedMul(m.dx, c) + FixedMul(m.dy, ns);
        dy = FixedMul(m.dx, s) + FixedMul(m.dy, c);
    } else {
        // A rotation applied first turns about the origin of the input space, so dx and dy do not
        // change.
        m11 = FixedMul(c, m.m11) + FixedMul(s, m.m21);
        m12 = FixedMul(c, m.m12) + FixedMul(s, m.m22);
        m21 = FixedMul(ns, m.m11) + FixedMul(c, m.m21);
        m22 = FixedMul(ns, m.m12) + FixedMul(c, m.m22);
    }
}

void Matrix::Shear(Fixed shx, Fixed shy, GpMatrixOrder order) {
    // The shear's rows are (1, shy) and (shx, 1); the products below need the old elements, hence
    // the copy.
    const Matrix m = *this;
    if (order == MatrixOrderAppend) {
        m11 = m.m11 + FixedMul(m.m12, shx);
        m12 = m.m12 + FixedMul(m.m11, shy);
        m21 = m.m21 + FixedMul(m.m22, shx);
        m22 = m.m22 + FixedMul(m.m21, shy);
        dx = m.dx + FixedMul(m.dy, shx);
        dy = m.dy + FixedMul(m.dx, shy);
    } else {
        m11 = m.m11 + FixedMul(m.m21, shy);
        m12 = m.m12 + FixedMul(m.m22, shy);
        m21 = m.m21 + FixedMul(m.m11, shx);
        m22 = m.m22 + FixedMul(m.m12, shx);
    }
}

GpStatus Matrix::Invert() {
    const Fixed det = FixedMul(m11, m22) - FixedMul(m12, m21);
    // A determinant of 0 to 65535 raw units is refused too, before any element is written.
    if (det == 0 || (det >> 16) == 0) return InvalidParameter;
    const Matrix m = *this;
    m11 = FixedDiv(m.m22, det);
    m12 = FixedDiv(-m.m12, det);
    m21 = FixedDiv(-m.m21, det);
    m22 = FixedDiv(m.m11, det);
    // The new offset is the old one, negated, through the inverse linear part: for scale 2 and dx
    // = 10 the determinant is 4 and dx becomes -20 / 4 = -5.
    dx = FixedDiv(FixedMul(m.m21, m.dy) - FixedMul(m.m22, m.dx), det);
    dy = FixedDiv(FixedMul(m.m12, m.dx) - FixedMul(m.m11, m.dy), det);
    return Ok;
}

// Directions and distances have no position, so dx and dy are left out.
void Matrix::TransformVectors(FixedPoint* points, int32_t count) const {
    for (int32_t i = 0; i < count; ++i) {
        const Fixed x = points[i].x, y = points[i].y;
        points[i].x = FixedMul(x, m11) + FixedMul(y, m21);
        points[i].y = FixedMul(x, m12) + FixedMul(y, m22);
    }
}

GpStatus Matrix::TransformPointsI(GpPoint* points, int32_t count, bool vectors) const {
    // The points are copied: a count that cannot be had fails before they are read.
    if (!CountFitsArray(count)) return OutOfMemory;
    const uint32_t n = uint32_t(count);
    if (n == 0) return Ok;
    FixedPoint* temp = AllocateArray<FixedPoint>(n);
    if (!temp) return OutOfMemory;
    for (uint32_t i = 0; i < n; ++i) temp[i] = {FixedFromInt(points[i].x), FixedFromInt(points[i].y)};
    if (vectors) {
        TransformVectors(temp, count);
    } else {
        TransformPoints(temp, count);
    }
    for (uint32_t i = 0; i < n; ++i) points[i] = {FixedRound(temp[i].x), FixedRound(temp[i].y)};
    Free(temp);
    return Ok;
}

bool Matrix::IsIdentity() const {
    return m11 == kFixedOne && m22 == kFixedOne && m12 == 0 && m21 == 0 && dx == 0 && dy == 0;
}

bool Matrix::Equals(const Matrix& o) const {
    return m11 == o.m11 && m12 == o.m12 && m21 == o.m21 && m22 == o.m22 && dx == o.dx &&
           dy == o.dy;
}

IntRect Matrix::TransformedBounds(const IntRect& rect) const {
    const Fixed x0 = FixedFromInt(rect.x), y0 = FixedFromInt(rect.y);
    // The far edges are summed unsigned because signed overflow would be undefined; a sum out of
    // range wraps.
    const Fixed x1 = FixedFromInt(int32_t(uint32_t(rect.x) + uint32_t(rect.width)));
    const Fixed y1 = FixedFromInt(int32_t(uint32_t(rect.y) + uint32_t(rect.height)));
    // All four corners are needed, since a rotation or shear can make any of them an extreme.
    FixedPoint corners[4] = {{x0, y0}, {x0, y1}, {x1, y0}, {x1, y1}};
    TransformPoints(corners, 4);
    IntBounds bounds;
    for (const FixedPoint& p : corners) bounds.Extend(p);
    return bounds.ToRect();
}

}  // namespace kx5
