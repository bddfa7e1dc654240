// KXSaveDCImage: the BMP file it writes reads back to the context's pixels.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "kx5platform.h"
#include "tests/foundation/platform/PlatformTestSupport.h"

namespace kx5::test {
namespace {

// BMP fields are stored lowest byte first. The caller must make sure that `at + 1` lies inside the
// data, and U32 needs `at + 3`.
uint32_t U16(const std::vector<BYTE>& b, size_t at) { return b[at] | uint32_t(b[at + 1]) << 8; }
uint32_t U32(const std::vector<BYTE>& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// A width of 0 marks a file that could not be read as the expected kind of BMP.
struct Image {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;  // top row first
};

// Parses a 24-bit bottom-up BMP with the 14 + 40 byte headers; width 0 when it is not one.
Image ReadBmp(const std::string& path) {
    Image image;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return image;
    std::vector<BYTE> b;
    BYTE chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;) b.insert(b.end(), chunk, chunk + n);
    fclose(f);
    // The length test comes first because the header fields read here and below all lie within the
    // first 54 bytes.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || U32(b, 2) != b.size()) return image;
    // Pixels must start right after the 14 + 40 header bytes, with one plane and 24 bits per
    // pixel, so there is no colour table.
    if (U32(b, 10) != 54 || U32(b, 14) != 40 || U16(b, 26) != 1 || U16(b, 28) != 24) return image;
    if (U32(b, 30) != 0) return image;
    // Signed, so the negative height of a top-down file is seen as such and turned down below.
    int32_t w = int32_t(U32(b, 18)), h = int32_t(U32(b, 22));
    // Rows are padded to 4 bytes: 5 pixels take 15 bytes, stored as 16.
    size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
    if (w <= 0 || h <= 0 || b.size() != 54 + stride * size_t(h)) return image;
    if (U32(b, 34) != stride * size_t(h)) return image;
    image.width = w;
    image.height = h;
    image.pixels.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        // The file's first row is the bottom one, so y = 0 reads the last row stored.
        const BYTE* row = &b[54 + stride * size_t(h - 1 - y)];
        for (int x = 0; x < w; ++x) {
            // Each pixel is stored blue, green, red.
            image.pixels[size_t(y) * w + x] = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        }
    }
    return image;
}

std::string TempPath(const char* name) { return ::testing::TempDir() + "kx5_" + name + ".bmp"; }

// Compares with what KXGetPixel reports, not with the colours painted, because a shallow bitmap
// may hold only a near match. A failed assertion returns before the file is removed, so the BMP
// stays on disk.
void ExpectSavedAsShown(HDC dc, int width, int height, const char* name) {
    SCOPED_TRACE(name);
    std::string path = TempPath(name);
    ASSERT_TRUE(KXSaveDCImage(dc, path.c_str()));
    Image image = ReadBmp(path);
    ASSERT_EQ(width, image.width);
    ASSERT_EQ(height, image.height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            ASSERT_EQ(KXGetPixel(dc, x, y), image.pixels[size_t(y) * width + x]) << x << "," << y;
        }
    }
    remove(path.c_str());
}

// On the largest area used, 7 x 5, the channels peak at 240, 200 and 210, so none passes 255.
void Paint(HDC dc, int width, int height) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) KXSetPixel(dc, x, y, RGB(x * 40, y * 50, (x ^ y) * 30));
    }
}

TEST(SaveImage, WritesWhatEachKindOfContextShows) {
    // At 24 bits these widths need 1, 2, 3, 0 and 1 padding bytes, so every possible padding
    // occurs.
    for (int width : {1, 2, 3, 4, 5}) {
        for (int bits : {1, 4, 8, 16, 24, 32}) {
            // The negative height makes the section top-down; the saved file must come out
            // bottom-up either way.
            for (int height : {3, -3}) {
                DibInfo info = MakeInfo(bits, width, height);
                info.header.biClrUsed = 0;
                // Red wraps past 255 (entry 52 gives 260, kept as 4), but green is the index
                // itself, so all 256 entries differ.
                for (int i = 0; i < 256; ++i) info.colors[i] = Quad(BYTE(i * 5), BYTE(i), 200);
                Section s(info);
                ASSERT_TRUE(s.ok());
                Paint(s.dc, width, 3);
                ExpectSavedAsShown(s.dc, width, 3, "section");
            }
        }
    }
    ASSERT_TRUE(KXCreateDisplay(7, 5, 16, 96));
    HDC screen = KXGetDC(nullptr);
    Paint(screen, 7, 5);
    ExpectSavedAsShown(screen, 7, 5, "screen");
    // Placed at (2, 1) and 3 x 3 in size, it lies wholly inside the 7 x 5 screen.
    HWND window = KXCreateWindow(2, 1, 3, 3);
    HDC windowDc = KXGetDC(window);
    ExpectSavedAsShown(windowDc, 3, 3, "window");

    HDC plotter = KXCreatePlotterDC(6, 2);
    // Marks just the far corner, so swapped axes or a flipped row order would show.
    KXSetPixel(plotter, 5, 1, RGB(1, 2, 3));
    ExpectSavedAsShown(plotter, 6, 2, "plotter");

    HDC memory = KXCreateCompatibleDC(nullptr);  // the stock 1 x 1 bitmap
    ExpectSavedAsShown(memory, 1, 1, "stock bitmap");

    // A folder that does not exist and a null path must both be reported as failure.
    EXPECT_FALSE(KXSaveDCImage(plotter, "/nonexistent-kx5-dir/out.bmp"));
    EXPECT_FALSE(KXSaveDCImage(plotter, nullptr));
    KXDeleteDC(memory);
    KXDeleteDC(plotter);
    KXReleaseDC(window, windowDc);
    KXDestroyWindow(window);
    KXReleaseDC(nullptr, screen);
}

TEST(SaveImage, WindowPartsOffTheScreenComeOutBlack) {
    ASSERT_TRUE(KXCreateDisplay(4, 4, 24, 96));
    HDC screen = KXGetDC(nullptr);
    HBRUSH white = KXCreateSolidBrush(RGB(255, 255, 255));
    RECT all = {0, 0, 4, 4};
    KXFillRect(screen, &all, white);
    // On the 4 x 4 screen, this window starts one row above the top and reaches two columns past
    // the right edge.
    HWND window = KXCreateWindow(2, -1, 4, 3);
    HDC dc = KXGetDC(window);
    std::string path = TempPath("offscreen");
    ASSERT_TRUE(KXSaveDCImage(dc, path.c_str()));
    Image image = ReadBmp(path);
    ASSERT_EQ(4, image.width);
    ASSERT_EQ(3, image.height);
    // Window row 0 is screen row -1, and columns 2 and 3 are screen columns 4 and 5, so only the
    // lower left 2 x 2 pixels show the white screen.
    const char* rows[] = {"....", "WW..", "WW.."};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(rows[y][x] == 'W' ? RGB(255, 255, 255) : 0u, image.pixels[y * 4 + x])
                << x << "," << y;
        }
    }
    remove(path.c_str());
    KXReleaseDC(window, dc);
    KXDestroyWindow(window);
    KXDeleteObject(white);
    KXReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace kx5::test
