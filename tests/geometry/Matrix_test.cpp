/*
 * Pins the arithmetic of Matrix, whose elements are fixed-point numbers with 32 fraction bits.
 * Points are row vectors, so (x, y) becomes (x*m11 + y*m21 + dx, x*m12 + y*m22 + dy). Appending
 * puts the new transform after the current one and prepending puts it before, and several tests
 * run both orders so that a swap shows. Small whole inputs have exact products and are compared
 * bit for bit, while sines and inverses of odd fractions also get a tolerance.
 */
#include "geometry/Matrix.h"

#include <gtest/gtest.h>

namespace kx5 {
namespace {

// One is 2^32, so F(0.5) is 2147483648. The cast drops anything below the last bit: F(1.3) is
// 5583457484, from 5583457484.8.
constexpr Fixed F(double v) { return Fixed(v * 4294967296.0); }
double D(Fixed f) { return double(f) / 4294967296.0; }
// The shift rounds toward minus infinity, so 65537 becomes 65536 but -65537 becomes -131072. The
// sign must therefore be applied before the call, as in Floor16(-s).
Fixed Floor16(Fixed f) { return (f >> 16) << 16; }  // the factor FixedMul actually uses

void ExpectElements(const Matrix& m, Fixed m11, Fixed m12, Fixed m21, Fixed m22, Fixed dx,
                    Fixed dy) {
    EXPECT_EQ(m.m11, m11);
    EXPECT_EQ(m.m12, m12);
    EXPECT_EQ(m.m21, m21);
    EXPECT_EQ(m.m22, m22);
    EXPECT_EQ(m.dx, dx);
    EXPECT_EQ(m.dy, dy);
}

TEST(Matrix, NewIsIdentity) {
    Matrix m;
    EXPECT_TRUE(m.IsIdentity());
    ExpectElements(m, F(1), 0, 0, F(1), 0, 0);
}

TEST(Matrix, RotateNinetyPrepended) {
    Matrix m;
    m.Rotate(F(90), MatrixOrderPrepend);
    EXPECT_NEAR(D(m.m11), 0, 0.002);
    EXPECT_NEAR(D(m.m12), 1, 0.002);
    EXPECT_NEAR(D(m.m21), -1, 0.002);
    EXPECT_NEAR(D(m.m22), 0, 0.002);
    // (-s) x m negates s before the shift, so m21 is not simply -m12.
    const Fixed radians = (((Fixed(90) << 16) * 205887) / 11796480) << 16;
    // 205887 is pi and 11796480 is 180, both with 16 fraction bits. The division cuts 102943.5 to
    // 102943, about 1.570786, and using that same truncated angle here lets the next check be
    // exact.
    const Fixed s = FixedSin(radians), c = FixedCos(radians);
    ExpectElements(m, Floor16(c), Floor16(s), Floor16(-s), Floor16(c), 0, 0);
}

TEST(Matrix, RotateAppendedAlsoTurnsTheTranslation) {
    // Appending turns the offset (10, 0) to (0, 10), because the rotation acts on the result of
    // the translation. Prepending rotates the point first and leaves dx and dy exactly as they
    // were.
    Matrix m(F(1), 0, 0, F(1), F(10), 0);
    m.Rotate(F(90), MatrixOrderAppend);
    EXPECT_NEAR(D(m.dx), 0, 0.02);
    EXPECT_NEAR(D(m.dy), 10, 0.02);
    Matrix p(F(1), 0, 0, F(1), F(10), 0);
    p.Rotate(F(90), MatrixOrderPrepend);
    EXPECT_EQ(p.dx, F(10));
    EXPECT_EQ(p.dy, 0);
}

TEST(Matrix, TranslateAfterAndBeforeScale) {
    Matrix appended(F(2), 0, 0, F(2), 0, 0);
    appended.Translate(F(10), F(20), MatrixOrderAppend);
    EXPECT_EQ(appended.dx, F(10));
    EXPECT_EQ(appended.dy, F(20));
    Matrix prepended(F(2), 0, 0, F(2), 0, 0);
    // A prepended offset goes through the existing scale, so (10, 20) arrives as (20, 40). An
    // appended one is simply added.
    prepended.Translate(F(10), F(20), MatrixOrderPrepend);
    EXPECT_EQ(prepended.dx, F(20));
    EXPECT_EQ(prepended.dy, F(40));
}

TEST(Matrix, ScaleAndShearInBothOrders) {
    const Matrix base(F(1), F(2), F(3), F(4), F(5), F(6));
    Matrix m = base;
    m.Scale(F(2), F(3), MatrixOrderPrepend);
    // Prepending scales the rows: m11 and m12 by 2, m21 and m22 by 3, with the translation
    // untouched. Appending scales the columns, so dx and dy change too: 5 * 2 = 10 and 6 * 3 = 18.
    ExpectElements(m, F(2), F(4), F(9), F(12), F(5), F(6));
    m = base;
    m.Scale(F(2), F(3), MatrixOrderAppend);
    ExpectElements(m, F(2), F(6), F(6), F(12), F(10), F(18));
    m = base;
    m.Shear(F(2), F(3), MatrixOrderPrepend);
    // The prepended shear adds 3 times the second row to the first, 1 + 3 * 3 = 10, and 2 times
    // the old first row to the second, 2 * 1 + 3 = 5. Both rows must be computed from the old
    // values.
    ExpectElements(m, F(10), F(14), F(5), F(8), F(5), F(6));
    m = base;
    m.Shear(F(2), F(3), MatrixOrderAppend);
    ExpectElements(m, F(5), F(5), F(11), F(13), F(17), F(21));
}

TEST(Matrix, MultiplyOrders) {
    const Matrix a(F(1), F(2), F(3), F(4), F(5), F(6));
    const Matrix b(F(0), F(1), F(-1), F(0), F(7), F(8));
    Matrix m = a;
    m.Multiply(b, MatrixOrderAppend);  // a first, then b
    ExpectElements(m, F(-2), F(1), F(-4), F(3), F(-6 + 7), F(5 + 8));
    m = a;
    m.Multiply(b, MatrixOrderPrepend);  // b first, then a
    ExpectElements(m, F(3), F(4), F(-1), F(-2), F(7 + 24 + 5), F(14 + 32 + 6));
}

TEST(Matrix, MultiplyBySelfSquares) {
    Matrix m(F(1), F(2), F(3), F(4), F(5), F(6));
    // The argument is the matrix being changed, so the product must read all old elements before
    // storing a new one. With m11 already overwritten by 7, m12 would come out as 7 * 2 + 2 * 4 =
    // 22 and not 10.
    m.Multiply(m, MatrixOrderAppend);
    ExpectElements(m, F(7), F(10), F(15), F(22), F(28), F(40));
}

TEST(Matrix, OrdersOtherThanAppendPrepend) {
    const Matrix base(F(1), F(2), F(3), F(4), F(5), F(6));
    const Matrix other(F(0.5), F(1), F(-1), F(2), F(7), F(8));
    // Values outside the two named orders are accepted and act as prepend in all five operations.
    for (GpMatrixOrder order : {2, -1, 100}) {
        Matrix expected = base, actual = base;
        expected.Multiply(other, MatrixOrderPrepend);
        actual.Multiply(other, order);
        EXPECT_TRUE(actual.Equals(expected));
        expected = actual = base;
        expected.Translate(F(3), F(-1), MatrixOrderPrepend);
        actual.Translate(F(3), F(-1), order);
        EXPECT_TRUE(actual.Equals(expected));
        expected = actual = base;
        expected.Scale(F(3), F(-1), MatrixOrderPrepend);
        actual.Scale(F(3), F(-1), order);
        EXPECT_TRUE(actual.Equals(expected));
        expected = actual = base;
        expected.Rotate(F(30), MatrixOrderPrepend);
        actual.Rotate(F(30), order);
        EXPECT_TRUE(actual.Equals(expected));
        expected = actual = base;
        expected.Shear(F(3), F(-1), MatrixOrderPrepend);
        actual.Shear(F(3), F(-1), order);
        EXPECT_TRUE(actual.Equals(expected));
    }
}

TEST(Matrix, InvertScale) {
    Matrix m(F(2), 0, 0, F(4), 0, 0);
    EXPECT_EQ(m.Invert(), Ok);
    ExpectElements(m, F(0.5), 0, 0, F(0.25), 0, 0);
}

TEST(Matrix, InvertRefusesSingularMatrices) {
    // All zero, and a determinant below 2^-16 (2^-9 squared is 2^-18).
    for (const Matrix& singular :
         {Matrix(0, 0, 0, 0, 0, 0), Matrix(F(1.0 / 512), 0, 0, F(1.0 / 512), F(3), F(4)),
          Matrix(F(1), F(2), F(2), F(4), 0, 0)}) {
        // The third matrix has determinant 1 * 4 - 2 * 2 = 0. Inversion works on a copy so that a
        // refusal can be shown to leave the elements alone.
        Matrix m = singular;
        EXPECT_EQ(m.Invert(), InvalidParameter);
        EXPECT_TRUE(m.Equals(singular));
    }
}

TEST(Matrix, InverseKeepsSixteenFractionBits) {
    Matrix m(F(1.3), F(0.7), F(-0.2), F(0.9), F(10.123), F(-7.77));
    ASSERT_EQ(m.Invert(), Ok);
    // The inverse is a multiple of 2^-16 in each element. That error is multiplied by coordinates
    // of about 27 below, where (12.5, -3.25) maps to (27.023, -1.945), hence the tolerance of
    // 0.002.
    for (Fixed e : {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy}) EXPECT_EQ(e & 0xFFFF, 0);
    // Undoing the original lands close to where the point started.
    const Matrix original(F(1.3), F(0.7), F(-0.2), F(0.9), F(10.123), F(-7.77));
    FixedPoint p{F(12.5), F(-3.25)};
    original.TransformPoints(&p, 1);
    m.TransformPoints(&p, 1);
    EXPECT_NEAR(D(p.x), 12.5, 0.002);
    EXPECT_NEAR(D(p.y), -3.25, 0.002);
}

TEST(Matrix, TransformPointsAndVectors) {
    const Matrix m(F(2), F(1), F(-1), F(3), F(10), F(20));
    FixedPoint pts[2] = {{F(1), F(2)}, {F(-0.5), F(0.25)}};
    m.TransformPoints(pts, 2);
    EXPECT_EQ(pts[0].x, F(10 + 2 - 2));
    EXPECT_EQ(pts[0].y, F(20 + 1 + 6));
    EXPECT_EQ(pts[1].x, F(10 - 1 - 0.25));
    EXPECT_EQ(pts[1].y, F(20 - 0.5 + 0.75));
    FixedPoint v{F(1), F(2)};
    // Without the translation, (1, 2) gives 2 - 2 = 0 and 1 + 6 = 7.
    m.TransformVectors(&v, 1);
    EXPECT_EQ(v.x, F(0));
    EXPECT_EQ(v.y, F(7));
    FixedPoint untouched{F(1), F(2)};
    m.TransformPoints(&untouched, 0);
    // A zero or negative count means no points at all, not an error.
    m.TransformPoints(&untouched, -5);
    EXPECT_EQ(untouched.x, F(1));
}

TEST(Matrix, IntegerTransformRoundsHalvesUp) {
    struct Case {
        Fixed dx;
        int32_t shift;
    } cases[] = {{0, 0}, {F(0.5), 1}, {F(-0.5), 0}, {F(0.4999), 0}, {F(-0.5001), -1}};
    // The result is the floor of the value plus one half: -0.5 goes to 0 and -0.5001 to -1. The
    // point -7 with an offset of 0.5 is -6.5 and goes to -6, so the shift is the same on both
    // sides of zero.
    for (const Case& c : cases) {
        const Matrix m(F(1), 0, 0, F(1), c.dx, c.dx);
        GpPoint pts[3] = {{0, 0}, {-7, 12}, {1000000, -1000000}};
        ASSERT_EQ(m.TransformPointsI(pts, 3, false), Ok);
        EXPECT_EQ(pts[0].x, c.shift);
        EXPECT_EQ(pts[1].x, -7 + c.shift);
        EXPECT_EQ(pts[1].y, 12 + c.shift);
        EXPECT_EQ(pts[2].y, -1000000 + c.shift);
        GpPoint v{-7, 12};
        ASSERT_EQ(m.TransformPointsI(&v, 1, true), Ok);  // vectors ignore the translation
        EXPECT_EQ(v.x, -7);
        EXPECT_EQ(v.y, 12);
    }
}

TEST(Matrix, IntegerTransformOfNegativeCountIsOutOfMemory) {
    const Matrix m;
    GpPoint p{1, 2};
    // Unlike TransformPoints, this variant reports a negative count, and does so for vectors as
    // well as points.
    EXPECT_EQ(m.TransformPointsI(&p, -1, false), OutOfMemory);
    EXPECT_EQ(m.TransformPointsI(&p, INT32_MIN, true), OutOfMemory);
    EXPECT_EQ(m.TransformPointsI(&p, 0, false), Ok);
    EXPECT_EQ(p.x, 1);
}

TEST(Matrix, IdentityAndEqualityAreExact) {
    Matrix m;
    // One unit is 2^-32, the smallest possible change, and it already breaks both tests.
    m.m11 += 1;
    EXPECT_FALSE(m.IsIdentity());
    EXPECT_FALSE(m.Equals(Matrix()));
    m.m11 -= 1;
    EXPECT_TRUE(m.IsIdentity());
    m.dy = 1;
    EXPECT_FALSE(m.IsIdentity());
}

TEST(Matrix, TransformedBounds) {
    struct Case {
        Matrix m;
        IntRect in, out;
    } cases[] = {
        {Matrix(), {1, 2, 3, 4}, {1, 2, 3, 4}},
        {Matrix(F(1), 0, 0, F(1), F(0.5), F(-0.25)), {1, 2, 3, 4}, {1, 1, 4, 5}},
        {Matrix(0, F(1), F(-1), 0, 0, 0), {0, 0, 10, 20}, {-20, 0, 20, 10}},
        {Matrix(F(-2), 0, 0, F(1), 0, 0), {1, 1, 2, 2}, {-6, 1, 4, 2}},
    };
    // The box runs from the floor of the smallest corner to the ceiling of the largest. In the
    // second case x spans 1.5 to 4.5, giving 1 to 5 and a width of 4. A negative scale swaps the
    // corners, so 1 to 3 times -2 becomes -6 to -2.
    for (const Case& c : cases) {
        const IntRect r = c.m.TransformedBounds(c.in);
        EXPECT_EQ(r.x, c.out.x);
        EXPECT_EQ(r.y, c.out.y);
        EXPECT_EQ(r.width, c.out.width);
        EXPECT_EQ(r.height, c.out.height);
    }
}

}  // namespace
}  // namespace kx5
