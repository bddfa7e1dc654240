// Text runs: line feeds, spaces, kerning, caller advances, lengths, the cache across draws,
// the world transform, the layout box and the clip, the update rectangle, the 16-bit screen
// and the plotter.
//
// Basic.ttf maps A to a box (xMin 100, 700 wide advance, 500 x 700 box) and B to a diamond,
// with the kerning pair (A, B) of -80 units; at 50 pixels per em that is a 25 x 35 pixel box.
#include <gtest/gtest.h>

#include "fonts/TextRun.h"
#include "fonts/TextTestSupport.h"
#include "geometry/Matrix.h"
#include "surfaces/MaskBitmap.h"

namespace kx5::test {
namespace {

// Checks how runs of text are placed, clipped and cached by drawing them and reading the pixels
// back. Most tests draw a run in one call and compare it with a reference canvas, built from
// single characters at computed pens or from an unclipped draw cut to the expected area. The glyph
// cache is state shared by the draws, so tests count masks relative to a starting value or clear
// the cache first. The fixture supplies a started library and a 50 pixel font; the last test loads
// a system font of its own, because it needs a space glyph.
constexpr int kEm = 50;

// Members are built in declaration order and destroyed in reverse, so the library is started
// before the font loads and outlives it. Swapping the two fields would break both ends.
class TextRun : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so the tests can use the font without
    // checking it again.
    void SetUp() override {
        ASSERT_EQ(library.status, Ok);
        ASSERT_TRUE(basic);
    }
    // Converts font units to fixed-point pixels and keeps the fraction. With 1000 units per em,
    // 700 units give 50 * 700 / 1000 = 35 pixels, and the kerning of -80 gives -4.
    Fixed Pixels(int32_t units) const { return UnitsToPixels(*basic.font, Px(units)); }
    // Rounds to a whole pixel, as the run does with advances and bearings. Kerning goes through
    // Pixels instead, so the two must not be interchanged when a pen position is computed.
    Fixed Rounded(int32_t units) const { return Px(FixedRound(Pixels(units))); }

    StartedLibrary library;
    TextFont basic{CaseFontPath("Basic.ttf"), kEm};
};

// Draws two lines in one call and again as two calls, the second lowered by exactly the font's
// line spacing. The box at x = 100 shows that the new line returns to the box's left edge and not
// to the surface's.
TEST_F(TextRun, ALineFeedStartsTheNextLineOneLineLowerAtTheBoxLeftEdge) {
    const Fixed line = Pixels(basic.tt().lineSpacing);
    // The spacing has to be large enough that the second line is clearly apart from the first.
    ASSERT_GT(line, Px(30));
    for (int x : {0, 100}) {
        TextCanvas run(240, 160), parts(240, 160);
        ASSERT_EQ(Draw(run.g, basic, u"A\nB", Px(x), Px(4)), Ok);
        ASSERT_EQ(Draw(parts.g, basic, u"A", Px(x), Px(4)), Ok);
        ASSERT_EQ(Draw(parts.g, basic, u"B", Px(x), Px(4) + line), Ok);
        EXPECT_FALSE(run.Inked().empty());
        EXPECT_EQ(run.Pixels(), parts.Pixels()) << "box at x = " << x;
        // B (xMin 0) starts the line; its edge's lightest pixel may reach one column left.
        EXPECT_NEAR(run.Box().left, x, 1);
    }
}

// B's expected pen is 3 + 35 - 4 = 34 pixels, against 38 without kerning.
TEST_F(TextRun, AKerningPairMovesThePenByTheAdvancePlusTheKerningInPixels) {
    ASSERT_EQ(basic.tt().GetKerning(1, 2), -80);
    const Fixed kern = Pixels(-80);
    EXPECT_LT(kern, 0);
    TextCanvas run(160, 60), parts(160, 60), unkerned(160, 60);
    ASSERT_EQ(Draw(run.g, basic, u"AB", Px(3), 0), Ok);
    ASSERT_EQ(Draw(parts.g, basic, u"A", Px(3), 0), Ok);
    ASSERT_EQ(Draw(parts.g, basic, u"B", Px(3) + Rounded(700) + kern, 0), Ok);
    ASSERT_EQ(Draw(unkerned.g, basic, u"B", Px(3) + Rounded(700), 0), Ok);
    EXPECT_EQ(run.Pixels(), parts.Pixels());
    // Guards against a comparison that passes because kerning was dropped on both sides: the
    // kerned B must end further left than the unkerned one.
    EXPECT_LT(run.Box().right, unkerned.Box().right);
}

// With an advance of 40 and A's left bearing of 5 pixels, B's pen is 3 + 40 - 5 = 38. The kerning
// of -4 must not appear, or B would land at 34.
TEST_F(TextRun, CallerAdvancesMoveThePenByTheAdvanceMinusTheLeftBearingWithoutKerning) {
    const INT rect[4] = {0, 0, 0, 0};
    const INT advances[2] = {40, 40};
    Ink black;
    TextCanvas run(160, 60), parts(160, 60);
    ASSERT_EQ(KXGdipExtTextOut(run.g, basic.handle(), 3, 0, 0, rect, u"AB", 2, advances,
                               black.brush()),
              1);
    ASSERT_EQ(Draw(parts.g, basic, u"A", Px(3), 0), Ok);
    ASSERT_EQ(Draw(parts.g, basic, u"B", Px(3 + 40) - Rounded(100), 0), Ok);
    EXPECT_EQ(run.Pixels(), parts.Pixels());
}

// A length of -1 takes the text up to its NUL, and 0 draws nothing. The case with an embedded NUL
// passes its size of 5 to the string constructor, which would otherwise stop at the NUL and lose
// the BA behind it.
TEST_F(TextRun, TheLengthCountsCodeUnitsAndANulEndsTheRunEarlier) {
    const struct {
        std::u16string text;
        INT length;
        std::u16string same;
    } cases[] = {
        {u"ABAB", 3, u"ABA"},
        {u"ABAB", -1, u"ABAB"},
        {std::u16string(u"AB\0BA", 5), 5, u"AB"},
        {u"AB", 0, u""},
    };
    for (const auto& c : cases) {
        TextCanvas a(260, 60), b(260, 60);
        ASSERT_EQ(Draw(a.g, basic, c.text, 0, 0, 0, 0, nullptr, c.length), Ok);
        ASSERT_EQ(Draw(b.g, basic, c.same, 0, 0), Ok);
        EXPECT_EQ(a.Pixels(), b.Pixels()) << c.length;
    }
}

TEST_F(TextRun, ASecondDrawFindsEveryGlyphInTheCacheAndGivesTheSamePixels) {
    TextCanvas first(200, 60), second(200, 60);
    const uint32_t before = Cache().Count();
    ASSERT_EQ(Draw(first.g, basic, u"ABBA", Px(2), Px(1)), Ok);
    EXPECT_EQ(Cache().Count(), before + 2);  // one mask per character code
    // An equal byte total as well as an equal count shows that the second draw added no mask and
    // left the stored ones the same size.
    const size_t bytes = Cache().Bytes();
    ASSERT_EQ(Draw(second.g, basic, u"ABBA", Px(2), Px(1)), Ok);
    EXPECT_EQ(Cache().Count(), before + 2);
    EXPECT_EQ(Cache().Bytes(), bytes);
    EXPECT_EQ(first.Pixels(), second.Pixels());
}

// A mask found earlier in a run can be evicted by an insertion later in the same run: the
// character's next occurrence is looked up again (here rebuilt) rather than drawn from the
// evicted mask.
TEST_F(TextRun, AMaskEvictedDuringTheRunIsNotUsedForTheCharactersNextOccurrence) {
    TextCanvas expected(200, 60), run(200, 60);
    Cache().Clear();
    ASSERT_EQ(Draw(expected.g, basic, u"ABA", Px(2), Px(1)), Ok);
    Cache().Clear();
    ASSERT_EQ(Draw(run.g, basic, u"A", Px(300), 0), Ok);  // A's mask, the oldest entry
    // The running index gives every filler a key of its own, so each insertion adds an entry and
    // the count climbs to the capacity, where the loop ends.
    for (uint32_t i = 0; Cache().Count() < Cache().Capacity(); ++i) {
        MaskBitmap* filler = New<MaskBitmap>(1, 1);
        ASSERT_TRUE(Cache().Insert(GlyphUse::Placement, u"filler", i, 0, Matrix(), filler,
                                   IntRect{0, 0, 1, 1}));
    }
    // B's insertion evicts A's mask between the two As.
    ASSERT_EQ(Draw(run.g, basic, u"ABA", Px(2), Px(1)), Ok);
    EXPECT_EQ(run.Pixels(), expected.Pixels());
    // The lookup has to repeat the key the text run stores under: the family name followed by "0",
    // the character code, the em height in pixels and the matrix. A change to that key in the
    // drawing code must be made here too.
    const std::u16string name = Wide(basic.font->familyName) + u"0";
    MaskBitmap* mask = nullptr;
    IntRect offset{0, 0, 0, 0};
    EXPECT_TRUE(Cache().Lookup(GlyphUse::TextRun, name.c_str(), u'A',
                               UnitsToPixels(*basic.font, basic.font->emHeight), Matrix(), &mask,
                               &offset));
}

// The shift is a whole 10 pixels, so the edge coverage stays the same and the inked pixels can be
// compared exactly. The text has two lines, so the second must move along with the first.
TEST_F(TextRun, AWorldTranslationMovesTheWholeRun) {
    TextCanvas plain(200, 60), moved(200, 60);
    ASSERT_EQ(Draw(plain.g, basic, u"AB\nBA", Px(2), 0), Ok);
    ASSERT_EQ(KXGdipTranslateWorldTransform(moved.g, Px(10), 0, MatrixOrderAppend), Ok);
    ASSERT_EQ(Draw(moved.g, basic, u"AB\nBA", Px(2), 0), Ok);
    EXPECT_FALSE(plain.Inked().empty());
    EXPECT_EQ(moved.Inked(), Shifted(plain.Inked(), 10, 0));
}

// Calls DrawGlyphRun directly, since it hands back the update rectangle. The rectangle starts at
// the surface's origin although the text starts at (100, 100).
TEST_F(TextRun, TheUpdateRectangleReachesFromTheOriginToTheFarCornerOfTheText) {
    TextCanvas c(260, 200);
    Ink black;
    // Starts at -1 so that a rectangle left unwritten fails the checks.
    IntRect update{-1, -1, -1, -1};
    DrawGlyphRun(basic.tt(), u"AB", 2, FixedRect{Px(100), Px(100), 0, 0}, nullptr,
                 ToObject(black.brush()), ToObject(c.g),
                 Matrix(), &update);
    const InkBox ink = c.Box();
    EXPECT_EQ(update.x, 0);
    EXPECT_EQ(update.y, 0);
    // The ink box's right and bottom are inclusive, hence the + 1. With the last inked column at
    // 150, the rectangle's right edge may lie from 151 to 155.
    EXPECT_GE(update.x + update.width, ink.right + 1);
    EXPECT_LE(update.x + update.width, ink.right + 5);
    EXPECT_GE(update.y + update.height, ink.bottom + 1);
    EXPECT_LE(update.y + update.height, ink.bottom + 5);
}

// A layout box of zero width and height sets no limit of its own. The clip spans the canvas's full
// height, so the expected pixels are just the free draw's columns 0 to 19.
TEST_F(TextRun, AZeroSizedLayoutBoxDrawsThroughTheContextsClip) {
    TextCanvas clipped(200, 60), free(200, 60);
    ASSERT_EQ(KXGdipSetClipRect(clipped.g, 0, 0, Px(20), Px(60), CombineModeReplace), Ok);
    ASSERT_EQ(Draw(clipped.g, basic, u"ABAB", 0, 0), Ok);
    ASSERT_EQ(Draw(free.g, basic, u"ABAB", 0, 0), Ok);
    PixelSet expected;
    for (const auto& p : free.Inked())
        if (p.first < 20) expected.insert(p);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(clipped.Inked(), expected);
}

// The 8 x 8 clip and the box, columns 40 to 87 and rows 5 to 24, do not meet. Intersecting them
// would leave no text at all, so ink inside the box proves that the clip was replaced.
TEST_F(TextRun, ALayoutBoxReplacesTheClipForTheCallOnlyAndCutsTheText) {
    TextCanvas boxed(200, 80), free(200, 80);
    ASSERT_EQ(KXGdipSetClipRect(boxed.g, 0, 0, Px(8), Px(8), CombineModeReplace), Ok);
    // The box cuts the second character in half and the line in height.
    ASSERT_EQ(Draw(boxed.g, basic, u"AB", Px(40), Px(5), Px(48), Px(20)), Ok);
    ASSERT_EQ(Draw(free.g, basic, u"AB", Px(40), Px(5)), Ok);
    PixelSet expected;
    for (const auto& p : free.Inked())
        if (p.first >= 40 && p.first < 88 && p.second >= 5 && p.second < 25) expected.insert(p);
    EXPECT_FALSE(expected.empty());
    EXPECT_LT(expected.size(), free.Inked().size());
    EXPECT_EQ(boxed.Inked(), expected);
    // The earlier clip is back: a fill of everything reaches only its 8 x 8 pixels.
    Ink red(0xFFFF0000);
    ASSERT_EQ(KXGdipFillRectangle(boxed.g, red.brush(), 0, 0, Px(200), Px(80)), Ok);
    EXPECT_EQ(boxed.At(7, 7), RGB(255, 0, 0));
    EXPECT_EQ(boxed.At(8, 7), kPaper);
}

TEST_F(TextRun, TextLeavesEveryPixelOutsideAClipWithAHoleUnchanged) {
    // A clip with a hole, over a surface that is not uniform.
    TextCanvas c(200, 60);
    Ink grey(0xFF808080);
    // The text crosses the boundary between paper and grey at row 30. Grey already differs from
    // the paper, so the test compares pixels before and after the draw.
    ASSERT_EQ(KXGdipFillRectangle(c.g, grey.brush(), Px(0), Px(30), Px(200), Px(30)), Ok);
    const std::vector<COLORREF> before = c.Pixels();
    GpRegion* region = nullptr;
    const FixedRect all{0, 0, Px(120), Px(60)}, hole{Px(10), Px(10), Px(20), Px(20)};
    ASSERT_EQ(KXGdipCreateRegionRect(&all, &region), Ok);
    ASSERT_EQ(KXGdipCombineRegionRect(region, &hole, CombineModeExclude), Ok);
    ASSERT_EQ(KXGdipSetClipRegion(c.g, region, CombineModeReplace), Ok);
    // The region is deleted before the text is drawn, so the draw depends on the clip alone for
    // the shape.
    KXGdipDeleteRegion(region);
    ASSERT_EQ(Draw(c.g, basic, u"ABABAB", 0, 0), Ok);
    const std::vector<COLORREF> after = c.Pixels();
    int changed = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 200; ++x) {
            const bool allowed = x < 120 && !(x >= 10 && x < 30 && y >= 10 && y < 30);
            const bool differs = after[size_t(y * 200 + x)] != before[size_t(y * 200 + x)];
            if (!allowed) {
                ASSERT_FALSE(differs) << x << ", " << y;
            }
            changed += differs;
        }
    }
    // Without this the test would also pass if no text were drawn.
    EXPECT_GT(changed, 500);
}

// Reaches a huge size in two ways: through the font, at 20000 pixels per em, and through the world
// transform, at 50 * 3000 = 150000. Neither may add a mask to the cache.
TEST_F(TextRun, AGlyphTooLargeToRasteriseDrawsNothingAndTheCallSucceeds) {
    TextFont huge(CaseFontPath("Basic.ttf"), 20000);
    TextCanvas c(100, 100);
    const uint32_t before = Cache().Count();
    EXPECT_EQ(Draw(c.g, huge, u"AB", 0, 0), Ok);
    ASSERT_EQ(KXGdipScaleWorldTransform(c.g, Px(3000), Px(3000), MatrixOrderAppend), Ok);
    EXPECT_EQ(Draw(c.g, basic, u"AB", 0, 0), Ok);
    EXPECT_TRUE(c.Inked().empty());
    EXPECT_EQ(Cache().Count(), before);
}

TEST_F(TextRun, NullArgumentsAreRejected) {
    TextCanvas c(10, 10);
    Ink black;
    const FixedRect box{0, 0, 0, 0};
    const INT rect[4] = {0, 0, 0, 0};
    GpFont* f = basic.handle();
    GpBrush* b = black.brush();
    EXPECT_EQ(KXGdipDrawString(nullptr, u"A", 1, f, &box, nullptr, b), InvalidParameter);
    EXPECT_EQ(KXGdipDrawString(c.g, nullptr, 1, f, &box, nullptr, b), InvalidParameter);
    EXPECT_EQ(KXGdipDrawString(c.g, u"A", 1, nullptr, &box, nullptr, b), InvalidParameter);
    EXPECT_EQ(KXGdipDrawString(c.g, u"A", 1, f, nullptr, nullptr, b), InvalidParameter);
    EXPECT_EQ(KXGdipDrawString(c.g, u"A", 1, f, &box, nullptr, nullptr), InvalidParameter);
    // KXGdipExtTextOut does not return a status like KXGdipDrawString: null arguments give 2 here,
    // except a null font, which gives 1, the value successful calls return as well.
    EXPECT_EQ(KXGdipExtTextOut(nullptr, f, 0, 0, 0, rect, u"A", 1, nullptr, b), 2);
    EXPECT_EQ(KXGdipExtTextOut(c.g, nullptr, 0, 0, 0, rect, u"A", 1, nullptr, b), 1);
    EXPECT_EQ(KXGdipExtTextOut(c.g, f, 0, 0, 0, nullptr, u"A", 1, nullptr, b), 2);
    EXPECT_EQ(KXGdipExtTextOut(c.g, f, 0, 0, 0, rect, nullptr, 1, nullptr, b), 2);
    EXPECT_EQ(KXGdipExtTextOut(c.g, f, 0, 0, 0, rect, u"A", 1, nullptr, nullptr), 2);
    EXPECT_TRUE(c.Inked().empty());
}

TEST_F(TextRun, OnTheSixteenBitScreenOverlappingGlyphsKeepEachOthersPixels) {
    // Advances of 15 pixels overlap A's 25-pixel box with B's.
    const INT rect[4] = {0, 0, 0, 0};
    // Each advance loses A's left bearing: 20 - 5 = 15 pixels. A's box covers columns 7 to 31 and
    // B's pen is at 2 + 15 = 17, so the two share columns.
    const INT advances[2] = {20, 20};
    Ink black;
    ASSERT_TRUE(KXCreateDisplay(120, 60, 16, 96));
    HDC screen = KXGetDC(nullptr);
    GpGraphics* g = nullptr;
    ASSERT_EQ(KXGdipCreateFromHDC(screen, nullptr, &g), Ok);
    // The screen needs the same white ground as the canvas, because the comparison below covers
    // the empty pixels too.
    ASSERT_EQ(KXGdipGraphicsClear(g, 0xFFFFFFFF), Ok);
    ASSERT_EQ(KXGdipExtTextOut(g, basic.handle(), 2, 3, 0, rect, u"AB", 2, advances,
                               black.brush()),
              1);
    TextCanvas dib(120, 60);
    ASSERT_EQ(KXGdipExtTextOut(dib.g, basic.handle(), 2, 3, 0, rect, u"AB", 2, advances,
                               black.brush()),
              1);
    // The screen shows the 24-bit result to its 5-6-5 precision, overlap included.
    int differing = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 120; ++x) {
            const COLORREF a = KXGetPixel(screen, x, y), b = dib.At(x, y);
            // A 5-bit channel moves in steps of about 8 and a 6-bit one in steps of about 4. A
            // tolerance of 12 allows for that rounding but not for a glyph's pixel lost to its
            // neighbour's background.
            differing += std::abs(GetRValue(a) - GetRValue(b)) > 12 ||
                         std::abs(GetGValue(a) - GetGValue(b)) > 12 ||
                         std::abs(GetBValue(a) - GetBValue(b)) > 12;
        }
    }
    EXPECT_EQ(differing, 0);
    // A's box alone is 25 x 35 = 875 pixels, so more than 1000 needs ink from B as well.
    EXPECT_GT(dib.Inked().size(), 1000u);
    // Fully covered pixels of both glyphs are black on the screen.
    EXPECT_EQ(KXGetPixel(screen, 2 + 5 + 12, 3 + 20), RGB(0, 0, 0));
    // The graphics object was made from this device context, so it goes first.
    KXGdipDeleteGraphics(g);
    KXReleaseDC(nullptr, screen);
}

// Uses an unboxed draw on a canvas as the coverage map: the darker a pixel there, the more of it
// the glyph covers.
TEST_F(TextRun, OnThePlotterOnlyPixelsAboveHalfCoverageInsideTheBoxAreDrawn) {
    HDC plotter = KXCreatePlotterDC(160, 60);
    GpGraphics* g = nullptr;
    ASSERT_EQ(KXGdipCreateFromHDC(plotter, nullptr, &g), Ok);
    // B, the diamond, has many partly covered pixels; the box cuts the run at x = 50 and the
    // glyphs' bottoms at y = 59.
    ASSERT_EQ(Draw(g, basic, u"BBB", Px(1), Px(1), Px(49), Px(58)), Ok);
    TextCanvas dib(160, 60);
    ASSERT_EQ(Draw(dib.g, basic, u"BBB", Px(1), Px(1)), Ok);
    PixelSet dark, light;
    // Sorts the canvas's ink inside the box by darkness. Black on white at half coverage is about
    // 127, so a value below 125 is surely above half, while pixels close to the threshold count as
    // light and may go either way.
    for (const auto& p : dib.Inked()) {
        if (p.first >= 50 || p.second >= 59) continue;
        (GetRValue(dib.At(p.first, p.second)) < 125 ? dark : light).insert(p);
    }
    const PixelSet drawn = PixelsNot(plotter, 160, 60, kPaper);
    // Every dark pixel must be drawn. The next loop checks the reverse: a drawn pixel lies in the
    // box, has ink on the canvas and is pure black, never a shade.
    for (const auto& p : dark) EXPECT_TRUE(drawn.count(p)) << p.first << ", " << p.second;
    for (const auto& p : drawn) {
        EXPECT_TRUE(p.first < 50 && p.second < 59) << p.first << ", " << p.second;
        EXPECT_TRUE(dark.count(p) || light.count(p)) << p.first << ", " << p.second;
        EXPECT_EQ(KXGetPixel(plotter, p.first, p.second), RGB(0, 0, 0));
    }
    EXPECT_FALSE(dark.empty());
    // Some light pixels must be missing, otherwise any touched pixel would have been drawn.
    EXPECT_LT(drawn.size(), dark.size() + light.size());
    KXGdipDeleteGraphics(g);
    KXDeleteDC(plotter);
}


// Gives the font two kerning pairs of known size and computes B's pen by hand, with the pair
// before the space included and the pair after it left out.
TEST(TextRunSpaces, ASpaceAdvancesWithoutDrawingAndOnlyThePairBeforeItIsKerned) {
    StartedLibrary library;
    const std::string path = SystemFontPath("DejaVuSans.ttf");
    KX5_REQUIRE_FONT(path);
    TextFont sans(path, 40);
    ASSERT_TRUE(sans);
    TrueTypeFont& tt = sans.tt();
    const int32_t a = tt.CharToGlyph('A'), space = tt.CharToGlyph(' '), b = tt.CharToGlyph('B');
    ASSERT_GT(a, 0);
    ASSERT_GT(space, 0);
    ASSERT_GT(b, 0);
    // The font's own pairs replaced by (A, space) -300 and (space, B) -400, in key order.
    Free(tt.kerningPairs);
    tt.kerningPairs = AllocateArray<KerningPair>(2);
    ASSERT_NE(tt.kerningPairs, nullptr);
    KerningPair first{uint16_t(a), uint16_t(space), -300};
    KerningPair second{uint16_t(space), uint16_t(b), -400};
    // The left glyphs differ, so comparing them alone settles the order of the keys.
    if (space < a) std::swap(first, second);
    tt.kerningPairs[0] = first;
    tt.kerningPairs[1] = second;
    tt.nPairs = 2;
    // Shows that the pair (space, B) can be found, so its absence from the run comes from the
    // drawing and not from a failed lookup.
    ASSERT_EQ(tt.GetKerning(space, b), -400);

    const auto rounded = [&](int32_t units) {
        return Px(FixedRound(UnitsToPixels(*sans.font, Px(units))));
    };
    // The advances of A and the space are rounded separately, while the -300 units keep their
    // fraction. Rounding the sum instead could shift B and break the exact comparison.
    const Fixed pen = Px(4) + rounded(tt.GetAdvanceWidth(uint32_t(a))) +
                      UnitsToPixels(*sans.font, Px(-300)) +
                      rounded(tt.GetAdvanceWidth(uint32_t(space)));
    TextCanvas run(200, 60), parts(200, 60), alone(200, 60), spaced(200, 60);
    ASSERT_EQ(Draw(run.g, sans, u"A B", Px(4), 0), Ok);
    ASSERT_EQ(Draw(parts.g, sans, u"A", Px(4), 0), Ok);
    ASSERT_EQ(Draw(parts.g, sans, u"B", pen, 0), Ok);
    EXPECT_EQ(run.Pixels(), parts.Pixels());
    ASSERT_EQ(Draw(alone.g, sans, u"A", Px(4), 0), Ok);
    // Trailing spaces must leave no ink, so the picture equals that of A alone.
    ASSERT_EQ(Draw(spaced.g, sans, u"A  ", Px(4), 0), Ok);
    EXPECT_EQ(alone.Pixels(), spaced.Pixels());
}

}  // namespace
}  // namespace kx5::test
