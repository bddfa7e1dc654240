#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "brushes/SolidBrush.h"
#include "foundation/Memory.h"
#include "geometry/Path.h"
#include "graphics/FillPath.h"
#include "graphics/Graphics.h"
#include "graphics/GraphicsTestSupport.h"
#include "raster/RasterTestSupport.h"
#include "surfaces/Bitmap.h"

namespace kx5 {
namespace {

using test::F;

constexpr ARGB kWhite = 0xFFFFFFFF, kInk = 0xFF3060C0;

using Target = test::WhiteTarget;

Path* Polygon(const std::vector<FixedPoint>& points) {
    Path* path = Path::Create(FillModeAlternate);
    EXPECT_EQ(path->AddPolygon(points.data(), int32_t(points.size())), Ok);
    return path;
}

TEST(FillPath, ShapesReachingFarOffTheSurfaceGetTheFullWalksPixels) {
    // A window on shapes that reach far above and left of it, against the same shapes moved by
    // whole pixels into a surface that holds them entirely, where no row is skipped, no span is
    // cut and the brush's cache covers the whole shape.
    constexpr int32_t kShift = 1500, kBig = 3200, kW = 120, kH = 90;
    std::mt19937 rng(31337);
    Target big(kBig, kBig);
    for (int trial = 0; trial < 30; ++trial) {
        std::vector<FixedPoint> far, moved;
        const int n = 3 + int(rng() % 12);
        for (int k = 0; k < n; ++k) {
            const Fixed x = F(-1500) + Fixed(rng() % uint64_t(F(1700)));
            const Fixed y = F(-1500) + Fixed(rng() % uint64_t(F(1700)));
            far.push_back({x, y});
            moved.push_back({x + FixedFromInt(kShift), y + FixedFromInt(kShift)});
        }
        Target window(kW, kH);
        SolidBrush brush(kInk), bigBrush(kInk);
        Path* path = Polygon(far);
        Path* bigPath = Polygon(moved);
        ASSERT_EQ(FillPathOnGraphics(window.g, &brush, path), Ok);
        test::FillAll(big.bitmap, kWhite);
        ASSERT_EQ(FillPathOnGraphics(big.g, &bigBrush, bigPath), Ok);
        EXPECT_LE(brush.cacheRect.width, kW);  // the cache may be gone: over the budget
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                ASSERT_EQ(window.Inked(x, y), big.Inked(x + kShift, y + kShift))
                    << "trial " << trial << " at " << x << "," << y;
            }
        }
        Delete(path);
        Delete(bigPath);
    }
}

TEST(FillPath, AStrokeInProgressDrawsIntoItsOwnCopy) {
    // With targetIsCopy set the fill goes to the current target and leaves it in place.
    Target t(16, 16), copy(16, 16);
    SolidBrush brush(kInk);
    Path* path = Polygon({{F(2), F(2)}, {F(10), F(2)}, {F(10), F(10)}, {F(2), F(10)}});
    t.g->target = &copy.bitmap;
    t.g->targetIsCopy = true;
    ASSERT_EQ(FillPathOnGraphics(t.g, &brush, path), Ok);
    EXPECT_TRUE(copy.Inked(5, 5));
    EXPECT_FALSE(t.Inked(5, 5));
    EXPECT_EQ(t.g->target, &copy.bitmap);
    EXPECT_TRUE(t.g->targetIsCopy);
    Delete(path);
}

TEST(FillPath, FailuresOfTheCopyAreOutOfMemoryAndDrawNothing) {
    Target t(16, 16);
    SolidBrush brush(kInk);
    Path* path = Polygon({{F(2), F(2)}, {F(10), F(2)}, {F(10), F(10)}});
    for (long countdown = 0; countdown < 3; ++countdown) {
        SetAllocationFailureCountdown(countdown);
        const GpStatus status = FillPathOnGraphics(t.g, &brush, path);
        SetAllocationFailureCountdown(-1);
        EXPECT_EQ(status, OutOfMemory) << countdown;
        EXPECT_FALSE(t.Inked(5, 4)) << countdown;
    }
    Delete(path);
}

}  // namespace
}  // namespace kx5
