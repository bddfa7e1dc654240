// FreeType as the oracle on real CFF and Type 1 fonts: for every glyph, the outline that the
// charstring interpreter appends (before flattening) holds FreeType's unscaled, unhinted
// points (FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), on-curve and control points alike, within
// one font unit and in the same contour order.
//
// Allowed, because this library's rules differ on purpose:
// - Whole-number operands: each operand keeps only its whole part, so a point may lie up to
//   a unit from FreeType's, which keeps the fractions and rounds the sum (hence the unit of
//   tolerance; FreeType rounds its points, so they are whole numbers too).
// - The closing line: every subpath is closed by a line from the current point back to its
//   start, where FreeType drops a last on-curve point equal to the first. Trailing on-curve
//   points equal to the first are left out on both sides before comparing.
// - A line of length zero (such as "0 vlineto") is a line here; FreeType leaves it out.
//   An on-curve point equal to the one before it is left out on both sides.
// - A subpath with nothing drawn (a move straight after a move, or a move before endchar)
//   is a figure of one closing line of length zero here and no contour in FreeType; such
//   figures are left out.
#if KX5_HAVE_FREETYPE

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "fonts/CffStandardTables.h"
#include "fonts/FontTestSupport.h"
#include "fonts/FreeTypeFace.h"
#include "fonts/PostScriptFont.h"
#include "geometry/Path.h"

namespace kx5::test {
namespace {

struct Point {
    int64_t x, y;
    bool on;
};
using Contour = std::vector<Point>;

bool Same(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

// Drops trailing on-curve points that repeat the first (the closing line), then on-curve
// points that repeat the point before them (lines of length zero).
void DropClosingPoints(Contour& c, int* zeroLines) {
    while (c.size() > 1 && c.back().on && Same(c.back(), c.front())) c.pop_back();
    Contour kept;
    for (const Point& p : c) {
        if (!kept.empty() && p.on && kept.back().on && Same(p, kept.back())) {
            ++*zeroLines;
            continue;
        }
        kept.push_back(p);
    }
    c = kept;
}

// The path's figures as contours: each drawing call appended the current point again before
// its new points (two points for a line, four for a Bezier), so the figure is read in those
// groups and each group contributes its new points.
std::vector<Contour> PathContours(const Path& path, int* degenerate, int* zeroLines) {
    std::vector<Contour> contours;
    uint32_t first = 0;
    for (uint32_t f = 0; f < path.FigureCount(); ++f) {
        const uint32_t length = path.figures[f];
        const FixedPoint* p = path.points.Data() + first;
        const uint8_t* t = path.types.Data() + first;
        first += length;
        if (length == 0) continue;
        Contour c;
        auto Add = [&](const FixedPoint& q, bool on) {
            c.push_back({FixedFloor(q.x), FixedFloor(q.y), on});
        };
        Add(p[0], true);
        for (uint32_t j = 0; j < length;) {
            const bool bezier = j + 1 < length && (t[j + 1] & kPointKindMask) == kPointBezier;
            if (bezier && j + 3 < length) {
                Add(p[j + 1], false);
                Add(p[j + 2], false);
                Add(p[j + 3], true);
                j += 4;
            } else if (j + 1 < length) {
                Add(p[j + 1], true);
                j += 2;
            } else {
                ADD_FAILURE() << "a figure ends inside a segment";
                break;
            }
        }
        bool moved = false;
        for (const Point& q : c) moved |= !Same(q, c[0]);
        if (!moved) {
            ++*degenerate;
            continue;
        }
        DropClosingPoints(c, zeroLines);
        contours.push_back(c);
    }
    return contours;
}

class Oracle : public FreeTypeFace {
  public:
    using FreeTypeFace::FreeTypeFace;

    bool Outline(FT_UInt glyph, std::vector<Contour>* contours) {
        if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) return false;
        const FT_Outline& o = face_->glyph->outline;
        contours->clear();
        int first = 0;
        for (int c = 0; c < o.n_contours; ++c) {
            Contour contour;
            for (int i = first; i <= o.contours[c]; ++i)
                contour.push_back({o.points[i].x, o.points[i].y, (o.tags[i] & 1) != 0});
            first = o.contours[c] + 1;
            int ignored = 0;
            DropClosingPoints(contour, &ignored);
            contours->push_back(contour);
        }
        return true;
    }
};

struct Case {
    const char* file;
    bool type1;
};

std::string PostScriptFontPath(const Case& c) {
    const std::string dir = c.type1 ? "/usr/share/fonts/type1/urw-base35/"
                                    : (std::string(c.file).rfind("Cantarell", 0) == 0
                                           ? "/usr/share/fonts/opentype/cantarell/"
                                           : "/usr/share/fonts/opentype/urw-base35/");
    const std::string path = dir + c.file;
    return std::ifstream(path).good() ? path : std::string();
}

class PostScriptOracle : public ::testing::TestWithParam<Case> {};

TEST_P(PostScriptOracle, EveryGlyphHoldsFreeTypesUnscaledPoints) {
    const std::string path = PostScriptFontPath(GetParam());
    KX5_REQUIRE_FONT(path);
    const Bytes bytes = ReadBytes(path);
    FontPtr loaded = FontFromBytes(bytes);
    ASSERT_NE(loaded, nullptr);
    ASSERT_FALSE(loaded->isTrueType);
    PostScriptFont& font = static_cast<PostScriptFont&>(*loaded);
    Oracle oracle(bytes);
    ASSERT_TRUE(oracle.ok);

    // FreeType numbers a Type 1 font's glyphs in CharStrings order, except that it swaps
    // .notdef into index 0. With a standard encoding this library puts an empty glyph 0
    // first and entry e at e + 1; with a custom one entry e is glyph e (the fonts here list
    // .notdef first then, so nothing is swapped).
    FT_UInt swapped = 0;
    const bool standard = font.encoding.kind == kEncodingStandard;
    const uint32_t first = GetParam().type1 && standard ? 1 : 0;
    // A Type 1 font gets one glyph more than its CharStrings entries: the empty glyph 0 with
    // a standard encoding, an empty last glyph with a custom one.
    const uint32_t glyphCount = uint32_t(oracle.Face()->num_glyphs) + first;
    ASSERT_EQ(font.glyphCount, glyphCount + (GetParam().type1 && !standard ? 1 : 0));
    if (first) {
        const uint16_t sid = font.charset.data[0];
        if (sid != 0) swapped = FT_Get_Name_Index(oracle.Face(), kCffStandardStrings[sid]);
    }
    int glyphs = 0, contours = 0, degenerate = 0, named = 0, zeroLines = 0;
    std::vector<Contour> expected;
    for (uint32_t g = 1; g < glyphCount; ++g) {
        FT_UInt index = g;
        if (GetParam().type1) {
            const FT_UInt entry = g - first;
            index = entry == 0 ? swapped : entry == swapped ? 0 : entry;
            const uint16_t sid = font.charset.data[g - 1];
            if (sid != 0) {
                char name[64];
                FT_Get_Glyph_Name(oracle.Face(), index, name, sizeof name);
                ASSERT_STREQ(name, kCffStandardStrings[sid]) << "glyph " << g;
                ++named;
            }
        }
        ASSERT_TRUE(oracle.Outline(index, &expected)) << g;
        Path path;
        font.outlineTarget = &path;
        ASSERT_TRUE(font.AppendGlyphOutline(g));
        font.outlineTarget = nullptr;
        const std::vector<Contour> got = PathContours(path, &degenerate, &zeroLines);
        ++glyphs;
        const std::string where = std::string(GetParam().file) + " glyph " + std::to_string(g);
        ASSERT_EQ(got.size(), expected.size()) << where;
        for (size_t c = 0; c < got.size(); ++c) {
            ASSERT_EQ(got[c].size(), expected[c].size()) << where << " contour " << c;
            for (size_t i = 0; i < got[c].size(); ++i) {
                const Point &a = got[c][i], &e = expected[c][i];
                ASSERT_LE(std::llabs(a.x - e.x), 1) << where << " contour " << c << " point " << i;
                ASSERT_LE(std::llabs(a.y - e.y), 1) << where << " contour " << c << " point " << i;
                ASSERT_EQ(a.on, e.on) << where << " contour " << c << " point " << i;
            }
            ++contours;
        }
    }
    std::printf(
        "[ oracle   ] %s: %d glyphs, %d contours compared (%d glyphs checked by name), "
        "%d empty subpaths and %d zero-length lines left out\n",
        GetParam().file, glyphs, contours, named, degenerate, zeroLines);
    EXPECT_GT(glyphs, 180);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, PostScriptOracle,
    ::testing::Values(Case{"NimbusSans-Regular.otf", false}, Case{"Cantarell-Regular.otf", false},
                      Case{"NimbusSans-Regular.t1", true}, Case{"NimbusRoman-Italic.t1", true},
                      Case{"C059-Bold.otf", false}, Case{"NimbusMonoPS-Bold.t1", true},
                      Case{"D050000L.t1", true}, Case{"StandardSymbolsPS.t1", true}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name = info.param.file;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
}  // namespace kx5::test

#endif  // KX5_HAVE_FREETYPE
