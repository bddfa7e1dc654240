// The stroke canvas's direct pieces against the fill pipeline, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "brushes/SolidBrush.h"
#include "geometry/Curves.h"
#include "geometry/Path.h"
#include "graphics/Graphics.h"
#include "raster/Pen.h"
#include "raster/RasterTestSupport.h"
#include "raster/StrokeCanvas.h"
#include "raster/Stroker.h"

namespace kx5 {
namespace {

using Surface = test::WhiteSurface;

// Raw Fixed coordinates mostly on a 40 x 30 surface, some far off it, some sharing a y or
// differing in y by less than 2^-16, so that sides without edges and spans under half a pixel
// come up.
struct Coordinates {
    // The tests also draw from this generator directly for counts and colours, so the order of all
    // draws decides each trial; adding or moving one changes every later shape for the same seed.
    std::mt19937_64 rng;
    explicit Coordinates(uint64_t seed) : rng(seed) {}
    // Draws a whole part from -8 to extent + 7, then all 32 fraction bits. For extent 40, rng() %
    // 56 gives 0 to 55, so results run from -8 to just under 48 and reach past both borders.
    Fixed Any(int32_t extent) {
        const int64_t whole = int64_t(rng() % uint64_t(extent + 16)) - 8;
        return FixedFromInt(int32_t(whole)) + Fixed(rng() & 0xFFFFFFFF);
    }
    // Cases 0 to 2 each come up about one time in eight. Case 1 adds at most 0xFFFF raw units, so
    // a difference shifted right by 16 is 0; case 2 stretches x to between -8000 and 48000.
    FixedPoint Next(const FixedPoint& previous) {
        switch (rng() % 8) {
            case 0: return {Any(40), previous.y};
            case 1: return {Any(40), previous.y + Fixed(rng() % 0x10000)};
            case 2: return {Any(40) * 1000, Any(30)};
            default: return {Any(40), Any(30)};
        }
    }
};

TEST(StrokeCanvas, DirectPolygonsPaintWhatTheFillPaints) {
    Coordinates c(77);
    for (int trial = 0; trial < 4000; ++trial) {
        const int32_t count = 3 + int32_t(c.rng() % 6);
        std::vector<FixedPoint> points{{c.Any(40), c.Any(30)}};
        while (int32_t(points.size()) < count) points.push_back(c.Next(points.back()));
        // Periods 3 and 2 share no factor, so any six consecutive trials pair both roundings with
        // both row orders.
        const bool floor = trial % 3 == 0;
        const int32_t height = trial % 2 ? 30 : -30;
        SolidBrush brush(0xFF000000 | uint32_t(c.rng() & 0xFFFFFF));
        Surface direct(40, height), reference(40, height);

        Graphics fresh(&direct.bitmap);
        const IntRect one{0, 0, 1, 1};
        IntRect cacheRect;
        Bitmap* cache = nullptr;
        ASSERT_EQ(brush.Prepare(&fresh, &one, &cacheRect, &cache), Ok);
        // The pattern is built from the cache's first row while the brush is still prepared,
        // before Release hands the cache back.
        const PixelPattern24 pattern(cache->Row(0));
        brush.Release(cache);
        // A refusal stops the test here, so it is not mistaken for a difference in pixels.
        ASSERT_TRUE(PaintPolygon24(&direct.bitmap, points.data(), count, floor, pattern));

        const IntRect area{0, 0, 40, 30};
        const int32_t origin[2] = {0, 0};
        ASSERT_EQ(reference.bitmap.FillPolygons(&brush, points.data(), &count, 1, &area, origin,
                                                floor ? 2 : 0),
                  Ok);
        // The comparison covers raw rows, padding included, which is why both surfaces take the
        // same height sign.
        ASSERT_TRUE(direct == reference) << trial;
    }
}

TEST(StrokeCanvas, PolygonsBeyondItsReachAreLeftToThePipeline) {
    Surface s(8, 8);
    const PixelPattern24 pattern(s.bitmap.Row(0));
    // One point over the limit, all at the origin, leaves the count as the reason to refuse.
    std::vector<FixedPoint> many(kDirectPolygonPoints + 1, FixedPoint{0, 0});
    EXPECT_FALSE(PaintPolygon24(&s.bitmap, many.data(), int32_t(many.size()), false, pattern));
    // Three points pass the count limit. Raw 2^32 shifted by 31 sets just the sign bit, so the
    // middle y is -2^31, the lowest Fixed.
    const FixedPoint far[3] = {{0, 0}, {FixedFromInt(4), FixedFromInt(1) << 31}, {FixedFromInt(4), 0}};
    EXPECT_FALSE(PaintPolygon24(&s.bitmap, far, 3, false, pattern));
}

// Random strokes through both ways: solid and dashed, every join, round and anchor caps, thin
// and wide pens, with and without a world transform.
TEST(StrokeCanvas, StrokesPaintWhatThePiecesFilledOneByOnePaint) {
    std::mt19937_64 rng(4242);
    auto coordinate = [&](int32_t extent) {
        return FixedFromInt(int32_t(rng() % uint64_t(extent + 20)) - 10) + Fixed(rng() & 0xFFFF0000);
    };
    const int32_t joins[] = {LineJoinMiter, LineJoinBevel, LineJoinRound, LineJoinMiterClipped};
    const int32_t caps[] = {LineCapFlat, LineCapSquare, LineCapRound, LineCapTriangle,
                            LineCapRoundAnchor, LineCapArrowAnchor};
    const int32_t dashCaps[] = {DashCapFlat, DashCapRound, DashCapTriangle};
    for (int trial = 0; trial < 600; ++trial) {
        const Fixed width = FixedFromInt(int32_t(rng() % 12)) + Fixed(rng() & 0xFFFF0000);
        Pen* pen = Pen::CreateWithColour(0xFF000000 | uint32_t(rng() & 0xFFFFFF), width);
        ASSERT_NE(pen, nullptr);
        pen->lineJoin = joins[rng() % 4];
        pen->startCap = caps[rng() % 6];
        pen->endCap = caps[rng() % 6];
        if (rng() % 2) {
            // Gives 1 to 4, the GDI+ preset dash styles; 0 would be solid.
            ASSERT_EQ(pen->SetDashStyle(int32_t(1 + rng() % 4)), Ok);
            pen->dashCap = dashCaps[rng() % 3];
        }
        Path path(FillModeAlternate);
        if (rng() % 3 == 0) {
            ASSERT_EQ(AddEllipse(path, coordinate(60), coordinate(50), coordinate(60),
                                 coordinate(50)),
                      Ok);
        } else {
            std::vector<FixedPoint> points;
            for (int i = 0, n = 2 + int(rng() % 8); i < n; ++i) {
                points.push_back({coordinate(80), coordinate(60)});
            }
            ASSERT_EQ(path.AddLines(points.data(), int32_t(points.size())), Ok);
            if (rng() % 2) {
                ASSERT_EQ(path.CloseFigure(), Ok);
            }
        }
        const int32_t height = trial % 2 ? 60 : -60;
        Surface direct(80, height), reference(80, height);
        Graphics g1(&direct.bitmap), g2(&reference.bitmap);
        // Multiples of 4 are even, so the transform always meets height -60.
        if (trial % 4 == 0) {
            // The determinant is at least 1, since the off-diagonal terms have opposite signs or
            // are zero, so the matrix stays invertible.
            const Matrix world(FixedFromInt(1) + Fixed(rng() & 0x7FFFFFFF), Fixed(rng() & 0x3FFFFFFF),
                               -Fixed(rng() & 0x3FFFFFFF), kFixedOne, FixedFromInt(3), -FixedFromInt(2));
            g1.worldTransform = world;
            g2.worldTransform = world;
        }
        g1.roundingMode = g2.roundingMode = trial % 5 == 0 ? 2 : 0;
        // The two statuses need only agree, and EXPECT lets a failing trial still reach Delete.
        EXPECT_EQ(StrokePath(&g1, pen, &path), StrokePathByFills(&g2, pen, &path));
        EXPECT_TRUE(direct == reference) << trial;
        Delete(pen);
    }
}

}  // namespace
}  // namespace kx5
