// The inline Fixed conversions of kx5gdip.h, compiled as C++ here and as C in
// FixedHelpers_c.c: both give the exact raw values of each table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/Fixed.h"
#include "kx5gdip.h"

extern "C" {
Fixed kx5c_FromInt(int32_t n);
int32_t kx5c_ToInt(Fixed x);
int32_t kx5c_Round(Fixed x);
int32_t kx5c_Ceil(Fixed x);
Fixed kx5c_FromRatio(int32_t num, int32_t den);
Fixed kx5c_FromFixed16(int32_t v);
int32_t kx5c_ToFixed16(Fixed x);
Fixed kx5c_FromFIXED(FIXED f);
Fixed kx5c_FromDouble(double d);
double kx5c_ToDouble(Fixed x);
}

namespace {

constexpr Fixed kOne = Fixed(1) << 32;
constexpr Fixed kHalf = Fixed(1) << 31;

TEST(FixedHelpers, WholeNumbersBothWays) {
    const struct {
        int32_t n;
        Fixed raw;
    } cases[] = {
        {0, 0},
        {1, kOne},
        {-1, -kOne},
        {30, 30 * kOne},
        {INT32_MAX, Fixed(INT32_MAX) << 32},
        {INT32_MIN, INT64_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KXFixedFromInt(c.n), c.raw) << c.n;
        EXPECT_EQ(kx5c_FromInt(c.n), c.raw) << c.n;
        EXPECT_EQ(KXFixedFromInt(c.n), KX5_FIXED_FROM_INT(c.n)) << c.n;
        EXPECT_EQ(KXFixedToInt(c.raw), c.n) << c.n;
        EXPECT_EQ(kx5c_ToInt(c.raw), c.n) << c.n;
    }
}

// Floor, ceiling and rounding agree with the library's own FixedFloor, FixedCeil and
// FixedRound, which the rest of the library is built on.
TEST(FixedHelpers, FloorCeilAndRoundAsTheLibrary) {
    const struct {
        Fixed x;
        int32_t floor, ceil, round;
    } cases[] = {
        {0, 0, 0, 0},
        {1, 0, 1, 0},                              // the smallest positive Fixed
        {-1, -1, 0, 0},                            // the largest negative one
        {-kHalf, -1, 0, 0},                        // -0.5
        {-kOne, -1, -1, -1},                       // -1.0
        {kOne + 3 * (kOne / 4), 1, 2, 2},          // 1.75
        {2 * kOne, 2, 2, 2},                       // 2.0
        {2 * kOne + kHalf, 2, 3, 3},               // 2.5: halves up
        {-2 * kOne - kHalf, -3, -2, -2},           // -2.5: halves up
        {kHalf - 1, 0, 1, 0},                      // just below one half
        {INT64_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KXFixedToInt(c.x), c.floor) << c.x;
        EXPECT_EQ(kx5c_ToInt(c.x), c.floor) << c.x;
        EXPECT_EQ(KXFixedCeil(c.x), c.ceil) << c.x;
        EXPECT_EQ(kx5c_Ceil(c.x), c.ceil) << c.x;
        EXPECT_EQ(KXFixedRound(c.x), c.round) << c.x;
        EXPECT_EQ(kx5c_Round(c.x), c.round) << c.x;
        EXPECT_EQ(KXFixedToInt(c.x), kx5::FixedFloor(c.x)) << c.x;
        EXPECT_EQ(KXFixedCeil(c.x), kx5::FixedCeil(c.x)) << c.x;
        EXPECT_EQ(KXFixedRound(c.x), kx5::FixedRound(c.x)) << c.x;
    }
}

TEST(FixedHelpers, RatiosTruncateTowardZero) {
    const struct {
        int32_t num, den;
        Fixed raw;
    } cases[] = {
        {1, 3, 0x55555555},
        {-1, 3, -0x55555555},
        {2, 3, 0xAAAAAAAA},
        {1, -2, -kHalf},
        {3, 2, kOne + kHalf},
        {640, 480, 0x155555555},
        {0, 7, 0},
        {INT32_MIN, 1, INT64_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KXFixedFromRatio(c.num, c.den), c.raw) << c.num << "/" << c.den;
        EXPECT_EQ(kx5c_FromRatio(c.num, c.den), c.raw) << c.num << "/" << c.den;
    }
}

TEST(FixedHelpers, SixteenDotSixteenAndWindowsFIXED) {
    const struct {
        int32_t v16;   // 16.16
        Fixed raw;     // the same number as a Fixed
        FIXED win;     // and as the device's FIXED
    } cases[] = {
        {0, 0, {0, 0}},
        {0x10000, kOne, {0, 1}},
        {0x18000, kOne + kHalf, {0x8000, 1}},
        {-0x8000, -kHalf, {0x8000, -1}},      // -0.5 = -1 + 0.5
        {-0x10000, -kOne, {0, -1}},
        {1, Fixed(1) << 16, {1, 0}},          // 2^-16
        {0x7FFFFFFF, Fixed(0x7FFFFFFF) << 16, {0xFFFF, 0x7FFF}},
        {INT32_MIN, Fixed(INT32_MIN) * 65536, {0, -0x8000}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KXFixedFromFixed16(c.v16), c.raw) << c.v16;
        EXPECT_EQ(kx5c_FromFixed16(c.v16), c.raw) << c.v16;
        EXPECT_EQ(KXFixedToFixed16(c.raw), c.v16) << c.v16;
        EXPECT_EQ(kx5c_ToFixed16(c.raw), c.v16) << c.v16;
        EXPECT_EQ(KXFixedFromFIXED(c.win), c.raw) << c.v16;
        EXPECT_EQ(kx5c_FromFIXED(c.win), c.raw) << c.v16;
    }
    // The 16 fraction bits below 16.16 are dropped toward minus infinity.
    EXPECT_EQ(KXFixedToFixed16((Fixed(1) << 16) - 1), 0);
    EXPECT_EQ(KXFixedToFixed16(-1), -1);
    EXPECT_EQ(kx5c_ToFixed16(-1), -1);
}

TEST(FixedHelpers, DoublesToTheNearestFixed) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double d;
        Fixed raw;
    } cases[] = {
        {0.0, 0},
        {1.0, kOne},
        {-1.0, -kOne},
        {0.5, kHalf},
        {-2.5, -2 * kOne - kHalf},
        {0.1, 0x1999999A},                        // 429496729.6 rounds up
        {-0.1, -0x1999999A},
        {1.0 / 3.0, 0x55555555},                  // 1431655765.33 rounds down
        {std::ldexp(1.0, -33), 1},                // half a unit: away from zero
        {-std::ldexp(1.0, -33), -1},
        {std::ldexp(1.0, -34), 0},                // a quarter unit
        {3.14159265358979, 0x3243F6A89},          // π to the nearest (the library's π is ...88)
        {2147483647.0, Fixed(INT32_MAX) << 32},
        {2147483648.0, INT64_MAX},                // out of range: saturated
        {-2147483648.0, INT64_MIN},
        {1e300, INT64_MAX},
        {-1e300, INT64_MIN},
        {inf, INT64_MAX},
        {-inf, INT64_MIN},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KXFixedFromDouble(c.d), c.raw) << c.d;
        EXPECT_EQ(kx5c_FromDouble(c.d), c.raw) << c.d;
    }
}

TEST(FixedHelpers, FixedToDouble) {
    const struct {
        Fixed raw;
        double d;
    } cases[] = {
        {0, 0.0},
        {kOne, 1.0},
        {-kHalf, -0.5},
        {1, std::ldexp(1.0, -32)},
        {0x55550000, 21845.0 / 65536.0},          // FixedDiv(1, 3): exact as a double
        {(Fixed(1) << 53) - 1, std::ldexp(1.0, 21) - std::ldexp(1.0, -32)},
        {INT64_MIN, -2147483648.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KXFixedToDouble(c.raw), c.d) << c.raw;
        EXPECT_EQ(kx5c_ToDouble(c.raw), c.d) << c.raw;
        // Exact doubles come back as the same Fixed.
        EXPECT_EQ(KXFixedFromDouble(KXFixedToDouble(c.raw)), c.raw) << c.raw;
    }
}

}  // namespace
