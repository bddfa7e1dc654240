/*
 * Checks the matrix exports through their handles: the elements they store, how they combine and
 * compare matrices, how they move points, and the statuses they give for bad arguments.
 * MatrixHandle makes the matrix a test works on, deletes it when the test ends and compares its
 * six elements bit for bit with values mostly built by F. The last test makes allocations fail
 * through a setting that outlasts the call, so it has to be switched back before other code
 * allocates.
 */
#include <gtest/gtest.h>

#include <functional>

#include "foundation/Memory.h"
#include "kx5gdip.h"

namespace {

// Scales by 2^32, so the upper 32 bits hold the whole part and the lower 32 the fraction: F(0.5)
// is 0x80000000. The values used here convert exactly, which lets results be compared with
// EXPECT_EQ.
constexpr Fixed F(double v) { return Fixed(v * 4294967296.0); }

struct MatrixHandle {
    GpMatrix* m = nullptr;
    // Constructors cannot use ASSERT_EQ, which returns from the function, so a failed creation is
    // recorded and the test goes on.
    MatrixHandle() { EXPECT_EQ(KXGdipCreateMatrix(&m), Ok); }
    MatrixHandle(Fixed a, Fixed b, Fixed c, Fixed d, Fixed e, Fixed f) {
        EXPECT_EQ(KXGdipCreateMatrix2(a, b, c, d, e, f, &m), Ok);
    }
    ~MatrixHandle() { KXGdipDeleteMatrix(m); }
    void Expect(Fixed a, Fixed b, Fixed c, Fixed d, Fixed e, Fixed f) const {
        Fixed el[6];
        // A failure here leaves Expect alone, not the calling test, and keeps the loop from
        // reading elements that were never filled in.
        ASSERT_EQ(KXGdipGetMatrixElements(m, el), Ok);
        const Fixed want[6] = {a, b, c, d, e, f};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(el[i], want[i]) << "element " << i;
    }
};

TEST(MatrixApi, ElementsRoundTripInRecordOrder) {
    MatrixHandle h(F(1), F(2), F(3), F(4), F(5), F(6));
    h.Expect(F(1), F(2), F(3), F(4), F(5), F(6));
    // Raw numbers, not whole units: 7 here is 7 * 2^-32. They must come back unscaled and
    // unrounded.
    ASSERT_EQ(KXGdipSetMatrixElements(h.m, 7, 8, 9, 10, 11, 12), Ok);
    h.Expect(7, 8, 9, 10, 11, 12);
    // The element array is six little-endian 64-bit words: fraction word first.
    Fixed el[6];
    KXGdipSetMatrixElements(h.m, F(-1.5), 0, 0, 0, 0, 0);
    KXGdipGetMatrixElements(h.m, el);
    uint32_t words[2];
    // Copies the stored bytes, so the check covers the layout in memory and not just the value.
    memcpy(words, &el[0], 8);
    // -1.5 is -2 + 0.5: the fraction word is half of 2^32 and the whole word is -2 in two's
    // complement.
    EXPECT_EQ(words[0], 0x80000000u);
    EXPECT_EQ(words[1], 0xFFFFFFFEu);
}

TEST(MatrixApi, CloneIsIndependent) {
    MatrixHandle h(F(1), F(2), F(3), F(4), F(5), F(6));
    GpMatrix* clone = nullptr;
    ASSERT_EQ(KXGdipCloneMatrix(h.m, &clone), Ok);
    KXGdipScaleMatrix(h.m, F(2), F(2), MatrixOrderAppend);
    // Starts as TRUE so that the FALSE expected below must have been written by the call.
    BOOL equal = TRUE;
    ASSERT_EQ(KXGdipIsMatrixEqual(h.m, clone, &equal), Ok);
    EXPECT_EQ(equal, FALSE);
    // The same scaling on the clone makes the two equal again, so the comparison goes by elements
    // and not by handle.
    KXGdipScaleMatrix(clone, F(2), F(2), MatrixOrderAppend);
    ASSERT_EQ(KXGdipIsMatrixEqual(h.m, clone, &equal), Ok);
    EXPECT_EQ(equal, TRUE);
    KXGdipDeleteMatrix(clone);
}

TEST(MatrixApi, OperationsThroughTheExports) {
    MatrixHandle h;
    KXGdipScaleMatrix(h.m, F(2), F(2), MatrixOrderPrepend);
    KXGdipTranslateMatrix(h.m, F(10), F(20), MatrixOrderPrepend);
    // Prepended, the translation happens before the scaling and is doubled by it: (10, 20) becomes
    // (20, 40).
    h.Expect(F(2), 0, 0, F(2), F(20), F(40));
    KXGdipTranslateMatrix(h.m, F(1), F(1), MatrixOrderAppend);
    // Appended, the translation comes after the scaling and is added as it is: 20 + 1 and 40 + 1.
    h.Expect(F(2), 0, 0, F(2), F(21), F(41));
    KXGdipShearMatrix(h.m, F(1), 0, MatrixOrderPrepend);
    // The prepended shear adds 1 times the first row (2, 0) to the second (0, 2), giving (2, 2);
    // the translation stays.
    h.Expect(F(2), 0, F(2), F(2), F(21), F(41));
    // Multiplying by itself through one handle squares it.
    MatrixHandle s(F(1), F(2), F(3), F(4), F(5), F(6));
    KXGdipMultiplyMatrix(s.m, s.m, MatrixOrderPrepend);
    // The first element is 1*1 + 2*3 = 7 and the second 1*2 + 2*4 = 10. Storing the 7 before the
    // second was worked out would give 7*2 + 2*4 = 22, so the product must not overwrite its own
    // operands early.
    s.Expect(F(7), F(10), F(15), F(22), F(28), F(40));
    MatrixHandle r;
    KXGdipRotateMatrix(r.m, F(180), MatrixOrderAppend);
    Fixed el[6];
    KXGdipGetMatrixElements(r.m, el);
    // A rotation is compared with a tolerance, unlike the exact results above: the cosine of 180
    // degrees within 0.002 of -1, the sine within 0.002 of 0.
    EXPECT_NEAR(double(el[0]) / 4294967296.0, -1, 0.002);
    EXPECT_NEAR(double(el[1]) / 4294967296.0, 0, 0.002);
}

TEST(MatrixApi, PointTransforms) {
    MatrixHandle h(F(1), 0, 0, F(1), F(0.5), F(-0.5));
    GpPoint ip[2] = {{3, 3}, {-3, -3}};
    ASSERT_EQ(KXGdipTransformMatrixPointsI(h.m, ip, 2), Ok);
    EXPECT_EQ(ip[0].x, 4);  // halves go up
    EXPECT_EQ(ip[0].y, 3);  // -0.5 leaves the coordinate
    EXPECT_EQ(ip[1].x, -2);
    // -3 - 0.5 = -3.5 goes to -3 and, above, -2.5 to -2: halves go towards positive infinity for
    // negative values too, not away from zero.
    EXPECT_EQ(ip[1].y, -3);
    ASSERT_EQ(KXGdipVectorTransformMatrixPointsI(h.m, ip, 2), Ok);
    // The vector form leaves out the translation, so the 4 from the point transform stays 4.
    EXPECT_EQ(ip[0].x, 4);
    FixedPoint fp = {F(1), F(1)};
    ASSERT_EQ(KXGdipTransformMatrixPoints(h.m, &fp, 1), Ok);
    // Fixed-point coordinates keep the half that the integer form rounds away.
    EXPECT_EQ(fp.x, F(1.5));
    EXPECT_EQ(fp.y, F(0.5));
    ASSERT_EQ(KXGdipVectorTransformMatrixPoints(h.m, &fp, 1), Ok);
    EXPECT_EQ(fp.x, F(1.5));
    // Counts.
    EXPECT_EQ(KXGdipTransformMatrixPointsI(h.m, ip, -1), OutOfMemory);
    EXPECT_EQ(KXGdipVectorTransformMatrixPointsI(h.m, ip, -1), OutOfMemory);
    // With a count of zero the integer form accepts a null array, while the fixed-point forms
    // below refuse null whatever the count.
    EXPECT_EQ(KXGdipTransformMatrixPointsI(h.m, nullptr, 0), Ok);
    EXPECT_EQ(KXGdipTransformMatrixPointsI(h.m, nullptr, 1), InvalidParameter);
    EXPECT_EQ(KXGdipTransformMatrixPoints(h.m, nullptr, 0), InvalidParameter);
    EXPECT_EQ(KXGdipVectorTransformMatrixPoints(h.m, nullptr, 0), InvalidParameter);
    // A negative count cannot be had, in place or not: refused, the point left as it was.
    EXPECT_EQ(KXGdipTransformMatrixPoints(h.m, &fp, -3), OutOfMemory);
    EXPECT_EQ(KXGdipVectorTransformMatrixPoints(h.m, &fp, -3), OutOfMemory);
    EXPECT_EQ(fp.x, F(1.5));
}

TEST(MatrixApi, IdentityTest) {
    MatrixHandle h;
    BOOL result = FALSE;
    ASSERT_EQ(KXGdipIsMatrixIdentity(h.m, &result), Ok);
    EXPECT_EQ(result, TRUE);
    // One unit in the last place, 2^-32, is enough to stop a matrix being the identity: the test
    // has no tolerance.
    KXGdipSetMatrixElements(h.m, F(1) + 1, 0, 0, F(1), 0, 0);
    ASSERT_EQ(KXGdipIsMatrixIdentity(h.m, &result), Ok);
    EXPECT_EQ(result, FALSE);
}

TEST(MatrixApi, NullArgumentsAreInvalidAndWriteNothing) {
    MatrixHandle h;
    const Fixed poison = 0x5A5A5A5A5A5A5A5A;
    Fixed el[6] = {poison, poison, poison, poison, poison, poison};
    // Neither TRUE nor FALSE, so a result written by a refused call would show.
    BOOL b = 77;
    FixedPoint fp{poison, poison};
    GpPoint ip{77, 77};
    const std::function<GpStatus()> calls[] = {
        [] { return KXGdipCreateMatrix(nullptr); },
        [] { return KXGdipCreateMatrix2(1, 2, 3, 4, 5, 6, nullptr); },
        [&] { return KXGdipCloneMatrix(nullptr, nullptr); },
        [&] { return KXGdipCloneMatrix(h.m, nullptr); },
        [] { return KXGdipDeleteMatrix(nullptr); },
        [] { return KXGdipSetMatrixElements(nullptr, 1, 2, 3, 4, 5, 6); },
        [&] { return KXGdipGetMatrixElements(nullptr, el); },
        [&] { return KXGdipGetMatrixElements(h.m, nullptr); },
        [&] { return KXGdipMultiplyMatrix(nullptr, h.m, MatrixOrderAppend); },
        [&] { return KXGdipMultiplyMatrix(h.m, nullptr, MatrixOrderAppend); },
        [] { return KXGdipTranslateMatrix(nullptr, 1, 1, MatrixOrderAppend); },
        [] { return KXGdipScaleMatrix(nullptr, 1, 1, MatrixOrderAppend); },
        [] { return KXGdipRotateMatrix(nullptr, 1, MatrixOrderAppend); },
        [] { return KXGdipShearMatrix(nullptr, 1, 1, MatrixOrderAppend); },
        [&] { return KXGdipTransformMatrixPoints(nullptr, &fp, 1); },
        [&] { return KXGdipTransformMatrixPointsI(nullptr, &ip, 1); },
        [&] { return KXGdipVectorTransformMatrixPoints(nullptr, &fp, 1); },
        [&] { return KXGdipVectorTransformMatrixPointsI(nullptr, &ip, 1); },
        [&] { return KXGdipIsMatrixIdentity(nullptr, &b); },
        [&] { return KXGdipIsMatrixIdentity(h.m, nullptr); },
        [&] { return KXGdipIsMatrixEqual(nullptr, h.m, &b); },
        [&] { return KXGdipIsMatrixEqual(h.m, nullptr, &b); },
        [&] { return KXGdipIsMatrixEqual(h.m, h.m, nullptr); },
    };
    for (size_t i = 0; i < sizeof calls / sizeof calls[0]; ++i) {
        // The index is the position in the table above, the one clue to which call failed.
        EXPECT_EQ(calls[i](), InvalidParameter) << "call " << i;
    }
    for (Fixed e : el) EXPECT_EQ(e, poison);
    EXPECT_EQ(b, 77);
    EXPECT_EQ(fp.x, poison);
    EXPECT_EQ(ip.x, 77);
    // h was the valid operand in several refused calls and must still be the identity it was
    // created as.
    h.Expect(F(1), 0, 0, F(1), 0, 0);
}

TEST(MatrixApi, AllocationFailureWritesNullHandle) {
    MatrixHandle h;
    // A non-null marker that is never followed; it shows that a failed call writes null. h itself
    // is made before allocations start to fail.
    GpMatrix* out = reinterpret_cast<GpMatrix*>(&h);
    kx5::SetAllocationFailureCountdown(0);
    EXPECT_EQ(KXGdipCreateMatrix(&out), OutOfMemory);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<GpMatrix*>(&h);
    EXPECT_EQ(KXGdipCreateMatrix2(1, 2, 3, 4, 5, 6, &out), OutOfMemory);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<GpMatrix*>(&h);
    EXPECT_EQ(KXGdipCloneMatrix(h.m, &out), OutOfMemory);
    EXPECT_EQ(out, nullptr);
    GpPoint p{1, 1};
    // Even one point needs an allocation in the integer form, so it can fail for lack of memory.
    EXPECT_EQ(KXGdipTransformMatrixPointsI(h.m, &p, 1), OutOfMemory);
    // Ends the failures before later tests allocate. The checks above are EXPECTs, so a failed one
    // cannot return early and skip this line.
    kx5::SetAllocationFailureCountdown(-1);
}

}  // namespace
