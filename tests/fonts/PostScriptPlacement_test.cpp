// PostScript fonts placed end to end through the exports: an OpenType CFF font and a Type 1
// font of the URW base 35 set added by device path and from memory, and the bare CFF data of
// the OpenType font; glyphs placed through the charset (mode 1), the encoding (mode 2) and by
// name, through the glyph cache. The inked pixels lie in FreeType's control box of the glyph
// at the same scale, within a pixel, and reach it. Text runs draw nothing with these fonts.
#if KX5_HAVE_FREETYPE

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "fonts/ResourceFontList.h"
#include "fonts/TextTestSupport.h"

namespace kx5::test {
namespace {

constexpr int kScale = 60, kOriginX = 20, kOriginY = 75, kCanvas = 110;

enum class From { DevicePath, Memory, BareCff };

struct Case {
    const char* file;
    bool type1;
    From from;
};

std::string HostPath(const Case& c) {
    return std::string(c.type1 ? "/usr/share/fonts/type1/urw-base35/"
                               : "/usr/share/fonts/opentype/urw-base35/") +
           c.file;
}

uint32_t Be32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
           b[at + 3];
}

// The "CFF " table of an OpenType font; empty when there is none.
Bytes CffTable(const Bytes& otf) {
    if (otf.size() < 12) return {};
    const size_t tables = size_t(otf[4]) << 8 | otf[5];
    for (size_t i = 0; i < tables && 12 + 16 * (i + 1) <= otf.size(); ++i) {
        const size_t record = 12 + 16 * i;
        if (Be32(otf, record) != 0x43464620) continue;  // "CFF "
        const size_t offset = Be32(otf, record + 8), length = Be32(otf, record + 12);
        if (offset > otf.size() || length > otf.size() - offset) return {};
        return Bytes(otf.begin() + long(offset), otf.begin() + long(offset + length));
    }
    return {};
}

// The glyph's control box in device pixels (y down) at kScale pixels per em with the origin
// at (kOriginX, kOriginY), from FreeType's unhinted outline.
struct PixelBox {
    double left, top, right, bottom;
};

class PostScriptFontPlacement : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        ASSERT_EQ(library.status, Ok);
        const Case& c = GetParam();
        bytes = ReadBytes(HostPath(c));
        if (bytes.empty()) GTEST_SKIP() << "fonts-urw-base35 not installed";
        if (c.from == From::BareCff) bytes = CffTable(bytes);
        ASSERT_FALSE(bytes.empty());
        if (c.from == From::DevicePath) {
            // The build tree's device root links the PostScript fonts into \Windows.
            const std::u16string path = u"\\Windows\\" + WidePath(c.file);
            ASSERT_EQ(KXGdipAddFontResource(path.c_str(), u"PS"), Ok);
        } else {
            ASSERT_EQ(KXGdipAddFontResourceMemory(bytes.data(), u"PS", INT(bytes.size())), Ok);
        }
        ASSERT_NE(KXGdipSelectFont(u"PS"), 0);
        ASSERT_FALSE(SelectedResourceFont()->isTrueType);
        ASSERT_EQ(KXGdipCreateMatrix2(Px(kScale), 0, 0, -Px(kScale), Px(kOriginX), Px(kOriginY),
                                      &em),
                  Ok);
        ASSERT_EQ(FT_Init_FreeType(&ft), 0);
        ASSERT_EQ(FT_New_Memory_Face(ft, bytes.data(), FT_Long(bytes.size()), 0, &face), 0);
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, kScale, kScale), 0);
    }
    void TearDown() override {
        if (face) FT_Done_Face(face);
        if (ft) FT_Done_FreeType(ft);
        KXGdipDeleteMatrix(em);
        ClearResourceFonts();
    }

    PixelBox Expected(const char* name) {
        const FT_UInt glyph = FT_Get_Name_Index(face, const_cast<char*>(name));
        EXPECT_NE(glyph, 0u) << name;
        EXPECT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING), 0) << name;
        FT_BBox box;
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        return {kOriginX + box.xMin / 64.0, kOriginY - box.yMax / 64.0, kOriginX + box.xMax / 64.0,
                kOriginY - box.yMin / 64.0};
    }

    StartedLibrary library;
    Bytes bytes;
    GpMatrix* em = nullptr;
    FT_Library ft = nullptr;
    FT_Face face = nullptr;
    Ink ink;
};

TEST_P(PostScriptFontPlacement, GlyphsFillFreeTypesControlBoxWithinAPixel) {
    for (const char* name : {"A", "g", "o", "Q", "ampersand", "dollar", "f", "braceleft"}) {
        TextCanvas c(kCanvas, kCanvas);
        ASSERT_EQ(KXGdipPlaceGlyphName(c.g, name, em, ink.brush()), Ok) << name;
        const InkBox inked = c.Box();
        ASSERT_FALSE(inked.Empty()) << name;
        const PixelBox box = Expected(name);
        // Every inked pixel (a unit square) lies in the box grown by a pixel, and the inked
        // area reaches each side of the box within a pixel.
        EXPECT_GE(inked.left, box.left - 1) << name;
        EXPECT_LE(inked.right + 1, box.right + 1) << name;
        EXPECT_GE(inked.top, box.top - 1) << name;
        EXPECT_LE(inked.bottom + 1, box.bottom + 1) << name;
        EXPECT_LE(inked.left, box.left + 1) << name;
        EXPECT_GE(inked.right + 1, box.right - 1) << name;
        EXPECT_LE(inked.top, box.top + 1) << name;
        EXPECT_GE(inked.bottom + 1, box.bottom - 1) << name;
    }
}

TEST_P(PostScriptFontPlacement, CharsetEncodingAndNameGiveOneGlyphThroughTheCache) {
    TextCanvas byCharset(kCanvas, kCanvas), byEncoding(kCanvas, kCanvas), byName(kCanvas, kCanvas);
    const uint32_t before = Cache().Count();
    ASSERT_EQ(KXGdipPlaceGlyph(byCharset.g, 34, em, ink.brush(), 1), Ok);  // SID 34: "A"
    EXPECT_EQ(Cache().Count(), before + 1);
    ASSERT_EQ(KXGdipPlaceGlyph(byEncoding.g, 'A', em, ink.brush(), 2), Ok);
    ASSERT_EQ(KXGdipPlaceGlyphName(byName.g, "A", em, ink.brush()), Ok);
    EXPECT_EQ(Cache().Count(), before + 1);  // one glyph, one mask
    EXPECT_GT(byCharset.Inked().size(), 300u);
    EXPECT_EQ(byEncoding.Pixels(), byCharset.Pixels());
    EXPECT_EQ(byName.Pixels(), byCharset.Pixels());

    // A second placement of another glyph is a hit with the same pixels as the first.
    TextCanvas first(kCanvas, kCanvas), second(kCanvas, kCanvas);
    ASSERT_EQ(KXGdipPlaceGlyph(first.g, 'g', em, ink.brush(), 2), Ok);
    EXPECT_EQ(Cache().Count(), before + 2);
    ASSERT_EQ(KXGdipPlaceGlyph(second.g, 'g', em, ink.brush(), 2), Ok);
    EXPECT_EQ(Cache().Count(), before + 2);
    EXPECT_FALSE(first.Inked().empty());
    EXPECT_EQ(second.Pixels(), first.Pixels());
    EXPECT_NE(first.Pixels(), byCharset.Pixels());
}

TEST_P(PostScriptFontPlacement, GlyphIndexesNotdefAndTextRunsDrawNothing) {
    TextCanvas c(kCanvas, kCanvas);
    const uint32_t before = Cache().Count();
    EXPECT_EQ(KXGdipPlaceGlyph(c.g, 'A', em, ink.brush(), 0), Ok);
    EXPECT_EQ(KXGdipPlaceGlyph(c.g, 'A', em, ink.brush(), 3), Ok);
    EXPECT_EQ(KXGdipPlaceGlyph(c.g, 0, em, ink.brush(), 1), Ok);  // .notdef
    EXPECT_EQ(KXGdipPlaceGlyphName(c.g, ".notdef", em, ink.brush()), Ok);
    EXPECT_EQ(KXGdipPlaceGlyphName(c.g, "no-such-glyph", em, ink.brush()), Ok);
    const FixedRect box{0, 0, Px(kCanvas), Px(kCanvas)};
    EXPECT_EQ(KXGdipDrawString(c.g, u"AB", -1, ToHandle(SelectedResourceFont()), &box, nullptr,
                               ink.brush()),
              Ok);
    EXPECT_TRUE(c.Inked().empty());
    EXPECT_EQ(Cache().Count(), before);
}

INSTANTIATE_TEST_SUITE_P(
    UrwBase35, PostScriptFontPlacement,
    ::testing::Values(Case{"NimbusSans-Regular.otf", false, From::DevicePath},
                      Case{"NimbusSans-Regular.otf", false, From::Memory},
                      Case{"NimbusSans-Regular.otf", false, From::BareCff},
                      Case{"NimbusSans-Regular.t1", true, From::DevicePath},
                      Case{"NimbusSans-Regular.t1", true, From::Memory}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name = info.param.type1 ? "Type1" : "OpenType";
        if (info.param.from == From::DevicePath) name += "ByDevicePath";
        if (info.param.from == From::Memory) name += "FromMemory";
        if (info.param.from == From::BareCff) name = "BareCffFromMemory";
        return name;
    });

}  // namespace
}  // namespace kx5::test

#endif  // KX5_HAVE_FREETYPE
