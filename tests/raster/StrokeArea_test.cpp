// The stroke's area against what its pieces paint: random strokes under translations, scales
// and rotations, culled on a screen (which shows only what reaches the device) and drawn
// without the cull into memory, pixel for pixel.
#include "raster/StrokeArea.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "api/Handles.h"
#include "geometry/Curves.h"
#include "geometry/Path.h"
#include "graphics/Graphics.h"
#include "raster/Pen.h"
#include "raster/RasterTestSupport.h"
#include "raster/StrokeTestSupport.h"
#include "raster/Stroker.h"

namespace kx5 {
namespace {

using Surface = test::WhiteSurface;
constexpr int32_t kWidth = 64, kHeight = 48;

struct Started {
    Started() { EXPECT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok); }
    ~Started() { KXGdiplusShutdown(0); }
};

struct RandomStroke {
    std::mt19937_64 rng;
    explicit RandomStroke(uint64_t seed) : rng(seed) {}

    Fixed Between(double low, double high) {
        const double t = double(rng() % 100000) / 100000.0;
        return test::FixD(low + t * (high - low));
    }
    template <class T, size_t n>
    T Pick(const T (&values)[n]) {
        return values[rng() % n];
    }

    Pen* MakePen() {
        const double widths[] = {0, 0.5, 1, 1.5, 2, 3, 5, 8, 12, 17};
        Pen* pen = Pen::CreateWithColour(0xFF000000 | uint32_t(rng() & 0x7F7F7F), 0);
        if (!pen) return nullptr;
        pen->width = test::FixD(Pick(widths)) + (rng() % 2 ? Between(0, 1) : 0);
        const int32_t joins[] = {LineJoinMiter, LineJoinBevel, LineJoinRound,
                                 LineJoinMiterClipped};
        const int32_t caps[] = {LineCapFlat,         LineCapSquare,        LineCapRound,
                                LineCapTriangle,     LineCapSquareAnchor,  LineCapRoundAnchor,
                                LineCapDiamondAnchor, LineCapArrowAnchor};
        const int32_t dashCaps[] = {DashCapFlat, DashCapRound, DashCapTriangle};
        pen->lineJoin = Pick(joins);
        pen->startCap = Pick(caps);
        pen->endCap = Pick(caps);
        pen->miterLimit = Between(0.5, 12);
        if (rng() % 3 == 0) {
            EXPECT_EQ(pen->SetDashStyle(int32_t(1 + rng() % 4)), Ok);
            pen->dashCap = Pick(dashCaps);
        }
        if (rng() % 4 == 0) {
            const Fixed stripes[4] = {0, Between(0.1, 0.4), Between(0.5, 0.8), kFixedOne};
            EXPECT_EQ(pen->SetCompoundArray(stripes, 4), Ok);
        }
        return pen;
    }

    // Mostly about the surface, often beyond its edges, sometimes far off.
    FixedPoint Point() { return {Between(-70, 130), Between(-60, 110)}; }

    void MakePath(Path* path) {
        switch (rng() % 4) {
            case 0:
                EXPECT_EQ(AddEllipse(*path, Between(-60, 100), Between(-50, 80), Between(1, 60),
                                     Between(1, 50)),
                          Ok);
                break;
            case 1: {
                const FixedPoint p = Point(), q = Point(), r = Point(), s = Point();
                EXPECT_EQ(AddBezier(*path, p, q, r, s), Ok);
                break;
            }
            default: {
                std::vector<FixedPoint> points{Point()};
                for (int i = 0, n = 1 + int(rng() % 5); i < n; ++i) {
                    // Short steps as well as long ones, so that turns come sharp and mild.
                    const FixedPoint& last = points.back();
                    points.push_back(rng() % 2 ? Point()
                                               : FixedPoint{last.x + Between(-12, 12),
                                                            last.y + Between(-12, 12)});
                }
                EXPECT_EQ(path->AddLines(points.data(), int32_t(points.size())), Ok);
                if (rng() % 3 == 0) {
                    EXPECT_EQ(path->CloseFigure(), Ok);
                }
            }
        }
    }

    Matrix MakeWorld() {
        Matrix world;
        if (rng() % 5 == 0) return world;
        if (rng() % 2) world.Scale(Between(0.2, 3), Between(0.2, 3), MatrixOrderAppend);
        if (rng() % 2) world.Rotate(Between(-180, 180), MatrixOrderAppend);
        world.Translate(Between(-90, 90), Between(-90, 90), MatrixOrderAppend);
        return world;
    }
};

// The screen's pixels against a memory surface, as 0x00BBGGRR.
bool SameAsScreen(HDC screen, const Surface& s) {
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            const ARGB c = s.at(x, y);
            if (KXGetPixel(screen, x, y) != RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF)) {
                return false;
            }
        }
    }
    return true;
}

TEST(StrokeArea, CulledStrokesWouldHaveDrawnNothingAndTheDeviceGetsTheRest) {
    Started library;
    ASSERT_TRUE(KXCreateDisplay(kWidth, kHeight, 24, 96));
    HDC screen = KXGetDC(nullptr);
    GpGraphics* handle = nullptr;
    ASSERT_EQ(KXGdipCreateFromHDC(screen, nullptr, &handle), Ok);
    Graphics* onScreen = static_cast<Graphics*>(ToObject(handle));

    RandomStroke random(20240611);
    int culled = 0, drawn = 0, unbounded = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        Pen* pen = random.MakePen();
        ASSERT_NE(pen, nullptr);
        Path path(FillModeAlternate);
        random.MakePath(&path);
        const Matrix world = random.MakeWorld();

        ASSERT_EQ(KXGdipGraphicsClear(handle, 0xFFFFFFFF), Ok);
        onScreen->worldTransform = world;
        Surface memory(kWidth, -kHeight);
        Graphics inMemory(&memory.bitmap);
        inMemory.worldTransform = world;
        ASSERT_EQ(StrokePath(onScreen, pen, &path), Ok) << trial;
        ASSERT_EQ(StrokePathUnculled(&inMemory, pen, &path), Ok) << trial;
        ASSERT_TRUE(SameAsScreen(screen, memory)) << trial;

        Fixed reach;
        IntRect area, visible;
        const bool bounded = PenReach(*pen, PathHasCorners(path), &reach) &&
                             StrokeArea(path.bounds, reach, world, &area);
        const bool blank = memory.Painted() == std::vector<uint8_t>(kWidth * kHeight, 0);
        if (!bounded) {
            ++unbounded;
        } else if (!IntersectRect(&visible, onScreen->updateRect, area)) {
            ++culled;
            EXPECT_TRUE(blank) << trial;
        }
        drawn += !blank;
        Delete(pen);
    }
    // The cases are spread: strokes on the surface, strokes the area leaves out, and strokes
    // whose corners have no bound.
    EXPECT_GT(drawn, 800);
    EXPECT_GT(culled, 500);
    EXPECT_GT(unbounded, 500);
    KXGdipDeleteGraphics(handle);
    KXReleaseDC(nullptr, screen);
}

// A spike cut by the Miter join reaches far behind its corner: its stroke has no area, and the
// part of the cut that lands on the surface is drawn though the path and its width are off it.
TEST(StrokeArea, ASharpMiterCutBehindItsCornerIsDrawn) {
    test::Canvas c(160, 60);
    test::TestPen pen(10);
    const FixedPoint spike[3] = {
        {test::FixI(230), test::FixI(30)}, {test::FixI(250), test::FixI(30)},
        {test::FixI(230), test::FixI(31)}};
    ASSERT_EQ(KXGdipDrawLines(c.g, pen, spike, 3), Ok);
    EXPECT_GT(c.Count(), 0);
    EXPECT_TRUE(c.Painted(159, 30));
    Pen* same = Pen::CreateWithColour(0xFF000000, test::FixI(10));
    Fixed reach;
    EXPECT_FALSE(PenReach(*same, true, &reach));
    // Without a turn (one segment) the same pen has one.
    EXPECT_TRUE(PenReach(*same, false, &reach));
    EXPECT_EQ(reach, test::FixI(34));
    Delete(same);
}

}  // namespace
}  // namespace kx5
