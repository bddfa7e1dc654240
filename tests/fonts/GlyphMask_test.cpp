// The masks of text runs come from the glyph's points flattened straight into arrays kept from
// glyph to glyph; they, and the masks of a path flattened into such arrays, must be the masks
// of flattening each outline in place, word for word, for every glyph of real fonts at the
// sizes text uses.
#include <gtest/gtest.h>

#include <dirent.h>

#include "FontTestSupport.h"
#include "fonts/GlyphMask.h"
#include "geometry/Matrix.h"
#include "geometry/Path.h"
#include "surfaces/MaskBitmap.h"

namespace kx5::test {
namespace {

// The words of a coverage stream up to and including its end record.
std::vector<uint16_t> StreamWords(const MaskBitmap& mask) {
    const uint16_t* w = mask.buffer;
    const size_t total = size_t(mask.capacity) / 2;
    size_t i = 0;
    while (i + 1 < total) {
        if (w[i] == 255) {
            i += 2;  // a run
        } else if (w[i] != 0) {
            i += 1;  // a coverage value
        } else if (w[i + 1] == 0) {
            i += 2;  // the end
            break;
        } else {
            i += w[i + 1] == 3 ? 4 : 3;  // a block, or a row or column
        }
    }
    return std::vector<uint16_t>(w, w + (i < total ? i : total));
}

struct MaskDeleter {
    void operator()(MaskBitmap* m) const { Delete(m); }
};
using MaskPtr = std::unique_ptr<MaskBitmap, MaskDeleter>;

// Every glyph of the font under each matrix: the masks from the scratch arrays (shared by all
// of them, as a run shares them), from the path and from the points, against the mask of the
// outline flattened in place.
void CompareEveryGlyph(const std::string& path, const std::vector<Matrix>& matrices) {
    FontPtr font = FontFromBytes(ReadBytes(path));
    TrueTypeFont* tt = AsTrueType(font);
    ASSERT_NE(tt, nullptr) << path;
    CompleteDeferredLoad(tt);
    GlyphScratch scratch, directScratch;
    Path outline;
    tt->outlineTarget = &outline;
    for (const Matrix& m : matrices) {
        for (uint32_t glyph = 0; glyph < tt->numGlyphs; ++glyph) {
            ASSERT_EQ(outline.Clear(), Ok);
            Matrix identity;
            tt->RenderGlyph(glyph, identity, true, nullptr, nullptr);
            Matrix g = m;
            const IntRect box = g.TransformedBounds(outline.bounds);
            Path* copy = outline.Clone();
            ASSERT_NE(copy, nullptr);
            MaskPtr reference(BuildGlyphMask(*copy, g, box));
            Delete(copy);
            MaskPtr fast(BuildGlyphMask(outline, g, box, scratch));
            IntRect directBox{-1, -1, -1, -1};
            MaskPtr direct(BuildGlyphMask(*tt, glyph, g, &directBox, directScratch));
            ASSERT_EQ(std::vector<int32_t>({directBox.x, directBox.y, directBox.width,
                                            directBox.height}),
                      std::vector<int32_t>({box.x, box.y, box.width, box.height}))
                << path << " glyph " << glyph;
            ASSERT_TRUE(g.Equals(m));
            for (const MaskBitmap* made : {fast.get(), direct.get()}) {
                ASSERT_EQ(made == nullptr, reference == nullptr) << path << " glyph " << glyph;
                if (!made) continue;
                ASSERT_EQ(made->width, reference->width) << path << " glyph " << glyph;
                ASSERT_EQ(made->height, reference->height) << path << " glyph " << glyph;
                ASSERT_EQ(StreamWords(*made), StreamWords(*reference))
                    << path << " glyph " << glyph << " scale " << m.m11
                    << (made == direct.get() ? " (from the points)" : " (scratch)");
            }
        }
    }
    tt->outlineTarget = nullptr;
}

// Text sizes in pixels over an em of 2048 units, the y axis pointing down, plus one turned
// and sheared matrix.
std::vector<Matrix> TextMatrices(Fixed emHeight) {
    std::vector<Matrix> matrices;
    for (int pixels : {9, 12, 24, 48, 96}) {
        const Fixed s = FixedDiv(FixedFromInt(pixels), emHeight);
        matrices.push_back(Matrix(s, 0, 0, -s, 0, 0));
    }
    const Fixed s = FixedDiv(FixedFromInt(20), emHeight);
    matrices.push_back(Matrix(s, s / 3, -s / 4, -s, 0, 0));
    return matrices;
}

TEST(GlyphMask, ScratchFlatteningGivesTheMasksOfTheCaseFonts) {
    DIR* dir = opendir((std::string(KX5_TEST_DATA) + "/fonts").c_str());
    ASSERT_NE(dir, nullptr);
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ttf") == 0) names.push_back(name);
    }
    closedir(dir);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const std::string path = CaseFontPath(name);
        FontPtr probe = FontFromBytes(ReadBytes(path));
        if (!AsTrueType(probe)) continue;  // a case font that is meant not to load
        CompareEveryGlyph(path, TextMatrices(probe->emHeight));
    }
}

TEST(GlyphMask, ScratchFlatteningGivesTheMasksOfSystemFonts) {
    bool any = false;
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSerif.ttf", "LiberationSans-Regular.ttf"}) {
        const std::string path = SystemFontPath(name);
        if (path.empty()) continue;
        any = true;
        FontPtr probe = FontFromBytes(ReadBytes(path));
        ASSERT_NE(probe, nullptr);
        CompareEveryGlyph(path, TextMatrices(probe->emHeight));
    }
    if (!any) GTEST_SKIP() << "font package not installed";
}

}  // namespace
}  // namespace kx5::test
