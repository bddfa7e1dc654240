/*
 * Checks how a solid brush makes, reuses and gives up its cache, a bitmap one row high in the
 * depth of the surface being painted. Prepare hands the cache out and counts a holder, Release
 * takes the holder back, and BrushCacheBytes is the byte total that the budget is held against.
 * The fixture supplies a 24-bit context and notes that total before each test body, then expects
 * the same total afterwards, so a cache left behind fails the test that left it.
 */
#include "brushes/SolidBrush.h"

#include <gtest/gtest.h>

#include "foundation/Memory.h"
#include "foundation/platform/PlatformTestSupport.h"
#include "graphics/Graphics.h"
#include "surfaces/Bitmap.h"

namespace kx5 {
namespace {

// A graphics context on a 24-bit image, for the caches to be compatible with.
class SolidBrushTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::DibInfo info = test::MakeInfo(24, 8, 8);
        image = New<Bitmap>(&info.header, nullptr);
        ASSERT_EQ(Graphics::CreateOnBitmap(image, &g), Ok);
        // Read once the image and context exist, so that the tests measure only what their brushes
        // add.
        baseline = BrushCacheBytes();
    }
    void TearDown() override {
        Delete(g);
        Delete(image);
        // Brushes local to a test body are already destroyed here, so their caches must have left
        // the total.
        EXPECT_EQ(BrushCacheBytes(), baseline);
    }

    // Prepare for an area of the given width; the cache received.
    Bitmap* PrepareWidth(Brush& brush, int32_t width, GpStatus want = Ok) {
        // The offset and the height of 2 must not matter: the cache is one row high all the same.
        const IntRect area{3, 4, width, 2};
        IntRect rect{-1, -1, -1, -1};
        // A junk value, neither null nor a bitmap: a Prepare that fails has to store null itself,
        // which PrepareOutOfMemory checks through the returned pointer.
        Bitmap* cache = reinterpret_cast<Bitmap*>(uintptr_t(1));
        EXPECT_EQ(brush.Prepare(g, &area, &rect, &cache), want);
        if (want == Ok) {
            EXPECT_EQ(rect.width, brush.cacheRect.width);
            EXPECT_EQ(rect.x, brush.cacheRect.x);
            EXPECT_EQ(cache, brush.cache);
        }
        return cache;
    }

    Bitmap* image = nullptr;
    Graphics* g = nullptr;
    int32_t baseline = 0;
};

// Bytes of a 24-bit row, padded to a multiple of 4: width 1 gives 6 & ~3 = 4, width 5 gives 18 &
// ~3 = 16, width 100 gives 300.
int32_t Stride24(int32_t width) { return (3 * width + 3) & ~3; }

ARGB CachePixel(Bitmap* cache, int x) {
    ARGB p = 0;
    cache->GetPixel(x, 0, &p);
    return p;
}

TEST_F(SolidBrushTest, PrepareBuildsOneFilledRow) {
    SolidBrush brush(0x80102030);
    Bitmap* cache = PrepareWidth(brush, 100);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->GetWidth(), 100);
    EXPECT_EQ(cache->GetHeight(), 1);
    EXPECT_EQ(cache->bitsPerPixel, 24);
    // Opaque whatever the alpha.
    for (int x : {0, 50, 99}) EXPECT_EQ(CachePixel(cache, x), 0xFF102030u);
    EXPECT_EQ(brush.useCount, 1);
    EXPECT_EQ(BrushCacheBytes(), baseline + Stride24(100));
    int32_t x = 17, y = 9;
    // In a row of one colour any pixel will do, so the surface point (17, 9) maps to the first.
    brush.MapToCache(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(brush.Release(cache), Ok);
    EXPECT_EQ(brush.useCount, 0);
}

// A brush moved between surfaces of different depths makes each its own cache: the colour's
// alpha reaches a 32-bit surface after a 24-bit one (whose cache is opaque), and back.
TEST_F(SolidBrushTest, ACacheIsRemadeForASurfaceOfAnotherDepth) {
    SolidBrush brush(0x80102030);
    test::DibInfo info = test::MakeInfo(32, 8, 8);
    Bitmap* deep = New<Bitmap>(&info.header, nullptr);
    Graphics* other = nullptr;
    ASSERT_EQ(Graphics::CreateOnBitmap(deep, &other), Ok);
    const ARGB want[3] = {0xFF102030, 0x80102030, 0xFF102030};
    // The depths go 24, 32, 24, so the second and third rounds each find a cache of the wrong
    // depth.
    Graphics* order[3] = {g, other, g};
    for (int i = 0; i < 3; ++i) {
        const IntRect area{0, 0, 8, 1};
        IntRect rect;
        Bitmap* cache = nullptr;
        ASSERT_EQ(brush.Prepare(order[i], &area, &rect, &cache), Ok);
        EXPECT_EQ(cache->bitsPerPixel, i == 1 ? 32 : 24) << i;
        EXPECT_EQ(CachePixel(cache, 7), want[i]) << i;
        EXPECT_EQ(brush.Release(cache), Ok);
    }
    Delete(other);
    Delete(deep);
}

TEST_F(SolidBrushTest, NarrowerAreasReuseTheCacheAndWiderOnesReplaceIt) {
    SolidBrush brush(0xFF0000FF);
    Bitmap* first = PrepareWidth(brush, 100);
    brush.Release(first);
    Bitmap* second = PrepareWidth(brush, 50);
    EXPECT_EQ(second, first);
    EXPECT_EQ(brush.cacheRect.width, 100);  // the rectangle of the fill that made it
    brush.Release(second);
    Bitmap* third = PrepareWidth(brush, 200);
    EXPECT_EQ(brush.cacheRect.width, 200);
    EXPECT_EQ(third->GetWidth(), 200);
    // 600 bytes: the 300 of the first row must be gone from the total.
    EXPECT_EQ(BrushCacheBytes(), baseline + Stride24(200));
    brush.Release(third);
}

TEST_F(SolidBrushTest, EveryPrepareRefillsWithTheCurrentColour) {
    SolidBrush brush(0xFF0000FF);
    Bitmap* cache = PrepareWidth(brush, 10);
    brush.Release(cache);
    // Set directly on the field, so Prepare itself has to notice the change, although the old row
    // is wide enough.
    brush.color = 0xFF00FF00;
    cache = PrepareWidth(brush, 10);
    EXPECT_EQ(CachePixel(cache, 9), 0xFF00FF00u);
    brush.Release(cache);
}

// A row is refilled only when it would change, so after every step of a sequence of colours
// and widths the row holds what filling [0, width) every time gives.
TEST_F(SolidBrushTest, TheRowAlwaysHoldsWhatEveryFillWouldWrite) {
    // The order sets traps for a skipped refill. Green 10 after red 60 leaves red from pixel 10
    // on, so green 40 must fill although the colour is unchanged; red 30 then leaves green in 30
    // to 39 for red 60 to cover. Width 0 writes nothing, 0x000000FF differs from the blue before
    // it in alpha only, and 80 outgrows the 60-wide row.
    struct Step {
        ARGB color;
        int32_t width;
    } steps[] = {{0xFFFF0000, 60}, {0xFF00FF00, 10}, {0xFF00FF00, 40}, {0xFF00FF00, 20},
                 {0xFFFF0000, 30}, {0xFFFF0000, 60}, {0xFF0000FF, 0},  {0xFF0000FF, 5},
                 {0x000000FF, 8},  {0xFFFF0000, 80}, {0xFF00FF00, 80}, {0xFF00FF00, 40}};
    SolidBrush brush(0);
    ARGB expected[80] = {};
    for (const Step& step : steps) {
        brush.color = step.color;
        Bitmap* cache = PrepareWidth(brush, step.width);
        ASSERT_NE(cache, nullptr);
        for (int x = 0; x < step.width; ++x) expected[x] = step.color | 0xFF000000;
        // Compares the whole row, not just the step's width, so pixels left over from earlier
        // steps count too.
        for (int x = 0; x < cache->GetWidth(); ++x)
            ASSERT_EQ(CachePixel(cache, x), expected[x]) << step.width << " " << x;
        brush.Release(cache);
    }
}

TEST_F(SolidBrushTest, ReleaseRefusesAForeignCache) {
    SolidBrush brush(0xFF0000FF);
    Bitmap other(1, 1, g);
    EXPECT_EQ(brush.Release(&other), InvalidParameter);  // no cache yet
    Bitmap* cache = PrepareWidth(brush, 10);
    EXPECT_EQ(brush.Release(&other), InvalidParameter);
    // A refused release leaves the holder count alone.
    EXPECT_EQ(brush.useCount, 1);
    EXPECT_EQ(brush.Release(nullptr), InvalidParameter);
    EXPECT_EQ(brush.Release(cache), Ok);
    EXPECT_EQ(brush.Release(cache), Ok);  // the count stays at 0
    EXPECT_EQ(brush.useCount, 0);
}

TEST_F(SolidBrushTest, BudgetDecidesWhetherTheCacheIsKept) {
    ASSERT_LT(baseline, 40000);
    // A cache that brings the total to exactly 51200 survives its release.
    SolidBrush brush(0xFF0000FF);
    // Row sizes grow by 0 or 4 bytes per pixel of width, so the search can meet the budget
    // exactly. From a baseline of 0 it stops at width 17066, whose 51198 bytes are padded to
    // 51200.
    int32_t width = 1;
    while (baseline + Stride24(width) < kBrushCacheBudget) ++width;
    ASSERT_EQ(baseline + Stride24(width), kBrushCacheBudget);
    Bitmap* cache = PrepareWidth(brush, width);
    EXPECT_EQ(brush.Release(cache), Ok);
    EXPECT_EQ(brush.cache, cache);
    EXPECT_EQ(BrushCacheBytes(), kBrushCacheBudget);
    // One more byte of budget used anywhere: the next release drops it.
    SolidBrush small(0xFF00FF00);
    // One pixel takes 4 bytes with its padding, which puts the total over the budget.
    Bitmap* smallCache = PrepareWidth(small, 1);
    cache = PrepareWidth(brush, width);
    cache = PrepareWidth(brush, width);  // held twice: the first release keeps it
    EXPECT_EQ(brush.Release(cache), Ok);
    EXPECT_EQ(brush.cache, cache);
    // The last holder leaves while the total is 4 bytes over, so the row is freed.
    EXPECT_EQ(brush.Release(cache), Ok);
    EXPECT_EQ(brush.cache, nullptr);
    EXPECT_EQ(BrushCacheBytes(), baseline + Stride24(1));
    // Back under budget: the small one stays.
    EXPECT_EQ(small.Release(smallCache), Ok);
    EXPECT_EQ(small.cache, smallCache);
}

TEST_F(SolidBrushTest, DestructionDropsTheCacheEvenWhenHeld) {
    auto* brush = New<SolidBrush>(0xFF0000FF);
    // Not released on purpose: the brush is deleted with a use count of 1.
    PrepareWidth(*brush, 30);
    EXPECT_EQ(BrushCacheBytes(), baseline + Stride24(30));
    Delete(brush);
    EXPECT_EQ(BrushCacheBytes(), baseline);
}

TEST_F(SolidBrushTest, CloneHasTheColourAndNoCache) {
    SolidBrush brush(0x11223344);
    // The source holds a cache while it is cloned, so the clone's null pointer and zero count show
    // that neither was copied.
    Bitmap* cache = PrepareWidth(brush, 5);
    Brush* clone = brush.Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->type, BrushTypeSolidColor);
    EXPECT_EQ(static_cast<SolidBrush*>(clone)->color, 0x11223344u);
    EXPECT_EQ(clone->cache, nullptr);
    EXPECT_EQ(clone->useCount, 0);
    Delete(clone);
    brush.Release(cache);
    // 0 makes the next allocation fail; -1 switches the failures off again.
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(brush.Clone(), nullptr);
    SetAllocationFailureCountdown(-1);
}

TEST_F(SolidBrushTest, PrepareOutOfMemory) {
    SolidBrush brush(0xFF0000FF);
    SetAllocationFailureCountdown(0);
    Bitmap* cache = PrepareWidth(brush, 10, OutOfMemory);
    SetAllocationFailureCountdown(-1);
    EXPECT_EQ(cache, nullptr);
    EXPECT_EQ(brush.cache, nullptr);
    EXPECT_EQ(brush.useCount, 0);
    EXPECT_EQ(BrushCacheBytes(), baseline);
}

TEST_F(SolidBrushTest, PrepareWithoutACompatibleFormat) {
    Graphics* none = nullptr;
    // A context made without an image has no pixel format to build a cache in. Prepare reports
    // that with the same status as a failed allocation.
    ASSERT_EQ(Graphics::CreateOnBitmap(nullptr, &none), Ok);
    SolidBrush brush(0xFF0000FF);
    const IntRect area{0, 0, 4, 1};
    IntRect rect;
    Bitmap* cache = nullptr;
    EXPECT_EQ(brush.Prepare(none, &area, &rect, &cache), OutOfMemory);
    EXPECT_EQ(brush.cache, nullptr);
    Delete(none);
}

}  // namespace
}  // namespace kx5
