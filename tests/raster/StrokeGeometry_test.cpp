#include "raster/StrokeGeometry.h"

#include <gtest/gtest.h>

#include "raster/StrokeTestSupport.h"

namespace kx5 {
namespace {

using test::FixD;
using test::FixI;

TEST(StrokeGeometry, HalfWidthNormalPassesThroughSixteenBitDivision) {
    // k = 10 / 200 keeps 16 fraction bits (3276 / 65536), so the half width is 4.99878.
    const FixedPoint n = SegmentNormal(FixI(10), {0, 0}, {FixI(100), 0});
    EXPECT_EQ(n.x, 0);
    EXPECT_EQ(n.y, Fixed(100 * 3276) << 16);
    EXPECT_NEAR(test::Real(n.y), 4.9988, 1e-4);
    // Reversing the segment turns the normal round.
    const FixedPoint r = SegmentNormal(FixI(10), {FixI(100), 0}, {0, 0});
    EXPECT_EQ(r.y, -n.y);
}

TEST(StrokeGeometry, UnitVectorsGoThroughTheReciprocalOfTheLength) {
    // 1 / 100 is 655 / 65536: a hundred-pixel direction comes out at 0.99945.
    EXPECT_EQ(UnitDirection({FixI(100), 0}, {0, 0}).x, -(Fixed(65500) << 16));
    // Powers of two divide exactly.
    const FixedPoint u = UnitDirection({0, 0}, {0, FixI(128)});
    EXPECT_EQ(u.x, 0);
    EXPECT_EQ(u.y, KX5_FIXED_ONE);
    EXPECT_EQ(UnitVector({0, 0}).x, 0);
}

TEST(StrokeGeometry, IntersectLines) {
    struct Case {
        FixedPoint a0, a1, b0, b1;
        int found;
        double x, y;
    } cases[] = {
        // Slanted lines through (10, 10).
        {{0, 0}, {FixI(20), FixI(20)}, {0, FixI(20)}, {FixI(20), 0}, 1, 10, 10},
        // A vertical (x differing by less than 0.01), then B vertical.
        {{FixI(5), 0}, {FixI(5) + 0x1000000, FixI(9)}, {0, 0}, {FixI(10), FixI(10)}, 1, 5, 5},
        {{0, FixI(4)}, {FixI(8), FixI(4)}, {FixI(3), 0}, {FixI(3), FixI(9)}, 1, 3, 4},
        // Parallel: both vertical, or equal slopes.
        {{FixI(1), 0}, {FixI(1), FixI(5)}, {FixI(2), 0}, {FixI(2), FixI(5)}, 0, 0, 0},
        {{0, 0}, {FixI(4), FixI(2)}, {0, FixI(3)}, {FixI(8), FixI(7)}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        FixedPoint out = {FixI(-77), FixI(-77)};
        ASSERT_EQ(IntersectLines(c.a0, c.a1, c.b0, c.b1, &out), c.found);
        if (c.found) {
            EXPECT_NEAR(test::Real(out.x), c.x, 1e-3);
            EXPECT_NEAR(test::Real(out.y), c.y, 1e-3);
        } else {
            EXPECT_EQ(out.x, FixI(-77));
        }
    }
}

TEST(StrokeGeometry, DegreesFromRadiansTakePiAsFiveDigits) {
    // 205881 / 65536 = 3.14154: a quarter turn comes out 0.003 degrees large.
    EXPECT_NEAR(test::Real(DegreesFromRadians(kFixedHalfPi)), 90.0028, 1e-4);
    EXPECT_NEAR(test::Real(DegreesFromRadians(-kFixedPi)), -180.0056, 1e-4);
}

}  // namespace
}  // namespace kx5
