// Text measuring through KXGdipMeasureString and KXGdipGetStringAdvances: the measured box
// holds every pixel DrawString draws (every mapped character of the test fonts and of the
// Debian fonts, at 9, 12, 24 and 48 points), centring by it centres the ink, the counts for a
// layout box that cuts the text, the advances against DrawString's pen and against
// KXGdipExtTextOut, the world transform, and measuring changing no pixel.
//
// Basic.ttf maps A to a box (xMin 100, 700 wide advance, 500 x 700 box) and B to a diamond,
// with the kerning pair (A, B) of -80 units.
#include <gtest/gtest.h>

#include <dirent.h>

#include "fonts/TextTestSupport.h"

namespace kx5::test {
namespace {

// Taking this off a width or height that fits exactly makes the text miss by the smallest possible
// amount, which pins the comparison at the limit.
constexpr Fixed kTiny = 1;  // the least Fixed step

// What one measuring call gave back: its status, the box, and the counts of code units and lines
// that fit.
struct Measured {
    GpStatus status;
    FixedRect box;
    INT fitted, lines;
};

// The position in box is the layout corner and its size the limit. A length of -1 measures up to
// the terminating null.
Measured Measure(GpGraphics* g, const TextFont& font, const std::u16string& text, FixedRect box,
                 INT length = -1) {
    Measured m{};
    // No measurement gives -7, so a count that the call leaves unwritten shows up in the
    // comparisons.
    m.fitted = m.lines = -7;
    m.status = KXGdipMeasureString(g, text.c_str(), length, font.handle(), &box, nullptr, &m.box,
                                   &m.fitted, &m.lines);
    return m;
}

// One advance per code unit, with entries also for line feeds and unmapped characters, so indexes
// into the text and the result match. The -1 marks entries the call did not write.
std::vector<Fixed> Advances(GpGraphics* g, const TextFont& font, const std::u16string& text) {
    std::vector<Fixed> a(text.size(), Fixed(-1));
    EXPECT_EQ(KXGdipGetStringAdvances(g, text.c_str(), INT(text.size()), font.handle(), a.data()),
              Ok);
    return a;
}

// The inked pixels' bounds, read from the section's bytes.
InkBox InkOf(const TextCanvas& c) {
    // The bounds start inverted, so the first inked pixel sets all four sides. A white canvas
    // keeps right and bottom at -1.
    InkBox box{c.section.width, c.section.height, -1, -1};
    for (int y = 0; y < c.section.height; ++y) {
        const BYTE* row = c.section.Row(y);
        for (int x = 0; x < c.section.width; ++x) {
            // Three bytes make a pixel, and one channel below 255 is enough to count as ink. Even
            // the faintest edge coverage therefore has to lie in the measured box.
            if (row[3 * x] == 255 && row[3 * x + 1] == 255 && row[3 * x + 2] == 255) continue;
            box.left = std::min(box.left, x), box.right = std::max(box.right, x);
            box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

// The TrueType fonts of tests/data/fonts and the Debian fonts the font tests use.
std::vector<std::string> TestFonts() {
    std::vector<std::string> paths;
    const std::string dir = std::string(KX5_TEST_DATA) + "/fonts";
    // A folder that cannot be opened adds no fonts here; the caller's minimum count of fonts then
    // fails.
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            // The length check keeps the subtraction from wrapping on short names and drops a file
            // called just ".ttf". The comparison is case-sensitive.
            if (name.size() > 4 && name.substr(name.size() - 4) == ".ttf")
                paths.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    // readdir promises no order, so the sort makes each run visit these fonts in the same
    // sequence. The system fonts follow in the order listed.
    std::sort(paths.begin(), paths.end());
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSerif.ttf", "LiberationSans-Regular.ttf"}) {
        const std::string path = SystemFontPath(name);
        if (!path.empty()) paths.push_back(path);
    }
    return paths;
}

// Every character the font maps, but the line feed, in strings of 48 code units on three
// lines.
std::vector<std::u16string> MappedCharacters(const TrueTypeFont& font) {
    std::vector<std::u16string> chunks;
    std::u16string chunk;
    int onLine = 0;
    // Zero is left out because it would end the string early when the length is -1. The counter is
    // wider than char16_t so that it can reach 0x10000 and end the loop.
    for (uint32_t c = 1; c < 0x10000; ++c) {
        if (c == u'\n' || font.CharToGlyph(c) < 0) continue;
        if (onLine == 16) {
            // A chunk has 16 units after its first line, 33 after the second with one line feed,
            // and 50 after the third with two. It is closed only when a further character arrives,
            // so no chunk ends in a line feed.
            if (chunk.size() >= 50) {
                chunks.push_back(chunk);
                chunk.clear();
            } else {
                chunk += u'\n';
            }
            onLine = 0;
        }
        chunk += char16_t(c);
        ++onLine;
    }
    // The last chunk is usually shorter than the others and is still waiting here when the
    // characters run out.
    if (!chunk.empty()) chunks.push_back(chunk);
    return chunks;
}

class TextMeasure : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(library.status, Ok);
        ASSERT_TRUE(basic);
    }
    // Declared ahead of basic, so it is constructed before the font and destroyed after it.
    StartedLibrary library;
    TextFont basic{CaseFontPath("Basic.ttf"), 50};
};

TEST_F(TextMeasure, EveryDrawnPixelOfEveryMappedCharacterLiesInTheMeasuredBox) {
    const std::vector<std::string> fonts = TestFonts();
    // At most three of these are system fonts, so at least six must come from the test data. A
    // missing data folder cannot pass as a short run.
    ASSERT_GE(fonts.size(), 9u);
    int strings = 0;
    for (const std::string& path : fonts) {
        for (int points : {9, 12, 24, 48}) {
            // Points to pixels at 96 per inch: 9, 12, 24 and 48 points give 12, 16, 32 and 64. The
            // sizes are multiples of 3, so the integer division is exact.
            const int em = points * 4 / 3;
            TextFont font(path, em);
            // The data folder may hold files that do not load or are not TrueType; they are passed
            // over, and the count of strings at the end guards against skipping too much.
            if (!font || !font.font->isTrueType) continue;
            for (const std::u16string& text : MappedCharacters(font.tt())) {
                SCOPED_TRACE(path + " at " + std::to_string(points) + " points, from U+" +
                             std::to_string(int(text[0])));
                // Measured first at the corner of a canvas of its own size with room around.
                TextCanvas probe(1, 1);
                // Three ems of room let ink reach left of or above the layout corner, through
                // negative bearings or tall accents, and still have coordinates on the canvas.
                const Fixed margin = Px(3 * em);
                const Measured m = Measure(probe.g, font, text, FixedRect{margin, margin, 0, 0});
                ASSERT_EQ(m.status, Ok);
                ASSERT_GE(m.box.x, 0);
                ASSERT_GE(m.box.y, 0);
                EXPECT_EQ(m.fitted, INT(text.size()));
                EXPECT_EQ(m.lines, 1 + INT(std::count(text.begin(), text.end(), u'\n')));
                // The four spare pixels let ink that overruns the box on the right or at the
                // bottom be drawn and noticed, where a canvas of the exact size would clip it.
                const int width = FixedCeil(m.box.x + m.box.width) + 4;
                const int height = FixedCeil(m.box.y + m.box.height) + 4;
                TextCanvas canvas(width, height);
                ASSERT_EQ(Draw(canvas.g, font, text, margin, margin), Ok);
                const InkBox ink = InkOf(canvas);
                // Strings with nothing but blank characters have no ink to compare. They are not
                // counted, so the total at the end stands for real comparisons.
                if (ink.Empty()) continue;
                ++strings;
                EXPECT_LE(m.box.x, Px(ink.left));
                EXPECT_LE(m.box.y, Px(ink.top));
                // Pixel n covers the span from n to n + 1, so the far side of the last inked pixel
                // is at ink.right + 1.
                EXPECT_GE(m.box.x + m.box.width, Px(ink.right + 1));
                EXPECT_GE(m.box.y + m.box.height, Px(ink.bottom + 1));
                // No looser than the pen advances and the ink, but for a mask's edge rows and
                // columns whose coverage paints nothing.
                EXPECT_GE(m.box.x, std::min(margin, Px(ink.left - 2)));
                EXPECT_GE(m.box.y, std::min(margin, Px(ink.top - 2)));
            }
        }
    }
    // Keeps the test from passing when nearly all fonts or strings were skipped.
    EXPECT_GT(strings, 100);
}

TEST_F(TextMeasure, CentringByTheMeasuredBoxCentresTheInkWithinAPixel) {
    const std::string sans = SystemFontPath("DejaVuSans.ttf");
    KX5_REQUIRE_FONT(sans);
    constexpr int kWidth = 300;
    for (int points : {9, 12, 24, 48}) {
        TextFont font(sans, points * 4 / 3);
        ASSERT_TRUE(font);
        // Strings whose outer glyphs have equal side bearings: the box holds them, so that the
        // ink is off the box's centre by the rounding of the metrics only.
        for (const char16_t* text : {u"HOH", u"OHIO", u"MINIMUM", u"NOON"}) {
            SCOPED_TRACE(std::to_string(points) + " points, " +
                         std::string(text, text + std::u16string(text).size()));
            TextCanvas probe(1, 1);
            // With the layout corner at zero, m.box.x is the box's own offset from that corner.
            // Subtracting it below puts the middle of the box, not of the corner and width, at the
            // middle of the canvas.
            const Measured m = Measure(probe.g, font, text, FixedRect{0, 0, 0, 0});
            ASSERT_EQ(m.status, Ok);
            // The box's left edge moves with the layout box's, by whole pixels.
            const Fixed x = Px(FixedRound((Px(kWidth) - m.box.width) / 2 - m.box.x));
            const Measured moved = Measure(probe.g, font, text, FixedRect{x, 0, 0, 0});
            EXPECT_EQ(moved.box.x, x + m.box.x);
            EXPECT_EQ(moved.box.width, m.box.width);
            TextCanvas canvas(kWidth, 90);
            ASSERT_EQ(Draw(canvas.g, font, text, x, Px(2)), Ok);
            const InkBox ink = InkOf(canvas);
            ASSERT_FALSE(ink.Empty());
            // ink.right is inclusive, hence the extra 1: ink from 100 to 199 leaves 100 pixels on
            // either side of 300. Shifting the ink by one pixel changes the difference by two, so
            // a limit of 2 allows one pixel off centre.
            const int leftMargin = ink.left, rightMargin = kWidth - 1 - ink.right;
            EXPECT_LE(std::abs(leftMargin - rightMargin), 2) << "the ink centre is off by half of it";
        }
    }
}

TEST_F(TextMeasure, ALayoutBoxThatCutsTheTextCountsTheCodeUnitsAndLinesThatFit) {
    // The canvas is far smaller than the text and does not even contain the layout corner used
    // below; measuring must not depend on its size.
    TextCanvas c(4, 4);
    const std::vector<Fixed> a = Advances(c.g, basic, u"A");
    // A followed by nothing has no kerning, and (A, A) is not a pair of this font, so n letters A
    // are exactly n times this whole-pixel advance.
    const Fixed adv = a[0];
    ASSERT_EQ(adv, Px(FixedRound(UnitsToPixels(*basic.font, Px(700)))));
    // Unlike the advance, the line height is not rounded to whole pixels, so the expected heights
    // are built from the same unrounded value.
    const Fixed line = UnitsToPixels(*basic.font, Px(basic.tt().lineSpacing));
    // The counts tell what fits whole, while the box is the text's extent cut to the limits.
    // "A\nA\nA" in two and a half lines of height fits two lines and four code units, as each line
    // feed counts with the line it ends, yet the box is two and a half lines high. A width of 0
    // with a height is a real limit and fits no code unit.
    const struct {
        const char16_t* text;
        Fixed width, height;
        INT fitted, lines;
        Fixed boxWidth, boxHeight;  // of the measured box
    } cases[] = {
        {u"AAA", 3 * adv, line, 3, 1, 3 * adv, line},                 // exactly
        {u"AAA", 3 * adv - kTiny, line, 2, 1, 3 * adv - kTiny, line},  // the last one cut
        {u"AAA", 10 * adv, line - kTiny, 0, 0, 3 * adv, line - kTiny},  // the line cut
        {u"A\nAA", adv, 2 * line, 3, 2, adv, 2 * line},             // the second line cut
        {u"A\nA\nA", 10 * adv, 2 * line + line / 2, 4, 2, adv, 2 * line + line / 2},
        {u"A A", 2 * adv, line, 2, 1, 2 * adv, line},                  // the space fits
        {u"AA\n", 10 * adv, line, 3, 1, 2 * adv, line},                // the empty line cut
        {u"AA\n", 10 * adv, 2 * line, 3, 2, 2 * adv, 2 * line},
        {u"AAA", 0, line, 0, 1, 0, line},                              // no width
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::u16string(k.text).size());
        // A corner away from zero shows that the box is placed relative to it. The box starts at
        // the pen, although the ink of A begins 100 units further right.
        const Measured m = Measure(c.g, basic, k.text, FixedRect{Px(5), Px(7), k.width, k.height});
        ASSERT_EQ(m.status, Ok);
        EXPECT_EQ(m.fitted, k.fitted);
        EXPECT_EQ(m.lines, k.lines);
        EXPECT_EQ(m.box.x, Px(5));
        EXPECT_EQ(m.box.y, Px(7));
        EXPECT_EQ(m.box.width, k.boxWidth);
        EXPECT_EQ(m.box.height, k.boxHeight);
    }
    // A 0 by 0 box is unbounded; a length counts code units as DrawString does.
    const Measured all = Measure(c.g, basic, u"AAAA\nA", FixedRect{0, 0, 0, 0});
    // Four letters, the line feed and the last letter make six code units; the width is that of
    // the longer line.
    EXPECT_EQ(all.fitted, 6);
    EXPECT_EQ(all.lines, 2);
    EXPECT_EQ(all.box.width, 4 * adv);
    EXPECT_EQ(all.box.height, 2 * line);
    // With a length of 2 only "AA" is seen, so neither the line feed nor the second line counts.
    const Measured two = Measure(c.g, basic, u"AAAA\nA", FixedRect{0, 0, 0, 0}, 2);
    EXPECT_EQ(two.fitted, 2);
    EXPECT_EQ(two.lines, 1);
    EXPECT_EQ(two.box.width, 2 * adv);
    // Empty text has no lines at all, unlike "AA\n", whose empty last line is counted when the
    // height allows it. The box collapses onto the layout corner.
    const Measured none = Measure(c.g, basic, u"", FixedRect{Px(3), Px(4), 0, 0});
    EXPECT_EQ(none.fitted, 0);
    EXPECT_EQ(none.lines, 0);
    EXPECT_EQ(none.box.x, Px(3));
    EXPECT_EQ(none.box.y, Px(4));
    EXPECT_EQ(none.box.width, 0);
    EXPECT_EQ(none.box.height, 0);
}

TEST_F(TextMeasure, NullArgumentsAreRejectedAndTheCountsMayBeLeftOut) {
    TextCanvas c(4, 4);
    const FixedRect box{0, 0, 0, 0};
    // Recognisable values, so that a rejected call which writes an output anyway is caught below.
    FixedRect out{1, 2, 3, 4};
    INT fitted = -7, lines = -7;
    Fixed advances[2] = {-1, -1};
    const WCHAR* s = u"AB";
    GpFont* f = basic.handle();
    // Each call has one null among the arguments under test, so the rejection is due to that one.
    // The null after the layout box is accepted, as the successful calls further down pass it too.
    EXPECT_EQ(KXGdipMeasureString(nullptr, s, -1, f, &box, nullptr, &out, &fitted, &lines),
              InvalidParameter);
    EXPECT_EQ(KXGdipMeasureString(c.g, nullptr, -1, f, &box, nullptr, &out, &fitted, &lines),
              InvalidParameter);
    EXPECT_EQ(KXGdipMeasureString(c.g, s, -1, nullptr, &box, nullptr, &out, &fitted, &lines),
              InvalidParameter);
    EXPECT_EQ(KXGdipMeasureString(c.g, s, -1, f, nullptr, nullptr, &out, &fitted, &lines),
              InvalidParameter);
    EXPECT_EQ(KXGdipMeasureString(c.g, s, -1, f, &box, nullptr, nullptr, &fitted, &lines),
              InvalidParameter);
    EXPECT_EQ(out.x, 1);
    EXPECT_EQ(out.width, 3);
    EXPECT_EQ(fitted, -7);
    EXPECT_EQ(lines, -7);
    EXPECT_EQ(KXGdipGetStringAdvances(nullptr, s, 2, f, advances), InvalidParameter);
    EXPECT_EQ(KXGdipGetStringAdvances(c.g, nullptr, 2, f, advances), InvalidParameter);
    EXPECT_EQ(KXGdipGetStringAdvances(c.g, s, 2, nullptr, advances), InvalidParameter);
    EXPECT_EQ(KXGdipGetStringAdvances(c.g, s, 2, f, nullptr), InvalidParameter);
    EXPECT_EQ(advances[0], -1);

    FixedRect withCounts, without;
    // Leaving out the counts must succeed and must not change the size of the box.
    ASSERT_EQ(KXGdipMeasureString(c.g, s, -1, f, &box, nullptr, &withCounts, &fitted, &lines), Ok);
    ASSERT_EQ(KXGdipMeasureString(c.g, s, -1, f, &box, nullptr, &without, nullptr, nullptr), Ok);
    EXPECT_EQ(fitted, 2);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(without.width, withCounts.width);
    EXPECT_EQ(without.height, withCounts.height);
}

TEST_F(TextMeasure, AFontThatIsNotTrueTypeIsReportedAndNothingIsWritten) {
    const std::string path = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
    TextFont cff(path, 20);
    if (!cff) GTEST_SKIP() << "fonts-urw-base35 not installed";
    // Confirms the premise: the font loads but is not TrueType, so the error below comes from the
    // kind of font and not from a bad handle.
    ASSERT_FALSE(cff.font->isTrueType);
    TextCanvas c(4, 4);
    const FixedRect box{0, 0, 0, 0};
    FixedRect out{1, 2, 3, 4};
    Fixed advances[1] = {-1};
    EXPECT_EQ(KXGdipMeasureString(c.g, u"A", -1, cff.handle(), &box, nullptr, &out, nullptr,
                                  nullptr),
              NotTrueTypeFont);
    EXPECT_EQ(out.width, 3);
    EXPECT_EQ(KXGdipGetStringAdvances(c.g, u"A", 1, cff.handle(), advances), NotTrueTypeFont);
    EXPECT_EQ(advances[0], -1);
}

// A character the font does not map, for the strings below.
char16_t Unmapped(const TrueTypeFont& font) {
    // Starts in Unicode's private use area, where fonts map few characters. The font must leave
    // some code unit unmapped, because the search has no other end.
    for (char16_t c = 0xE000;; ++c)
        if (font.CharToGlyph(c) < 0) return c;
}

TEST_F(TextMeasure, AdvancesAreThePenStepsOfDrawStringAndSumToTheMeasuredWidth) {
    const std::string sans = SystemFontPath("DejaVuSans.ttf");
    KX5_REQUIRE_FONT(sans);
    for (int points : {9, 12, 24, 48}) {
        TextFont font(sans, points * 4 / 3);
        ASSERT_TRUE(font);
        // "AVATAR To" fills indexes 0 to 8, the unmapped character is 9, "kyo" is 10 to 12 and the
        // line feed 13; the checks on zero advances below rely on these positions.
        std::u16string text = u"AVATAR To";
        text += Unmapped(font.tt());
        text += u"kyo\nWAVE Ty ";
        SCOPED_TRACE(points);
        TextCanvas whole(700, 200), parts(700, 200);
        const std::vector<Fixed> a = Advances(whole.g, font, text);
        EXPECT_EQ(a[9], 0);   // unmapped
        EXPECT_EQ(a[13], 0);  // line feed
        const Fixed x0 = Px(20), y0 = Px(10);
        const Fixed line = UnitsToPixels(*font.font, Px(font.tt().lineSpacing));
        ASSERT_EQ(Draw(whole.g, font, text, x0, y0), Ok);
        // Each code unit drawn alone where the sums put its pen.
        Fixed pen = 0, widest = 0, y = y0;
        // Advances are whole pixels until kerning is added, and the low 32 bits of a Fixed are its
        // fraction. Without at least one kerned pair the test would not show that the advances
        // include kerning.
        bool kerned = false;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'\n') {
                pen = 0;
                y += line;
                continue;
            }
            // A code unit drawn alone has no neighbour to kern with, so any kerning must come from
            // the summed advances that set its position.
            ASSERT_EQ(Draw(parts.g, font, text.substr(i, 1), x0 + pen, y), Ok);
            if (uint32_t(a[i]) != 0) kerned = true;  // a fraction: a kerning pair
            pen += a[i];
            widest = std::max(widest, pen);
        }
        EXPECT_TRUE(kerned);
        EXPECT_EQ(whole.Pixels(), parts.Pixels());
        // Both lines end in glyphs whose ink lies within their advances, or a space.
        const Measured m = Measure(whole.g, font, u"AVATAR Tokyo ", FixedRect{0, 0, 0, 0});
        // The trailing space has no ink to stick out past the pen, so the width of this single
        // line is exactly the sum of its advances.
        const std::vector<Fixed> first = Advances(whole.g, font, u"AVATAR Tokyo ");
        Fixed sum = 0;
        for (Fixed v : first) sum += v;
        EXPECT_EQ(m.box.width, sum);
        // Only a lower bound is checked for two lines: the box must reach the furthest pen
        // position of either line.
        const Measured both = Measure(whole.g, font, text, FixedRect{0, 0, 0, 0});
        EXPECT_GE(both.box.width, widest);
    }
}

TEST_F(TextMeasure, TheAdvancesForExtTextOutDrawWhatDrawStringDraws) {
    std::vector<std::string> fonts = {CaseFontPath("Basic.ttf")};
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSerif.ttf", "LiberationSans-Regular.ttf"}) {
        const std::string path = SystemFontPath(name);
        if (!path.empty()) fonts.push_back(path);
    }
    for (const std::string& path : fonts) {
        for (int points : {9, 12, 24, 48}) {
            TextFont font(path, points * 4 / 3);
            ASSERT_TRUE(font);
            SCOPED_TRACE(path + " at " + std::to_string(points));
            // "ABBA" contains the kerning pair (A, B) of Basic.ttf, and the line feed checks that
            // the pen returns to the start of the line.
            const std::u16string text = u"AVATAR ABBA\nTokyo WAVE";
            TextCanvas drawn(800, 200), placed(800, 200);
            ASSERT_EQ(Draw(drawn.g, font, text, Px(12), Px(6)), Ok);
            // Each line's running sums floored, differenced, plus the left bearing in pixels.
            const std::vector<Fixed> a = Advances(drawn.g, font, text);
            std::vector<INT> whole(text.size(), 0);
            Fixed sum = 0;
            for (size_t i = 0; i < text.size(); ++i) {
                GLYPHMETRICS gm{};
                // Also asked for the line feed and for characters the font may not map; the
                // metrics call must not fail for those either.
                ASSERT_NE(KXGdipGetGlyphOutline(font.handle(), text[i], GGO_METRICS, &gm, 0,
                                                nullptr, nullptr),
                          GDI_ERROR);
                const INT bearing = FixedRound(UnitsToPixels(*font.font, Px(gm.gmptGlyphOrigin.x)));
                // Flooring the running sum, not each advance, keeps fractions from being lost.
                // Three advances of 10.4 have the sums 10.4, 20.8 and 31.2 and give steps of 10,
                // 10 and 11, where flooring each one would end a pixel short.
                whole[i] = FixedFloor(sum + a[i]) - FixedFloor(sum) + bearing;
                // DrawString starts the next line with its pen back at the left, so the fraction
                // carried so far must be dropped as well.
                sum = text[i] == u'\n' ? 0 : sum + a[i];
            }
            Ink black;
            const INT rect[4] = {0, 0, 0, 0};
            // Takes its position in whole pixels, the same point as Px(12), Px(6) above, and
            // returns 1 on success where the other calls return Ok.
            ASSERT_EQ(KXGdipExtTextOut(placed.g, font.handle(), 12, 6, 0, rect, text.c_str(),
                                       INT(text.size()), whole.data(), black.brush()),
                      1);
            // Two blank canvases would compare equal, so the text must have drawn something.
            EXPECT_FALSE(drawn.Inked().empty());
            EXPECT_EQ(drawn.Pixels(), placed.Pixels());
        }
    }
}

TEST_F(TextMeasure, TheBoxIsWhereTheWorldTransformDrawsTheText) {
    const std::string sans = SystemFontPath("DejaVuSans.ttf");
    KX5_REQUIRE_FONT(sans);
    TextFont font(sans, 24);
    ASSERT_TRUE(font);
    const std::u16string text = u"Tokyo\nAVA";
    TextCanvas plain(300, 300);
    const FixedRect corner{Px(100), Px(100), 0, 0};
    // The reference box without a transform, compared with the shifted one at the end of the loop.
    const Measured at = Measure(plain.g, font, text, corner);
    // The offsets keep the text on the canvas. The corner (100, 100) goes to (110, 95) with the
    // shift, to (2 * 100 - 90, 1.5 * 100 - 60) = (110, 90) with the stretch, and to (300 - 100,
    // 100) = (200, 100) with the quarter turn.
    struct {
        Fixed m[6];
    } worlds[] = {
        {{kFixedOne, 0, 0, kFixedOne, Px(10), Px(-5)}},
        {{2 * kFixedOne, 0, 0, kFixedOne + kFixedOne / 2, Px(-90), Px(-60)}},
        {{0, kFixedOne, -kFixedOne, 0, Px(300), 0}},  // a quarter turn
    };
    for (const auto& w : worlds) {
        TextCanvas canvas(300, 300);
        GpMatrix* matrix = nullptr;
        ASSERT_EQ(KXGdipCreateMatrix2(w.m[0], w.m[1], w.m[2], w.m[3], w.m[4], w.m[5], &matrix), Ok);
        ASSERT_EQ(KXGdipSetWorldTransform(canvas.g, matrix), Ok);
        // Released before the measuring and drawing, so neither may depend on this object any
        // more.
        KXGdipDeleteMatrix(matrix);
        const Measured m = Measure(canvas.g, font, text, corner);
        ASSERT_EQ(m.status, Ok);
        ASSERT_EQ(Draw(canvas.g, font, text, corner.x, corner.y), Ok);
        const InkBox ink = InkOf(canvas);
        ASSERT_FALSE(ink.Empty());
        // The box comes back in the canvas's pixels, with the transform applied, so it compares
        // directly with the ink; after the quarter turn it must still enclose the text upright.
        EXPECT_LE(m.box.x, Px(ink.left));
        EXPECT_LE(m.box.y, Px(ink.top));
        EXPECT_GE(m.box.x + m.box.width, Px(ink.right + 1));
        EXPECT_GE(m.box.y + m.box.height, Px(ink.bottom + 1));
        // Holds for the shift alone, as the other worlds have 2 or 0 as their first element. A
        // shift by whole pixels moves the box exactly and leaves its width as it was.
        if (w.m[0] == kFixedOne && w.m[3] == kFixedOne) {
            EXPECT_EQ(m.box.x, at.box.x + Px(10));
            EXPECT_EQ(m.box.y, at.box.y - Px(5));
            EXPECT_EQ(m.box.width, at.box.width);
        }
    }
}

TEST_F(TextMeasure, MeasuringChangesNoPixelNowOrInTheNextDraw) {
    const std::string sans = SystemFontPath("DejaVuSans.ttf");
    KX5_REQUIRE_FONT(sans);
    TextFont font(sans, 32);
    ASSERT_TRUE(font);
    const std::u16string text = u"Measured \u00e9t\u00e9 AVA";
    TextCanvas fresh(400, 60);
    ASSERT_EQ(Draw(fresh.g, font, text, Px(4), Px(4)), Ok);
    // Makes the second canvas start without the masks of the first draw, so anything wrong that
    // measuring leaves in the cache would show in its pixels.
    Cache().Clear();
    TextCanvas measured(400, 60);
    // The layout box is much narrower than the text, so the path that cuts text is run as well.
    const Measured m = Measure(measured.g, font, text, FixedRect{Px(4), Px(4), Px(100), Px(30)});
    ASSERT_EQ(m.status, Ok);
    EXPECT_TRUE(measured.Inked().empty());
    // Drawn on the canvas that was just measured on, so a change left in its graphics state would
    // show against the fresh one too.
    ASSERT_EQ(Draw(measured.g, font, text, Px(4), Px(4)), Ok);
    EXPECT_EQ(measured.Pixels(), fresh.Pixels());
}

}  // namespace
}  // namespace kx5::test
