#include "foundation/Fixed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace kx5 {
namespace {

// The cast cuts toward zero, so F(1.5) is exactly 0x180000000 but a value like 0.4999999 loses its
// lowest bits. v must stay within the signed 32-bit range, or the conversion is undefined.
constexpr Fixed F(double v) { return Fixed(v * 4294967296.0); }
double D(Fixed f) { return double(f) / 4294967296.0; }

TEST(Fixed, FloorCeilRound) {
    // Halves round upward, not away from zero: 2.5 gives 3, but -2.5 gives -2 and -0.5 gives 0.
    // The raw values 1 and -1 are the smallest steps on either side of zero.
    struct Case {
        Fixed x;
        int32_t floor, ceil, round;
    } cases[] = {
        {F(-0.5), -1, 0, 0},   {F(-1.0), -1, -1, -1}, {F(1.75), 1, 2, 2},  {F(2.0), 2, 2, 2},
        {F(2.5), 2, 3, 3},     {F(-2.5), -3, -2, -2}, {1, 0, 1, 0},         {-1, -1, 0, 0},
        {F(0.4999999), 0, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FixedFloor(c.x), c.floor) << D(c.x);
        EXPECT_EQ(FixedCeil(c.x), c.ceil) << D(c.x);
        EXPECT_EQ(FixedRound(c.x), c.round) << D(c.x);
    }
    EXPECT_EQ(FixedFromInt(-3), F(-3.0));
    EXPECT_EQ(FixedFromInt(INT32_MIN), INT64_MIN);
}

TEST(Fixed, MulKeepsSixteenFractionBitsOfEachFactor) {
    // Each factor loses its low 16 bits before the product: 1.5 becomes 0x18000, and 0x18000 *
    // 0x18000 = 0x240000000, which is 2.25.
    EXPECT_EQ(FixedMul(F(1.5), F(1.5)), F(2.25));
    EXPECT_EQ(FixedMul(0xFFFF, F(1000.0)), 0);  // below 2^-16 vanishes
    EXPECT_EQ(FixedMul(F(-0.5), F(3.0)), F(-1.5));
    // The negative factor is shifted before the product: -1 raw becomes -2^-16.
    EXPECT_EQ(FixedMul(-1, F(1.0)), -(Fixed(1) << 16));
    EXPECT_EQ(FixedMulInt(F(0.25), 3), F(0.75));
}

TEST(Fixed, DivTruncatesToSixteenFractionBits) {
    // The divisor is shifted down by 16 and the quotient back up: 2^32 / (3 * 2^16) = 0x5555, then
    // 0x55550000.
    EXPECT_EQ(FixedDiv(F(1.0), F(3.0)), 0x55550000);
    EXPECT_EQ(FixedDiv(F(-1.0), F(2.0)), F(-0.5));
    EXPECT_EQ(FixedDiv(F(-1.0), F(3.0)), -0x55550000);  // toward zero, not floor
    EXPECT_EQ(FixedDiv(F(7.0), F(-2.0)), F(-3.5));
    // The smallest negative divisor is allowed: its shifted form is -1.
    EXPECT_EQ(FixedDiv(F(1.0), -1), -(Fixed(1) << 48));
}

TEST(Fixed, DivByTooSmallDivisorSaturatesInsteadOfTrapping) {
    // These three divisors all become 0 once their low 16 bits are shifted out. The sign of the
    // result follows the dividend, and a dividend of 0 gives 0.
    for (Fixed divisor : {Fixed(0), Fixed(1), Fixed(0xFFFF)}) {
        EXPECT_EQ(FixedDiv(F(2.0), divisor), kFixedDivOverflow);
        EXPECT_EQ(FixedDiv(F(-2.0), divisor), -kFixedDivOverflow);
        EXPECT_EQ(FixedDiv(0, divisor), 0);
    }
    EXPECT_EQ(FixedDiv(INT64_MIN, -1), 0);  // wraps; the division alone would trap
    // Shifted down by 16 this divisor is -1, just like the raw -1 above, so it meets the same
    // overflow.
    EXPECT_EQ(FixedDiv(INT64_MIN, -(Fixed(1) << 16)), 0);
}

TEST(Fixed, AbsLooksAtTheWholeWord) {
    EXPECT_EQ(FixedAbs(F(-2.5)), F(2.5));
    EXPECT_EQ(FixedAbs(F(2.5)), F(2.5));
    EXPECT_EQ(FixedAbs(-1), 1);
}

TEST(Fixed, SqrtExactValues) {
    // The root of 2 is 1.6A09E667... in hexadecimal and is cut after 16 fraction bits. Negative
    // input gives 0.
    struct Case {
        Fixed x, root;
    } cases[] = {
        {F(4.0), F(2.0)}, {F(100.0), F(10.0)}, {F(2.0), 0x16A090000}, {F(0.25), F(0.5)},
        {F(1.0), F(1.0)}, {0, 0},               {F(-4.0), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FixedSqrt(c.x), c.root) << D(c.x);
}

TEST(Fixed, SqrtIsWithinAFewUnitsOfTheSixteenthBit) {
    // The steps multiply, so small and large magnitudes are covered alike; the limit keeps v below
    // 2^31, where F would overflow.
    for (double v = 0.001; v < 2e9; v *= 1.37) {
        const Fixed root = FixedSqrt(F(v));
        EXPECT_EQ(root & 0xFFFF, 0) << v;
        EXPECT_NEAR(D(root), std::sqrt(v), 8.0 / 65536) << v;
    }
}

// FixedSqrt stands in for the iteration of FixedSqrtReference: the same bits for inputs of
// every length, for squares and their neighbours, and where x + 1 is a square (the iteration
// alternates there and its step count decides).
TEST(Fixed, SqrtGivesTheReferenceBits) {
    std::vector<Fixed> inputs = {1, 2, 3, kFixedOne - 1, kFixedOne, kFixedOne + 1, INT64_MAX,
                                 INT64_MIN, -1, 0x7FFFFFFFFFFF0000};
    std::mt19937_64 rng(20240617);
    for (int i = 0; i < 4000; ++i) {
        // From 1 to 63 bits, so the shift below is never by 64 and the result never negative.
        const int bits = 1 + int(rng() % 63);
        inputs.push_back(Fixed(rng() >> (64 - bits)));
        // r gets about half of the chosen bits, so its square has roughly the chosen length.
        // 0xB504F333 is the largest integer whose square fits in 63 bits, and r can reach but not
        // pass it, so r * r + 1 still fits.
        const uint64_t r = 1 + (rng() >> (64 - (bits + 1) / 2)) % 0xB504F333;
        for (int64_t d = -1; d <= 1; ++d) inputs.push_back(Fixed(r * r + uint64_t(d)));
    }
    for (Fixed x : inputs) ASSERT_EQ(FixedSqrt(x), FixedSqrtReference(x)) << x;
}

// The root comes from a double square root set right by one integer step: the neighbours of
// every small square, of the largest squares below 2^63 and a large sample of every length.
TEST(Fixed, SqrtGivesTheReferenceBitsOverTheWholeRange) {
    std::vector<Fixed> inputs;
    for (uint64_t r = 1; r <= 3000; ++r) {
        for (int64_t d = -2; d <= 2; ++d) inputs.push_back(Fixed(r * r + uint64_t(d)));
    }
    for (uint64_t r = 3037000499u - 3000; r <= 3037000499u; ++r) {
        for (int64_t d = -2; d <= 2; ++d) inputs.push_back(Fixed(r * r + uint64_t(d)));
    }
    for (uint64_t top = 0x7FFFFFFFFFFFFFFF - 3000; top != 0x8000000000000000; ++top) {
        inputs.push_back(Fixed(top));
    }
    std::mt19937_64 rng(77);
    for (int i = 0; i < 200000; ++i) {
        inputs.push_back(Fixed(rng() >> (1 + rng() % 63)));
    }
    for (Fixed x : inputs) ASSERT_EQ(FixedSqrt(x), FixedSqrtReference(x)) << x;
}

TEST(Fixed, Atan2) {
    EXPECT_EQ(FixedAtan2(0, F(-1.0)), kFixedPi);
    EXPECT_EQ(FixedAtan2(F(1.0), 0), kFixedHalfPi);
    EXPECT_EQ(FixedAtan2(F(-1.0), 0), -kFixedHalfPi);
    EXPECT_EQ(FixedAtan2(0, 0), 0);
    EXPECT_NEAR(D(FixedAtan2(F(-1.0), F(-1.0))), -3 * M_PI / 4, 0.005);
    // A positive x below 2^-16 is taken as 0 rather than divided by.
    EXPECT_EQ(FixedAtan2(F(1.0), 0xFFFF), kFixedHalfPi);
    EXPECT_EQ(FixedAtan2(F(-1.0), 1), -kFixedHalfPi);
    // Stopping short of pi on both sides keeps the angles away from the jump between -pi and pi,
    // where a tiny error would look like a whole turn.
    for (double a = -3.14; a < 3.14; a += 0.01) {
        // Short vectors lose precision in the 16.16 quotient; the approximation itself keeps
        // within 0.005.
        for (double len : {1.0, 300.0}) {
            const Fixed y = F(len * std::sin(a)), x = F(len * std::cos(a));
            const double r = D(FixedAtan2(y, x));
            EXPECT_GT(r, -M_PI - 1e-9);
            EXPECT_LE(r, M_PI + 1e-9);
            EXPECT_NEAR(r, std::atan2(D(y), D(x)), 0.005) << a << " " << len;
        }
    }
}

TEST(Fixed, SinCosExactPoints) {
    EXPECT_EQ(FixedCos(kFixedTwoPi), kFixedOne);
    EXPECT_EQ(FixedSin(kFixedHalfPi), kFixedOne);
    EXPECT_EQ(FixedCos(0), kFixedOne);
    EXPECT_EQ(FixedCos(kFixedHalfPi), 0);
    EXPECT_EQ(FixedSin(kFixedPi), 0);
    EXPECT_EQ(FixedSin(-kFixedPi), 0);
    EXPECT_EQ(FixedCos(kFixedPi), -kFixedOne);
    EXPECT_GT(FixedSin(kFixedHalfPi - 1), kFixedOne);  // the polynomial overshoots just below
}

TEST(Fixed, SinCosReduceByWholeTurns) {
    // Reference reduction: the plain loop of subtractions.
    auto reduce = [](Fixed x) {
        while (x > kFixedTwoPi) x -= kFixedTwoPi;
        while (x < -kFixedTwoPi) x += kFixedTwoPi;
        return x;
    };
    // Exactly two turns reduce to one turn, not to 0, because the comparison in the loop is
    // strict. The inputs one raw unit further take one more step and end next to 0.
    for (Fixed x : {F(100.0), F(-100.0), F(1000.25), F(-999.5), 2 * kFixedTwoPi,
                    2 * kFixedTwoPi + 1, -2 * kFixedTwoPi - 1, kFixedTwoPi + 1}) {
        EXPECT_EQ(FixedCos(x), FixedCos(reduce(x))) << D(x);
        EXPECT_EQ(FixedSin(x), FixedSin(reduce(x))) << D(x);
    }
    // The extremes finish at once and stay in range.
    for (Fixed x : {INT64_MAX, INT64_MIN, INT64_MIN + 1}) {
        // The plain loop would need some 340 million steps here, so only the bound is checked. The
        // allowance of 2^20 raw units, about 0.00024, leaves room for the polynomial's overshoot.
        EXPECT_LE(FixedAbs(FixedSin(x)), kFixedOne + (Fixed(1) << 20));
        EXPECT_LE(FixedAbs(FixedCos(x)), kFixedOne + (Fixed(1) << 20));
    }
}

TEST(Fixed, SinCosAccuracy) {
    for (double a = -20; a < 20; a += 0.003) {
        EXPECT_NEAR(D(FixedSin(F(a))), std::sin(a), 0.0013) << a;
        EXPECT_NEAR(D(FixedCos(F(a))), std::cos(a), 0.0013) << a;
    }
}

TEST(Fixed, IntersectRect) {
    struct Case {
        IntRect a, b, out;
        bool nonEmpty;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}, false},
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, true},
        {{-5, -5, 10, 10}, {0, 0, 2, 20}, {0, 0, 2, 5}, true},
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, -10, -10}, false},
        {{0, 0, 10, 0}, {0, 0, 10, 10}, {0, 0, 10, 0}, false},
    };
    for (const Case& c : cases) {
        // Preset to a value no case expects, to show that the result is written even when the
        // answer is false. The size may then be negative: left edge 20 and right edge 10 give a
        // width of -10.
        IntRect out{99, 99, 99, 99};
        EXPECT_EQ(IntersectRect(&out, c.a, c.b), c.nonEmpty);
        EXPECT_EQ(out.x, c.out.x);
        EXPECT_EQ(out.y, c.out.y);
        EXPECT_EQ(out.width, c.out.width);
        EXPECT_EQ(out.height, c.out.height);
    }
}

}  // namespace
}  // namespace kx5
