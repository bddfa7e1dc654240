#include "foundation/Fixed.h"

namespace kx5 {

Fixed FixedSqrtReference(Fixed x) {
    if (x <= 0) return 0;  // squared lengths only; a negative input has no root
    if (x == kFixedOne) return x;
    Fixed g = FixedShl(x / 0x280000 + 0x80000, 16);  // x/40 + 8 as a first guess
    for (int i = 0; i < 32; ++i) {
        const int64_t d = g >> 16;
        if (d <= 0) break;
        const Fixed s = g + FixedShl(x / d, 16);
        const Fixed next = FixedShl(s / (int64_t(1) << 17), 16);  // truncates toward zero
        if (next == g) break;
        g = next;
    }
    return g;
}

namespace {

// floor(sqrt(x)) for 0 < x < 2^63. The double nearest x is within 2^-53 of it relatively and
// its square root is rounded once more, so the truncated root lies within 2^-20 of the true
// root (below 2^31.5): at most one away from floor(sqrt(x)). One integer step either way,
// whose squares stay below 2^64, makes it exact.
uint64_t IntegerSqrt(uint64_t x) {
    const uint64_t r = uint64_t(int64_t(__builtin_sqrt(double(int64_t(x)))));
    if (r * r > x) return r - 1;
    if ((r + 1) * (r + 1) <= x) return r + 1;
    return r;
}

}  // namespace

// The reference's steps are g' = floor((g + floor(x / g)) / 2) on g = root * 2^16. From any
// start they reach r = floor(sqrt(x)) within its 32 steps and stay there, unless x + 1 is
// the square of r + 1: then they alternate between r and r + 1 and the step count decides.
Fixed FixedSqrt(Fixed x) {
    if (x <= 0) return 0;
    const uint64_t r = IntegerSqrt(uint64_t(x));
    if ((r + 1) * (r + 1) == uint64_t(x) + 1) return FixedSqrtReference(x);
    return FixedShl(Fixed(r), 16);
}

Fixed FixedAtan2(Fixed y, Fixed x) {
    // A positive x below 2^-16 cannot be divided by; it is as good as 0 here.
    if (x >= 0 && (x >> 16) == 0) {
        return y > 0 ? kFixedHalfPi : y < 0 ? -kFixedHalfPi : 0;
    }
    const Fixed t = FixedDiv(y, x);
    Fixed r;
    if (FixedFloor(FixedAbs(t)) == 0) {
        // atan z ~ z / (1 + 0.28 z^2)
        r = FixedDiv(t, kFixedOne + FixedMul(FixedMulInt(t >> 16, 18350), t));
        if (x < 0) r = y < 0 ? r - kFixedPi : r + kFixedPi;
    } else {
        // atan z ~ pi/2 - z / (z^2 + 0.28)
        r = kFixedHalfPi - FixedDiv(t, FixedMul(t, t) + 0x47AE0000);
        if (y < 0) r -= kFixedPi;
    }
    return r;
}

namespace {

// Brings x into [-2pi, 2pi] by whole turns, as repeated subtraction of the raw 2pi would.
Fixed ReduceAngle(Fixed x) {
    if (x > kFixedTwoPi) {
        const uint64_t turns = (uint64_t(x) - 1) / uint64_t(kFixedTwoPi);
        return Fixed(uint64_t(x) - turns * uint64_t(kFixedTwoPi));
    }
    if (x < -kFixedTwoPi) {
        const uint64_t magnitude = 0 - uint64_t(x);
        const uint64_t turns = (magnitude - 1) / uint64_t(kFixedTwoPi);
        return Fixed(uint64_t(x) + turns * uint64_t(kFixedTwoPi));
    }
    return x;
}

// 1 + x^2 (c4 x^2 - c2) on [0, pi/2).
Fixed CosPolynomial(Fixed x) {
    const Fixed x2 = FixedMul(x, x);
    const Fixed a = FixedMulInt(x2 >> 16, 2428) - 0x7F270000;
    return FixedMul(a, x2) + kFixedOne;
}

// x (1 + x^2 (s5 x^2 - s3)) on [0, pi/2).
Fixed SinPolynomial(Fixed x) {
    const Fixed x2 = FixedMul(x, x);
    const Fixed b = FixedMulInt(x2 >> 16, 499) - 0x2A820000;
    return FixedMul(FixedMul(b, x2) + kFixedOne, x);
}

}  // namespace

Fixed FixedCos(Fixed x) {
    x = ReduceAngle(x);
    if (x >= 0 && x < kFixedHalfPi) return CosPolynomial(x);
    if (x > -kFixedHalfPi && x < 0) return FixedCos(-x);
    if (x >= -kFixedPi && x <= -kFixedHalfPi) return FixedSin(x + kFixedHalfPi);
    if (x >= kFixedHalfPi && x <= kFixedPi) return -FixedSin(x - kFixedHalfPi);
    return -FixedCos(x - kFixedPi);
}

Fixed FixedSin(Fixed x) {
    x = ReduceAngle(x);
    if (x >= 0 && x < kFixedHalfPi) return SinPolynomial(x);
    if (x > -kFixedHalfPi && x < 0) return -FixedSin(-x);
    if (x >= -kFixedPi && x <= -kFixedHalfPi) return -FixedCos(x + kFixedHalfPi);
    if (x >= kFixedHalfPi && x <= kFixedPi) return FixedCos(x - kFixedHalfPi);
    return -FixedSin(x - kFixedPi);
}

bool IntersectRect(IntRect* out, const IntRect& a, const IntRect& b) {
    // 32-bit sums wrap as the device's do.
    auto edge = [](int32_t origin, int32_t size) {
        return int32_t(uint32_t(origin) + uint32_t(size));
    };
    out->x = a.x > b.x ? a.x : b.x;
    out->y = a.y > b.y ? a.y : b.y;
    const int32_t ar = edge(a.x, a.width), br = edge(b.x, b.width);
    const int32_t ab = edge(a.y, a.height), bb = edge(b.y, b.height);
    out->width = int32_t(uint32_t(ar < br ? ar : br) - uint32_t(out->x));
    out->height = int32_t(uint32_t(ab < bb ? ab : bb) - uint32_t(out->y));
    return out->width > 0 && out->height > 0;
}

}  // namespace kx5
