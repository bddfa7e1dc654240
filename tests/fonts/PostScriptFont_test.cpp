// CFF and Type 1 fonts made by the tests: the mappings to glyphs, the charstring operators
// against hand-computed outlines and equivalent charstrings, and the Type 1 text patterns.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include "fonts/CffStandardTables.h"
#include "fonts/DecimalText.h"
#include "fonts/PostScriptTestSupport.h"
#include "fonts/ResourceFontList.h"
#include "kx5platform.h"

namespace kx5::test {
namespace {

// The shortest complete charstring: operator 14 with no operands, which CFF and Type 1 both read
// as endchar. It fills glyph 0 and other glyphs whose outline does not matter, and it draws
// nothing.
const Bytes kEndchar = {14};
// A triangle: 10 20 rmoveto 100 0 rlineto 0 100 rlineto endchar.
const Bytes kTriangle = Cs({{{10, 20}, {21}}, {{100, 0}, {5}}, {{0, 100}, {5}}, {{}, {14}}});

FontPtr LoadCff(const CffRecipe& recipe) { return FontFromBytes(BuildCff(recipe)); }

// Leaves every other recipe field at its default, so a test sets only what it is about. With the
// default charset a glyph's index equals its SID.
CffRecipe Glyphs(std::vector<Bytes> charstrings) {
    CffRecipe recipe;
    recipe.charstrings = std::move(charstrings);
    return recipe;
}

TEST(CffFont, PredefinedAndCustomCharsets) {
    // Forty glyphs so that SID 34 has a glyph; the identity mapping needs more than 34 of them.
    CffRecipe recipe = Glyphs(std::vector<Bytes>(40, kEndchar));
    FontPtr iso = LoadCff(recipe);
    ASSERT_NE(AsPostScript(iso), nullptr);
    EXPECT_EQ(AsPostScript(iso)->SidToGlyph(34), 34u);  // charset offset 0: SID is glyph
    EXPECT_EQ(AsPostScript(iso)->NameToGlyph("A"), 34u);
    EXPECT_EQ(Wide(iso->familyName), u"TestCff");

    // Four charstrings for three listed SIDs: a charset never lists glyph 0. A charsetId of -1
    // makes the recipe use the customCharset bytes instead of a predefined charset.
    recipe = Glyphs(std::vector<Bytes>(4, kEndchar));
    recipe.charsetId = -1;
    recipe.customCharset = {0, 0, 1, 0, 34, 0, 66};  // format 0: SIDs 1, 34, 66
    FontPtr custom = LoadCff(recipe);
    PostScriptFont* f = AsPostScript(custom);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->SidToGlyph(66), 3u);
    // In a format 0 charset a SID that is not listed comes back as glyph 1, not 0, so this result
    // looks the same as that of SID 1.
    EXPECT_EQ(f->SidToGlyph(2), 1u);  // not listed
    EXPECT_EQ(f->NameToGlyph("A"), 2u);

    // Format 1 ranges: SIDs 100-102 are glyphs 1-3, SID 200 glyph 4.
    recipe = Glyphs(std::vector<Bytes>(5, kEndchar));
    recipe.charsetId = -1;
    // After the format byte each range is a two-byte first SID and a count of the SIDs that follow
    // it: {0, 100, 2} is 100 to 102, and {0, 200, 0} is 200 alone.
    recipe.customCharset = {1, 0, 100, 2, 0, 200, 0};
    custom = LoadCff(recipe);
    f = AsPostScript(custom);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->SidToGlyph(101), 2u);
    EXPECT_EQ(f->SidToGlyph(200), 4u);
    // SID 150 falls between the two ranges. The miss gives 5, the glyph count, whereas a miss in
    // format 0 gives 1, so a change to one lookup must not assume the other's result.
    EXPECT_EQ(f->SidToGlyph(150), 5u);  // past the last glyph
}

TEST(CffFont, NamesOutsideTheStandardStringsUseTheFontsStrings) {
    CffRecipe recipe = Glyphs(std::vector<Bytes>(3, kEndchar));
    // CFF has 391 standard strings, SIDs 0 to 390, so the font's own strings count from 391: zeta
    // is 391, s3 is 394 and Custom5 is 396.
    recipe.strings = {"zeta", "s1", "s2", "s3", "s4", "Custom5"};
    recipe.charsetId = -1;
    // Two-byte SIDs, high byte first: 0x018C is 396 and 0x0187 is 391. The order is the reverse of
    // the string list, so a lookup that took the string's position for the glyph would fail.
    recipe.customCharset = {0, 0x01, 0x8C, 0x01, 0x87};  // SIDs 396 (Custom5), 391 (zeta)
    FontPtr font = LoadCff(recipe);
    PostScriptFont* f = AsPostScript(font);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->NameToGlyph("Custom5"), 1u);
    EXPECT_EQ(f->NameToGlyph("zeta"), 2u);  // sorts after every standard string
    // This name is in neither string list, so it has no SID and gives glyph 0. The s3 case below
    // does have a SID and ends in the charset's fallback instead.
    EXPECT_EQ(f->NameToGlyph("uni0041"), 0u);
    EXPECT_EQ(f->NameToGlyph("s3"), 1u);  // SID 394 is not in the charset: glyph 1
}

TEST(CffFont, EncodingsMapCodes) {
    CffRecipe recipe = Glyphs(std::vector<Bytes>(40, kEndchar));
    FontPtr standard = LoadCff(recipe);
    // Code 0x41 becomes SID 34 through the standard encoding, then glyph 34 through the identity
    // charset.
    EXPECT_EQ(AsPostScript(standard)->CodeToGlyph(0x41), 34u);  // through SID 34

    recipe.encodingId = -1;
    // The second byte is the number of codes. The codes belong to glyphs 1, 2 and 3 in order,
    // since glyph 0 has no entry, and a code that is not found gives the count plus one.
    recipe.customEncoding = {0, 3, 0x41, 0x42, 0x20};  // format 0: glyphs 1, 2, 3
    FontPtr custom = LoadCff(recipe);
    ASSERT_NE(AsPostScript(custom), nullptr);
    EXPECT_EQ(AsPostScript(custom)->CodeToGlyph(0x42), 2u);
    EXPECT_EQ(AsPostScript(custom)->CodeToGlyph(0x43), 4u);  // one past the codes

    // Each range is a first code and how many follow it. 0x30 with 9 more takes glyphs 1 to 10, so
    // 0x35 is 1 + 5 = 6; 0x41 with 1 more takes glyphs 11 and 12.
    recipe.customEncoding = {1, 2, 0x30, 9, 0x41, 1};  // format 1: 0-9 and A-B
    custom = LoadCff(recipe);
    ASSERT_NE(AsPostScript(custom), nullptr);
    EXPECT_EQ(AsPostScript(custom)->CodeToGlyph(0x35), 6u);
    EXPECT_EQ(AsPostScript(custom)->CodeToGlyph(0x42), 12u);

    recipe.customEncoding = {0x80, 1, 0x41, 1, 0x42, 0, 35};  // with a supplement
    custom = LoadCff(recipe);
    ASSERT_NE(AsPostScript(custom), nullptr);
    EXPECT_EQ(AsPostScript(custom)->CodeToGlyph(0x41), 1u);
    EXPECT_EQ(AsPostScript(custom)->CodeToGlyph(0x42), 1u);
}

TEST(CffFont, OnlyTheFirstOfSeveralFontsIsRead) {
    CffRecipe recipe = Glyphs({kEndchar, kTriangle});
    recipe.names = {"First", "Second"};
    FontPtr font = LoadCff(recipe);
    ASSERT_NE(AsPostScript(font), nullptr);
    EXPECT_EQ(Wide(font->familyName), u"First");
    // fontCount still reports both names, while the family name and the glyphs come from the first
    // font.
    EXPECT_EQ(AsPostScript(font)->fontCount, 2);
    EXPECT_EQ(AsPostScript(font)->glyphCount, 2u);
}

TEST(CffFont, OpenTypeFilesAreReadThroughTheirCffTable) {
    const Bytes cff = BuildCff(Glyphs({kEndchar, kTriangle}));
    Bytes otf = {'O', 'T', 'T', 'O', 0, 2, 0, 32, 0, 1, 0, 0};
    // Appends one 16-byte directory record: the tag, a checksum of 0, the offset and the length,
    // the numbers high byte first. The font loads with the zero checksum.
    auto entry = [&](const char* tag, uint32_t offset, uint32_t length) {
        otf.insert(otf.end(), tag, tag + 4);
        for (uint32_t v : {0u, offset, length})
            for (int i = 3; i >= 0; --i) otf.push_back(uint8_t(v >> (8 * i)));
    };
    // 44 is the 12-byte header plus two 16-byte records, which is where the CFF data lands when it
    // is appended below. Another record would move it by 16.
    entry("CFF ", 44, uint32_t(cff.size()));
    entry("name", 0, 0);
    otf = Cat(otf, cff);
    FontPtr font = FontFromBytes(otf);
    ASSERT_NE(AsPostScript(font), nullptr);
    Path path;
    Outline(*AsPostScript(font), 1, &path);
    EXPECT_EQ(Figures(path).size(), 1u);
    // The first record starts at byte 12, so byte 15 is the space that ends its tag, and the tag
    // becomes "CFFX". The file is then refused, as nothing else in it can supply outlines.
    otf[15] = 'X';  // no "CFF " table any more
    EXPECT_EQ(FontFromBytes(otf), nullptr);
}

// ---- Charstrings ----

// The outline of a charstring run as glyph 1 of a font with these subroutines.
void RunGlyph(const Bytes& charstring, Path* path, std::vector<Bytes> subrs = {},
              std::vector<Bytes> gsubrs = {}) {
    // Glyph 0 is a bare endchar, so the charstring under test is glyph 1.
    CffRecipe recipe = Glyphs({kEndchar, charstring});
    recipe.subrs = std::move(subrs);
    recipe.gsubrs = std::move(gsubrs);
    FontPtr font = LoadCff(recipe);
    // A failed ASSERT leaves only this helper: the caller goes on with an untouched path. The
    // point count checks in the tests keep two empty paths from passing as a match.
    ASSERT_NE(AsPostScript(font), nullptr);
    Outline(*AsPostScript(font), 1, path);
}

TEST(Charstring, TwoMovesGiveTwoFiguresEachClosedByALineToItsStart) {
    Path path;
    RunGlyph(Cs({{{10, 20}, {21}},
                 {{100, 0}, {5}},
                 {{0, 100}, {5}},  // first triangle
                 {{200}, {22}},
                 {{50, 0}, {5}},
                 {{0, 50}, {5}},
                 {{}, {14}}}),
             &path);
    const std::vector<Figure> figures = Figures(path);
    ASSERT_EQ(figures.size(), 2u);
    // The second move starts from the last drawn point, not from the start that the closing line
    // returns to. Were it the latter, the second figure would start at (210, 20).
    const FixedPoint starts[2] = {P(10, 20), P(310, 120)};  // hmoveto 200 from (110, 120)
    for (int i = 0; i < 2; ++i) {
        const Figure& f = figures[size_t(i)];
        EXPECT_TRUE(f.closed);
        EXPECT_EQ(f.points.front().x, starts[i].x);
        EXPECT_EQ(f.points.front().y, starts[i].y);
        EXPECT_EQ(f.points.back().x, starts[i].x);  // the closing line ends at the start
        EXPECT_EQ(f.points.back().y, starts[i].y);
        EXPECT_EQ(f.types.back() & kPointKindMask, kPointLine);
    }
}

TEST(Charstring, SubroutinesDrawWhatTheyWouldInline) {
    const Bytes body = Cs({{{100, 0}, {5}}, {{0, 30, 30, 30, 30, 0}, {8}}});
    Path inlined, called;
    RunGlyph(Cat(Cat(Cs({{{10, 20}, {21}}}), body), Cs({{{-50, -50}, {5}}, {{}, {14}}})), &inlined);
    // Local subroutine 0 (biased: -107) calls global subroutine 1 (-106), which returns.
    const Bytes local = Cat(Cs({{{-106}, {29}}}), Cs({{{-50, -50}, {5}}, {{}, {11}}}));
    // With fewer than 1240 subroutines the bias is 107, so the operand is the index minus 107.
    // Global subroutine 0 is a bare endchar, so an index wrong by one would end the glyph before
    // the body is drawn.
    RunGlyph(Cs({{{10, 20}, {21}}, {{-107}, {10}}, {{}, {14}}}), &called, {local},
             {kEndchar, Cat(body, {11})});
    EXPECT_TRUE(SamePath(inlined, called));
    // The start, a line, three curve points and a line make six; the closing line adds the
    // seventh.
    EXPECT_GT(called.PointCount(), 6u);

    // endchar inside a subroutine ends the glyph: the caller's later line is not drawn.
    Path ended;
    // The subroutine supplies the triangle's second line and the endchar, so the result must equal
    // kTriangle. If the caller resumed, the line of 500 would show up as an extra point.
    RunGlyph(Cs({{{10, 20}, {21}}, {{100, 0}, {5}}, {{-107}, {10}}, {{0, 500}, {5}}, {{}, {14}}}),
             &ended, {Cs({{{0, 100}, {5}}, {{}, {14}}})});
    Path expected;
    RunGlyph(kTriangle, &expected);
    EXPECT_TRUE(SamePath(ended, expected));
}

TEST(Charstring, TheMaskOfHintmaskHasOneBitPerStem) {
    // Four hstem pairs, then four vstems as the hintmask's operands: eight stems, one byte.
    // Were the mask two bytes, the "10" after it would be taken as mask.
    const Bytes hints =
        Cs({{{0, 10, 20, 10, 40, 10, 60, 10}, {18}}, {{0, 10, 20, 10, 40, 10, 60, 10}, {19}}});
    Path withHints, plain;
    RunGlyph(Cat(Cat(hints, {0xFF}), kTriangle), &withHints);
    RunGlyph(kTriangle, &plain);
    EXPECT_TRUE(SamePath(withHints, plain));
    // A ninth stem makes the mask two bytes.
    const Bytes nine = Cs(
        {{{0, 10, 20, 10, 40, 10, 60, 10, 80, 10}, {18}}, {{0, 10, 20, 10, 40, 10, 60, 10}, {19}}});
    Path two;
    // Were only one mask byte skipped here, the second 0xFF would be read as the prefix of a
    // five-byte number and would swallow the start of the triangle.
    RunGlyph(Cat(Cat(nine, {0xFF, 0xFF}), kTriangle), &two);
    EXPECT_TRUE(SamePath(two, plain));
}

TEST(Charstring, GlyphsOfHintsAndEndcharDrawNothing) {
    // The second charstring declares one horizontal and one vertical stem. Stems take their
    // operands off the stack without starting a figure, so endchar has nothing to close.
    for (const Bytes& cs : {kEndchar, Cs({{{0, 10}, {1}}, {{5, 10}, {3}}, {{}, {14}}})}) {
        Path path;
        RunGlyph(cs, &path);
        EXPECT_EQ(path.PointCount(), 0u);
    }
}

TEST(Charstring, AWidthOperandBeforeTheFirstMoveIsIgnored) {
    Path withWidth, plain;
    // The first rmoveto finds 500 10 20 on the stack and must take the last two. Taking them from
    // the bottom would start the figure at (500, 10).
    RunGlyph(Cat(Num(500), kTriangle), &withWidth);
    RunGlyph(kTriangle, &plain);
    EXPECT_TRUE(SamePath(withWidth, plain));
}

// Each curve form against the rrcurveto that draws the same curves (computed by hand).
TEST(Charstring, CurveFormsDrawTheirRrcurvetoEquivalents) {
    // The move puts the start away from the origin, and it settles the width question first, so
    // that an odd operand count in a form below is not taken for a glyph width.
    const Bytes move = Cs({{{100, 100}, {21}}});
    // An odd operand supplies a delta that the short form otherwise leaves at zero: the first one
    // in vvcurveto and hhcurveto, the last one in vhcurveto and hvcurveto. The flex forms derive
    // their final delta. For hflex1 the y deltas 2 + 4 + 8 give 14, so -14 returns to the starting
    // y. For flex1 the first five points sum to (50, 5) in the horizontal case: x is the larger,
    // so 33 is the last x delta and -5 the last y delta. The vertical case swaps the axes.
    const struct {
        const char* name;
        Bytes form, equivalent;
    } cases[] = {
        {"vvcurveto even", Cs({{{10, 20, 30, 40, 50, 60, 70, 80}, {26}}}),
         Cs({{{0, 10, 20, 30, 0, 40, 0, 50, 60, 70, 0, 80}, {8}}})},
        {"vvcurveto odd", Cs({{{5, 10, 20, 30, 40}, {26}}}), Cs({{{5, 10, 20, 30, 0, 40}, {8}}})},
        {"hhcurveto odd", Cs({{{5, 10, 20, 30, 40, 1, 2, 3, 4}, {27}}}),
         Cs({{{10, 5, 20, 30, 40, 0, 1, 0, 2, 3, 4, 0}, {8}}})},
        {"vhcurveto four", Cs({{{10, 20, 30, 40}, {30}}}), Cs({{{0, 10, 20, 30, 40, 0}, {8}}})},
        {"vhcurveto eight and last", Cs({{{10, 20, 30, 40, 1, 2, 3, 4, 9}, {30}}}),
         Cs({{{0, 10, 20, 30, 40, 0, 1, 0, 2, 3, 9, 4}, {8}}})},
        {"hvcurveto five", Cs({{{10, 20, 30, 40, 7}, {31}}}), Cs({{{10, 0, 20, 30, 7, 40}, {8}}})},
        {"hvcurveto twelve", Cs({{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {31}}}),
         Cs({{{1, 0, 2, 3, 0, 4, 0, 5, 6, 7, 8, 0, 9, 0, 10, 11, 0, 12}, {8}}})},
        {"rcurveline", Cs({{{1, 2, 3, 4, 5, 6, 7, 8}, {24}}}),
         Cs({{{1, 2, 3, 4, 5, 6}, {8}}, {{7, 8}, {5}}})},
        {"rlinecurve", Cs({{{7, 8, 1, 2, 3, 4, 5, 6}, {25}}}),
         Cs({{{7, 8}, {5}}, {{1, 2, 3, 4, 5, 6}, {8}}})},
        {"hlineto", Cs({{{10, 20, 30}, {6}}}), Cs({{{10, 0, 0, 20, 30, 0}, {5}}})},
        {"vlineto", Cs({{{10, 20}, {7}}}), Cs({{{0, 10, 20, 0}, {5}}})},
        {"flex", Cs({{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 50}, {12, 35}}}),
         Cs({{{1, 2, 3, 4, 5, 6}, {8}}, {{7, 8, 9, 10, 11, 12}, {8}}})},
        {"hflex", Cs({{{1, 2, 3, 4, 5, 6, 7}, {12, 34}}}),
         Cs({{{1, 0, 2, 3, 4, 0}, {8}}, {{5, 0, 6, -3, 7, 0}, {8}}})},
        {"hflex1", Cs({{{1, 2, 3, 4, 5, 6, 7, 8, 9}, {12, 36}}}),
         Cs({{{1, 2, 3, 4, 5, 0}, {8}}, {{6, 0, 7, 8, 9, -14}, {8}}})},
        {"flex1 horizontal", Cs({{{10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 33}, {12, 37}}}),
         Cs({{{10, 1, 10, 1, 10, 1}, {8}}, {{10, 1, 10, 1, 33, -5}, {8}}})},
        {"flex1 vertical", Cs({{{1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 33}, {12, 37}}}),
         Cs({{{1, 10, 1, 10, 1, 10}, {8}}, {{1, 10, 1, 10, -5, 33}, {8}}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Path form, equivalent;
        RunGlyph(Cat(Cat(move, c.form), kEndchar), &form);
        RunGlyph(Cat(Cat(move, c.equivalent), kEndchar), &equivalent);
        // The move alone gives one point, so this rules out two paths that agree because neither
        // drew its curve.
        EXPECT_GT(form.PointCount(), 2u);
        EXPECT_TRUE(SamePath(form, equivalent));
    }
}

TEST(Charstring, FourOperandEndcharDrawsBaseAndMovedAccent) {
    // Glyph 34 "A" (ISOAdobe charset) is the base, glyph 124 "grave" (code 0xC1) the accent.
    std::vector<Bytes> glyphs(125, kEndchar);
    glyphs[34] = kTriangle;
    // The accent starts at its own origin, so its first point in the composite is exactly the
    // offset.
    glyphs[124] = Cs({{{0, 0}, {21}}, {{20, 0}, {5}}, {{0, 20}, {5}}, {{}, {14}}});
    // The operands are the accent's x and y offset, then the codes of base and accent. The codes
    // are looked up in the standard encoding, whatever encoding the font has.
    glyphs[1] = Cs({{{300, 400, 0x41, 0xC1}, {14}}});
    CffRecipe recipe = Glyphs(glyphs);
    recipe.encodingId = 0;
    FontPtr font = LoadCff(recipe);
    PostScriptFont* f = AsPostScript(font);
    ASSERT_NE(f, nullptr);
    // Checks the accent's lookup by itself first, so that a failure there is not mistaken for one
    // in endchar.
    ASSERT_EQ(f->SidToGlyph(kCffStandardEncoding[0xC1]), 124u);
    Path composite;
    Outline(*f, 1, &composite);
    const std::vector<Figure> figures = Figures(composite);
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(figures[0].points[0].x, P(10, 20).x);
    EXPECT_EQ(figures[1].points[0].x, P(300, 400).x);
    EXPECT_EQ(figures[1].points[0].y, P(300, 400).y);
}

// ---- Type 1 ----

Type1Glyph T1(const std::string& name, const Bytes& cs) { return {name, cs}; }
// 0 500 hsbw 10 20 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar
const Bytes kT1Triangle = Cs(
    {{{0, 500}, {13}}, {{10, 20}, {21}}, {{100, 0}, {5}}, {{0, 100}, {5}}, {{}, {9}}, {{}, {14}}});

FontPtr LoadType1(const Type1Recipe& recipe) { return FontFromBytes(BuildType1(recipe)); }

TEST(Type1Font, StandardEncodingGivesAnEmptyGlyphZeroAndCodesThroughSids) {
    Type1Recipe recipe;
    recipe.glyphs = {T1(".notdef", Cs({{{0, 250}, {13}}, {{}, {14}}})), T1("A", kT1Triangle),
                     T1("uni0041", kT1Triangle)};
    FontPtr font = LoadType1(recipe);
    PostScriptFont* f = AsPostScript(font);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Wide(font->familyName), u"TestType1");
    // Three charstrings give four glyphs, because an extra one goes in front. The font's own
    // .notdef becomes glyph 1, A glyph 2 and uni0041 glyph 3.
    EXPECT_EQ(f->glyphCount, 4u);
    // The extra glyph holds just the endchar byte; the font's .notdef, which also has an hsbw,
    // would be longer.
    EXPECT_EQ(f->charstrings[0].length, 1u);
    EXPECT_EQ(f->charstrings[0].bytes[0], 14);
    EXPECT_EQ(f->CodeToGlyph(0x41), 2u);  // SID 34
    EXPECT_EQ(f->NameToGlyph("A"), 2u);
    // uni0041 has SID 0: no name and no code reaches glyph 3.
    EXPECT_EQ(f->NameToGlyph("uni0041"), 0u);
    for (uint32_t code = 0; code < 256; ++code) EXPECT_NE(f->CodeToGlyph(code), 3u) << code;
    Path path;
    Outline(*f, 2, &path);
    ASSERT_EQ(Figures(path).size(), 1u);
    EXPECT_EQ(Figures(path)[0].points[0].x, P(10, 20).x);  // hsbw's sbx 0
    EXPECT_EQ(f->topDict.fontMatrix[0], DecimalToFixed(0.001));
}

TEST(Type1Font, EexecAfterCrLfLoadsLikeAfterLf) {
    Type1Recipe recipe;
    recipe.glyphs = {T1(".notdef", kEndchar), T1("A", kT1Triangle)};
    FontPtr lf = LoadType1(recipe);
    // The encrypted data starts after the line end. If only the CR were skipped, the LF would be
    // decrypted as the first cipher byte, and since the key is chained from byte to byte,
    // everything after it would be wrong too.
    recipe.afterEexec = "\r\n";
    FontPtr crlf = LoadType1(recipe);
    recipe.afterEexec = "\r";
    FontPtr cr = LoadType1(recipe);
    for (const FontPtr* font : {&crlf, &cr}) {
        ASSERT_NE(AsPostScript(*font), nullptr);
        ASSERT_EQ(AsPostScript(*font)->glyphCount, AsPostScript(lf)->glyphCount);
        Path a, b;
        Outline(*AsPostScript(lf), 2, &a);
        Outline(*AsPostScript(*font), 2, &b);
        EXPECT_GT(a.PointCount(), 0u);
        EXPECT_TRUE(SamePath(a, b));
    }
}

// Debug output hook; context points to the test's int counter. It compares the whole text, so
// other messages do not change the count.
void CountMessage(const WCHAR* text, void* context) {
    if (std::u16string(text) == u"[InitializeType1] Unique Encoding\n")
        ++*static_cast<int*>(context);
}

TEST(Type1Font, ACustomEncodingIsAnnouncedOnceAndMapsItsCodes) {
    Type1Recipe recipe;
    recipe.encoding =
        "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n"
        "dup 65 /B put\ndup 66 /A put\nreadonly def\n";
    // The encoding gives code 65 to B and 66 to A, the reverse of the usual. Glyph numbers follow
    // the order of the charstrings here, so .notdef is 0, A is 1 and B is 2, and only a lookup
    // through the font's own Encoding gives the expected results.
    recipe.glyphs = {T1(".notdef", kEndchar), T1("A", kT1Triangle), T1("B", kT1Triangle)};
    int messages = 0;
    KXSetDebugOutputHook(CountMessage, &messages);
    FontPtr font = LoadType1(recipe);
    EXPECT_EQ(messages, 1);
    FontPtr again = LoadType1(recipe);
    // Once for each load: the second load of the same font announces it again.
    EXPECT_EQ(messages, 2);
    // The hook holds a pointer to the local counter, so it is removed before an ASSERT below can
    // leave the function.
    KXSetDebugOutputHook(nullptr, nullptr);
    PostScriptFont* f = AsPostScript(font);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->encoding.kind, kEncodingCustom);
    // Without a standard encoding the entries fill glyphs from 0 on.
    EXPECT_EQ(f->CodeToGlyph(66), 1u);  // A
    EXPECT_EQ(f->CodeToGlyph(65), 2u);  // B
}

TEST(Type1Font, LenIVBytesAreDroppedAndEndcharAppended) {
    // Zero-length rmoveto and rlineto, as byte 139 encodes 0, with no endchar at the end. The
    // loaded charstring therefore has to be these 6 bytes plus an added 14.
    const Bytes plain = {139, 139, 21, 139, 139, 5};  // 6 bytes
    // 4 puts four extra bytes in front of the encrypted charstring, 0 encrypts it with none, and
    // -1 stores it unencrypted. All three must load to the same bytes.
    for (int lenIV : {4, 0, -1}) {
        SCOPED_TRACE(lenIV);
        Type1Recipe recipe;
        recipe.lenIV = lenIV;
        recipe.glyphs = {T1(".notdef", kEndchar), T1("A", plain)};
        const Bytes data = BuildType1(recipe);
        FontPtr font = FontFromBytes(data);
        PostScriptFont* f = AsPostScript(font);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->charstrings[2].length, 7u);  // 4 + 6 cipher bytes with lenIV 4
        EXPECT_EQ(Bytes(f->charstrings[2].bytes, f->charstrings[2].bytes + 6), plain);
        EXPECT_EQ(f->charstrings[2].bytes[6], 14);
    }
}

TEST(Type1Font, SubrsWithAnyRdSpellingAndHintReplacementThroughPop) {
    Type1Recipe recipe;
    recipe.rd = "-|";
    // Subr 0 draws the triangle's lines; subr 1 holds hints, reached through othersubr 3.
    recipe.subrs = {Cs({{{100, 0}, {5}}, {{0, 100}, {5}}, {{}, {11}}}),
                    Cs({{{0, 10}, {1}}, {{}, {11}}})};
    // The operands 1 1 3 call othersubr 3 with one argument, the subroutine number 1. The pop puts
    // that number back and callsubr runs the hints. The later "0 callsubr" draws the lines, as
    // Type 1 subroutine numbers have no bias. If pop gave back nothing or another number, the hint
    // call would go astray and the outline would differ from the direct triangle.
    recipe.glyphs = {T1(".notdef", kEndchar), T1("A", Cs({{{0, 500}, {13}},
                                                          {{1, 1, 3}, {12, 16}},
                                                          {{}, {12, 17}},
                                                          {{}, {10}},
                                                          {{10, 20}, {21}},
                                                          {{0}, {10}},
                                                          {{}, {9}},
                                                          {{}, {14}}}))};
    FontPtr font = LoadType1(recipe);
    PostScriptFont* f = AsPostScript(font);
    ASSERT_NE(f, nullptr);
    // Both subroutines are found although their data is introduced by "-|" instead of RD.
    ASSERT_EQ(f->subroutineCount, 2u);
    Type1Recipe direct;
    direct.glyphs = {T1(".notdef", kEndchar), T1("A", kT1Triangle)};
    FontPtr reference = LoadType1(direct);
    Path a, b;
    Outline(*f, 2, &a);
    Outline(*AsPostScript(reference), 2, &b);
    EXPECT_GT(a.PointCount(), 0u);
    EXPECT_TRUE(SamePath(a, b));
}

TEST(Type1Font, SeacDrawsTheBaseAndTheAccentAtItsOffset) {
    Type1Recipe recipe;
    // The composite's last operator takes the accent's side bearing 30, the offset 200 and 600,
    // and the standard codes of A and grave. It ends the glyph itself, so no endchar follows.
    recipe.glyphs = {T1(".notdef", kEndchar), T1("A", kT1Triangle),
                     T1("grave", Cs({{{30, 300}, {13}},
                                     {{0, 0}, {21}},
                                     {{20, 0}, {5}},
                                     {{0, 20}, {5}},
                                     {{}, {9}},
                                     {{}, {14}}})),
                     T1("Agrave", Cs({{{7, 500}, {13}}, {{30, 200, 600, 0x41, 0xC1}, {12, 6}}}))};
    FontPtr font = LoadType1(recipe);
    PostScriptFont* f = AsPostScript(font);
    ASSERT_NE(f, nullptr);
    Path path;
    // Agrave is the fourth charstring, and the added glyph 0 makes its index 4.
    Outline(*f, 4, &path);
    const std::vector<Figure> figures = Figures(path);
    ASSERT_EQ(figures.size(), 2u);
    // The base keeps its own position: the composite's side bearing of 7 does not move it to 17.
    EXPECT_EQ(figures[0].points[0].x, P(10, 20).x);
    // The accent's side bearing point (its own hsbw, 30 = asb) lands at adx (200) from the
    // composite's side bearing point (its hsbw, 7), where FreeType places it too.
    EXPECT_EQ(figures[1].points[0].x, P(207, 600).x);
    EXPECT_EQ(figures[1].points[0].y, P(200, 600).y);
}

// ---- Decimal text ----

TEST(DecimalText, ConvertsAsTheCLocaleWouldWhateverTheLocale) {
    // The last column is the number of characters consumed. Leading spaces count and trailing ones
    // do not, so " 12 " uses 3. An exponent without digits is left unread, so "7e" uses 1. Text
    // with no number uses 0 and gives 0, and a comma ends the number even where the locale has it
    // as the decimal separator.
    const struct {
        const char* text;
        double value;
        size_t used;
    } cases[] = {{"0.001", 0.001, 5}, {"-1.5e2]", -150, 6}, {" 12 ", 12, 3}, {".5", 0.5, 2},
                 {"1E-3", 0.001, 4},  {"7e", 7, 1},         {"x", 0, 0},     {"0,5", 0, 1}};
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied before the loop, because a later setlocale call may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        // A locale that is not installed is skipped, so on a bare system only "C" is checked.
        if (!std::setlocale(LC_NUMERIC, locale)) continue;
        for (const auto& c : cases) {
            double v;
            EXPECT_EQ(ParseDecimal(c.text, std::strlen(c.text), &v), c.used) << c.text;
            EXPECT_EQ(v, c.value) << c.text << " in " << locale;
        }
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
    // Fixed has 32 fraction bits here: 0.001 times 2^32 is 4294967.296. The negative value shows
    // truncation rather than rounding down, which would give -4294968.
    EXPECT_EQ(DecimalToFixed(0.001), Fixed(4294967));  // truncated toward zero
    EXPECT_EQ(DecimalToFixed(-0.001), Fixed(-4294967));
}

TEST(CffFont, RealOperandsInTheTopDict) {
    // In the DICT, byte 30 opens a real number packed as half-byte digits up to an end mark, 139
    // is the integer 0, and 12 7 is the FontMatrix operator. The operands cover a plain fraction,
    // a minus sign with no leading zero, and an exponent.
    CffRecipe recipe = Glyphs({kEndchar});
    // FontMatrix 0.002 0 0 -0.5 1.25E2 0 as real numbers.
    recipe.extraTopDict = {30, 0x0a, 0x00, 0x2f, 139,  139, 30, 0xea, 0x5f,
                           30, 0x1a, 0x25, 0xb2, 0xff, 139, 12, 7};
    FontPtr font = LoadCff(recipe);
    ASSERT_NE(AsPostScript(font), nullptr);
    const Fixed* m = AsPostScript(font)->topDict.fontMatrix;
    EXPECT_EQ(m[0], DecimalToFixed(0.002));
    EXPECT_EQ(m[3], DecimalToFixed(-0.5));
    EXPECT_EQ(m[4], DecimalToFixed(125));
}

// ---- Resource fonts ----

TEST(PostScriptResourceFonts, AddFromMemoryAndFromFilesAndSelect) {
    const Bytes cff = BuildCff(Glyphs({kEndchar, kTriangle}));
    // With no name given, the font is registered under the family name inside its data, here
    // TestCff. The Type 1 font below is found under the name passed in.
    ASSERT_EQ(KXGdipAddFontResourceMemory(cff.data(), nullptr, INT(cff.size())), Ok);
    EXPECT_NE(KXGdipSelectFont(u"TestCff"), 0);
    ASSERT_NE(SelectedResourceFont(), nullptr);
    EXPECT_FALSE(SelectedResourceFont()->isTrueType);
    Type1Recipe recipe;
    recipe.glyphs = {T1(".notdef", kEndchar), T1("A", kT1Triangle)};
    const Bytes t1 = BuildType1(recipe);
    ASSERT_EQ(KXGdipAddFontResourceMemory(t1.data(), u"Named", INT(t1.size())), Ok);
    EXPECT_NE(KXGdipSelectFont(u"Named"), 0);
    const char* dir = "/usr/share/fonts/opentype/urw-base35";
    // The part with real files runs only where this font is installed. Only the OpenType file is
    // looked for, so the Type 1 file used below has to be installed along with it.
    if (std::ifstream(std::string(dir) + "/NimbusSans-Regular.otf").good()) {
        // The paths passed below start with a backslash and are resolved under this root, so it is
        // changed before the Type 1 file and reset afterwards.
        KXSetDeviceRoot(dir);
        EXPECT_EQ(KXGdipAddFontResource(u"\\NimbusSans-Regular.otf", nullptr), Ok);
        EXPECT_NE(KXGdipSelectFont(u"NimbusSans-Regular"), 0);
        KXSetDeviceRoot("/usr/share/fonts/type1/urw-base35");
        EXPECT_EQ(KXGdipAddFontResource(u"\\NimbusRoman-Regular.t1", nullptr), Ok);
        EXPECT_NE(KXGdipSelectFont(u"NimbusRoman-Regular"), 0);
        KXSetDeviceRoot(nullptr);
    }
    // The resource font list outlives the test; clearing it keeps these fonts from being selected
    // in a later one.
    ClearResourceFonts();
}

}  // namespace
}  // namespace kx5::test
