// Glyph placement on the selected resource font: one mask for every position, a mask per
// scale, the update rectangle, the modes, the clip, and the arguments.
//
// Basic.ttf's glyph 1 is a box (100 ... 600 by 0 ... 700 units, the font's em height 700).
#include <gtest/gtest.h>

#include <fstream>

#include "fonts/ResourceFontList.h"
#include "fonts/TextRun.h"
#include "fonts/TextTestSupport.h"

namespace kx5::test {
namespace {

// Registers Basic.ttf from memory under the name Case and selects it before each test. The tests
// then draw through the public calls and look at the pixels and at the number of cached masks.
class GlyphPlacement : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(library.status, Ok);
        ASSERT_FALSE(bytes.empty());
        ASSERT_EQ(KXGdipAddFontResourceMemory(bytes.data(), u"Case", INT(bytes.size())), Ok);
        ASSERT_EQ(KXGdipSelectFont(u"Case"), 1);
    }
    // Runs before the members are destroyed, so the fonts are cleared while the library is still
    // started and the font bytes still exist.
    void TearDown() override { ClearResourceFonts(); }

    // The em square at scale pixels with the glyph origin at (x, y).
    struct Em {
        GpMatrix* m = nullptr;
        Em(int scale, int x, int y) {
            // The fourth element is negative because font units grow upward and canvas rows grow
            // downward. EXPECT is used since a constructor cannot contain ASSERT, which returns a
            // value expression.
            EXPECT_EQ(KXGdipCreateMatrix2(Px(scale), 0, 0, -Px(scale), Px(x), Px(y), &m), Ok);
        }
        ~Em() { KXGdipDeleteMatrix(m); }
    };
    // The matrix exists only for this one call; Em deletes it on return.
    GpStatus Place(GpGraphics* g, UINT16 code, int scale, int x, int y, INT mode = 0) {
        Em em(scale, x, y);
        return KXGdipPlaceGlyph(g, code, em.m, ink.brush(), mode);
    }

    // Declared first so that it is constructed before the brush and destroyed after it.
    StartedLibrary library;
    Bytes bytes = ReadBytes(CaseFontPath("Basic.ttf"));
    Ink ink;
};

TEST_F(GlyphPlacement, TwoPlacementsThatDifferOnlyInTranslationShareOneMask) {
    TextCanvas once(240, 100), twice(240, 100);
    // Counts are checked against this starting value, so the test does not depend on the cache
    // being empty.
    const uint32_t before = Cache().Count();
    // At scale 70 a pixel is 10 units, so the box is 50 by 70 pixels and covers x from 20 to 70
    // and y from 10 to 80 on the canvas.
    ASSERT_EQ(Place(once.g, 1, 70, 10, 80), Ok);
    EXPECT_EQ(Cache().Count(), before + 1);
    ASSERT_EQ(Place(twice.g, 1, 70, 10, 80), Ok);
    ASSERT_EQ(Place(twice.g, 1, 70, 110, 80), Ok);
    EXPECT_EQ(Cache().Count(), before + 1);
    const PixelSet box = once.Inked();
    ASSERT_GT(box.size(), 1000u);
    PixelSet both = box;
    for (const auto& p : Shifted(box, 100, 0)) both.insert(p);
    // The second placement lies exactly 100 pixels to the right, so the shared mask must give the
    // same pixels shifted, with no tolerance.
    EXPECT_EQ(twice.Inked(), both);
    // A scale of 2 is another key: a second mask, twice the size.
    TextCanvas large(240, 200);
    ASSERT_EQ(Place(large.g, 1, 140, 10, 180), Ok);
    EXPECT_EQ(Cache().Count(), before + 2);
    const InkBox small = once.Box(), big = large.Box();
    // Two pixels of slack allow for partly covered pixels at the edges of either size.
    EXPECT_NEAR(big.right - big.left, 2 * (small.right - small.left), 2);
    EXPECT_NEAR(big.bottom - big.top, 2 * (small.bottom - small.top), 2);
}

TEST_F(GlyphPlacement, AGlyphOutsideTheUpdateRectangleIsNeitherDrawnNorCached) {
    TextCanvas c(240, 100);
    const GpRect update{0, 0, 40, 40};
    ASSERT_EQ(KXGdipSetGraphicsUpdateRect(c.g, &update), Ok);
    const uint32_t before = Cache().Count();
    // The box would cover x from 130 to 180, entirely to the right of the rectangle's 40 columns.
    // It is rejected before a mask is made, hence the unchanged count.
    ASSERT_EQ(Place(c.g, 1, 70, 120, 90), Ok);
    EXPECT_EQ(Cache().Count(), before);
    EXPECT_TRUE(c.Inked().empty());
    // Once cached, the glyph is still skipped there and drawn where it meets the rectangle.
    ASSERT_EQ(Place(c.g, 1, 70, 0, 60), Ok);
    EXPECT_EQ(Cache().Count(), before + 1);
    const size_t drawn = c.Inked().size();
    EXPECT_GT(drawn, 0u);
    // The mask for this scale is cached by now, so this checks that a cache hit does not bypass
    // the rectangle test.
    ASSERT_EQ(Place(c.g, 1, 70, 120, 90), Ok);
    EXPECT_EQ(c.Inked().size(), drawn);
}

TEST_F(GlyphPlacement, TrueTypeFontsServeGlyphIndexesAndCharacterCodesOnly) {
    TextCanvas byIndex(100, 100), byCharacter(100, 100), other(100, 100);
    // Mode 0 takes the code as a glyph index and mode 2 as a character code; glyph 1 and 'A' are
    // the same box.
    ASSERT_EQ(Place(byIndex.g, 1, 70, 5, 80, 0), Ok);
    ASSERT_EQ(Place(byCharacter.g, 'A', 70, 5, 80, 2), Ok);
    EXPECT_FALSE(byIndex.Inked().empty());
    EXPECT_EQ(byIndex.Pixels(), byCharacter.Pixels());
    const uint32_t before = Cache().Count();
    // A mode this font cannot serve is not an error: the call succeeds without drawing or caching.
    for (INT mode : {1, 3, -1}) EXPECT_EQ(Place(other.g, 1, 70, 5, 80, mode), Ok) << mode;
    EXPECT_EQ(Place(other.g, 6, 70, 5, 80, 0), Ok);  // past the font's six glyphs
    EXPECT_TRUE(other.Inked().empty());
    EXPECT_EQ(Cache().Count(), before);
    Em em(70, 5, 80);
    // Asking by name is stricter than asking by mode: on a TrueType font it fails instead of
    // drawing nothing.
    EXPECT_EQ(KXGdipPlaceGlyphName(other.g, "box", em.m, ink.brush()), GenericError);
}

TEST_F(GlyphPlacement, APlacedGlyphChangesOnlyPixelsTheClipLetsThrough) {
    TextCanvas clipped(100, 100), free(100, 100);
    // The clip's width and height reach past the canvas, so only its left edge at 30 and its top
    // edge at 40 cut the glyph.
    ASSERT_EQ(KXGdipSetClipRect(clipped.g, Px(30), Px(40), Px(100), Px(100), CombineModeReplace),
              Ok);
    ASSERT_EQ(Place(clipped.g, 1, 70, 5, 80), Ok);
    ASSERT_EQ(Place(free.g, 1, 70, 5, 80), Ok);
    PixelSet expected;
    for (const auto& p : free.Inked())
        if (p.first >= 30 && p.second >= 40) expected.insert(p);
    EXPECT_FALSE(expected.empty());
    // Makes sure that the clip removed something; otherwise the final comparison would prove
    // nothing.
    EXPECT_LT(expected.size(), free.Inked().size());
    EXPECT_EQ(clipped.Inked(), expected);
}

TEST_F(GlyphPlacement, AGlyphScaledBeyondTheCoverageRangeDrawsNothingAndSucceeds) {
    TextCanvas c(100, 100);
    const uint32_t before = Cache().Count();
    EXPECT_EQ(Place(c.g, 1, 100000, 0, 90), Ok);
    // Even at 6000 the box would be about 4286 by 6000 pixels. Both scales report success and
    // leave no mask behind.
    EXPECT_EQ(Place(c.g, 1, 6000, 0, 90), Ok);
    EXPECT_TRUE(c.Inked().empty());
    EXPECT_EQ(Cache().Count(), before);
}

TEST_F(GlyphPlacement, ArgumentsAndTheSelection) {
    TextCanvas c(20, 20);
    Em em(10, 0, 10);
    EXPECT_EQ(KXGdipPlaceGlyph(nullptr, 1, em.m, ink.brush(), 0), InvalidParameter);
    EXPECT_EQ(KXGdipPlaceGlyph(c.g, 1, nullptr, ink.brush(), 0), InvalidParameter);
    EXPECT_EQ(KXGdipPlaceGlyph(c.g, 1, em.m, nullptr, 0), InvalidParameter);
    EXPECT_EQ(KXGdipPlaceGlyphName(c.g, nullptr, em.m, ink.brush()), InvalidParameter);
    // Clearing the fonts also drops the selection. The arguments below are valid, so the
    // GenericError comes from having no font selected.
    ClearResourceFonts();
    EXPECT_EQ(KXGdipPlaceGlyph(c.g, 1, em.m, ink.brush(), 0), GenericError);
    EXPECT_EQ(KXGdipPlaceGlyphName(c.g, "box", em.m, ink.brush()), GenericError);
    EXPECT_TRUE(c.Inked().empty());
}


// An OpenType CFF font of the URW base 35 set, where installed.
class PostScriptPlacement : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(library.status, Ok);
        const char* dir = "/usr/share/fonts/opentype/urw-base35";
        if (!std::ifstream(std::string(dir) + "/NimbusSans-Regular.otf").good())
            GTEST_SKIP() << "fonts-urw-base35 not installed";
        // The root is needed just while the font is added, because the name is given relative to
        // it. It is reset before the following tests can see it.
        KXSetDeviceRoot(dir);
        ASSERT_EQ(KXGdipAddFontResource(u"\\NimbusSans-Regular.otf", u"Nimbus"), Ok);
        KXSetDeviceRoot(nullptr);
        ASSERT_NE(KXGdipSelectFont(u"Nimbus"), 0);
        ASSERT_FALSE(SelectedResourceFont()->isTrueType);
        ASSERT_EQ(KXGdipCreateMatrix2(Px(60), 0, 0, -Px(60), Px(10), Px(70), &em), Ok);
    }
    // This also runs when SetUp skips, in which case em is still null.
    void TearDown() override {
        KXGdipDeleteMatrix(em);
        ClearResourceFonts();
    }

    StartedLibrary library;
    GpMatrix* em = nullptr;
    Ink ink;
};

TEST_F(PostScriptPlacement, CharsetEncodingAndNameGiveTheSameGlyphAndGlyphIndexesDrawNothing) {
    TextCanvas byEncoding(100, 100), byCharset(100, 100), byName(100, 100), none(100, 100);
    // Three routes to one glyph: mode 2 goes through the encoding, mode 1 through the charset, and
    // the last call by name. Comparing Pixels rather than Inked checks the shades as well as the
    // positions.
    ASSERT_EQ(KXGdipPlaceGlyph(byEncoding.g, 'A', em, ink.brush(), 2), Ok);
    ASSERT_EQ(KXGdipPlaceGlyph(byCharset.g, 34, em, ink.brush(), 1), Ok);  // SID 34: "A"
    ASSERT_EQ(KXGdipPlaceGlyphName(byName.g, "A", em, ink.brush()), Ok);
    EXPECT_GT(byEncoding.Inked().size(), 300u);
    EXPECT_EQ(byCharset.Pixels(), byEncoding.Pixels());
    EXPECT_EQ(byName.Pixels(), byEncoding.Pixels());
    // Taken after the three drawings, so it already includes their mask; the calls below must not
    // add another.
    const uint32_t before = Cache().Count();
    EXPECT_EQ(KXGdipPlaceGlyph(none.g, 'A', em, ink.brush(), 0), Ok);
    EXPECT_EQ(KXGdipPlaceGlyph(none.g, 0, em, ink.brush(), 1), Ok);  // .notdef
    EXPECT_EQ(KXGdipPlaceGlyphName(none.g, ".notdef", em, ink.brush()), Ok);
    EXPECT_TRUE(none.Inked().empty());
    EXPECT_EQ(Cache().Count(), before);
}

TEST_F(PostScriptPlacement, TextRunsWithAPostScriptFontDrawNothingAndSucceed) {
    TextCanvas c(100, 40);
    const FixedRect box{0, 0, 0, 0};
    // Calls the internal function directly, because the selected resource font has to be passed in
    // place of a font created from a family.
    EXPECT_EQ(DrawTextInBox(ToObject(c.g), SelectedResourceFont(), u"AB", -1, box, nullptr,
                            ToObject(ink.brush())),
              Ok);
    EXPECT_TRUE(c.Inked().empty());
}

}  // namespace
}  // namespace kx5::test
