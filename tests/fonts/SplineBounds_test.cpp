// SplineBounds against PointBounds, the point-by-point bounds it stands in for.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fonts/QuadraticSpline.h"

namespace kx5 {
namespace {

void ExpectSame(const std::vector<FixedPoint>& pts, const char* where) {
    const IntRect fast = SplineBounds(pts.data(), uint32_t(pts.size()));
    const IntRect general = PointBounds(pts.data(), uint32_t(pts.size()));
    ASSERT_EQ(fast.x, general.x) << where;
    ASSERT_EQ(fast.y, general.y) << where;
    ASSERT_EQ(fast.width, general.width) << where;
    ASSERT_EQ(fast.height, general.height) << where;
}

// Random point sets of glyph size, on whole pixels, near the ends of the Fixed range and at
// the top of int32 where a ceiling wraps.
TEST(SplineBounds, EqualsPointBoundsOnRandomPoints) {
    std::mt19937_64 rng(2026);
    const Fixed kTop = Fixed(uint64_t(INT32_MAX) << 32);
    for (int round = 0; round < 4000; ++round) {
        const int kind = round % 4;
        std::vector<FixedPoint> pts(1 + rng() % 40);
        for (FixedPoint& p : pts) {
            Fixed v[2];
            for (Fixed& c : v) {
                const uint64_t r = rng();
                switch (kind) {
                    case 0:  // pixels of a glyph, any fraction
                        c = Fixed(int64_t(r % (uint64_t(200) << 32)) - (Fixed(100) << 32));
                        break;
                    case 1:  // whole pixels and halves
                        c = Fixed(int64_t(r % 64) - 32) << 31;
                        break;
                    case 2:  // anything
                        c = Fixed(r);
                        break;
                    default:  // close to the top and the bottom of the range
                        c = (r & 1) ? kTop - Fixed(1) + Fixed((r >> 1) % 3) * (Fixed(1) << 31)
                                    : INT64_MIN + Fixed((r >> 1) % (uint64_t(3) << 32));
                        break;
                }
            }
            p = {v[0], v[1]};
        }
        ExpectSame(pts, "random");
    }
}

TEST(SplineBounds, EqualsPointBoundsAtTheEdgesOfTheRange) {
    const Fixed kTop = Fixed(uint64_t(INT32_MAX) << 32);
    const Fixed cases[][4] = {
        {0, 0, 0, 0},
        {Fixed(3) << 31, -(Fixed(3) << 31), Fixed(5) << 32, Fixed(1)},
        {kTop, kTop, kTop - 1, 0},
        {kTop + 1, 0, kTop, Fixed(7) << 32},  // one ceiling wraps: PointBounds decides
        {INT64_MAX, INT64_MIN, 0, INT64_MAX},
        {INT64_MIN, INT64_MIN, INT64_MIN + 1, INT64_MIN},
    };
    for (const auto& c : cases) ExpectSame({{c[0], c[1]}, {c[2], c[3]}}, "edge");
    // The largest x's ceiling wraps to the bottom of int32: the widest is then the next one.
    ExpectSame({{0, 0}, {Fixed(5) << 32, 0}, {kTop + 1, 0}}, "wrapped x");
    ExpectSame({{0, 0}, {0, Fixed(5) << 32}, {0, kTop + 1}}, "wrapped y");
}

}  // namespace
}  // namespace kx5
