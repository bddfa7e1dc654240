#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "brushes/SolidBrush.h"
#include "foundation/Memory.h"
#include "geometry/Matrix.h"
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

// Whichever allocation fails, the fill is OutOfMemory and draws nothing; a later countdown
// succeeds. A path with a curve is flattened from a copy (three blocks at least); a long polygon
// under a transform has its points moved into a block; a short straight one under the identity
// is filled from its own arrays, so only the brush's cache can fail.
TEST(FillPath, FailuresOfTheCopyAreOutOfMemoryAndDrawNothing) {
    Path* curved = Polygon({{F(2), F(2)}, {F(10), F(2)}, {F(10), F(10)}});
    const FixedPoint bezier[3] = {{F(11), F(6)}, {F(6), F(12)}, {F(2), F(9)}};
    ASSERT_EQ(curved->AddRun(bezier, 3, kPointBezier, kPointBezier, false, true), Ok);
    std::vector<FixedPoint> many;
    for (int i = 0; i < 100; ++i) many.push_back({F(2 + (i % 2) * 0.01), F(2 + i * 0.08)});
    many.push_back({F(10), F(10)});
    many.push_back({F(10), F(2)});
    Path* longPolygon = Polygon(many);
    Path* triangle = Polygon({{F(2), F(2)}, {F(10), F(2)}, {F(10), F(10)}});
    Matrix shifted;
    shifted.Translate(F(0.5), F(0.25), MatrixOrderAppend);
    const struct {
        Path* path;
        bool transformed;
        long failures;
    } cases[] = {{curved, false, 3}, {longPolygon, true, 1}, {triangle, false, 0}};
    for (const auto& c : cases) {
        long countdown = 0;
        for (;; ++countdown) {
            ASSERT_LT(countdown, 50);
            Target t(16, 16);
            if (c.transformed) t.g->worldTransform = shifted;
            SolidBrush brush(kInk);
            SetAllocationFailureCountdown(countdown);
            const GpStatus status = FillPathOnGraphics(t.g, &brush, c.path);
            SetAllocationFailureCountdown(-1);
            if (status == Ok) {
                EXPECT_TRUE(t.Inked(5, 4)) << countdown;
                break;
            }
            EXPECT_EQ(status, OutOfMemory) << countdown;
            EXPECT_FALSE(t.Inked(5, 4)) << countdown;
        }
        EXPECT_GE(countdown, c.failures);
    }
    Delete(curved);
    Delete(longPolygon);
    Delete(triangle);
}

// Paths without curves skip the flattened copy: under the identity the path's own arrays are
// filled, under other transforms its points moved. Both must give the copy's pixels, byte for
// byte: random figures (open and closed, empty ones between), transforms, rounding modes.
TEST(FillPath, StraightPathsFillLikeTheirFlattenedCopies) {
    std::mt19937 rng(4242);
    auto coordinate = [&](int32_t range) {
        return Fixed(int64_t(rng() % (uint64_t(range) << 20)) << 12) - FixedFromInt(4);
    };
    for (int trial = 0; trial < 2000; ++trial) {
        const int kind = int(rng() % 4);
        const FixedPoint offset =
            kind == 1 ? FixedPoint{F(double(rng() % 200) - 100), F(80)} : FixedPoint{0, 0};
        Path* path = Path::Create(FillModeAlternate);
        const int figures = 1 + int(rng() % 4);
        for (int f = 0; f < figures; ++f) {
            std::vector<FixedPoint> points;
            const int n = 1 + int(rng() % (trial % 10 == 0 ? 90 : 7));
            for (int k = 0; k < n; ++k) {
                points.push_back({coordinate(40) + offset.x, coordinate(32) + offset.y});
            }
            if (rng() % 3 == 0) {
                ASSERT_EQ(path->AddLines(points.data(), n), Ok);
                ASSERT_EQ(path->StartFigure(), Ok);
            } else {
                ASSERT_EQ(path->AddPolygon(points.data(), n), Ok);
            }
        }
        Matrix world;
        switch (kind) {
            case 0:
                break;
            case 1:  // shapes far off the surface moved back onto it
                world.Translate(-offset.x + coordinate(6), -offset.y + coordinate(6),
                                MatrixOrderAppend);
                break;
            case 2:
                world.Rotate(F(double(rng() % 360)), MatrixOrderAppend);
                world.Translate(F(16), F(16), MatrixOrderAppend);
                break;
            default:
                world.Scale(F(0.5 + (rng() % 8) * 0.25), F(0.75), MatrixOrderAppend);
                break;
        }
        const int32_t rounding = int32_t(rng() % 5);
        Target fast(40, 32), reference(40, 32);
        for (Target* t : {&fast, &reference}) {
            t->g->worldTransform = world;
            t->g->roundingMode = rounding;
        }
        SolidBrush brush(kInk), referenceBrush(kInk);
        ASSERT_EQ(FillPathOnGraphics(fast.g, &brush, path), Ok);
        ASSERT_EQ(FillPathFlattened(reference.g, &referenceBrush, path), Ok);
        const size_t bytes = size_t(fast.bitmap.stride) * size_t(fast.bitmap.height);
        ASSERT_EQ(memcmp(fast.bitmap.bits, reference.bitmap.bits, bytes), 0) << trial;
        Delete(path);
    }
}

}  // namespace
}  // namespace kx5
