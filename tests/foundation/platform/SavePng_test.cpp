// KXSaveDCImage to a name ending in ".png": an RGB PNG of what the context shows.
#ifdef KX5_HAVE_PNG
#include <gtest/gtest.h>
#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kx5platform.h"
#include "tests/foundation/platform/PlatformTestSupport.h"
#include "tests/support/PngSuite.h"

namespace kx5::test {
namespace {

// Reads in binary so the bytes arrive unchanged; a file that cannot be opened gives an empty
// string, which then fails the checks on its contents.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SavePng, WritesTheContextsPixelsAsRgb) {
    for (int bits : {1, 8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        DibInfo info = MakeInfo(bits, 7, -5);
        // Zero means the full palette for the depth, so 8 bits uses all 256 entries set below.
        info.header.biClrUsed = 0;
        for (int i = 0; i < 256; ++i) info.colors[i] = Quad(BYTE(i * 5), BYTE(i), 200);
        Section s(info);
        ASSERT_TRUE(s.ok());
        for (int y = 0; y < 5; ++y) {
            // The largest values are 240, 200 and 210 (x ^ y peaks at 7), so no channel wraps past
            // 255.
            for (int x = 0; x < 7; ++x) KXSetPixel(s.dc, x, y, RGB(x * 40, y * 50, (x ^ y) * 30));
        }
        // Both spellings must give a PNG: the ending is matched without regard to case.
        for (const char* name : {"kx5_dc.png", "kx5_dc.PNG"}) {
            const std::string path = ::testing::TempDir() + name;
            ASSERT_TRUE(KXSaveDCImage(s.dc, path.c_str()));
            const std::string file = Slurp(path);
            int w = 0, h = 0, type = -1, depth = -1;
            std::vector<uint32_t> pixels;
            ASSERT_TRUE(LibpngPixels(file, &w, &h, &pixels, &type, &depth));
            EXPECT_EQ(type, 2);  // RGB
            EXPECT_EQ(depth, 8);
            ASSERT_EQ(w, 7);
            ASSERT_EQ(h, 5);
            for (int y = 0; y < 5; ++y) {
                for (int x = 0; x < 7; ++x) {
                    // The expected colour is read back, not recomputed, because the lower depths
                    // cannot hold every colour set above.
                    const COLORREF c = KXGetPixel(s.dc, x, y);
                    // COLORREF keeps red in the low byte, so the channels are reordered to
                    // 0xAARRGGBB: at 24 bits, x = 1, y = 2 is RGB(40, 100, 90), giving 0xFF28645A.
                    const uint32_t want = 0xFF000000 | uint32_t(GetRValue(c)) << 16 |
                                          uint32_t(GetGValue(c)) << 8 | GetBValue(c);
                    ASSERT_EQ(pixels[size_t(y) * 7 + x], want) << x << "," << y;
                }
            }
            remove(path.c_str());
        }
    }
    // Other names still get a BMP.
    DibInfo info = MakeInfo(24, 2, 2);
    Section s(info);
    // Contains ".png" but does not end in it.
    const std::string path = ::testing::TempDir() + "kx5_dc.pngx";
    ASSERT_TRUE(KXSaveDCImage(s.dc, path.c_str()));
    EXPECT_EQ(Slurp(path).substr(0, 2), "BM");
    remove(path.c_str());
    EXPECT_FALSE(KXSaveDCImage(s.dc, "/nonexistent-kx5-dir/out.png"));
}

}  // namespace
}  // namespace kx5::test
#endif
