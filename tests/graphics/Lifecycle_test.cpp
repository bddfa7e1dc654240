// The library's lifecycle: counted starts, the glyph cache from the first start to the last
// shutdown, a failed start, a shutdown without a start, and a start after a shutdown.
#include "graphics/Lifecycle.h"

#include <gtest/gtest.h>

#include "fonts/FontCollection.h"
#include "fonts/TextTestSupport.h"
#include "foundation/Memory.h"

namespace kx5::test {
namespace {

// Drives the library through balanced and unbalanced starts and shutdowns, reading the start
// count, glyph cache and installed font collection in between. That state is global and outlives a
// test, so every successful start here is paired with a shutdown; a leftover one would upset the
// next test's counts. The two helpers run only while the library is started: one counts families,
// the other draws text, which also fills the glyph cache.
INT FamilyCount() {
    GpFontCollection* collection = nullptr;
    EXPECT_EQ(KXGdipNewInstalledFontCollection(&collection), Ok);
    INT count = -1;
    EXPECT_EQ(KXGdipGetFontCollectionFamilyCount(collection, &count), Ok);
    return count;
}

// Draws text with an installed family and tells whether it left ink.
bool DrawsInstalledText() {
    GpFontFamily* family = nullptr;
    if (KXGdipCreateFontFamilyFromName(u"DejaVu Sans", nullptr, &family) != Ok) return false;
    GpFont* font = nullptr;
    EXPECT_EQ(KXGdipCreateFont(family, Px(20), FontStyleRegular, UnitPixel, &font), Ok);
    TextCanvas c(80, 40);
    Ink black;
    // Ink is expected although the box has no width or height, so an empty box must not clip the
    // text away.
    const FixedRect box{0, 0, 0, 0};
    EXPECT_EQ(KXGdipDrawString(c.g, u"Ok", -1, font, &box, nullptr, black.brush()), Ok);
    KXGdipDeleteFont(font);
    KXGdipDeleteFontFamily(family);
    return !c.Inked().empty();
}

TEST(Lifecycle, AShutdownWithoutAStartChangesNothing) {
    ASSERT_EQ(StartCount(), 0);
    // The count has to stay at 0: if it fell to -1, the start below would bring it to 0 instead of
    // 1.
    KXGdiplusShutdown(0);
    EXPECT_EQ(StartCount(), 0);
    EXPECT_EQ(TheGlyphCache(), nullptr);
    ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
    EXPECT_EQ(StartCount(), 1);
    ASSERT_NE(TheGlyphCache(), nullptr);
    EXPECT_EQ(TheGlyphCache()->Capacity(), 4000u);
    KXGdiplusShutdown(0);
    EXPECT_EQ(TheGlyphCache(), nullptr);
}

TEST(Lifecycle, TwoStartsAndOneShutdownLeaveTheLibraryUsable) {
    KX5_REQUIRE_FONT(SystemFontPath("DejaVuSans.ttf"));
    ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
    ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
    GlyphCache* cache = TheGlyphCache();
    EXPECT_TRUE(DrawsInstalledText());
    KXGdiplusShutdown(0);
    EXPECT_EQ(StartCount(), 1);
    EXPECT_EQ(TheGlyphCache(), cache);
    // Glyphs cached by the first drawing survive the inner shutdown. The saved pointer may be used
    // only until the last shutdown.
    EXPECT_GT(cache->Count(), 0u);
    EXPECT_TRUE(DrawsInstalledText());
    KXGdiplusShutdown(0);
    EXPECT_EQ(StartCount(), 0);
    EXPECT_EQ(TheGlyphCache(), nullptr);
    EXPECT_EQ(InstalledFontCollection(), nullptr);
}

TEST(Lifecycle, AStartAfterAShutdownEnumeratesTheFontsAgainWithAnEmptyCache) {
    KX5_REQUIRE_FONT(SystemFontPath("DejaVuSans.ttf"));
    ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
    const INT families = FamilyCount();
    EXPECT_GT(families, 0);
    EXPECT_TRUE(DrawsInstalledText());
    KXGdiplusShutdown(0);
    ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
    // Checked before anything is drawn, since the drawing below fills the new cache.
    EXPECT_EQ(TheGlyphCache()->Count(), 0u);
    EXPECT_EQ(FamilyCount(), families);
    EXPECT_TRUE(DrawsInstalledText());
    KXGdiplusShutdown(0);
}

TEST(Lifecycle, AStartThatCannotMakeTheGlyphCacheLeavesNothingBehind) {
    // Allocation fails from the start on: the collection comes out empty, the cache fails.
    SetAllocationFailureCountdown(0);
    const GpStatus status = KXGdiplusStartup(nullptr, nullptr, nullptr);
    // Failing is switched off before the checks, and the second start needs working allocation.
    SetAllocationFailureCountdown(-1);
    EXPECT_EQ(status, OutOfMemory);
    // A failed start is not counted and needs no shutdown; the one at the end belongs to the
    // second start.
    EXPECT_EQ(StartCount(), 0);
    EXPECT_EQ(TheGlyphCache(), nullptr);
    EXPECT_EQ(InstalledFontCollection(), nullptr);
    ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
    EXPECT_NE(TheGlyphCache(), nullptr);
    EXPECT_NE(InstalledFontCollection(), nullptr);
    KXGdiplusShutdown(0);
}

}  // namespace
}  // namespace kx5::test
