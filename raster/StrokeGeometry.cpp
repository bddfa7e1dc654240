// The stroker's geometry: every division is FixedDiv and every length a FixedSqrt.
#include "raster/StrokeGeometry.h"

namespace kx5 {

Fixed VectorLength(const FixedPoint& v) {
    return FixedSqrt(FixedMul(v.x, v.x) + FixedMul(v.y, v.y));
}

FixedPoint UnitVector(const FixedPoint& v) {
    // For a zero vector the quotient is multiplied by zero components, so this relies on FixedDiv
    // returning for a zero divisor.
    return Scale(FixedDiv(kFixedOne, VectorLength(v)), v);
}

FixedPoint SegmentNormal(Fixed width, const FixedPoint& a, const FixedPoint& b) {
    const Fixed length = Distance(a, b);
    // Width 4 over (0, 0) -> (10, 0) gives k = 4 / 20 and the normal (0, 2). Equal points would
    // make the divisor zero; FillSegment and DrawJoin rule them out first.
    const Fixed k = FixedDiv(width, length + length);
    return {FixedMul(k, a.y - b.y), FixedMul(k, b.x - a.x)};
}

Fixed DegreesFromRadians(Fixed radians) {
    return FixedDiv(FixedMulInt(radians, 180), Fixed(205881) << 16);
}

int IntersectLines(const FixedPoint& a0, const FixedPoint& a1, const FixedPoint& b0,
                   const FixedPoint& b1, FixedPoint* out) {
    const bool aVertical = FixedAbs(a1.x - a0.x) <= kNearlyVertical;
    const bool bVertical = FixedAbs(b1.x - b0.x) <= kNearlyVertical;
    if (aVertical && bVertical) return 0;
    // Just one line is vertical from here on, so the other's x difference is a usable divisor.
    if (aVertical) {
        *out = {a0.x, b0.y + FixedDiv(FixedMul(a0.x - b0.x, b1.y - b0.y), b1.x - b0.x)};
        return 1;
    }
    if (bVertical) {
        *out = {b0.x, a0.y + FixedDiv(FixedMul(b0.x - a0.x, a1.y - a0.y), a1.x - a0.x)};
        return 1;
    }
    const Fixed mA = FixedDiv(a1.y - a0.y, a1.x - a0.x);
    const Fixed mB = FixedDiv(b1.y - b0.y, b1.x - b0.x);
    // Slopes that agree down to 2^-16 count as parallel; past this test mB - mA is not zero.
    if ((mA >> 16) == (mB >> 16)) return 0;
    // Each line is y = m * x + c: slopes 1 and -1 with c of 0 and 4 meet at (-4 / -2, -4 / -2) =
    // (2, 2).
    const Fixed cA = a0.y - FixedMul(mA, a0.x), cB = b0.y - FixedMul(mB, b0.x);
    *out = {FixedDiv(cA - cB, mB - mA), FixedDiv(FixedMul(cA, mB) - FixedMul(cB, mA), mB - mA)};
    return 1;
}

}  // namespace kx5
