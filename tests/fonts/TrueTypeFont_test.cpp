// Loading TrueType fonts: recognition, names and styles, character maps, deferred tables,
// metrics, kerning and the conversion to pixels.
#include "fonts/TrueTypeFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "fonts/FontTestSupport.h"
#include "foundation/platform/PlatformTesting.h"

namespace kx5::test {
namespace {

// Glyph ids in the order the fixture fonts store them. The tests use them both as the expected
// answers of character map lookups and as indices for advances and kerning. The underlying type is
// signed like CharToGlyph's result, where -1 stands for no glyph.
enum Glyph : int32_t { kNotdef = 0, kBox = 1, kDiamond = 2, kTri = 3, kComp = 4, kRing = 5 };

FontPtr LoadCase(const std::string& name) { return FontFromBytes(ReadBytes(CaseFontPath(name))); }

struct NameCase {
    const char* file;
    bool system;
    const char16_t* family;
    const char16_t* second;
    uint32_t style;
};

TEST(TrueTypeFont, NamesAndStyleComeFromTheFirstRecordOfEachId) {
    const NameCase cases[] = {
        {"Basic.ttf", false, u"Kx5 Test", u"Kx5Test-Regular", FontStyleRegular},
        // The subfamily compares without regard to case; any other text is regular.
        {"BoldItalicCase.ttf", false, u"Kx5 Test", u"Kx5Test-BoldItalicCase", FontStyleBoldItalic},
        {"BoldOblique.ttf", false, u"Kx5 Test", u"Kx5Test-BoldOblique", FontStyleRegular},
        // The Macintosh record comes first: its bytes widen without a code page (0x8E stays
        // U+008E, not the e-acute the Windows record that follows spells).
        {"MacNameFirst.ttf", false, u"Caf\u008E", u"Kx5Test-Mac", FontStyleRegular},
        {"LiberationSans-Bold.ttf", true, u"Liberation Sans", u"LiberationSans-Bold",
         FontStyleBold},
        {"LiberationSans-Italic.ttf", true, u"Liberation Sans", u"LiberationSans-Italic",
         FontStyleItalic},
        {"LiberationSans-BoldItalic.ttf", true, u"Liberation Sans", u"LiberationSans-BoldItalic",
         FontStyleBoldItalic},
        {"DejaVuSans-Oblique.ttf", true, u"DejaVu Sans", u"DejaVuSans-Oblique", FontStyleRegular},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = c.system ? SystemFontPath(c.file) : CaseFontPath(c.file);
        // Fonts of the system may be absent on a machine, so their rows are passed over and the
        // test can succeed without them.
        if (path.empty()) continue;  // package not installed
        FontPtr font = FontFromBytes(ReadBytes(path));
        ASSERT_NE(font, nullptr);
        EXPECT_TRUE(font->isTrueType);
        EXPECT_EQ(Wide(font->familyName), c.family);
        EXPECT_EQ(Wide(font->secondName), c.second);
        EXPECT_EQ(font->style, c.style);
        // A font loaded from memory has no path, so nothing is left to complete later. Fonts from
        // OpenFontFile keep theirs until CompleteDeferredLoad succeeds.
        EXPECT_EQ(font->filePath, nullptr);
    }
}

TEST(TrueTypeFont, RecognitionAndRejection) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool loads;
    };
    Bytes basic = ReadBytes(CaseFontPath("Basic.ttf"));
    Bytes otto = basic, trueTag = basic;
    // Only the four bytes of the version tag change in either copy. The table directory behind
    // them stays that of Basic.ttf, which loads, so a rejection comes down to the tag and what the
    // loader requires for it.
    otto[0] = 'O', otto[1] = 'T', otto[2] = 'T', otto[3] = 'O';  // no "CFF " table
    trueTag[0] = 't', trueTag[1] = 'r', trueTag[2] = 'u', trueTag[3] = 'e';
    std::vector<Case> cases = {
        {"basic", basic, true},
        {"kern table with two subtables", ReadBytes(CaseFontPath("TwoKernSubtables.ttf")), false},
        {"OTTO without CFF", otto, false},
        {"sfnt version true", trueTag, false},
        {"12 bytes of a TrueType header", Bytes(basic.begin(), basic.begin() + 12), false},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, false},
        {"empty", Bytes(), false},
    };
    // Kern tables of 5 and 4 subtables: the whole font is rejected.
    for (const char* file : {"FreeSerif.ttf", "DejaVuSans-ExtraLight.ttf"}) {
        const std::string path = SystemFontPath(file);
        if (!path.empty()) cases.push_back({file, ReadBytes(path), false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The raw pointer goes straight into a FontPtr, so a font that does load is released in
        // each round. For the empty case data() may be null with a size of 0, and the loader has
        // to answer null.
        FontPtr font(CreateFontFromData(nullptr, c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(font != nullptr, c.loads);
    }
}

TEST(TrueTypeFont, CharacterMapsInTheirOrder) {
    struct Case {
        const char* file;
        uint32_t code;
        int32_t glyph;
    };
    // The two symbol rows cover a code without the 0xF000 bits, 0x41 being looked up as 0xF041,
    // and a code that already carries them, 0xF042, which setting them again leaves unchanged.
    const Case cases[] = {
        {"Basic.ttf", 'A', kBox},
        {"Basic.ttf", 'E', kRing},
        {"Basic.ttf", 'Z', -1},
        // A symbol font looks codes up with 0xF000 set.
        {"Symbol.ttf", 0x41, kBox},
        {"Symbol.ttf", 0xF042, kDiamond},
        // Format 4 answers first even when format 0 comes before it.
        {"Format0First.ttf", 'A', kBox},
        {"Format0First.ttf", 'P', kDiamond},  // only format 0 maps it
        // Nobody maps it: the last subtable (format 4) answered -1.
        {"Format0First.ttf", 'Q', -1},
        {"Format0Only.ttf", 'A', kTri},
        {"Format0Only.ttf", 'Q', 0},     // format 0 answers 0 below 256
        {"Format0Only.ttf", 0x151, -1},  // and -1 above
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.code));
        FontPtr font = LoadCase(c.file);
        ASSERT_NE(AsTrueType(font), nullptr);
        const int32_t glyph = AsTrueType(font)->CharToGlyph(c.code);
        // A row that expects 0 accepts 0 or anything below, so -1 passes as well. Rows that expect
        // -1 or a real glyph must match exactly.
        if (c.glyph == 0)
            EXPECT_LE(glyph, 0);
        else
            EXPECT_EQ(glyph, c.glyph);
    }
}

TEST(TrueTypeFont, AFileFontReadsItsCharacterMapAndGlyphsOnlyWhenCompleted) {
    // The root has to stay in force for the whole test: the path kept in the font is relative to
    // it, and CompleteDeferredLoad opens the file a second time.
    testing::ScopedDeviceRoot root(std::string(KX5_TEST_DATA) + "/fonts");
    FontPtr font(OpenFontFile(u"\\basic.TTF"));  // components match without regard to case
    TrueTypeFont* tt = AsTrueType(font);
    ASSERT_NE(tt, nullptr);
    EXPECT_EQ(Wide(tt->filePath), u"\\basic.TTF");
    // Until the load is completed, -1 does not mean that the font lacks the character; the same
    // call answers kBox further down.
    EXPECT_EQ(tt->CharToGlyph('A'), -1);
    EXPECT_EQ(tt->glyphs, nullptr);
    EXPECT_EQ(tt->numGlyphs, 6);  // maxp is read at once
    EXPECT_EQ(tt->GetAdvanceWidth(kBox), 700);
    ASSERT_TRUE(CompleteDeferredLoad(tt));
    // Success clears the path. The second call below therefore has no file to go back to and
    // answers false, while the map and glyphs already read stay usable.
    EXPECT_EQ(tt->filePath, nullptr);
    EXPECT_EQ(tt->CharToGlyph('A'), kBox);
    EXPECT_NE(tt->Glyph(kRing), nullptr);
    EXPECT_FALSE(CompleteDeferredLoad(tt));  // once only
    EXPECT_EQ(tt->CharToGlyph('A'), kBox);

    EXPECT_EQ(OpenFontFile(u"\\missing.ttf"), nullptr);
    // This file exists but holds no font, so it takes a different way to null than the missing one
    // above.
    EXPECT_EQ(OpenFontFile(u"\\make_fonts.py"), nullptr);
}

TEST(TrueTypeFont, AFailedCompletionKeepsThePathForALaterTry) {
    testing::TempDir dir;
    // The font is read twice, once for the pointer and once for the length. Both temporaries live
    // until the end of the full expression, so the pointer is still valid while the string copies
    // from it.
    const std::string file = dir.Write(
        "f.ttf",
        std::string(reinterpret_cast<const char*>(ReadBytes(CaseFontPath("Basic.ttf")).data()),
                    ReadBytes(CaseFontPath("Basic.ttf")).size()));
    // Declared after dir and so destroyed before it: the root is restored while the directory it
    // points to still exists.
    testing::ScopedDeviceRoot root(dir.path());
    FontPtr font(OpenFontFile(u"\\f.ttf"));
    ASSERT_NE(font, nullptr);
    // Moving the file away after the open makes only the second read fail. The path must survive
    // that failure, since it is all a later call has to find the file by.
    std::filesystem::rename(file, dir / "g.ttf");
    EXPECT_FALSE(CompleteDeferredLoad(font.get()));
    EXPECT_EQ(Wide(font->filePath), u"\\f.ttf");
    std::filesystem::rename(dir / "g.ttf", file);
    EXPECT_TRUE(CompleteDeferredLoad(font.get()));
}

TEST(TrueTypeFont, FindTableSearchesTheSortedDirectory) {
    FontPtr font = LoadCase("Basic.ttf");
    TrueTypeFont* tt = AsTrueType(font);
    ASSERT_NE(tt, nullptr);
    // Compares addresses, not contents: the search must return the entry inside the directory
    // itself. This relies on each tag occurring once, as a repeated tag could be answered with its
    // other entry.
    for (uint32_t i = 0; i < tt->numTables; ++i)
        EXPECT_EQ(tt->FindTable(tt->directory[i].tag), &tt->directory[i]);
    EXPECT_EQ(tt->FindTable(SfntTag('A', 'A', 'A', 'A')), nullptr);  // below the first
    EXPECT_EQ(tt->FindTable(SfntTag('z', 'z', 'z', 'z')), nullptr);  // above the last
    // "heae" differs from "head" only in its last byte, so a search that compared less than the
    // whole tag would take it for a match.
    EXPECT_EQ(tt->FindTable(SfntTag('h', 'e', 'a', 'e')), nullptr);  // between two
}

TEST(TrueTypeFont, AdvancesTakeTheLastMetricPastTheRecordsAndInFixedPitchFonts) {
    FontPtr basic = LoadCase("Basic.ttf"), fixed = LoadCase("FixedPitch.ttf");
    ASSERT_NE(AsTrueType(basic), nullptr);
    ASSERT_NE(AsTrueType(fixed), nullptr);
    // With four records, glyphs 0 to 3 have advances of their own, and glyph 3's 450 is repeated
    // for every glyph after it.
    EXPECT_EQ(AsTrueType(basic)->numberOfHMetrics, 4);
    const uint16_t basicAdvances[] = {500, 700, 600, 450, 450, 450, 450};
    // The loop runs to glyph 6, one past the six glyphs of the font: such an index gets the last
    // advance too instead of reading beyond the table.
    for (uint32_t g = 0; g < 7; ++g) {
        EXPECT_EQ(AsTrueType(basic)->GetAdvanceWidth(g), basicAdvances[g]) << g;
        EXPECT_EQ(AsTrueType(fixed)->GetAdvanceWidth(g), 800) << g;
    }
}

TEST(TrueTypeFont, KerningPairsBySearch) {
    FontPtr font = LoadCase("Basic.ttf");
    TrueTypeFont* tt = AsTrueType(font);
    ASSERT_NE(tt, nullptr);
    EXPECT_EQ(tt->nPairs, 3);
    EXPECT_EQ(tt->GetKerning(kBox, kDiamond), -80);
    EXPECT_EQ(tt->GetKerning(kBox, kTri), 35);
    EXPECT_EQ(tt->GetKerning(kTri, kBox), -5);
    // Pairs are ordered: kBox before kDiamond kerns by -80, the reverse order has no entry and
    // gives 0.
    EXPECT_EQ(tt->GetKerning(kDiamond, kBox), 0);
    // -1 is what CharToGlyph gives for an unmapped character, so either side of a pair can be -1
    // and must then add no kerning.
    EXPECT_EQ(tt->GetKerning(-1, kDiamond), 0);
    EXPECT_EQ(tt->GetKerning(kBox, -1), 0);
}

TEST(TrueTypeFont, LineSpacingAndEmHeight) {
    FontPtr font = LoadCase("Basic.ttf");
    TrueTypeFont* tt = AsTrueType(font);
    ASSERT_NE(tt, nullptr);
    EXPECT_EQ(tt->emHeight, FixedFromInt(700));  // yMax, not unitsPerEm (1000)
    EXPECT_EQ(tt->winAscent, 900);
    EXPECT_EQ(tt->winDescent, 250);
    // The win metrics and the gap are plain integers in font units, 900 + 250 = 1150 plus lineGap,
    // whereas emHeight above is in fixed point.
    EXPECT_EQ(tt->lineSpacing, tt->lineGap + 900 + 250);
    EXPECT_FALSE(tt->isFixedPitch);
    EXPECT_FALSE(tt->isSymbol);
}

TEST(UnitsToPixels, ByUnitAt96PixelsPerInch) {
    FontPtr font = LoadCase("Basic.ttf");
    ASSERT_NE(font, nullptr);
    // A value equal to emHeight cancels the font's own scale, so the expected pixels depend on
    // unit and size alone.
    const Fixed em = font->emHeight;
    struct Case {
        uint32_t unit;
        Fixed size;
        Fixed value;
        Fixed pixels;
    };
    // For 12 points, 12/72 in 16 fraction bits is 10922 (10922.67 cut), and 10922 * 96 = 1048512,
    // the number shifted up by 16 in the table. One inch and 300 document units divide evenly and
    // give exactly 96.
    const Case cases[] = {
        // 12/72 is cut to 16 fraction bits before the product: 15.9990234375, not 16.
        {UnitPoint, FixedFromInt(12), em, Fixed(1048512) << 16},
        {UnitPixel, FixedFromInt(12), em, Fixed(1048512) << 16},  // counts as points
        {UnitWorld, FixedFromInt(12), em, Fixed(1048512) << 16},
        {UnitPoint, FixedFromInt(12), em / 2, Fixed(524256) << 16},  // 7.99951171875
        {UnitInch, FixedFromInt(1), em, FixedFromInt(96)},
        {UnitDocument, FixedFromInt(300), em, FixedFromInt(96)},
        {UnitMillimeter, FixedFromInt(10), em, Fixed(2478720) << 16},  // 37.822265625
    };
    for (const Case& c : cases) {
        font->unit = c.unit;
        font->size = c.size;
        EXPECT_EQ(UnitsToPixels(*font, c.value), c.pixels) << c.unit;
    }
}

}  // namespace
}  // namespace kx5::test

namespace kx5::test {
namespace {

// The search a text run makes from a left glyph's range gives GetKerning's answer, for tables
// that ascend strictly and for tables that do not (unsorted, repeated keys), whose range is
// then every pair.
TEST(TrueTypeFontKerning, TheLeftGlyphsRangeGivesGetKerningsAnswer) {
    // The fixed seed makes a failing round come up again on the next run with the same standard
    // library.
    std::mt19937 random(99);
    auto pick = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(random);
    };
    for (int round = 0; round < 400; ++round) {
        TrueTypeFont font;
        const bool ascending = round % 2 == 0;
        std::vector<KerningPair> pairs;
        for (int i = pick(1, 60); i > 0; --i) {
            // Ids from the narrow range 0 to 12 make shared left glyphs and repeated keys
            // frequent. About one in ten is 0xFFFF, the largest id a pair can hold, which puts
            // entries at the very end of the key order.
            pairs.push_back({uint16_t(pick(0, 9) == 0 ? 0xFFFF : pick(0, 12)),
                             uint16_t(pick(0, 9) == 0 ? 0xFFFF : pick(0, 12)),
                             int16_t(pick(-200, 200))});
        }
        if (ascending) {
            // Sorting has to come first because std::unique drops only neighbouring duplicates.
            // Which of several equal pairs survives does not matter, since both searches read the
            // same finished array.
            std::sort(pairs.begin(), pairs.end(), [](const KerningPair& a, const KerningPair& b) {
                return KerningKey(a) < KerningKey(b);
            });
            pairs.erase(std::unique(pairs.begin(), pairs.end(),
                                    [](const KerningPair& a, const KerningPair& b) {
                                        return KerningKey(a) == KerningKey(b);
                                    }),
                        pairs.end());
        }
        font.kerningPairs = AllocateArray<KerningPair>(pairs.size());
        std::copy(pairs.begin(), pairs.end(), font.kerningPairs);
        font.nPairs = uint16_t(pairs.size());
        // Must never be true for pairs out of order, since the narrowed range relies on it. An odd
        // round that happens to be sorted is still marked false, which merely leaves the range at
        // every pair.
        font.kerningAscending = ascending;
        // 13 is never generated, so it has no pairs. 0x1000C cut to 16 bits would be 12, a left
        // glyph that often does, so the two searches must treat the excess bits alike.
        for (int32_t left : {-1, 0, 3, 12, 13, 0xFFFF, 0x1000C}) {
            uint32_t low = 0, high = 0;
            font.KerningRange(left, &low, &high);
            for (int32_t right : {-1, 0, 5, 12, 0xFFFF}) {
                ASSERT_EQ(font.KerningIn(low, high, left, right), font.GetKerning(left, right))
                    << round << " " << left << " " << right;
            }
        }
    }
}

TEST(TrueTypeFontKerning, ASortedKernTableIsMarkedAscending) {
    const std::string path = SystemFontPath("DejaVuSans.ttf");
    KX5_REQUIRE_FONT(path);
    // A named object declared before the font, so the bytes outlive it.
    const Bytes bytes = ReadBytes(path);
    FontPtr font = FontFromBytes(bytes);
    TrueTypeFont* tt = AsTrueType(font);
    ASSERT_NE(tt, nullptr);
    if (tt->nPairs == 0) GTEST_SKIP() << "no kern table";
    EXPECT_TRUE(tt->kerningAscending);
    for (uint32_t i = 0; i < tt->nPairs; ++i) {
        const KerningPair& pair = tt->kerningPairs[i];
        uint32_t low = 0, high = 0;
        tt->KerningRange(pair.left, &low, &high);
        // The difference is unsigned: if low were above high it would wrap to a huge number, so
        // this also checks their order.
        ASSERT_LE(high - low, tt->nPairs);
        // Each pair can be expected to return its own value only because strictly ascending keys
        // rule out duplicates.
        ASSERT_EQ(tt->KerningIn(low, high, pair.left, pair.right), pair.value);
    }
}

}  // namespace
}  // namespace kx5::test
