// Real text against FreeType: a line of DejaVu Sans drawn by DrawString at 12, 24 and 48
// pixels per em, and FreeType rendering the same glyphs unhinted (FT_RENDER_MODE_NORMAL) where
// this library's layout puts them.
//
// The library fits each glyph's outline to its black box rounded to whole pixels, starts the
// box on a whole pixel and samples coverage across each row only (a row is covered or not, so
// horizontal edges have no partial pixels, and a span at most a pixel wide gives its left
// pixel only). FreeType's glyphs are therefore drawn with their exact boxes starting at the
// pixel where this library starts each glyph's box. Glyph boxes (the pixels at least 1/16
// covered) then land within one pixel of FreeType's on every side, for every glyph at every
// size. The coverage differs from FreeType's, as the sum of absolute differences over the sum
// of FreeType's coverage, measured with DejaVu Sans 2.37 and FreeType 2.12: 41.9 % at 12,
// 19.3 % at 24 and 11.7 % at 48 pixels per em (75.7 %, 47.2 % and 21.6 % with FreeType's
// glyphs on the pen itself instead, which adds the whole-pixel placement). The limits leave
// a small margin over the first three figures.
#if KX5_HAVE_FREETYPE

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "fonts/TextTestSupport.h"

namespace kx5::test {
namespace {

constexpr int kThreshold = 16;  // coverage that counts towards a glyph's box
constexpr int kX0 = 6, kY0 = 4;

// Coverage 0 ... 255 per pixel.
struct Coverage {
    int width, height;
    std::vector<int> c;
    Coverage(int w, int h) : width(w), height(h), c(size_t(w) * size_t(h), 0) {}
    int& At(int x, int y) { return c[size_t(y) * size_t(width) + size_t(x)]; }
    int At(int x, int y) const { return c[size_t(y) * size_t(width) + size_t(x)]; }
    InkBox Box() const {
        InkBox box{width, height, -1, -1};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (At(x, y) < kThreshold) continue;
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
            }
        }
        return box;
    }
};

Coverage FromCanvas(const TextCanvas& canvas) {
    Coverage out(canvas.section.width, canvas.section.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.At(x, y) = 255 - GetGValue(canvas.At(x, y));
    return out;
}

double ToDouble(Fixed v) { return double(v) / 4294967296.0; }

class FreeTypeText {
  public:
    FreeTypeText(const Bytes& bytes, double pixelsPerEm) {
        ok_ = FT_Init_FreeType(&library_) == 0 &&
              FT_New_Memory_Face(library_, bytes.data(), FT_Long(bytes.size()), 0, &face_) == 0 &&
              FT_Set_Char_Size(face_, FT_F26Dot6(std::lround(pixelsPerEm * 64)), 0, 72, 72) == 0;
    }
    ~FreeTypeText() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    bool ok() const { return ok_; }
    int UnitsPerEm() const { return face_->units_per_EM; }

    // Adds the glyph with its origin at (x, y) (pixels, y down) over what out holds.
    void Render(uint32_t glyph, double x, double y, Coverage& out) const {
        ASSERT_EQ(FT_Load_Glyph(face_, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
        const double fx = std::floor(x), fy = std::floor(y);
        FT_Outline_Translate(&face_->glyph->outline, FT_Pos(std::lround((x - fx) * 64)),
                             -FT_Pos(std::lround((y - fy) * 64)));
        ASSERT_EQ(FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL), 0);
        const FT_Bitmap& bitmap = face_->glyph->bitmap;
        const int left = int(fx) + face_->glyph->bitmap_left;
        const int top = int(fy) - face_->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int px = left + int(col), py = top + int(row);
                if (px < 0 || py < 0 || px >= out.width || py >= out.height) continue;
                const int a = bitmap.buffer[row * unsigned(bitmap.pitch) + col];
                int& d = out.At(px, py);
                d = 255 - (255 - d) * (255 - a) / 255;
            }
        }
    }

  private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    bool ok_ = false;
};

struct Case {
    int pixelsPerEm;
    double maxDifference;  // share of FreeType's coverage
};

class TextAgainstFreeType : public ::testing::TestWithParam<Case> {};

TEST_P(TextAgainstFreeType, GlyphBoxesAndCoverageAgree) {
    const Case c = GetParam();
    StartedLibrary library;
    const std::string path = SystemFontPath("DejaVuSans.ttf");
    KX5_REQUIRE_FONT(path);
    TextFont ours(path, 10);
    ASSERT_TRUE(ours);
    TrueTypeFont& tt = ours.tt();
    FreeTypeText ft(ours.bytes, c.pixelsPerEm);
    ASSERT_TRUE(ft.ok());
    // The library scales font units by size / em height (head's yMax); its size is chosen so
    // that an em of unitsPerEm units is pixelsPerEm pixels, as for FreeType.
    ours.font->size = FixedDiv(FixedMulInt(Px(c.pixelsPerEm) * 3 / 4, FixedFloor(tt.emHeight)),
                               Px(ft.UnitsPerEm()));
    const double perUnit = ToDouble(UnitsToPixels(*ours.font, Px(10000))) / 10000;
    ASSERT_NEAR(perUnit * ft.UnitsPerEm(), c.pixelsPerEm, 0.01 * c.pixelsPerEm);

    const std::u16string text = u"Hamburgefonstiv AVTo WAY 0123";
    const int width = c.pixelsPerEm * int(text.size()) + 2 * kX0, height = 2 * c.pixelsPerEm + 8;
    TextCanvas line(width, height);
    ASSERT_EQ(Draw(line.g, ours, text, Px(kX0), Px(kY0)), Ok);
    const Coverage drawn = FromCanvas(line);

    // The pen as the layout moves it: rounded advances plus kerning in pixels. Each glyph's
    // box starts at the whole pixel below and left of the pen plus its rounded bearings; the
    // oracle draws the glyph with its exact box starting there too (onPen: at the pen itself).
    const Fixed ascent = UnitsToPixels(*ours.font, Px(tt.winAscent));
    const Fixed baseline = Px(kY0) + ascent;
    Coverage oracle(width, height), onPen(width, height);
    Fixed pen = Px(kX0);
    int compared = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const int32_t glyph = tt.CharToGlyph(text[i]);
        ASSERT_GT(glyph, 0);
        GLYPHMETRICS gm{};
        tt.GetGlyphOutline(text[i], GGO_METRICS, &gm, 0, nullptr);
        const auto rounded = [&](int32_t units) {
            return Px(FixedRound(UnitsToPixels(*ours.font, Px(units))));
        };
        if (text[i] != u' ') {
            const int left = FixedFloor(pen + rounded(gm.gmptGlyphOrigin.x));
            const int top = FixedFloor(baseline - rounded(gm.gmptGlyphOrigin.y));
            const double x = left - perUnit * gm.gmptGlyphOrigin.x;
            const double y = top + perUnit * gm.gmptGlyphOrigin.y;
            ft.Render(uint32_t(glyph), x, y, oracle);
            ft.Render(uint32_t(glyph), ToDouble(pen), ToDouble(baseline), onPen);
            // The glyph alone, by both, for its box.
            TextCanvas solo(width, height);
            ASSERT_EQ(Draw(solo.g, ours, text.substr(i, 1), pen, Px(kY0)), Ok);
            Coverage alone(width, height);
            ft.Render(uint32_t(glyph), x, y, alone);
            const InkBox a = FromCanvas(solo).Box(), b = alone.Box();
            const char name = char(text[i]);
            EXPECT_LE(std::abs(a.left - b.left), 1) << name << " at " << c.pixelsPerEm;
            EXPECT_LE(std::abs(a.right - b.right), 1) << name << " at " << c.pixelsPerEm;
            EXPECT_LE(std::abs(a.top - b.top), 1) << name << " at " << c.pixelsPerEm;
            EXPECT_LE(std::abs(a.bottom - b.bottom), 1) << name << " at " << c.pixelsPerEm;
            ++compared;
        }
        const int32_t next = i + 1 < text.size() ? tt.CharToGlyph(text[i + 1]) : -1;
        pen += rounded(gm.gmCellIncX);
        if (text[i] != u' ') pen += UnitsToPixels(*ours.font, Px(tt.GetKerning(glyph, next)));
    }
    EXPECT_EQ(compared, 26);

    const auto differenceFrom = [&](const Coverage& reference) {
        double difference = 0, total = 0;
        for (size_t k = 0; k < drawn.c.size(); ++k) {
            difference += std::abs(drawn.c[k] - reference.c[k]);
            total += reference.c[k];
        }
        return total > 0 ? difference / total : 1.0;
    };
    const double share = differenceFrom(oracle), penShare = differenceFrom(onPen);
    RecordProperty("coverage_difference_percent", std::to_string(100 * share));
    RecordProperty("coverage_difference_on_pen_percent", std::to_string(100 * penShare));
    printf("%d pixels per em: coverage differs from FreeType's by %.2f %% (%.2f %% with "
           "FreeType's glyphs on the pen)\n",
           c.pixelsPerEm, 100 * share, 100 * penShare);
    if (getenv("KX5_DUMP")) {
        FILE* f = fopen(("/tmp/cmp" + std::to_string(c.pixelsPerEm) + ".pgm").c_str(), "wb");
        fprintf(f, "P5 %d %d 255\n", width, 2 * height);
        for (int v : drawn.c) fputc(255 - v, f);
        for (int v : oracle.c) fputc(255 - v, f);
        fclose(f);
    }
    EXPECT_LE(share, c.maxDifference);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TextAgainstFreeType,
                         ::testing::Values(Case{12, 0.45}, Case{24, 0.21}, Case{48, 0.13}),
                         [](const auto& info) {
                             return std::to_string(info.param.pixelsPerEm) + "px";
                         });

}  // namespace
}  // namespace kx5::test

#endif  // KX5_HAVE_FREETYPE
