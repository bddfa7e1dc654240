// Fixed: the library's one real-number type, 32 integer bits and 32 fraction bits in an int64.
//
// Products and quotients pre-shift their operands by 16 bits so that the intermediate fits in
// 64 bits; results of division, square root and matrix inversion keep 16 significant fraction
// bits. Everything wraps silently on overflow, as the 32-bit device arithmetic does (the library
// is built with -fwrapv, so plain signed sums and differences wrap).
#pragma once

#include <cstdint>

#include "kx5gdip.h"

namespace kx5 {

static_assert((int64_t(-3) >> 1) == -2 && (int32_t(-1) >> 31) == -1,
              "Fixed arithmetic needs arithmetic right shifts of negative values");

using Fixed16 = int32_t;  // 16.16, used where a 32-bit word is stored
using IntRect = GpRect;   // x, y, width, height; right and bottom edges exclusive

constexpr Fixed kFixedOne = Fixed(1) << 32;
constexpr Fixed kFixedHalf = Fixed(1) << 31;
constexpr Fixed kFixedPi = 0x3243F6A88;
constexpr Fixed kFixedHalfPi = 0x1921FB544;
constexpr Fixed kFixedTwoPi = 0x6487ED510;
constexpr Fixed kFixedQuarter = 0x40000000;  // the fill pipeline's flattening tolerance

// The quotient a / b when b >> 16 is 0 (0 <= b < 2^-16): the largest magnitude a quotient can
// have, with a's sign, and 0 for a == 0.
constexpr Fixed kFixedDivOverflow = 0x7FFFFFFFFFFF0000;

// Shift left without the undefined behaviour of shifting a negative signed value.
inline Fixed FixedShl(Fixed a, int n) { return Fixed(uint64_t(a) << n); }

inline Fixed FixedFromInt(int32_t n) { return FixedShl(n, 32); }
inline int32_t FixedFloor(Fixed x) { return int32_t(x >> 32); }
inline int32_t FixedCeil(Fixed x) { return FixedFloor(x) + (uint32_t(x) != 0 ? 1 : 0); }
inline int32_t FixedRound(Fixed x) { return FixedFloor(x + kFixedHalf); }
inline Fixed FixedAbs(Fixed x) { return FixedFloor(x) >= 0 ? x : -x; }

// A Fixed times a plain integer: the 64-bit product of the raw value and k.
inline Fixed FixedMulInt(Fixed a, int64_t k) { return Fixed(uint64_t(a) * uint64_t(k)); }

inline Fixed FixedMul(Fixed a, Fixed b) { return Fixed(uint64_t(a >> 16) * uint64_t(b >> 16)); }

inline Fixed FixedDiv(Fixed a, Fixed b) {
    const int64_t d = b >> 16;
    if (d == 0) return a > 0 ? kFixedDivOverflow : a < 0 ? -kFixedDivOverflow : 0;
    if (d == -1) return FixedShl(-a, 16);  // INT64_MIN / -1 would trap
    return FixedShl(a / d, 16);
}

// The square root with 16 fraction bits (0 for x <= 0): the Newton iteration of
// FixedSqrtReference, whose bits FixedSqrt gives without walking all of its steps.
Fixed FixedSqrt(Fixed x);
Fixed FixedSqrtReference(Fixed x);
Fixed FixedAtan2(Fixed y, Fixed x);
Fixed FixedSin(Fixed x);
Fixed FixedCos(Fixed x);

// Writes the intersection of a and b to out (always) and tells whether it is non-empty.
bool IntersectRect(IntRect* out, const IntRect& a, const IntRect& b);

}  // namespace kx5
