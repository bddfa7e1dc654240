// Text off the surface: glyphs wholly outside the surface and the clip are neither rendered
// nor drawn, and what the surface shows is what it showed with every glyph drawn.
//
// The reference for a small canvas is a canvas larger by a margin on every side with the text
// moved by the margin: there every glyph that reaches the small canvas's area lies wholly on
// the surface, so its pixels, cut to that area, are those of a draw that leaves none out.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fonts/TextTestSupport.h"

namespace kx5::test {
namespace {

constexpr int kWidth = 64, kHeight = 40, kMargin = 240;

struct Transform {
    const char* name;
    Fixed scale;  // both axes
    Fixed degrees;
};

std::vector<COLORREF> Crop(const TextCanvas& c, int x, int y, int w, int h) {
    std::vector<COLORREF> out;
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col) out.push_back(c.At(col, row));
    return out;
}

void Place(GpGraphics* g, const Transform& t, int tx, int ty) {
    ASSERT_EQ(KXGdipScaleWorldTransform(g, t.scale, t.scale, MatrixOrderAppend), Ok);
    if (t.degrees) {
        ASSERT_EQ(KXGdipRotateWorldTransform(g, t.degrees, MatrixOrderAppend), Ok);
    }
    ASSERT_EQ(KXGdipTranslateWorldTransform(g, Px(tx), Px(ty), MatrixOrderAppend), Ok);
}

TEST(TextOffSurface, StringsAcrossEveryEdgeShowTheSamePixels) {
    StartedLibrary library;
    ASSERT_EQ(library.status, Ok);
    struct FontCase {
        std::string path;
        std::u16string text;
    };
    std::vector<FontCase> fonts = {{CaseFontPath("Basic.ttf"), u"ABAB\nBA AB\nAB"}};
    const std::string sans = SystemFontPath("DejaVuSans.ttf");
    // Composite glyphs (accented capitals) beside simple ones.
    if (!sans.empty()) fonts.push_back({sans, u"Hog \u00c9\u00c0 fly\nq\u00c5jy W\nMm"});
    const Transform transforms[] = {{"plain", kFixedOne, 0},
                                    {"scaled", Px(23) / 10, 0},
                                    {"shrunk", Px(6) / 10, 0},
                                    {"rotated", Px(13) / 10, Px(30)},
                                    {"upside down", kFixedOne, Px(180)}};
    // Pen origins that put the text across the left, right, top and bottom edges and corners.
    const int places[][2] = {{-90, 0}, {40, 0},    {0, -60},  {0, 25},   {-70, -45},
                             {45, 30}, {-120, 20}, {30, -80}, {-300, 0}, {0, 200}};
    for (const FontCase& f : fonts) {
        TextFont font(f.path, 50);
        ASSERT_TRUE(font);
        for (const Transform& t : transforms) {
            for (const auto& place : places) {
                for (bool clipped : {false, true}) {
                    SCOPED_TRACE(f.path + " " + t.name + " at " + std::to_string(place[0]) + "," +
                                 std::to_string(place[1]) + (clipped ? " clipped" : ""));
                    TextCanvas small(kWidth, kHeight);
                    TextCanvas large(kWidth + 2 * kMargin, kHeight + 2 * kMargin);
                    if (clipped) {
                        ASSERT_EQ(KXGdipSetClipRect(small.g, Px(9), Px(6), Px(30), Px(21),
                                                    CombineModeReplace),
                                  Ok);
                        ASSERT_EQ(KXGdipSetClipRect(large.g, Px(9 + kMargin), Px(6 + kMargin),
                                                    Px(30), Px(21), CombineModeReplace),
                                  Ok);
                    }
                    Place(small.g, t, place[0], place[1]);
                    Place(large.g, t, place[0] + kMargin, place[1] + kMargin);
                    ASSERT_EQ(Draw(small.g, font, f.text, 0, 0), Ok);
                    ASSERT_EQ(Draw(large.g, font, f.text, 0, 0), Ok);
                    EXPECT_EQ(small.Pixels(), Crop(large, kMargin, kMargin, kWidth, kHeight));
                }
            }
        }
    }
}

// Random scales, turns and places (fixed seed), with and without a clip: the same pixels.
TEST(TextOffSurface, RandomPlacementsShowTheSamePixels) {
    StartedLibrary library;
    ASSERT_EQ(library.status, Ok);
    std::vector<std::string> paths = {CaseFontPath("Basic.ttf")};
    const std::string sans = SystemFontPath("DejaVuSans.ttf");
    if (!sans.empty()) paths.push_back(sans);
    std::mt19937 random(11);
    for (const std::string& path : paths) {
        TextFont font(path, 20 + int(random() % 40));
        ASSERT_TRUE(font);
        const std::u16string text =
            path == sans ? u"Quiz \u00c7\u00c9 jog\nWy\u00e5 K" : u"AB BA\nBAB";
        for (int i = 0; i < 60; ++i) {
            const Transform t{"random", Fixed(kFixedOne / 2 + Fixed(random() % (3u << 31)) * 2),
                              i % 3 ? Px(random() % 360) : 0};
            const int tx = int(random() % 400) - 280, ty = int(random() % 260) - 180;
            const bool clipped = random() % 2;
            SCOPED_TRACE(path + " case " + std::to_string(i));
            TextCanvas small(kWidth, kHeight);
            TextCanvas large(kWidth + 2 * kMargin, kHeight + 2 * kMargin);
            if (clipped) {
                ASSERT_EQ(
                    KXGdipSetClipRect(small.g, Px(5), Px(3), Px(40), Px(30), CombineModeReplace),
                    Ok);
                ASSERT_EQ(KXGdipSetClipRect(large.g, Px(5 + kMargin), Px(3 + kMargin), Px(40),
                                            Px(30), CombineModeReplace),
                          Ok);
            }
            Place(small.g, t, tx, ty);
            Place(large.g, t, tx + kMargin, ty + kMargin);
            ASSERT_EQ(Draw(small.g, font, text, 0, 0), Ok);
            ASSERT_EQ(Draw(large.g, font, text, 0, 0), Ok);
            EXPECT_EQ(small.Pixels(), Crop(large, kMargin, kMargin, kWidth, kHeight));
        }
    }
}

// Four million characters far beyond an edge: no glyph is rendered (the cache gains no mask
// at a size nothing has used), nothing is drawn, and the run is still measured in full.
TEST(TextOffSurface, ARunFarOffTheSurfaceRendersNoGlyph) {
    StartedLibrary library;
    ASSERT_EQ(library.status, Ok);
    TextFont font(CaseFontPath("Basic.ttf"), 37);
    ASSERT_TRUE(font);
    Cache().Clear();  // no mask of this font yet, whatever ran before
    std::u16string text;
    for (int i = 0; i < 2000000; ++i) text += u"AB";
    const int away = 1000000000;
    const int places[][2] = {{-away, 0}, {away, 0}, {0, -away}, {0, away}};
    for (const auto& place : places) {
        SCOPED_TRACE(std::to_string(place[0]) + "," + std::to_string(place[1]));
        TextCanvas c(kWidth, kHeight);
        ASSERT_EQ(KXGdipTranslateWorldTransform(c.g, Px(place[0]), Px(place[1]), MatrixOrderAppend),
                  Ok);
        const uint32_t before = Cache().Count();
        ASSERT_EQ(Draw(c.g, font, text, 0, 0), Ok);
        EXPECT_EQ(Cache().Count(), before);
        EXPECT_TRUE(c.Inked().empty());
    }

    // The same size on the surface does render both glyphs.
    TextCanvas c(kWidth, kHeight);
    const uint32_t before = Cache().Count();
    ASSERT_EQ(Draw(c.g, font, text, 0, 0), Ok);
    EXPECT_EQ(Cache().Count(), before + 2);
    EXPECT_FALSE(c.Inked().empty());

    // Measuring is layout: the transform that puts the run far off does not shorten it.
    const FixedRect layout{0, 0, 0, 0};
    FixedRect whole{}, far{};
    INT fitted = 0;
    ASSERT_EQ(KXGdipMeasureString(c.g, text.c_str(), -1, font.handle(), &layout, nullptr, &whole,
                                  nullptr, nullptr),
              Ok);
    ASSERT_EQ(KXGdipTranslateWorldTransform(c.g, Px(-away), 0, MatrixOrderAppend), Ok);
    ASSERT_EQ(KXGdipMeasureString(c.g, text.c_str(), -1, font.handle(), &layout, nullptr, &far,
                                  &fitted, nullptr),
              Ok);
    EXPECT_EQ(fitted, INT(text.size()));
    EXPECT_EQ(far.width, whole.width);
    EXPECT_EQ(far.height, whole.height);
    EXPECT_GT(whole.width, Px(40000000));
}

}  // namespace
}  // namespace kx5::test
