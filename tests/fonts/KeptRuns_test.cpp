// Text runs keep their character plans and masks in the font between calls: random sequences
// of draws and measurements, with the font's size, unit, name and world transform changing,
// two font objects of one family sharing masks, and the cache cleared or filled to evict, give
// the pixels and update rectangles of runs planned and looked up afresh, byte for byte.
#include <gtest/gtest.h>

#include <random>

#include "api/Handles.h"
#include "fonts/TextMeasure.h"
#include "fonts/TextRun.h"
#include "fonts/TextTestSupport.h"
#include "geometry/Matrix.h"
#include "graphics/Graphics.h"
#include "surfaces/MaskBitmap.h"

namespace kx5::test {
namespace {

using Random = std::mt19937;

int Uniform(Random& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// Characters below and above the memo's 256, kerned pairs, spaces, line feeds and unmapped.
const char16_t kAlphabet[] = u"AVToaey.,1 \n\u00e9\u00c5\u03a9\u0416\ue000\u2014W";

std::u16string RandomText(Random& rng) {
    std::u16string text;
    const int n = Uniform(rng, 0, 14);
    for (int i = 0; i < n; ++i) text += kAlphabet[Uniform(rng, 0, int(std::size(kAlphabet)) - 2)];
    return text;
}

Matrix RandomWorld(Random& rng) {
    Matrix m;
    switch (Uniform(rng, 0, 5)) {
        case 0:
            m.Scale(Px(3) / 2, Px(3) / 2, MatrixOrderPrepend);
            break;
        case 1:
            m.Rotate(Px(Uniform(rng, 1, 40)), MatrixOrderPrepend);
            break;
        case 2:
            m.Translate(Px(Uniform(rng, 0, 30)) / 4, Px(Uniform(rng, 0, 9)), MatrixOrderPrepend);
            break;
    }
    return m;
}

TEST(KeptRuns, EqualRunsPlannedAfreshByteForByte) {
    StartedLibrary library;
    ASSERT_EQ(library.status, Ok);
    const std::string sans = SystemFontPath("DejaVuSans.ttf");
    const std::string serif = SystemFontPath("DejaVuSerif.ttf");
    if (sans.empty() || serif.empty()) GTEST_SKIP() << "DejaVu fonts not installed";
    // Two objects of one file share the cache's masks by their family name.
    TextFont fonts[3] = {{sans, 12}, {sans, 12}, {serif, 12}};
    for (const TextFont& f : fonts) ASSERT_TRUE(f);
    Random rng(8080);
    Ink ink(0xFF2050A0);
    Brush* brush = ToObject(ink.brush());
    TextCanvas kept(160, 90), fresh(160, 90);
    Graphics* g[2] = {ToObject(kept.g), ToObject(fresh.g)};
    for (int n = 0; n < 600; ++n) {
        TextFont& f = fonts[Uniform(rng, 0, 2)];
        switch (Uniform(rng, 0, 9)) {
            case 0:  // the shared font object made again at another size or unit
                f.font->size = Px(Uniform(rng, 6, 30)) * 3 / 4;
                f.font->unit = Uniform(rng, 0, 3) ? UnitPoint : UnitPixel;
                break;
            case 1:
                Cache().Clear();
                break;
            case 2:  // the cache full: every insertion evicts the oldest mask
                for (uint32_t i = 0; Cache().Count() < Cache().Capacity(); ++i) {
                    MaskBitmap* filler = New<MaskBitmap>(1, 1);
                    ASSERT_TRUE(Cache().Insert(GlyphUse::Placement, u"filler", i, 0, Matrix(),
                                               filler, IntRect{0, 0, 1, 1}));
                }
                break;
            case 3:  // a font renamed: its masks are then those kept under the new name
                ASSERT_TRUE(fonts[1].font->SetFamilyName(Uniform(rng, 0, 1) ? u"DejaVu Serif"
                                                                               : u"DejaVu Sans"));
                break;
        }
        const std::u16string text = RandomText(rng);
        const Matrix world = RandomWorld(rng);
        const FixedRect box{Px(Uniform(rng, 0, 40)), Px(Uniform(rng, 0, 40)), 0, 0};
        if (Uniform(rng, 0, 3) == 0) {
            StringMeasure measure{};
            ASSERT_EQ(MeasureGlyphRun(f.tt(), text.c_str(), -1, box, world, &measure), Ok);
        }
        IntRect a, b;
        DrawGlyphRun(f.tt(), text.c_str(), -1, box, nullptr, brush, g[0], world, &a);
        DrawGlyphRunReference(f.tt(), text.c_str(), -1, box, nullptr, brush, g[1], world, &b);
        ASSERT_EQ(memcmp(&a, &b, sizeof a), 0) << "step " << n;
        ASSERT_EQ(kept.Pixels(), fresh.Pixels()) << "step " << n;
        if (Uniform(rng, 0, 20) == 0) {
            kept.section.Fill(kPaper);
            fresh.section.Fill(kPaper);
        }
    }
}

}  // namespace
}  // namespace kx5::test
