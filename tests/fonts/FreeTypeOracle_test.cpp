// FreeType as the oracle on real TrueType fonts: for every glyph the native outline and the
// path built by RenderGlyph hold FreeType's unscaled points in order, the advances, the kern
// pairs and the whole Basic Multilingual Plane's character map agree.
//
// Left out: composite glyphs with a scaled component (at any depth), which this library places
// unscaled on purpose, and components placed by point numbers instead of offsets. Contours
// whose first point is off the curve are compared by coordinates only: this library starts
// their first spline at that point, so on-curve tags do not line up there. FreeType moves a
// glyph whose hmtx left side bearing differs from its glyf xMin by that difference; this
// library keeps the stored coordinates, so such glyphs are compared after moving FreeType's
// points back.
#if KX5_HAVE_FREETYPE

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "api/Handles.h"
#include "fonts/FontTestSupport.h"
#include "fonts/FreeTypeFace.h"
#include "fonts/NativeOutlineWriter.h"
#include "fonts/OutlineBuilder.h"
#include "geometry/Matrix.h"
#include "geometry/Path.h"

namespace kx5::test {
namespace {

const Bytes* gFontBytes = nullptr;  // the bytes of the font under test
int LeftSideBearing(const TrueTypeFont& font, uint32_t glyph);

struct OraclePoint {
    int64_t x, y;
    bool on;
};
using OracleContour = std::vector<OraclePoint>;

class Oracle : public FreeTypeFace {
  public:
    using FreeTypeFace::FreeTypeFace;

    // True when the glyph, or a component at any depth, is scaled or placed by point numbers.
    bool HasScaledComponent(FT_UInt glyph, int depth = 0) {
        if (depth > 8 || FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE))
            return true;
        if (face_->glyph->format != FT_GLYPH_FORMAT_COMPOSITE) return false;
        const FT_UInt count = face_->glyph->num_subglyphs;
        std::vector<FT_Int> indexes;
        for (FT_UInt i = 0; i < count; ++i) {
            FT_Int index, arg1, arg2;
            FT_UInt flags;
            FT_Matrix transform;
            FT_Get_SubGlyph_Info(face_->glyph, i, &index, &flags, &arg1, &arg2, &transform);
            if (flags & (FT_SUBGLYPH_FLAG_SCALE | FT_SUBGLYPH_FLAG_XY_SCALE | FT_SUBGLYPH_FLAG_2X2))
                return true;
            if (!(flags & FT_SUBGLYPH_FLAG_ARGS_ARE_XY_VALUES)) return true;
            indexes.push_back(index);
        }
        for (FT_Int index : indexes)
            if (HasScaledComponent(FT_UInt(index), depth + 1)) return true;
        return false;
    }

    // How far FreeType moves the glyph: its left side bearing minus its xMin.
    FT_Pos Shift(const TrueTypeFont& font, FT_UInt glyph) {
        const GlyphRecord* g = font.Glyph(glyph);
        return g ? LeftSideBearing(font, glyph) - g->xMin : 0;
    }

    // The unscaled, unhinted outline, moved back by FreeType's shift; false when FreeType
    // cannot load the glyph.
    bool Outline(const TrueTypeFont& font, FT_UInt glyph, std::vector<OracleContour>* contours,
                 bool* moved) {
        const FT_Pos shift = Shift(font, glyph);
        if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) return false;
        const FT_Outline& o = face_->glyph->outline;
        *moved = shift != 0 && o.n_points != 0;
        contours->clear();
        int first = 0;
        for (int c = 0; c < o.n_contours; ++c) {
            OracleContour contour;
            for (int i = first; i <= o.contours[c]; ++i)
                contour.push_back({o.points[i].x - shift, o.points[i].y, (o.tags[i] & 1) != 0});
            contours->push_back(contour);
            first = o.contours[c] + 1;
        }
        return true;
    }
};

struct Tally {
    int glyphs = 0, excluded = 0, offCurveStarts = 0, moved = 0;
};

// The hmtx left side bearing, read from the font's bytes: from the metric records, or past
// them from the bearings of the remaining glyphs.
int LeftSideBearing(const TrueTypeFont& font, uint32_t glyph) {
    const TableDirectoryEntry* hmtx = font.FindTable(SfntTag('h', 'm', 't', 'x'));
    if (!hmtx || !font.numberOfHMetrics) return 0;
    if (glyph < font.numberOfHMetrics) return font.horizontalMetrics[glyph].leftSideBearing;
    const uint32_t at =
        hmtx->offset + 4u * font.numberOfHMetrics + 2 * (glyph - font.numberOfHMetrics);
    const uint8_t* bytes = gFontBytes->data() + at;
    return int16_t(bytes[0] << 8 | bytes[1]);
}

// One native outline checked against FreeType's contours.
void CheckNative(const uint8_t* data, size_t size, const std::vector<OracleContour>& expected,
                 Tally* tally, const std::string& where) {
    size_t at = 0, c = 0;
    for (; at + 16 <= size; ++c) {
        SCOPED_TRACE(where + " contour " + std::to_string(c));
        ASSERT_LT(c, expected.size());
        const OracleContour& e = expected[c];
        const bool exactTags = e[0].on;
        if (!exactTags) ++tally->offCurveStarts;
        DWORD cb;
        std::memcpy(&cb, data + at, 4);
        ASSERT_LE(at + cb, size);
        struct Got {
            int x, y;
            WORD type;
            bool last;
        };
        std::vector<Got> got;
        POINTFX start;
        std::memcpy(&start, data + at + 8, sizeof start);
        got.push_back({start.x.value, start.y.value, 0, false});
        for (size_t p = at + 16; p < at + cb;) {
            WORD type, count;
            std::memcpy(&type, data + p, 2);
            std::memcpy(&count, data + p + 2, 2);
            for (WORD i = 0; i < count; ++i) {
                POINTFX fx;
                std::memcpy(&fx, data + p + 4 + 8 * i, sizeof fx);
                got.push_back({fx.x.value, fx.y.value, type, i + 1 == count});
            }
            p += 4 + 8 * size_t(count);
        }
        // FreeType's points in order, then perhaps the first point once more (a spline that
        // closes the contour ends there).
        ASSERT_TRUE(got.size() == e.size() || got.size() == e.size() + 1)
            << got.size() << " points for " << e.size();
        for (size_t i = 0; i < got.size(); ++i) {
            const OraclePoint& want = e[i % e.size()];
            ASSERT_EQ(got[i].x, want.x) << i;
            ASSERT_EQ(got[i].y, want.y) << i;
            if (!exactTags || i == 0) continue;
            const bool on = got[i].type == TT_PRIM_LINE || got[i].last;
            ASSERT_EQ(on, want.on) << i;
        }
        at += cb;
    }
    EXPECT_EQ(at, size) << where;
    EXPECT_EQ(c, expected.size()) << where;
}

// One path figure per contour, through FreeType's points: each line point is the next point,
// each cubic the quadratic of the next (off-curve) point, ending either on the point after it
// or at the midpoint of the two.
void CheckPath(const Path& path, const std::vector<OracleContour>& expected,
               const std::string& where) {
    const int64_t one = kFixedOne;
    uint32_t figureStart = 0;
    size_t c = 0;
    for (uint32_t f = 0; f < path.FigureCount(); ++f) {
        const uint32_t length = path.figures[f];
        if (length == 0) continue;
        SCOPED_TRACE(where + " figure " + std::to_string(c));
        ASSERT_LT(c, expected.size());
        const OracleContour& e = expected[c++];
        const bool exactTags = e[0].on;
        auto E = [&](size_t k) { return e[k % e.size()]; };
        auto Is = [&](const FixedPoint& p, const OraclePoint& q) {
            return p.x == FixedFromInt(int32_t(q.x)) && p.y == FixedFromInt(int32_t(q.y));
        };
        const FixedPoint* pts = path.points.Data() + figureStart;
        const uint8_t* types = path.types.Data() + figureStart;
        ASSERT_TRUE(Is(pts[0], E(0)));
        size_t k = 1;
        for (uint32_t j = 1; j < length;) {
            const uint8_t kind = types[j] & kPointKindMask;
            const bool repeat =
                kind == kPointStart ||
                (kind == kPointLine && (types[j - 1] & kPointKindMask) == kPointBezier);
            if (repeat) {
                ASSERT_TRUE(pts[j].x == pts[j - 1].x && pts[j].y == pts[j - 1].y) << j;
                ++j;
                continue;
            }
            if (kind == kPointLine) {
                ASSERT_LE(k, e.size());
                ASSERT_TRUE(Is(pts[j], E(k))) << j << " line point " << k;
                if (exactTags) {
                    ASSERT_TRUE(E(k).on) << k;
                }
                ++k, ++j;
                continue;
            }
            ASSERT_EQ(kind, kPointBezier);
            ASSERT_LE(j + 2, length - 1);
            const FixedPoint p0 = pts[j - 1], c1 = pts[j], c2 = pts[j + 1], p2 = pts[j + 2];
            // The control point: c2 = q + (p2 - q) / 3 gives q = (3 c2 - p2) / 2.
            const FixedPoint q = {FixedFromInt(FixedRound((3 * c2.x - p2.x) / 2)),
                                  FixedFromInt(FixedRound((3 * c2.y - p2.y) / 2))};
            ASSERT_LE(k, e.size());
            ASSERT_TRUE(Is(q, E(k))) << j << " control " << k;
            if (exactTags) {
                ASSERT_FALSE(E(k).on) << k;
            }
            ASSERT_LE(FixedAbs(c1.x - (p0.x + 2 * (q.x - p0.x) / 3)), one >> 14);
            ASSERT_LE(FixedAbs(c1.y - (p0.y + 2 * (q.y - p0.y) / 3)), one >> 14);
            ++k;
            if (Is(p2, E(k))) {
                if (exactTags) {
                    ASSERT_TRUE(E(k).on) << k;
                }
                ++k;
            } else {
                const OraclePoint next = E(k);
                if (exactTags) {
                    ASSERT_FALSE(next.on) << k;
                }
                ASSERT_LE(FixedAbs(2 * p2.x - q.x - FixedFromInt(int32_t(next.x))), one >> 15);
                ASSERT_LE(FixedAbs(2 * p2.y - q.y - FixedFromInt(int32_t(next.y))), one >> 15);
            }
            j += 3;
        }
        EXPECT_EQ(k, e.size() + 1) << "every point and the return to the first";
        EXPECT_TRUE(types[length - 1] & kPointCloseFlag);
        figureStart += length;
    }
    EXPECT_EQ(c, expected.size()) << where;
}

class FreeTypeOracle : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        const std::string path = SystemFontPath(GetParam());
        KX5_REQUIRE_FONT(path);
        bytes_ = ReadBytes(path);
        gFontBytes = &bytes_;
        font_ = FontFromBytes(bytes_);
        oracle_ = std::make_unique<Oracle>(bytes_);
        ASSERT_NE(AsTrueType(font_), nullptr);
        ASSERT_TRUE(oracle_->ok);
    }
    TrueTypeFont& Font() { return *AsTrueType(font_); }

    Bytes bytes_;
    FontPtr font_;
    std::unique_ptr<Oracle> oracle_;
};

TEST_P(FreeTypeOracle, EveryGlyphOutlineHoldsTheUnscaledPoints) {
    Tally tally;
    std::vector<OracleContour> expected;
    for (uint32_t g = 0; g < Font().numGlyphs; ++g) {
        if (oracle_->HasScaledComponent(g)) {
            ++tally.excluded;
            continue;
        }
        bool moved;
        ASSERT_TRUE(oracle_->Outline(Font(), g, &expected, &moved)) << g;
        ++tally.glyphs;
        tally.moved += moved;
        const std::string where = "glyph " + std::to_string(g);
        Matrix identity;
        NativeOutlineWriter counter(nullptr, 0);
        BuildGlyphOutline(Font(), g, identity, counter);
        counter.Finish();
        std::vector<uint8_t> native(size_t(counter.Bytes()) + 1);
        NativeOutlineWriter writer(native.data(), uint32_t(counter.Bytes()));
        BuildGlyphOutline(Font(), g, identity, writer);
        writer.Finish();
        ASSERT_TRUE(writer.Fits());
        CheckNative(native.data(), size_t(counter.Bytes()), expected, &tally, where);

        Path path;
        Font().outlineTarget = &path;
        Font().RenderGlyph(g, identity, false, nullptr, nullptr);
        Font().outlineTarget = nullptr;
        CheckPath(path, expected, where);
        if (HasFatalFailure()) return;
    }
    std::printf(
        "[ oracle   ] %s: %d glyphs compared (%d moved by FreeType to their bearing), "
        "%d left out (scaled or point-matched components), %d contours starting off "
        "the curve\n",
        GetParam(), tally.glyphs, tally.moved, tally.excluded, tally.offCurveStarts);
    EXPECT_GT(tally.glyphs, 2000);
}

TEST_P(FreeTypeOracle, TheExportGivesTheOutlineOfEveryMappedCharacter) {
    FT_Select_Charmap(oracle_->Face(), FT_ENCODING_UNICODE);
    Tally tally;
    int characters = 0;
    std::vector<OracleContour> expected;
    FT_UInt glyph;
    for (FT_ULong code = FT_Get_First_Char(oracle_->Face(), &glyph); glyph != 0 && code <= 0xFFFF;
         code = FT_Get_Next_Char(oracle_->Face(), code, &glyph)) {
        if (oracle_->HasScaledComponent(glyph)) continue;
        bool moved;
        ASSERT_TRUE(oracle_->Outline(Font(), glyph, &expected, &moved));
        GLYPHMETRICS gm;
        GpFont* handle = ToHandle(font_.get());
        const UINT size =
            KXGdipGetGlyphOutline(handle, UINT(code), GGO_NATIVE, &gm, 0, nullptr, nullptr);
        ASSERT_NE(size, GDI_ERROR);
        std::vector<uint8_t> buffer(size + 1);
        ASSERT_EQ(KXGdipGetGlyphOutline(handle, UINT(code), GGO_NATIVE, &gm, size, buffer.data(),
                                        nullptr),
                  size);
        CheckNative(buffer.data(), size, expected, &tally, "U+" + std::to_string(code));
        if (HasFatalFailure()) return;
        ++characters;
    }
    EXPECT_GT(characters, 1000);
}

TEST_P(FreeTypeOracle, AdvancesFollowTheLastMetricRule) {
    const TT_HoriHeader* hhea =
        static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(oracle_->Face(), FT_SFNT_HHEA));
    const TT_Postscript* post =
        static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(oracle_->Face(), FT_SFNT_POST));
    ASSERT_NE(hhea, nullptr);
    ASSERT_NE(post, nullptr);
    FT_Fixed last;
    ASSERT_EQ(
        FT_Get_Advance(oracle_->Face(), hhea->number_Of_HMetrics - 1, FT_LOAD_NO_SCALE, &last), 0);
    for (uint32_t g = 0; g < Font().numGlyphs; ++g) {
        FT_Fixed advance;
        ASSERT_EQ(FT_Get_Advance(oracle_->Face(), g, FT_LOAD_NO_SCALE, &advance), 0);
        const FT_Fixed want = (post->isFixedPitch & 0xFFFF) ? last : advance;
        ASSERT_EQ(Font().GetAdvanceWidth(g), want) << g;
    }
}

TEST_P(FreeTypeOracle, EveryKernPairGivesTheUnscaledKerning) {
    for (uint32_t i = 0; i < Font().nPairs; ++i) {
        const KerningPair& pair = Font().kerningPairs[i];
        FT_Vector kerning;
        ASSERT_EQ(
            FT_Get_Kerning(oracle_->Face(), pair.left, pair.right, FT_KERNING_UNSCALED, &kerning),
            0);
        ASSERT_EQ(Font().GetKerning(pair.left, pair.right), kerning.x) << i;
        // The pair reversed is listed or gives 0, as FreeType says.
        FT_Get_Kerning(oracle_->Face(), pair.right, pair.left, FT_KERNING_UNSCALED, &kerning);
        ASSERT_EQ(Font().GetKerning(pair.right, pair.left), kerning.x) << i;
    }
}

TEST_P(FreeTypeOracle, CharToGlyphOverTheBasicMultilingualPlane) {
    ASSERT_EQ(FT_Select_Charmap(oracle_->Face(), FT_ENCODING_UNICODE), 0);
    for (uint32_t code = 0; code <= 0xFFFF; ++code) {
        const int32_t glyph = Font().CharToGlyph(code);
        ASSERT_EQ(glyph < 0 ? 0u : FT_UInt(glyph), FT_Get_Char_Index(oracle_->Face(), code))
            << std::hex << code;
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FreeTypeOracle,
                         ::testing::Values("DejaVuSans.ttf", "LiberationSans-Regular.ttf",
                                           "DejaVuSansMono.ttf", "LiberationSerif-Bold.ttf"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             name = name.substr(0, name.find('.'));
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace kx5::test

#endif  // KX5_HAVE_FREETYPE
