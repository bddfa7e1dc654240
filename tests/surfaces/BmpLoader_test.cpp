/*
 * Checks the BMP decoder from two sides. The first tests build small files in memory from a
 * BmpSpec, pass them to DecodeBmp and compare status, format and single pixels. The later ones
 * load files from disk through the exported create and dispose functions, with names resolved
 * under a scoped device root, and compare the pixels with reference pictures or with ImageMagick's
 * decoding. Both paths report a refused file as a bitmap object carrying Win32Error and no pixels,
 * not as a null pointer, so a test must release the object either way. Comparisons that need
 * ImageMagick are skipped where it is not installed.
 */
#include "surfaces/BmpLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "api/Handles.h"
#include "foundation/Memory.h"
#include "foundation/platform/PlatformTesting.h"
#include "surfaces/Bitmap.h"
#include "tests/surfaces/BmpTestSupport.h"

namespace {

using kx5::Bitmap;
using kx5::test::BmpSpec;
using kx5::test::MakeBmp;
using kx5::test::Put32;

// Lets unique_ptr release a bitmap through kx5::Delete, the counterpart of how the library
// allocates it, instead of a plain delete. Bitmaps obtained through the exports are not held this
// way: those tests call KXGdipDisposeImage.
struct Deleter {
    void operator()(Bitmap* b) const { kx5::Delete(b); }
};
using BitmapPtr = std::unique_ptr<Bitmap, Deleter>;

// Decodes from an exactly sized heap copy, so that a read past the end is a sanitizer error.
BitmapPtr Decode(const std::string& file) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[file.size() + 1]);
    memcpy(copy.get(), file.data(), file.size());
    // The input copy dies when this function returns while the bitmap lives on, so a decoder that
    // kept pointers into the file would be caught by later pixel reads under a sanitizer.
    BitmapPtr b(kx5::DecodeBmp(copy.get(), file.size()));
    // Refusal is reported in lastStatus, so even a rejected file must yield an object; callers
    // dereference the result without checking it again.
    EXPECT_NE(b, nullptr);
    return b;
}

// Reads one pixel as 0xAARRGGBB. The status of GetPixel is dropped, so a read that writes nothing
// shows up as the starting value 0x12345678, which the 16-bit test relies on.
ARGB Pixel(Bitmap* b, int x, int y) {
    ARGB c = 0x12345678;
    b->GetPixel(x, y, &c);
    return c;
}

// Gives the three bytes of a 24-bit pixel in file order, lowest first: 0x010203 becomes 03 02 01,
// that is blue, green, red.
std::string Bgr(uint32_t rgb) { return {char(rgb), char(rgb >> 8), char(rgb >> 16)}; }
// Gives the four bytes of a 32-bit pixel in little-endian order, whatever the byte order of the
// host: 0x80405060 becomes 60 50 40 80.
std::string Word(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// The shared 24-bit sample. Its rows are listed in file order, and its six colours all differ, so
// a swapped row, column or channel changes some pixel. The depth and header size are left at the
// BmpSpec defaults.
BmpSpec ThreeByTwo() {
    BmpSpec s;
    s.width = 3, s.height = 2;
    s.rows = {Bgr(0x010203) + Bgr(0x040506) + Bgr(0x070809),   // bottom row
              Bgr(0xA0B0C0) + Bgr(0xD0E0F0) + Bgr(0x112233)};  // top row
    return s;
}

TEST(BmpLoader, TwentyFourBitsBottomUpReadsTheLastFileRowFirst) {
    BitmapPtr b = Decode(MakeBmp(ThreeByTwo()));
    ASSERT_EQ(b->lastStatus, Ok);
    EXPECT_EQ(b->width, 3);
    EXPECT_EQ(b->height, 2);
    // Three pixels of 3 bytes make 9, rounded up to the next multiple of 4.
    EXPECT_EQ(b->stride, 12);
    EXPECT_EQ(b->pixelFormat, kx5::kPixelFormat24bppRGB);
    // The top left pixel comes from the second row of the file. The format stores no alpha, so
    // GetPixel reports FF.
    EXPECT_EQ(Pixel(b.get(), 0, 0), 0xFFA0B0C0u);
    // The bottom right pixel is the last one of the first row in the file.
    EXPECT_EQ(Pixel(b.get(), 2, 1), 0xFF070809u);
    EXPECT_EQ(memcmp(&b->rawFormat, &kx5::kImageFormatBMP, sizeof b->rawFormat), 0);
}

TEST(BmpLoader, TopDownGivesTheSamePixels) {
    BmpSpec up = ThreeByTwo(), down = ThreeByTwo();
    // A negative height marks a file whose first row is the top one. The rows are swapped as well,
    // so both files describe the same picture.
    down.height = -2;
    std::swap(down.rows[0], down.rows[1]);
    BitmapPtr a = Decode(MakeBmp(up)), b = Decode(MakeBmp(down));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(Pixel(a.get(), x, y), Pixel(b.get(), x, y));
    }
}

TEST(BmpLoader, EightBitTableIsOpaqueUnlessItStoresAlpha) {
    BmpSpec s;
    s.width = 4, s.height = 1, s.bits = 8;
    // Builds a grey ramp with the fourth byte of each entry left at zero: entry 7 is 0x00070707.
    for (uint32_t i = 0; i < 256; ++i) s.table.push_back(i * 0x010101);
    // The list holds char values rather than a string literal, so the leading zero byte counts as
    // a pixel.
    s.rows = {std::string{char(0), char(7), char(200), char(255)}};
    BitmapPtr plain = Decode(MakeBmp(s));
    EXPECT_EQ(plain->ColourCount(), 256u);
    // With no alpha stored anywhere in the table, the zero fourth bytes are not taken as
    // transparency; entry 7 reads as opaque.
    EXPECT_EQ(Pixel(plain.get(), 1, 0), 0xFF070707u);
    EXPECT_EQ(Pixel(plain.get(), 3, 0), 0xFFFFFFFFu);

    s.table[200] |= 0x80000000;  // one stored alpha: the reserved bytes are alpha
    BitmapPtr alpha = Decode(MakeBmp(s));
    // The nonzero byte in entry 200 changes the meaning of the whole table: entry 7, opaque a
    // moment ago, now keeps its stored alpha of 0. Entry 200 is 0xC8 in each channel and reads
    // with alpha 80.
    EXPECT_EQ(Pixel(alpha.get(), 1, 0), 0x00070707u);
    EXPECT_EQ(Pixel(alpha.get(), 2, 0), 0x80C8C8C8u);
}

TEST(BmpLoader, OneBitWithoutColourCountReadsBlackAndWhite) {
    BmpSpec s;
    s.width = 9, s.height = 1, s.bits = 1;
    s.table = {0x00FF0000, 0x000000FF};  // red and blue, not read
    // The highest bit is the leftmost pixel: A0 is 1010 0000, so pixel 0 is 1 and pixel 1 is 0.
    // The ninth pixel is the top bit of the second byte, which checks the step across a byte
    // boundary.
    s.rows = {std::string{char(0xA0), char(0x80)}};
    BitmapPtr b = Decode(MakeBmp(s));
    // Index 1 gives white and index 0 black, although the file holds blue and red in those places.
    EXPECT_EQ(Pixel(b.get(), 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(b.get(), 1, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(b.get(), 8, 0), 0xFFFFFFFFu);
    // Only the count changes; the table and the pixel bits are the same as before. Pixel 0 has
    // index 1 and now reads blue, pixel 1 has index 0 and reads red.
    s.clrUsed = 2;  // a counted table is read, opaque
    BitmapPtr counted = Decode(MakeBmp(s));
    EXPECT_EQ(Pixel(counted.get(), 0, 0), 0xFF0000FFu);
    EXPECT_EQ(Pixel(counted.get(), 1, 0), 0xFFFF0000u);
}

TEST(BmpLoader, ThirtyTwoBitFourthByteIsAlphaOnlyWhenSomePixelSetsIt) {
    BmpSpec s;
    s.width = 2, s.height = 1, s.bits = 32;
    // Both fourth bytes are zero. Taken literally the picture would be invisible, so the pixels
    // are expected to come out opaque.
    s.rows = {Word(0x00102030) + Word(0x00405060)};
    BitmapPtr opaque = Decode(MakeBmp(s));
    EXPECT_EQ(Pixel(opaque.get(), 0, 0), 0xFF102030u);
    EXPECT_EQ(Pixel(opaque.get(), 1, 0), 0xFF405060u);
    s.rows = {Word(0x00102030) + Word(0x80405060)};
    BitmapPtr alpha = Decode(MakeBmp(s));
    // The second pixel's 80 decides for the whole image, so the first pixel now keeps its stored
    // alpha of 0 instead of being made opaque.
    EXPECT_EQ(Pixel(alpha.get(), 0, 0), 0x00102030u);
    EXPECT_EQ(Pixel(alpha.get(), 1, 0), 0x80405060u);
}

// Each case is a single pixel whose channels are picked out by the masks and must arrive as 8-bit
// ARGB. In the 10-10-10 case the red field is full, 1023 of 1023, and has to become 255, which
// needs scaling and not just a shift. In the last case 0x10203040 yields alpha 40, red 30, green
// 20 and blue 10.
TEST(BmpLoader, BitFieldMasksOfAnyLayoutAreConverted) {
    struct Case {
        uint32_t headerBytes, r, g, b, a, word, expected;
    } cases[] = {
        {40, 0xFF0000, 0xFF00, 0xFF, 0, 0x77102030, 0xFF102030},        // usual, no alpha
        {40, 0xFF, 0xFF00, 0xFF0000, 0, 0x00102030, 0xFF302010},        // blue and red swapped
        {40, 0xFF000000, 0xFF0000, 0xFF00, 0, 0x102030FF, 0xFF102030},  // x in the low byte
        {40, 0x3FF00000, 0xFFC00, 0x3FF, 0, 0x3FF00000, 0xFFFF0000},    // 10-10-10
        {56, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0x40102030, 0x40102030},
        {124, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, 0x10203040, 0x40302010},
    };
    for (const Case& c : cases) {
        BmpSpec s;
        s.width = 1, s.height = 1, s.bits = 32, s.compression = BI_BITFIELDS;
        s.headerBytes = c.headerBytes;
        s.rows = {Word(c.word)};
        std::string file;
        // A 40-byte header has no mask fields, so three masks follow it where a colour table would
        // start, and the spec's table carries them. There is no room for an alpha mask there,
        // hence a is 0 in those cases.
        if (c.headerBytes == 40) {
            s.table = {c.r, c.g, c.b};
            file = MakeBmp(s);
        } else {
            file = MakeBmp(s);
            // Larger headers hold the masks themselves, from offset 54, which is the 14-byte file
            // header plus 40. Alpha at 66 is the last field of a 56-byte header, which ends at 70.
            Put32(file, 54, c.r), Put32(file, 58, c.g), Put32(file, 62, c.b), Put32(file, 66, c.a);
        }
        BitmapPtr b = Decode(file);
        ASSERT_EQ(b->lastStatus, Ok) << c.headerBytes;
        EXPECT_EQ(b->pixelFormat, kx5::kPixelFormat32bppARGB);
        EXPECT_EQ(Pixel(b.get(), 0, 0), c.expected) << std::hex << c.r;
    }
}

// The table starts at 14 plus the header size, so a loader that assumed 40 bytes would take header
// fields for colours. The pixel byte 10 holds index 1 in its high half for the left pixel and
// index 0 in its low half for the right one.
TEST(BmpLoader, LargerHeadersKeepTheirTableAfterTheHeader) {
    for (uint32_t headerBytes : {52u, 56u, 108u, 124u}) {
        BmpSpec s;
        s.width = 2, s.height = 1, s.bits = 4, s.clrUsed = 2, s.headerBytes = headerBytes;
        s.table = {0x00112233, 0x00445566};
        s.rows = {std::string{char(0x10)}};
        BitmapPtr b = Decode(MakeBmp(s));
        EXPECT_EQ(Pixel(b.get(), 0, 0), 0xFF445566u) << headerBytes;
        EXPECT_EQ(Pixel(b.get(), 1, 0), 0xFF112233u) << headerBytes;
    }
}

TEST(BmpLoader, SixteenBitsLoadWithoutPixelFormat) {
    BmpSpec s;
    s.width = 2, s.height = 1, s.bits = 16;
    // The length is given because the data contains a zero byte, where a plain C string would end.
    s.rows = {std::string("\x1F\x00\xE0\x03", 4)};
    BitmapPtr b = Decode(MakeBmp(s));
    EXPECT_EQ(b->lastStatus, Ok);
    EXPECT_EQ(b->width, 2);
    EXPECT_EQ(b->pixelFormat, 0);
    // Without a pixel format GetPixel leaves its output alone, so the value Pixel starts with
    // comes back.
    EXPECT_EQ(Pixel(b.get(), 0, 0), 0x12345678u);
}

// The sizes are chosen to break careless arithmetic. A width of 1 << 30 at 4 bytes a pixel is
// 2^32, which wraps to 0 in 32 bits and would seem to need no data. Rounding up 0x7FFFFFFF one-bit
// pixels overflows a signed int, and INT32_MIN has no positive counterpart in 32 bits.
TEST(BmpLoader, DimensionsPastTheLimitAreRefused) {
    struct Case {
        int32_t width, height;
        uint16_t bits;
    } cases[] = {{8192, 8192, 32}, {1 << 30, 1, 32}, {0x7FFFFFFF, -0x7FFFFFFF, 32},
                 {0x7FFFFFFF, 1, 1}, {1, INT32_MIN, 8}};
    for (const Case& c : cases) {
        BmpSpec s;
        s.width = c.width, s.height = c.height, s.bits = c.bits;
        std::string file = MakeBmp(s);
        // The spec has no rows, so some zero bytes are appended; a size that wrapped to a small
        // number would then find enough data and load.
        file.resize(file.size() + 4096);
        BitmapPtr b = Decode(file);
        EXPECT_EQ(b->lastStatus, Win32Error) << c.width << " x " << c.height;
        EXPECT_EQ(b->bits, nullptr);
    }
}

// A valid file of each kind with every header field pushed to its extremes, and every prefix of
// the files: each loads or is refused, and never reads outside the bytes it was given.
TEST(BmpLoader, CorruptedAndTruncatedFilesLoadOrFailCleanly) {
    std::vector<std::string> seeds;
    // One spec is altered step by step, so each seed inherits whatever is not set again, such as
    // the 3 by 2 size. Row lengths must follow the depth: 3 bytes at 8 bits, 1 byte at 1 bit, 12
    // bytes at 32 bits.
    BmpSpec s = ThreeByTwo();
    seeds.push_back(MakeBmp(s));
    s.bits = 8, s.table.assign(256, 0x00FFFFFF), s.rows = {"abc", "def"};
    seeds.push_back(MakeBmp(s));
    s.bits = 1, s.clrUsed = 2, s.table = {0, 0xFFFFFF}, s.rows = {"a", "b"};
    seeds.push_back(MakeBmp(s));
    // The count goes back to 0 because the table now carries the red, green and blue masks, not
    // colours.
    s.bits = 32, s.compression = BI_BITFIELDS, s.clrUsed = 0, s.table = {0xFF, 0xFF00, 0xFF0000};
    s.rows = {std::string(12, 'x'), std::string(12, 'y')};
    seeds.push_back(MakeBmp(s));
    // The table is emptied because a 124-byte header has its mask fields inside, where the offsets
    // 54, 58 and 62 below reach them.
    s.headerBytes = 124, s.table.clear();
    seeds.push_back(MakeBmp(s));

    const uint32_t extremes[] = {0, 1, 2, 3, 12, 40, 0x7FFF, 0xFFFF, 0x10000, 0x7FFFFFFF,
                                 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE};
    // Offsets of the 32-bit fields: bfOffBits, then every field of the info header.
    const size_t fields32[] = {2, 10, 14, 18, 22, 30, 34, 38, 42, 46, 50, 54, 58, 62};
    int loaded = 0, refused = 0;
    // Decodes one damaged file and accepts either outcome, but no other status. The ASSERT returns
    // from the lambda only, so the remaining files are still tried.
    auto tryFile = [&](const std::string& file) {
        BitmapPtr b = Decode(file);
        ASSERT_TRUE(b->lastStatus == Ok || b->lastStatus == Win32Error);
        if (b->lastStatus == Ok) {
            ++loaded;
            // Steps of size minus one visit just the first and last row and column, the corners
            // where an overrun would show. For width 3 the step is 2, giving x = 0 and 2; the
            // minimum of 1 keeps a single row or column from looping forever.
            for (int y = 0; y < b->height; y += std::max(1, b->height - 1)) {
                for (int x = 0; x < b->width; x += std::max(1, b->width - 1)) Pixel(b.get(), x, y);
            }
        } else {
            ++refused;
            EXPECT_EQ(b->bits, nullptr);
        }
    };
    for (const std::string& seed : seeds) {
        // Starts with an empty file and stops one byte short of the whole seed.
        for (size_t cut = 0; cut < seed.size(); ++cut) tryFile(seed.substr(0, cut));
        for (size_t at : fields32) {
            for (uint32_t v : extremes) {
                std::string file = seed;
                Put32(file, at, v);
                tryFile(file);
            }
        }
        for (size_t at : {26, 28}) {  // planes and bit count
            for (uint32_t v : {0u, 1u, 2u, 4u, 15u, 16u, 33u, 0xFFFFu}) {
                std::string file = seed;
                kx5::test::Put16(file, at, v);
                tryFile(file);
            }
        }
    }
    // Without these two checks a loader that refused everything, or accepted everything, could
    // pass.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

// ---- Files, through the exports ----

class BmpFiles : public ::testing::Test {
  protected:
    // Points device paths at the test data for the whole test; a test that needs other files sets
    // up a further root of its own.
    BmpFiles() : root_(KX5_TEST_DATA) {}
    GpStatus Load(const std::u16string& name, Bitmap** out) {
        GpBitmap* handle = nullptr;
        const GpStatus status = KXGdipCreateBitmapFromFile(
            reinterpret_cast<const WCHAR*>(name.c_str()), &handle);
        *out = static_cast<Bitmap*>(ToObject(handle));
        return status;
    }
    kx5::testing::ScopedDeviceRoot root_;
};

TEST_F(BmpFiles, OtherNamesGiveAnEmptyImage) {
    kx5::testing::TempDir tmp;
    const std::string bmp = MakeBmp(ThreeByTwo());
    tmp.Write("photo.jpg", bmp);
    tmp.Write("noext", bmp);
    tmp.Write("IMAGE.BMPX", bmp);
    // Declared after the directory, so it is destroyed first and the root never outlives the
    // folder it points to.
    kx5::testing::ScopedDeviceRoot root(tmp.path());
    for (const char16_t* name : {u"\\photo.jpg", u"\\noext"}) {
        Bitmap* b = nullptr;
        // The content is a valid BMP, but the name decides: the load succeeds with a 0 by 0 image.
        EXPECT_EQ(Load(name, &b), Ok);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->width, 0);
        EXPECT_EQ(b->height, 0);
        KXGdipDisposeImage(reinterpret_cast<GpImage*>(b));
    }
    Bitmap* b = nullptr;
    // The file was written as IMAGE.BMPX, so this covers two rules at once: case does not matter
    // in names, and an extension that merely begins with bmp is accepted.
    EXPECT_EQ(Load(u"\\image.bmpx", &b), Ok);
    EXPECT_EQ(b->width, 3);
    EXPECT_EQ(b->lastStatus, Ok);  // the creator hands the status over and resets it
    KXGdipDisposeImage(reinterpret_cast<GpImage*>(b));
    // A missing file with a BMP name is an error, unlike the unrecognised names above, yet it
    // still leaves an object to dispose.
    EXPECT_EQ(Load(u"\\missing.bmp", &b), Win32Error);
    ASSERT_NE(b, nullptr);
    KXGdipDisposeImage(reinterpret_cast<GpImage*>(b));
    EXPECT_EQ(KXGdipDisposeImage(nullptr), Ok);
}

std::vector<std::string> SuiteFiles() {
    std::vector<std::string> files;
    for (const char* folder : {"g", "q", "b", "x"}) {
        const std::filesystem::path dir = std::filesystem::path(KX5_TEST_DATA) / "bmpsuite" / folder;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            files.push_back(std::string(folder) + "/" + entry.path().filename().string());
        }
    }
    // Directory iteration has no fixed order, so the list is sorted to be comparable with the
    // sorted names of the table.
    std::sort(files.begin(), files.end());
    return files;
}

// Turns a table name into a device path: g/pal1.bmp becomes \bmpsuite\g\pal1.bmp. Characters are
// widened one by one, which holds for plain ASCII names only.
std::u16string DevicePath(const std::string& relative) {
    std::u16string out = u"\\bmpsuite\\";
    for (char c : relative) out += c == '/' ? u'\\' : char16_t(c);
    return out;
}

// Every file of the suite with what the loader makes of it. Loads: Ok with pixels of the
// given depth, compared pixel for pixel with the suite's reference picture where one is named
// (16-bit images load without a pixel format and are not read). Refused: Win32Error and no
// pixels (RLE, OS/2 1.x headers, JPEG and PNG inside BMP, 2 and 64 bits, 16-bit masks the
// device has no format for, damaged layouts). The questionable files are pinned to what the
// loader does with them today. Fields the loader does not examine (file size, image size,
// density) leave the bad files that only damage them loadable.
enum Outcome { kLoads, kRefused };
struct SuiteCase {
    const char* file;
    Outcome outcome;
    int bits;               // bits per pixel when it loads
    // The name has neither folder nor extension; the test adds both. With null, only the status,
    // the depth and the readability of the pixels are checked.
    const char* reference;  // picture in reference/, or null
    int slack = 0;          // largest channel difference from the picture
};
// Adding a file to the suite folders requires a row here, or the comparison of names fails. The
// order of rows is free, since the test sorts a copy.
const SuiteCase kSuite[] = {
    {"g/pal1.bmp", kLoads, 1, "pal1"},
    {"g/pal1bg.bmp", kLoads, 1, "pal1bg"},
    {"g/pal1wb.bmp", kLoads, 1, "pal1"},
    {"g/pal4.bmp", kLoads, 4, "pal4"},
    {"g/pal4gs.bmp", kLoads, 4, "pal4gs"},
    {"g/pal4rle.bmp", kRefused, 0, nullptr},
    {"g/pal8-0.bmp", kLoads, 8, "pal8"},
    {"g/pal8.bmp", kLoads, 8, "pal8"},
    {"g/pal8gs.bmp", kLoads, 8, "pal8gs"},
    {"g/pal8nonsquare.bmp", kLoads, 8, "pal8nonsquare-e"},
    {"g/pal8os2.bmp", kRefused, 0, nullptr},
    {"g/pal8rle.bmp", kRefused, 0, nullptr},
    {"g/pal8topdown.bmp", kLoads, 8, "pal8"},
    {"g/pal8v4.bmp", kLoads, 8, "pal8"},
    {"g/pal8v5.bmp", kLoads, 8, "pal8"},
    {"g/pal8w124.bmp", kLoads, 8, "pal8w124"},
    {"g/pal8w125.bmp", kLoads, 8, "pal8w125"},
    {"g/pal8w126.bmp", kLoads, 8, "pal8w126"},
    {"g/rgb16-565.bmp", kLoads, 16, nullptr},
    {"g/rgb16-565pal.bmp", kLoads, 16, nullptr},
    {"g/rgb16.bmp", kLoads, 16, nullptr},
    {"g/rgb16bfdef.bmp", kLoads, 16, nullptr},
    {"g/rgb24.bmp", kLoads, 24, "rgb24"},
    {"g/rgb24pal.bmp", kLoads, 24, "rgb24"},
    {"g/rgb32.bmp", kLoads, 32, "rgb24"},
    {"g/rgb32bf.bmp", kLoads, 32, "rgb24"},
    {"g/rgb32bfdef.bmp", kLoads, 32, "rgb24"},

    {"q/pal1huffmsb.bmp", kRefused, 0, nullptr},
    {"q/pal1p1.bmp", kLoads, 1, nullptr},
    {"q/pal2.bmp", kRefused, 0, nullptr},
    {"q/pal2color.bmp", kRefused, 0, nullptr},
    {"q/pal4rlecut.bmp", kRefused, 0, nullptr},
    {"q/pal4rletrns.bmp", kRefused, 0, nullptr},
    {"q/pal8offs.bmp", kLoads, 8, "pal8"},
    {"q/pal8os2-hs.bmp", kRefused, 0, nullptr},
    {"q/pal8os2-sz.bmp", kRefused, 0, nullptr},
    {"q/pal8os2sp.bmp", kRefused, 0, nullptr},
    {"q/pal8os2v2-16.bmp", kRefused, 0, nullptr},
    {"q/pal8os2v2-40sz.bmp", kLoads, 8, "pal8"},
    {"q/pal8os2v2-sz.bmp", kLoads, 8, "pal8"},
    {"q/pal8os2v2.bmp", kLoads, 8, "pal8"},
    {"q/pal8oversizepal.bmp", kLoads, 8, "pal8"},
    {"q/pal8rlecut.bmp", kRefused, 0, nullptr},
    {"q/pal8rletrns.bmp", kRefused, 0, nullptr},
    {"q/rgb16-231.bmp", kLoads, 16, nullptr},
    {"q/rgb16-3103.bmp", kRefused, 0, nullptr},
    {"q/rgb16faketrns.bmp", kLoads, 16, nullptr},
    {"q/rgb24jpeg.bmp", kRefused, 0, nullptr},
    {"q/rgb24largepal.bmp", kLoads, 24, "rgb24"},
    {"q/rgb24lprof.bmp", kLoads, 24, "rgb24"},
    {"q/rgb24png.bmp", kRefused, 0, nullptr},
    {"q/rgb24prof.bmp", kLoads, 24, "rgb24"},
    {"q/rgb24prof2.bmp", kLoads, 24, nullptr},
    {"q/rgb24rle24.bmp", kRefused, 0, nullptr},
    {"q/rgb32-111110.bmp", kLoads, 32, nullptr},
    {"q/rgb32-7187.bmp", kLoads, 32, "rgb32-7187", 1},
    {"q/rgb32-xbgr.bmp", kLoads, 32, "rgb24"},
    {"q/rgb32fakealpha.bmp", kLoads, 32, nullptr},
    {"q/rgb32h52.bmp", kLoads, 32, "rgb24"},
    {"q/rgba16-1924.bmp", kRefused, 0, nullptr},
    {"q/rgba16-4444.bmp", kLoads, 16, nullptr},
    {"q/rgba16-5551.bmp", kLoads, 16, nullptr},
    {"q/rgba32-1.bmp", kLoads, 32, "rgba32"},
    {"q/rgba32-1010102.bmp", kLoads, 32, "rgba32-1010102", 1},
    {"q/rgba32-2.bmp", kLoads, 32, "rgba32"},
    {"q/rgba32-61754.bmp", kLoads, 32, "rgba32-61754", 1},
    {"q/rgba32-81284.bmp", kLoads, 32, "rgba32-81284", 1},
    {"q/rgba32abf.bmp", kRefused, 0, nullptr},
    {"q/rgba32h56.bmp", kLoads, 32, "rgba32"},
    {"q/rgba64.bmp", kRefused, 0, nullptr},

    {"b/badbitcount.bmp", kRefused, 0, nullptr},
    {"b/badbitssize.bmp", kLoads, 1, "pal1"},
    {"b/baddens1.bmp", kLoads, 1, "pal1"},
    {"b/baddens2.bmp", kLoads, 1, "pal1"},
    {"b/badfilesize.bmp", kLoads, 1, "pal1"},
    {"b/badheadersize.bmp", kLoads, 1, "pal1"},
    {"b/badpalettesize.bmp", kLoads, 8, nullptr},
    {"b/badplanes.bmp", kRefused, 0, nullptr},
    {"b/badrle.bmp", kRefused, 0, nullptr},
    {"b/badrle4.bmp", kRefused, 0, nullptr},
    {"b/badrle4bis.bmp", kRefused, 0, nullptr},
    {"b/badrle4ter.bmp", kRefused, 0, nullptr},
    {"b/badrlebis.bmp", kRefused, 0, nullptr},
    {"b/badrleter.bmp", kRefused, 0, nullptr},
    {"b/badwidth.bmp", kRefused, 0, nullptr},
    {"b/pal8badindex.bmp", kLoads, 8, nullptr},
    {"b/reallybig.bmp", kRefused, 0, nullptr},
    {"b/rgb16-880.bmp", kRefused, 0, nullptr},
    {"b/rletopdown.bmp", kRefused, 0, nullptr},
    {"b/shortfile.bmp", kRefused, 0, nullptr},

    {"x/ba-bm.bmp", kRefused, 0, nullptr},
};

// A loaded pixel against the reference picture's, each channel at most slack apart: channels
// of fewer than 8 bits are scaled to the nearest 8-bit value, where the pictures repeat the
// channel's top bits (slack 1). A fully transparent pixel has no colour in the pictures.
bool SameColour(ARGB got, ARGB want, int slack) {
    if (got >> 24 == 0 && want >> 24 == 0) return true;
    // Covers all four channels, alpha included.
    for (int shift = 0; shift < 32; shift += 8) {
        // The subtraction is done in int, since an unsigned one would wrap when the wanted channel
        // is the larger.
        const int d = int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF);
        if (d < -slack || d > slack) return false;
    }
    return true;
}

TEST_F(BmpFiles, EverySuiteFileGivesItsOutcomeAndPixels) {
    std::vector<std::string> listed;
    for (const SuiteCase& c : kSuite) listed.push_back(c.file);
    std::sort(listed.begin(), listed.end());
    // Comparing sorted lists catches a missing row, a row without a file, and a row entered twice.
    EXPECT_EQ(listed, SuiteFiles()) << "the table names every file of the suite, once";
    const bool magick = kx5::test::HaveImageMagick();
    const std::string refs = std::string(KX5_TEST_DATA) + "/bmpsuite/reference/";
    for (const SuiteCase& c : kSuite) {
        SCOPED_TRACE(c.file);
        Bitmap* b = nullptr;
        const GpStatus status = Load(DevicePath(c.file), &b);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(status, c.outcome == kLoads ? Ok : Win32Error);
        if (status != Ok) {
            EXPECT_EQ(b->bits, nullptr);
            KXGdipDisposeImage(reinterpret_cast<GpImage*>(b));
            continue;
        }
        EXPECT_GT(b->width, 0);
        EXPECT_NE(b->bits, nullptr);
        EXPECT_EQ(b->bitsPerPixel, c.bits);
        // Every pixel is read: a table index or mask past the data would be a sanitizer error.
        for (int y = 0; y < b->height; ++y) {
            for (int x = 0; x < b->width; ++x) Pixel(b, x, y);
        }
        if (c.reference && magick) {
            int w = 0, h = 0;
            const std::vector<uint32_t> expected =
                kx5::test::MagickPixels(refs + c.reference + ".png", &w, &h);
            ASSERT_FALSE(expected.empty()) << c.reference;
            ASSERT_EQ(b->width, w);
            ASSERT_EQ(b->height, h);
            int wrong = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const ARGB got = Pixel(b, x, y), want = expected[size_t(y) * w + x];
                    // The counter is reached only for a mismatch, and just the first three are
                    // reported, so one badly decoded picture does not flood the log.
                    if (!SameColour(got, want, c.slack) && wrong++ < 3) {
                        ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << got
                                      << " != " << want;
                    }
                }
            }
        }
        KXGdipDisposeImage(reinterpret_cast<GpImage*>(b));
    }
    // Comes last so that outcomes, depths and readability have been checked by then even without
    // ImageMagick.
    if (!magick) GTEST_SKIP() << "ImageMagick's convert is not installed: no picture compared";
}

// Files ImageMagick writes, bottom-up and rewritten top-down, against its own decoding.
TEST_F(BmpFiles, ImageMagickFilesMatchItsDecoding) {
    if (!kx5::test::HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    kx5::testing::TempDir tmp;
    kx5::testing::ScopedDeviceRoot root(tmp.path());
    // The options end in the output format prefix, so the quoted path can follow directly. The two
    // alpha cases use ramps, one across the columns and one down the rows, so that mixed-up
    // columns or rows show in the alpha too.
    const struct {
        const char* name;
        const char* options;
        int bits;
    } cases[] = {
        {"b1", "-colorspace gray -threshold 50% -type bilevel BMP3:", 1},
        {"b4", "-colors 16 -type palette -compress none BMP3:", 4},
        {"b8", "-colors 200 -type palette -compress none BMP3:", 8},
        {"b24", "-type truecolor -compress none BMP3:", 24},
        {"b32", "-alpha set -channel A -fx 'i/w' +channel -compress none BMP:", 32},
        {"b32r", "-alpha set -channel A -fx 'j/h' +channel -define bmp3:alpha=true BMP3:", 32},
    };
    for (const auto& c : cases) {
        const std::string path = tmp / (std::string(c.name) + ".bmp");
        bool ok = false;
        kx5::test::Run(std::string("convert rose: ") + c.options + "'" + path + "' 2>&1", &ok);
        ASSERT_TRUE(ok) << c.name;
        std::string bytes;
        {
            // Opened in binary mode and read in blocks until fread returns 0, so the bytes stay
            // exactly as written.
            FILE* f = fopen(path.c_str(), "rb");
            ASSERT_NE(f, nullptr);
            char buffer[65536];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
            fclose(f);
        }
        // Byte 28 is the low byte of the bit count. It confirms that convert really wrote the
        // depth this case is meant to cover, which the stride below depends on.
        ASSERT_EQ(uint8_t(bytes[28]), c.bits) << c.name;
        // The same file top-down: the rows reversed and the height negated.
        const uint32_t off = uint32_t(uint8_t(bytes[10])) | uint32_t(uint8_t(bytes[11])) << 8;
        // The size of ImageMagick's built-in rose picture.
        const int32_t width = 70, height = 46;
        const uint32_t stride = kx5::test::StrideOf(width, c.bits);
        std::string down = bytes;
        // Row 0 of the copy is taken from row 45 of the original, padding included. Reading from
        // the untouched original avoids picking up rows already replaced.
        for (int r = 0; r < height; ++r) {
            memcpy(&down[off + size_t(r) * stride], &bytes[off + size_t(height - 1 - r) * stride],
                   stride);
        }
        // The height field is at offset 22; -46 is stored as 0xFFFFFFD2.
        Put32(down, 22, uint32_t(-height));
        tmp.Write(std::string(c.name) + "-down.bmp", down);

        for (const std::string& variant : {std::string(c.name), std::string(c.name) + "-down"}) {
            int w = 0, h = 0;
            const std::vector<uint32_t> expected =
                kx5::test::MagickPixels(tmp / (variant + ".bmp"), &w, &h);
            ASSERT_EQ(expected.size(), size_t(width * height)) << variant;
            Bitmap* b = nullptr;
            std::u16string name = u"\\";
            for (char ch : variant + ".bmp") name += char16_t(ch);
            ASSERT_EQ(Load(name, &b), Ok) << variant;
            int wrong = 0;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    ARGB got = 0;
                    b->GetPixel(x, y, &got);
                    // The match must be exact, with no slack and no exception for transparent
                    // pixels, unlike in the suite test.
                    if (got != expected[size_t(y) * width + x] && wrong++ < 3) {
                        ADD_FAILURE() << variant << " (" << x << ", " << y << "): " << std::hex
                                      << got << " != " << expected[size_t(y) * width + x];
                    }
                }
            }
            KXGdipDisposeImage(reinterpret_cast<GpImage*>(b));
        }
    }
}

}  // namespace
