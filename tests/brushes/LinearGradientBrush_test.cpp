/*
 * Checks linear gradient brushes by preparing their cached tile of pixels, examining it, and
 * comparing filled canvases with that tile repeated at its period. A gradient with a horizontal
 * part is cached as a single row that shifts from line to line; a vertical one is cached as rows
 * 64 pixels wide. Prepared must be called again after a setting or the world transform changes,
 * because the tile depends on both. Further tests cover blends, gamma, clones, vectors without a
 * usable length, coordinates at the ends of the range and failing allocations. Those last ones arm
 * a shared countdown and reset it to -1 before checking results.
 */
#include "brushes/LinearGradientBrush.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "api/Handles.h"
#include "brushes/BrushTestSupport.h"
#include "brushes/GammaTable.h"
#include "foundation/Memory.h"
#include "surfaces/Bitmap.h"

namespace kx5 {
namespace {

using brushtest::AsBrush;
using brushtest::Canvas;
using brushtest::Channel;
using brushtest::Whole;

constexpr ARGB kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

// Owns one gradient brush for a scope, built either from two points or from a rectangle and a
// mode. The two kinds are not interchangeable in tests, since the flip wrap modes act only on the
// rectangle kind.
struct Gradient {
    GpLineGradient* handle = nullptr;
    Gradient(int x1, int y1, int x2, int y2, ARGB c1 = kRed, ARGB c2 = kBlue) {
        const GpPoint p1{x1, y1}, p2{x2, y2};
        EXPECT_EQ(KXGdipCreateLineBrushI(&p1, &p2, c1, c2, WrapModeTile, &handle), Ok);
    }
    Gradient(const GpRect& rect, int mode, ARGB c1 = kRed, ARGB c2 = kBlue) {
        EXPECT_EQ(KXGdipCreateLineBrushFromRectI(&rect, c1, c2, mode, WrapModeTile, &handle), Ok);
    }
    ~Gradient() { KXGdipDeleteBrush(AsBrush(handle)); }
    GpBrush* brush() const { return AsBrush(handle); }
    LinearGradientBrush* object() const {
        return static_cast<LinearGradientBrush*>(ToObject(handle));
    }
};

// Prepares the brush on a canvas and hands back its cache (released again at once).
Bitmap* Prepared(Canvas& c, Gradient& gradient) {
    Graphics* g = static_cast<Graphics*>(ToObject(c.g));
    const IntRect area{0, 0, 1, 1};
    IntRect rect{};
    Bitmap* cache = nullptr;
    EXPECT_EQ(gradient.object()->Prepare(g, &area, &rect, &cache), Ok);
    if (cache) gradient.object()->Release(cache);
    return cache;
}

// Drops the alpha byte so that the result compares directly with a canvas pixel.
uint32_t CacheAt(Bitmap* cache, int x, int y) {
    ARGB p = 0;
    cache->GetPixel(x, y, &p);
    return p & 0xFFFFFF;
}

// The largest difference in a single channel, not the sum: 0x800080 against 0x7F0081 gives 1. A
// tolerance in the tests is therefore a limit per channel.
int Distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {0, 8, 16}) d = std::max(d, std::abs(Channel(a, shift) - Channel(b, shift)));
    return d;
}

TEST(LinearGradientBrush, HorizontalRampTilesEveryHundredPixels) {
    Canvas c(230, 3);
    Gradient gradient(0, 0, 100, 0);
    Bitmap* cache = Prepared(c, gradient);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->width, 100);
    EXPECT_EQ(cache->height, 1);
    EXPECT_EQ(CacheAt(cache, 0, 0), 0xFF0000u);
    EXPECT_LE(Distance(CacheAt(cache, 50, 0), 0x800080), 2);
    // The last cell is at 99/100, not at the end colour: about 2.5 of 255 levels are still missing
    // in blue and left over in red.
    EXPECT_LE(Distance(CacheAt(cache, 99, 0), 0x0000FF), 4);
    ASSERT_EQ(c.FillRect(gradient.brush(), 0, 0, 230, 3), Ok);
    EXPECT_EQ(c.At(100, 1), 0xFF0000u);
    // The ramp starts over without a blend between tiles: column 99 is nearly blue, column 100 is
    // red, and column 229 shows cell 29.
    for (int x = 0; x < 230; ++x) ASSERT_EQ(c.At(x, 2), CacheAt(cache, x % 100, 0)) << x;
}

TEST(LinearGradientBrush, ReversedPointsRunFromTheEndColour) {
    Canvas c(150, 2);
    Gradient gradient(100, 0, 0, 0);
    Bitmap* cache = Prepared(c, gradient);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->width, 100);
    // The tile is stored from left to right on the surface whichever way the vector points, so
    // with red at x = 100 and blue at x = 0 its first cell is blue.
    EXPECT_EQ(CacheAt(cache, 0, 0), 0x0000FFu);
    // The origin is the first point, at column 100. As that is a whole period away from column 0,
    // column 0 still shows cell 0.
    EXPECT_EQ(gradient.object()->origin.x, Whole(100));
    ASSERT_EQ(c.FillRect(gradient.brush(), 0, 0, 150, 2), Ok);
    EXPECT_EQ(c.At(0, 0), 0x0000FFu);
    EXPECT_LE(Distance(c.At(99, 0), 0xFF0000), 4);
    for (int x = 0; x < 150; ++x) ASSERT_EQ(c.At(x, 1), CacheAt(cache, x % 100, 0)) << x;
}

TEST(LinearGradientBrush, DiagonalPeriodIsTwoHundredAlongARow) {
    Canvas c(90, 70);
    Gradient gradient(0, 0, 100, 100);
    Bitmap* cache = Prepared(c, gradient);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->width, 200);
    ASSERT_EQ(c.FillRect(gradient.brush(), 0, 0, 90, 70), Ok);
    for (int y = 0; y < 70; ++y) {
        for (int x = 0; x < 90; ++x) {
            // The position along the vector is (100x + 100y) / 20000 = (x + y) / 200, so one row
            // down equals one column to the right and a single cached row serves the whole
            // surface. The largest sum here is 89 + 69 = 158, so this loop tests the slant and not
            // the wrap.
            ASSERT_EQ(c.At(x, y), CacheAt(cache, (x + y) % 200, 0)) << x << "," << y;
        }
    }
}

TEST(LinearGradientBrush, VerticalRampIsRowsOfSixtyFourColumns) {
    Canvas c(100, 120);
    Gradient gradient(0, 0, 0, 50);
    Bitmap* cache = Prepared(c, gradient);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->width, 64);
    EXPECT_EQ(cache->height, 50);
    ASSERT_EQ(c.FillRect(gradient.brush(), 0, 0, 100, 120), Ok);
    EXPECT_EQ(c.At(0, 50), 0xFF0000u);
    for (int y = 0; y < 120; ++y) {
        // Columns run past 63, so the sideways repeat of the tile is covered as well. Cell 0 can
        // stand for the whole row because a vertical ramp has one colour per row.
        for (int x = 0; x < 100; x += 7) {
            ASSERT_EQ(c.At(x, y), CacheAt(cache, 0, y % 50)) << x << "," << y;
        }
    }
}

TEST(LinearGradientBrush, TileFlipXMirrorsRectangleBrushesOnly) {
    Canvas c(8, 8);
    Gradient fromRect(GpRect{0, 0, 10, 40}, LinearGradientModeVertical);
    ASSERT_EQ(KXGdipSetLineWrapMode(fromRect.handle, WrapModeTileFlipX), Ok);
    Bitmap* cache = Prepared(c, fromRect);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->width, 64);
    // The mirrored half is stored in the tile too: 40 rows down the ramp and 40 rows back.
    EXPECT_EQ(cache->height, 80);
    EXPECT_EQ(CacheAt(cache, 0, 0), 0xFF0000u);
    EXPECT_EQ(CacheAt(cache, 0, 40), 0x0000FFu);
    for (int k = 0; k < 40; ++k) {
        // Row 40 is pure blue while row 39 is one step short of it. A step is 255 / 40, about 6.4
        // levels, so the limit of 8 allows for that offset of one row and little more.
        EXPECT_LE(Distance(CacheAt(cache, 0, 40 + k), CacheAt(cache, 0, 39 - k)), 8) << k;
    }
    EXPECT_LE(Distance(CacheAt(cache, 0, 79), 0xFF0000), 8);

    // The same length and wrap mode, but built from points: the tile keeps its 40 rows and gets no
    // mirrored half.
    Gradient fromPoints(0, 0, 0, 40);
    ASSERT_EQ(KXGdipSetLineWrapMode(fromPoints.handle, WrapModeTileFlipX), Ok);
    cache = Prepared(c, fromPoints);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->height, 40);
}

TEST(LinearGradientBrush, WrapModeOfTheCreatorsIsNotUsed) {
    const FixedPoint p1{0, 0}, p2{Whole(10), 0};
    GpLineGradient* brush = nullptr;
    // Asks for Clamp, yet the brush reports Tile. KXGdipSetLineWrapMode is what changes the mode
    // after creation.
    ASSERT_EQ(KXGdipCreateLineBrush(&p1, &p2, kRed, kBlue, WrapModeClamp, &brush), Ok);
    const LinearGradientBrush* object = static_cast<LinearGradientBrush*>(ToObject(brush));
    EXPECT_EQ(object->wrapMode, WrapModeTile);
    EXPECT_EQ(object->fromRect, 0);
    // The variable is used again for the next brush, so this one has to be deleted first.
    KXGdipDeleteBrush(AsBrush(brush));
    const FixedRect r{0, 0, Whole(10), Whole(10)};
    ASSERT_EQ(KXGdipCreateLineBrushFromRect(&r, kRed, kBlue, LinearGradientModeVertical,
                                            WrapModeTileFlipXY, &brush),
              Ok);
    object = static_cast<LinearGradientBrush*>(ToObject(brush));
    EXPECT_EQ(object->wrapMode, WrapModeTile);
    EXPECT_EQ(object->fromRect, 1);
    EXPECT_EQ(object->point2.y, Whole(10));
    KXGdipDeleteBrush(AsBrush(brush));
}

TEST(LinearGradientBrush, RectangleModesGiveTheirEndPoints) {
    // Horizontal runs from the left edge 10 to 10 + 30 = 40 at the top edge, vertical from the top
    // edge 20 to 20 + 40 = 60 at the left edge. Mode 7 is none of the four named ones and gives
    // the horizontal points.
    const struct {
        int mode;
        GpRect rect;
        Fixed x1, y1, x2, y2;
    } cases[] = {
        {LinearGradientModeHorizontal,
         {10, 20, 30, 40},
         Whole(10),
         Whole(20),
         Whole(40),
         Whole(20)},
        {LinearGradientModeVertical, {10, 20, 30, 40}, Whole(10), Whole(20), Whole(10), Whole(60)},
        {LinearGradientModeForwardDiagonal, {0, 0, 100, 100}, 0, 0, Whole(100), Whole(100)},
        {LinearGradientModeBackwardDiagonal, {0, 0, 100, 100}, Whole(100), 0, 0, Whole(100)},
        {7, {10, 20, 30, 40}, Whole(10), Whole(20), Whole(40), Whole(20)},
    };
    for (const auto& k : cases) {
        Gradient gradient(k.rect, k.mode);
        const LinearGradientBrush* b = gradient.object();
        EXPECT_EQ(b->point1.x, k.x1) << k.mode;
        EXPECT_EQ(b->point1.y, k.y1) << k.mode;
        EXPECT_EQ(b->point2.x, k.x2) << k.mode;
        EXPECT_EQ(b->point2.y, k.y2) << k.mode;
    }
    // A wide rectangle: point2 is the foot of the perpendicular, so lines of one colour run
    // along the other diagonal: (x2 - x1, y2 - y1) is parallel to (h, w).
    Gradient wide(GpRect{0, 0, 200, 50}, LinearGradientModeForwardDiagonal);
    // Fixed has 32 fractional bits, so dividing by 2^32 gives pixels.
    const double vx = double(wide.object()->point2.x) / 4294967296.0;
    const double vy = double(wide.object()->point2.y) / 4294967296.0;
    EXPECT_NEAR(vx * 200 - vy * 50, 0, 0.5);
    // For 200 x 50 this is 1000000 / 42500, about 23.5, and the parallel check above then puts vy
    // near 94.1. The far corner (200, 50) projects exactly onto that end point, so it gets the end
    // colour.
    EXPECT_NEAR(vx, 2.0 * 200 * 50 * 50 / (200 * 200 + 50 * 50), 0.1);
}

TEST(LinearGradientBrush, SetLineColorsReplacesAPresetBlend) {
    Gradient gradient(0, 0, 100, 0);
    const ARGB colours[5] = {kRed, 0xFF00FF00, kBlue, kBlack, kWhite};
    const Fixed positions[5] = {0, kFixedOne / 4, kFixedOne / 2, 3 * (kFixedOne / 4), kFixedOne};
    ASSERT_EQ(KXGdipSetLinePresetBlend(gradient.handle, colours, positions, 5), Ok);
    EXPECT_EQ(gradient.object()->blendCount, 5);
    Canvas c(4, 4);
    Bitmap* cache = Prepared(c, gradient);
    ASSERT_NE(cache, nullptr);
    // Each stop's colour is met exactly on the cell after the position is passed.
    EXPECT_EQ(CacheAt(cache, 0, 0), 0xFF0000u);
    EXPECT_EQ(CacheAt(cache, 26, 0), 0x00FF00u);
    EXPECT_EQ(CacheAt(cache, 51, 0), 0x0000FFu);
    EXPECT_EQ(CacheAt(cache, 76, 0), 0x000000u);
    // Cell 99 is close to the end of the last run, from black at 0.75 to white at 1.0, so it is
    // bright but not yet white.
    EXPECT_GT(Channel(CacheAt(cache, 99, 0), 8), 220);

    ASSERT_EQ(KXGdipSetLineColors(gradient.handle, 0xFF123456, 0xFF654321), Ok);
    const LinearGradientBrush* b = gradient.object();
    // Stops the test if the count is wrong, before the arrays are indexed. Setting two colours
    // also puts the positions back to 0 and 1.0, so nothing of the five stops remains.
    ASSERT_EQ(b->blendCount, 2);
    EXPECT_EQ(b->blendColors[0], 0xFF123456u);
    EXPECT_EQ(b->blendColors[1], 0xFF654321u);
    EXPECT_EQ(b->blendPositions[0], 0);
    EXPECT_EQ(b->blendPositions[1], kFixedOne);
    // The cache follows the new colours.
    cache = Prepared(c, gradient);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(CacheAt(cache, 0, 0), 0x123456u);
}

TEST(LinearGradientBrush, GammaCorrectionBrightensTheMiddle) {
    Canvas c(4, 4);
    Gradient gradient(0, 0, 100, 0, kBlack, kWhite);
    Bitmap* cache = Prepared(c, gradient);
    ASSERT_NE(cache, nullptr);
    const int plain = Channel(CacheAt(cache, 50, 0), 8);
    EXPECT_NEAR(plain, 128, 2);
    ASSERT_EQ(KXGdipSetLineGammaCorrection(gradient.handle, TRUE), Ok);
    cache = Prepared(c, gradient);
    ASSERT_NE(cache, nullptr);
    const uint32_t corrected = CacheAt(cache, 50, 0);
    // The halves are mixed as linear light and converted back, which lifts the middle: 255 *
    // 0.5^(1/2.2) is about 186, against 128 for the plain mix.
    EXPECT_NEAR(Channel(corrected, 8), 186, 2);
    // Grey has to stay grey, so the correction must treat the channels alike.
    EXPECT_EQ(Channel(corrected, 0), Channel(corrected, 16));
    EXPECT_EQ(CacheAt(cache, 0, 0), 0x000000u);
    ASSERT_EQ(KXGdipSetLineGammaCorrection(gradient.handle, FALSE), Ok);
    cache = Prepared(c, gradient);
    ASSERT_NE(cache, nullptr);
    // Switching the correction off must bring back the very same value, which shows that the flag
    // also counts as a change that rebuilds the tile.
    EXPECT_EQ(Channel(CacheAt(cache, 50, 0), 8), plain);
}

TEST(GammaTable, InverseGammaFindsAnEntryOfTheSameValue) {
    // The table never falls from one entry to the next, though neighbours may be equal. That order
    // is what gives a search by value a definite place to land.
    for (int i = 1; i < 256; ++i) EXPECT_LE(kGammaTable[i - 1], kGammaTable[i]) << i;
    EXPECT_EQ(InverseGamma(0), 0);
    for (int i = 0; i < 256; ++i) {
        const int found = InverseGamma(kGammaTable[i]);
        ASSERT_GE(found, 0);
        ASSERT_LE(found, 255);
        // Compares values and not indexes: where several entries hold the same value, the search
        // may return any of them.
        EXPECT_EQ(kGammaTable[found], kGammaTable[i]) << i;
    }
    // Values the table skips land next to where they would be.
    for (int v = 0; v < 256; ++v) {
        const int found = InverseGamma(v);
        // The range is asserted first because the result is used as an index right after.
        ASSERT_GE(found, 0);
        ASSERT_LE(found, 255);
        EXPECT_LE(std::abs(int(kGammaTable[found]) - v), 5) << v;
    }
    // Input outside 0 to 255 ends up at the nearest end of the table.
    EXPECT_EQ(InverseGamma(-5), 0);
    EXPECT_EQ(InverseGamma(300), 255);
}

TEST(LinearGradientBrush, CacheIsKeptUntilItsSettingsChange) {
    Canvas c(4, 4);
    Gradient gradient(0, 0, 40, 0);
    Bitmap* first = Prepared(c, gradient);
    // Nothing changed between the two calls, so the same bitmap comes back instead of a new one.
    EXPECT_EQ(Prepared(c, gradient), first);
    ASSERT_EQ(KXGdipSetLineWrapMode(gradient.handle, WrapModeClamp), Ok);
    Bitmap* second = Prepared(c, gradient);
    // Only the new tile's width is checked. Its address is not compared with the first, because an
    // allocator may hand out a freed address again.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->width, 40);
    // A world transform that doubles the vector doubles the period.
    ASSERT_EQ(KXGdipScaleWorldTransform(c.g, Whole(2), Whole(1), MatrixOrderAppend), Ok);
    Bitmap* scaled = Prepared(c, gradient);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->width, 80);
}

TEST(LinearGradientBrush, CloneCopiesTheSettingsWithoutCacheOrOrigin) {
    Canvas c(4, 4);
    Gradient gradient(GpRect{5, 5, 20, 30}, LinearGradientModeVertical);
    const ARGB colours[3] = {kRed, kWhite, kBlue};
    const Fixed positions[3] = {0, kFixedOne / 3, kFixedOne};
    ASSERT_EQ(KXGdipSetLinePresetBlend(gradient.handle, colours, positions, 3), Ok);
    ASSERT_EQ(KXGdipSetLineWrapMode(gradient.handle, WrapModeTileFlipXY), Ok);
    ASSERT_EQ(KXGdipSetLineGammaCorrection(gradient.handle, TRUE), Ok);
    // Gives the source a cache before the copy; otherwise a null cache in the clone would say
    // nothing.
    ASSERT_NE(Prepared(c, gradient), nullptr);
    GpBrush* clone = nullptr;
    ASSERT_EQ(KXGdipCloneBrush(gradient.brush(), &clone), Ok);
    const LinearGradientBrush* copy = static_cast<LinearGradientBrush*>(ToObject(clone));
    const LinearGradientBrush* source = gradient.object();
    EXPECT_EQ(copy->type, BrushTypeLinearGradient);
    EXPECT_EQ(copy->cache, nullptr);
    EXPECT_EQ(copy->origin.x, 0);
    EXPECT_EQ(copy->origin.y, 0);
    EXPECT_EQ(copy->point1.y, source->point1.y);
    EXPECT_EQ(copy->point2.y, source->point2.y);
    ASSERT_EQ(copy->blendCount, 3);
    // The clone has its own stop arrays. With shared ones, deleting the clone would take the
    // source's blend away with it.
    EXPECT_NE(copy->blendColors, source->blendColors);
    EXPECT_EQ(copy->blendColors[1], kWhite);
    // The middle position has to match to the last bit, so it is copied and not recomputed.
    EXPECT_EQ(copy->blendPositions[1], kFixedOne / 3);
    EXPECT_EQ(copy->wrapMode, WrapModeTileFlipXY);
    EXPECT_EQ(copy->gammaCorrection, 1);
    EXPECT_EQ(copy->fromRect, 1);
    KXGdipDeleteBrush(clone);
}

// Settings with no period, or with divisors that would be zero: a cache of the first stop's
// colour, or a well-defined ramp; never a crash.
TEST(LinearGradientBrush, DegenerateGradientsPaintTheFirstStopColour) {
    const struct {
        const char* what;
        FixedPoint p1, p2;
    } cases[] = {
        {"equal points", {Whole(5), Whole(5)}, {Whole(5), Whole(5)}},
        {"half a pixel along x", {0, 0}, {kFixedHalf, 0}},
        {"half a pixel down", {Whole(2), Whole(3)}, {Whole(2), Whole(3) + kFixedHalf}},
        {"the far ends of the range", {INT64_MIN, INT64_MIN}, {INT64_MIN, INT64_MIN}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Canvas c(20, 6);
        GpLineGradient* brush = nullptr;
        ASSERT_EQ(KXGdipCreateLineBrush(&k.p1, &k.p2, 0xFF336699, kBlue, 0, &brush), Ok);
        ASSERT_EQ(c.FillRect(AsBrush(brush), 0, 0, 20, 6), Ok);
        // Any trace of blue would mean that a ramp was built from a vector that has no usable
        // period.
        for (uint32_t p : c.All()) ASSERT_EQ(p, 0x336699u);
        KXGdipDeleteBrush(AsBrush(brush));
    }
    for (int mode : {LinearGradientModeForwardDiagonal, LinearGradientModeBackwardDiagonal}) {
        // The end point formula for diagonals has a side length as a factor and divides by w * w +
        // h * h. One zero side therefore gives a vector of length zero, and two zero sides would
        // also make the divisor zero.
        for (const GpRect& r : {GpRect{3, 3, 0, 10}, GpRect{3, 3, 10, 0}, GpRect{0, 0, 0, 0}}) {
            Canvas c(20, 6);
            Gradient gradient(r, mode, 0xFF336699, kBlue);
            ASSERT_EQ(c.FillRect(gradient.brush(), 0, 0, 20, 6), Ok);
            for (uint32_t p : c.All()) ASSERT_EQ(p, 0x336699u) << mode;
        }
    }
}

TEST(LinearGradientBrush, AlmostVerticalVectorsRampDownTheRows) {
    // |dx| below 2^-16 pixel, or a slope beyond 2^16: a vertical ramp, not a row of up to 2^48
    // pixels.
    for (Fixed dx : {Fixed(1), Fixed(-1), Fixed(1) << 17, -(Fixed(1) << 20)}) {
        Canvas c(30, 60);
        GpLineGradient* brush = nullptr;
        const FixedPoint p1{0, 0}, p2{dx, Whole(50)};
        ASSERT_EQ(KXGdipCreateLineBrush(&p1, &p2, kRed, kBlue, 0, &brush), Ok);
        ASSERT_EQ(c.FillRect(AsBrush(brush), 0, 0, 30, 60), Ok);
        const LinearGradientBrush* b = static_cast<LinearGradientBrush*>(ToObject(brush));
        // The fill has already prepared the brush, so its tile can be read directly from the
        // object.
        ASSERT_NE(b->cache, nullptr);
        EXPECT_EQ(b->cache->height, 50) << dx;
        EXPECT_EQ(c.At(29, 0), 0xFF0000u) << dx;
        EXPECT_EQ(c.At(0, 50), 0xFF0000u) << dx;
        // Two columns of one row must agree; a slanted ramp would shift the colour between them.
        EXPECT_EQ(c.At(7, 20), c.At(22, 20)) << dx;
        KXGdipDeleteBrush(AsBrush(brush));
    }
}

TEST(LinearGradientBrush, ZeroLengthBlendSegmentsGiveAHardEdge) {
    Gradient gradient(0, 0, 100, 0);
    const ARGB colours[4] = {kRed, kRed, kBlue, kBlue};
    // Two stops share position 0.5, so the segment between them has length zero and cannot be used
    // as a divisor.
    const Fixed positions[4] = {0, kFixedOne / 2, kFixedOne / 2, kFixedOne};
    ASSERT_EQ(KXGdipSetLinePresetBlend(gradient.handle, colours, positions, 4), Ok);
    Canvas c(4, 4);
    Bitmap* cache = Prepared(c, gradient);
    ASSERT_NE(cache, nullptr);
    for (int x = 0; x < 100; ++x) {
        const uint32_t p = CacheAt(cache, x, 0);
        EXPECT_TRUE(p == 0xFF0000u || p == 0x0000FFu) << x << ": " << std::hex << p;
        // Position 0.5 is met on cell 51, as in the five stop test above. That cell takes the
        // first of the two stops, red, and cell 52 is the first past both.
        EXPECT_EQ(p, x <= 51 ? 0xFF0000u : 0x0000FFu) << x;
    }
}

TEST(LinearGradientBrush, MalformedPresetBlendsAreRefusedAndKeepTheOldBlend) {
    Gradient gradient(0, 0, 10, 0);
    const ARGB colours[3] = {kRed, kWhite, kBlue};
    const Fixed one = kFixedOne, half = kFixedOne / 2;
    // A count of 0 or 1 is a bad parameter, while a negative one is reported as a failed
    // allocation. The position rows differ from a valid blend in one respect: the start, the end
    // by the smallest step, or a middle stop outside its neighbours.
    const struct {
        const char* what;
        Fixed positions[3];
        int count;
        GpStatus want;
    } cases[] = {
        {"one stop", {0, one, one}, 1, InvalidParameter},
        {"no stop", {0, one, one}, 0, InvalidParameter},
        {"negative count", {0, half, one}, -1, OutOfMemory},
        {"very negative count", {0, half, one}, INT_MIN, OutOfMemory},
        {"not from 0", {half / 2, half, one}, 3, InvalidParameter},
        {"not to 1.0", {0, half, one - 1}, 3, InvalidParameter},
        {"past 1.0", {0, one + one, one}, 3, InvalidParameter},
        {"falling", {0, -half, one}, 3, InvalidParameter},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(KXGdipSetLinePresetBlend(gradient.handle, colours, k.positions, k.count), k.want)
            << k.what;
        // The same brush goes through the whole list, so a refused call that left a partial change
        // behind would show here, and in the cases after it.
        EXPECT_EQ(gradient.object()->blendCount, 2) << k.what;
        EXPECT_EQ(gradient.object()->blendColors[1], kBlue) << k.what;
    }
}

TEST(LinearGradientBrush, NullArgumentsAndAllocationFailures) {
    const FixedPoint p{0, 0};
    const GpPoint ip{0, 0};
    const FixedRect r{0, 0, Whole(4), Whole(4)};
    const GpRect ir{0, 0, 4, 4};
    GpLineGradient* out = nullptr;
    EXPECT_EQ(KXGdipCreateLineBrush(nullptr, &p, kRed, kBlue, 0, &out), InvalidParameter);
    EXPECT_EQ(KXGdipCreateLineBrush(&p, nullptr, kRed, kBlue, 0, &out), InvalidParameter);
    EXPECT_EQ(KXGdipCreateLineBrush(&p, &p, kRed, kBlue, 0, nullptr), InvalidParameter);
    EXPECT_EQ(KXGdipCreateLineBrushI(nullptr, &ip, kRed, kBlue, 0, &out), InvalidParameter);
    EXPECT_EQ(KXGdipCreateLineBrushI(&ip, &ip, kRed, kBlue, 0, nullptr), InvalidParameter);
    EXPECT_EQ(KXGdipCreateLineBrushFromRect(nullptr, kRed, kBlue, 0, 0, &out), InvalidParameter);
    EXPECT_EQ(KXGdipCreateLineBrushFromRect(&r, kRed, kBlue, 0, 0, nullptr), InvalidParameter);
    EXPECT_EQ(KXGdipCreateLineBrushFromRectI(nullptr, kRed, kBlue, 0, 0, &out), InvalidParameter);
    EXPECT_EQ(KXGdipCreateLineBrushFromRectI(&ir, kRed, kBlue, 0, 0, nullptr), InvalidParameter);
    EXPECT_EQ(KXGdipSetLineColors(nullptr, kRed, kBlue), InvalidParameter);
    EXPECT_EQ(KXGdipSetLineGammaCorrection(nullptr, TRUE), InvalidParameter);
    EXPECT_EQ(KXGdipSetLineWrapMode(nullptr, 1), InvalidParameter);
    // Valid arrays, so that the null argument is the only reason left for the calls below to be
    // refused.
    const ARGB colours[2] = {kRed, kBlue};
    const Fixed positions[2] = {0, kFixedOne};
    EXPECT_EQ(KXGdipSetLinePresetBlend(nullptr, colours, positions, 2), InvalidParameter);
    Gradient gradient(0, 0, 10, 0);
    EXPECT_EQ(KXGdipSetLinePresetBlend(gradient.handle, nullptr, positions, 2), InvalidParameter);
    EXPECT_EQ(KXGdipSetLinePresetBlend(gradient.handle, colours, nullptr, 2), InvalidParameter);
    // A solid brush is not a gradient.
    GpSolidFill* solid = nullptr;
    ASSERT_EQ(KXGdipCreateSolidFill(0xFF102030, &solid), Ok);
    // The cast only satisfies the compiler. The setter has to find out from the object itself that
    // this is another kind of brush.
    EXPECT_EQ(KXGdipSetLineColors(reinterpret_cast<GpLineGradient*>(solid), kRed, kBlue),
              InvalidParameter);
    KXGdipDeleteBrush(AsBrush(solid));

    // Every allocation of the creators and setters may fail: null written, old blend kept.
    for (long countdown = 0; countdown < 3; ++countdown) {
        // Set again in each round, so that the null check cannot pass on what the round before
        // left there.
        out = reinterpret_cast<GpLineGradient*>(uintptr_t(1));
        SetAllocationFailureCountdown(countdown);
        const GpStatus status = KXGdipCreateLineBrushFromRect(&r, kRed, kBlue, 2, 0, &out);
        SetAllocationFailureCountdown(-1);
        EXPECT_EQ(status, OutOfMemory) << countdown;
        EXPECT_EQ(out, nullptr) << countdown;
    }
    // The countdown is armed once for two setters. Once it has run out, allocations go on failing,
    // so the second setter fails too.
    for (long countdown = 0; countdown < 2; ++countdown) {
        SetAllocationFailureCountdown(countdown);
        const GpStatus colourStatus = KXGdipSetLineColors(gradient.handle, kWhite, kWhite);
        const GpStatus presetStatus =
            KXGdipSetLinePresetBlend(gradient.handle, colours, positions, 2);
        SetAllocationFailureCountdown(-1);
        EXPECT_EQ(colourStatus, OutOfMemory);
        EXPECT_EQ(presetStatus, OutOfMemory);
        // The first setter offered white, so red here shows that the old stops are released only
        // after the new ones exist.
        EXPECT_EQ(gradient.object()->blendColors[0], kRed);
    }
    // A cache that cannot be made: the fill paints nothing and says so.
    Canvas c(8, 8);
    // Lets one allocation through, so the fill gets past its first step and fails later on.
    SetAllocationFailureCountdown(1);
    const GpStatus status = c.FillRect(gradient.brush(), 0, 0, 8, 8);
    SetAllocationFailureCountdown(-1);
    EXPECT_EQ(status, OutOfMemory);
    EXPECT_EQ(c.At(0, 0), 0xFFFFFFu);
}

TEST(LinearGradientBrush, ShapesAndOriginsNearTheEndsOfTheRangeStayInTheCache) {
    Canvas huge(40, 8), plain(40, 8);
    // The vector (20, 7) gives a period of 449 / 20 = 22.45 pixels along a row, so rounding and a
    // slanted shift are both involved.
    Gradient gradient(-3, 2, 17, 9);
    const Fixed far = Whole(2100000000);
    const FixedPoint square[4] = {{-far, -far}, {far, -far}, {far, far}, {-far, far}};
    ASSERT_EQ(KXGdipFillPolygon2(huge.g, gradient.brush(), square, 4), Ok);
    ASSERT_EQ(plain.FillRect(gradient.brush(), 0, 0, 40, 8), Ok);
    EXPECT_EQ(huge.All(), plain.All());
    // The mapping of columns far from the origin stays inside the cache.
    const LinearGradientBrush* b = gradient.object();
    for (int32_t x : {INT32_MIN, INT32_MIN + 1, -1, 0, INT32_MAX}) {
        for (int32_t y : {INT32_MIN, 0, INT32_MAX}) {
            int32_t mx = x, my = y;
            b->MapToCache(&mx, &my);
            ASSERT_GE(mx, 0);
            ASSERT_LT(mx, b->cacheRect.width);
            // The tile has a single row: y only shifts the column and must come out as 0.
            ASSERT_EQ(my, 0);
        }
    }
}

}  // namespace
}  // namespace kx5

namespace kx5 {
namespace {

// A period longer than the cache may be refuses the fill at once instead of building a cache
// of that many pixels: the fill reports OutOfMemory and paints nothing.
TEST(LinearGradientBrush, PeriodsPastTheCacheLimitAreRefused) {
    // The vectors lie along an axis, so the period is the length of x2 or y2. The limit is
    // inclusive and applies to columns and rows alike: 65536 passes and 65537 does not. The last
    // case shows that the length counts without its sign.
    struct Case {
        int x2, y2;
        GpStatus status;
    } cases[] = {
        {1 << 16, 0, Ok},                 // 65536 cells along the row: the most there may be
        {(1 << 16) + 1, 0, OutOfMemory},
        {2000000000, 0, OutOfMemory},
        {0, 1 << 16, Ok},                 // 65536 rows of 64 pixels
        {0, (1 << 16) + 1, OutOfMemory},
        {0, -2000000000, OutOfMemory},
    };
    for (const Case& c : cases) {
        Canvas canvas(8, 8);
        Gradient gradient(0, 0, c.x2, c.y2);
        EXPECT_EQ(canvas.FillRect(gradient.brush(), 0, 0, 8, 8), c.status) << c.x2 << " " << c.y2;
        // Compares two truth values: the pixel is still white exactly when the fill was refused.
        // Where the fill succeeds the pixel lies near the red start of the ramp, so it cannot be
        // white by chance.
        EXPECT_EQ(canvas.At(3, 3) == 0xFFFFFFu, c.status != Ok) << c.x2 << " " << c.y2;
    }
}

}  // namespace
}  // namespace kx5
