// The glyph cache under load: 100 000 characters of mixed text in three families and twelve
// sizes, more masks than the cache holds, drawn line by line through the public API. The cache
// stays at its capacity and the memory its masks hold stays bounded; shutdown frees it all
// (the leak check runs this under AddressSanitizer or valgrind).
#include <gtest/gtest.h>

#include "fonts/TextTestSupport.h"

namespace kx5::test {
namespace {

TEST(GlyphCacheLoad, MixedTextKeepsTheCacheAtCapacityWithBoundedMemory) {
    KX5_REQUIRE_FONT(SystemFontPath("DejaVuSerif.ttf"));
    ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
    std::vector<GpFont*> fonts;
    for (const char16_t* name : {u"DejaVu Sans", u"DejaVu Serif", u"DejaVu Sans Mono"}) {
        GpFontFamily* family = nullptr;
        ASSERT_EQ(KXGdipCreateFontFamilyFromName(name, nullptr, &family), Ok);
        for (int size = 8; size < 20; ++size) {
            GpFont* font = nullptr;
            ASSERT_EQ(KXGdipCreateFont(family, Px(size), FontStyleRegular, UnitPixel, &font), Ok);
            fonts.push_back(font);  // one font object per family: its size is set per line
        }
        KXGdipDeleteFontFamily(family);
    }
    // Printable ASCII and Latin-1 letters: 150 codes, 5400 keys over the fonts and sizes.
    std::u16string alphabet;
    for (char16_t c = 0x21; c < 0x7F; ++c) alphabet += c;
    for (char16_t c = 0xC0; c < 0xF8; ++c) alphabet += c;
    ASSERT_EQ(alphabet.size(), 150u);

    const INT rect[4] = {0, 0, 0, 0};
    size_t drawn = 0, peakBytes = 0, bytesAtHalf = 0;
    TextCanvas canvas(640, 48);
    Ink black;  // the default black brush: it lives until the shutdown
    for (int line = 0; drawn < 100000; ++line) {
        std::u16string text;
        for (int i = 0; i < 100; ++i) {
            text += alphabet[size_t(line * 7 + i * 13) % alphabet.size()];
            if (i % 11 == 10) text += u' ';
        }
        const size_t f = size_t(line) % 36;
        // Each line sets its size again: the family's font object is shared.
        GpFontFamily* family = nullptr;
        ASSERT_EQ(KXGdipGetFamily(fonts[f], &family), Ok);
        GpFont* font = nullptr;
        ASSERT_EQ(KXGdipCreateFont(family, Px(8 + int(f % 12)), FontStyleRegular, UnitPixel, &font),
                  Ok);
        ASSERT_EQ(KXGdipExtTextOut(canvas.g, font, 0, 0, 0, rect, text.c_str(), INT(text.size()),
                                   nullptr, black.brush()),
                  1);
        drawn += text.size();
        peakBytes = std::max(peakBytes, Cache().Bytes());
        if (bytesAtHalf == 0 && drawn >= 50000) bytesAtHalf = Cache().Bytes();
    }
    EXPECT_EQ(Cache().Count(), Cache().Capacity());
    EXPECT_EQ(Cache().Capacity(), 4000u);
    // Masks of glyphs at most 19 pixels per em: a few hundred bytes each, with their entries.
    EXPECT_LT(peakBytes, size_t(4000) * 1024);
    EXPECT_LT(Cache().Bytes(), bytesAtHalf * 5 / 4);
    RecordProperty("peak_cache_bytes", std::to_string(peakBytes));
    printf("%zu characters, peak cache bytes %zu, at the end %zu\n", drawn, peakBytes,
           Cache().Bytes());
    KXGdipDeleteGraphics(canvas.g);
    canvas.g = nullptr;
    KXGdipDeleteBrush(black.brush());
    black.solid = nullptr;
    KXGdiplusShutdown(0);
    EXPECT_EQ(TheGlyphCache(), nullptr);
}

}  // namespace
}  // namespace kx5::test
