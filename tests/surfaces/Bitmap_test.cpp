/*
 * Tests the Bitmap class and the fill routines beneath it. Bitmaps are built from a header, a
 * device context, a graphics context or another bitmap, and then checked for geometry, pixel
 * access, spans, copies, clearing and blending at several depths. Pixel reads are checked against
 * raw bytes, and many later tests rely on them to inspect what was written. The fast fills are
 * compared with simple reference fills over whole buffers, so stray writes show up too. Some tests
 * change global settings, the run-store width and the allocation countdown, and must put them
 * back.
 */
#include "surfaces/Bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "foundation/Memory.h"
#include "foundation/platform/PlatformTestSupport.h"
#include "graphics/Graphics.h"

namespace kx5 {
namespace {

using test::DibInfo;
using test::MakeInfo;
using test::Quad;

// A positive height makes a bottom-up bitmap and a negative one a top-down bitmap. Without pixels
// the memory starts as zeros, which many tests take as their background. The header and colours
// are local to this call, so the bitmap must not depend on them afterwards.
Bitmap Make(int bits, int w, int h, std::initializer_list<RGBQUAD> colours = {},
            const void* pixels = nullptr) {
    DibInfo info = MakeInfo(bits, w, h, colours);
    return Bitmap(&info.header, pixels);
}

// Raw bytes of pixel (x, y) through the documented row addressing.
const uint8_t* At(const Bitmap& b, int x, int y) { return b.Row(y) + x * b.bytesPerPixel; }

// GetPixel reports Ok even for a position outside the bitmap and then leaves its output alone.
// Getting the initial value back therefore means that no pixel was read.
ARGB Get(Bitmap& b, int x, int y, ARGB initial = 0x12345678) {
    ARGB out = initial;
    EXPECT_EQ(b.GetPixel(x, y, &out), Ok);
    return out;
}

TEST(Bitmap, GeometryFollowsTheHeader) {
    struct Case {
        int bits, width, height;
        // Rows are padded to multiples of four bytes: 33 one-bit pixels need 5 bytes and take 8,
        // and five 24-bit pixels need 15 and take 16. Depths below 8 have no whole byte per pixel
        // and report 0.
        int32_t stride, bytesPerPixel, format;
    } cases[] = {
        {1, 9, 3, 4, 0, kPixelFormat1bppIndexed},  {1, 33, 2, 8, 0, kPixelFormat1bppIndexed},
        {4, 9, 2, 8, 0, kPixelFormat4bppIndexed},  {8, 5, 2, 8, 1, kPixelFormat8bppIndexed},
        {24, 5, 4, 16, 3, kPixelFormat24bppRGB},   {24, 4, 1, 12, 3, kPixelFormat24bppRGB},
        {32, 3, -2, 12, 4, kPixelFormat32bppARGB},
    };
    for (const Case& c : cases) {
        Bitmap b = Make(c.bits, c.width, c.height);
        SCOPED_TRACE(c.bits);
        ASSERT_EQ(b.lastStatus, Ok);
        EXPECT_EQ(b.imageType, kImageTypeBitmap);
        EXPECT_EQ(b.pixelFormat, c.format);
        EXPECT_EQ(b.GetWidth(), c.width);
        EXPECT_EQ(b.GetHeight(), c.height < 0 ? -c.height : c.height);
        EXPECT_EQ(b.stride, c.stride);
        EXPECT_EQ(b.bytesPerPixel, c.bytesPerPixel);
        EXPECT_EQ(b.bitsPerPixel, c.bits);
        EXPECT_FALSE(b.borrowed);
        EXPECT_EQ(memcmp(&b.rawFormat, &kImageFormatUndefined, sizeof(ImageFormat)), 0);
        // In both layouts, adding rowStep to topRow moves one row down the picture, so row access
        // needs no case for the direction.
        if (c.height < 0) {
            EXPECT_EQ(b.rowStep, c.stride);
            EXPECT_EQ(b.topRow, b.bits);
        } else {
            EXPECT_EQ(b.rowStep, -c.stride);
            // For the 24-bit bitmap of 5 by 4, the top row is at bits + 48 and the step is -16,
            // which brings row 3 to the start of the memory.
            EXPECT_EQ(b.topRow, b.bits + c.stride * (c.height - 1));
        }
    }
}

TEST(Bitmap, FormatIdentifiers) {
    const uint8_t tail[8] = {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e};
    EXPECT_EQ(kImageFormatUndefined.data1, 0xb96b3ca9u);
    EXPECT_EQ(kImageFormatBMP.data1, 0xb96b3cabu);
    // The two identifiers share everything but data1, so one set of expected values serves for the
    // rest.
    for (const ImageFormat* f : {&kImageFormatUndefined, &kImageFormatBMP}) {
        EXPECT_EQ(f->data2, 0x0728);
        EXPECT_EQ(f->data3, 0x11d3);
        EXPECT_EQ(memcmp(f->data4, tail, 8), 0);
    }
}

TEST(Bitmap, ColourTableHasTwoToTheBitsEntriesWhenUnused) {
    EXPECT_EQ(Make(4, 2, 2).ColourCount(), 16u);
    EXPECT_EQ(Make(8, 2, 2).ColourCount(), 256u);
    // A count given in the header takes precedence over the 256 entries that the depth would
    // allow.
    EXPECT_EQ(Make(8, 2, 2, {Quad(1, 2, 3), Quad(4, 5, 6)}).ColourCount(), 2u);
    EXPECT_EQ(Make(24, 2, 2).ColourCount(), 0u);
}

TEST(Bitmap, FailedSectionLeavesAnEmptyBitmap) {
    DibInfo info = MakeInfo(24, 4, 4);
    // A section cannot be created with zero planes, so the constructor fails after a valid
    // allocation of nothing visible to the caller: the header and bits stay null.
    info.header.biPlanes = 0;
    Bitmap b(&info.header, nullptr);
    EXPECT_EQ(b.lastStatus, Win32Error);
    EXPECT_EQ(b.header, nullptr);
    EXPECT_EQ(b.bits, nullptr);
    EXPECT_EQ(b.GetWidth(), 0);
    EXPECT_EQ(b.GetHeight(), 0);
    const ARGB white = 0xFFFFFFFF;
    // Clear can report the missing pixels, while SetPixel and FillSpan return nothing and must
    // simply leave the null memory alone. GetPixel still answers Ok without writing its output.
    EXPECT_EQ(b.Clear(&white), GenericError);
    b.SetPixel(0, 0, &white);
    b.FillSpan(0, 0, 4, &white);
    EXPECT_EQ(Get(b, 0, 0), 0x12345678u);
}

TEST(Bitmap, InitialPixelsAreCopied) {
    std::vector<uint8_t> pixels(16 * 2);
    // The largest value is 31 * 7 = 217, so nothing wraps and all 32 bytes differ. A shifted or
    // swapped byte cannot go unnoticed.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
    Bitmap b = Make(24, 5, 2, {}, pixels.data());
    // Compares the padding as well: the block is taken over as it lies in memory, with no
    // reordering of rows.
    EXPECT_EQ(memcmp(b.bits, pixels.data(), pixels.size()), 0);
    // Bottom-up: the first memory row is the bottom row.
    EXPECT_EQ(Get(b, 1, 1), 0xFF000000u | pixels[5] << 16 | pixels[4] << 8 | pixels[3]);
}

TEST(Bitmap, TopDownAndBottomUpReadAlike) {
    const int w = 3, h = 4, stride = 12;
    std::vector<uint8_t> up(stride * h), down(stride * h);
    for (int y = 0; y < h; ++y) {
        for (int i = 0; i < stride; ++i) {
            // Row y of the picture goes to memory row h - 1 - y in one block and to row y in the
            // other. A row takes 9 bytes of pixels and 3 of padding.
            up[(h - 1 - y) * stride + i] = down[y * stride + i] = uint8_t(y * 40 + i * 3 + 1);
        }
    }
    Bitmap a = Make(24, w, h, {}, up.data());
    Bitmap b = Make(24, w, -h, {}, down.data());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) EXPECT_EQ(Get(a, x, y), Get(b, x, y)) << x << "," << y;
    }
}

TEST(Bitmap, GetPixelAtEveryDepth) {
    // 1 bit without a table reads black and white.
    Bitmap mono = Make(1, 10, 1);
    // The leftmost pixel is in the highest bit. Pixel 9 is the second one of byte 1, hence 0x80 >>
    // 1 = 0x40.
    mono.Row(0)[1] = 0x40;  // x = 9
    EXPECT_EQ(Get(mono, 9, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Get(mono, 8, 0), 0xFF000000u);
    // 1 bit with a table reads the entries, reserved byte as alpha.
    DibInfo info = MakeInfo(1, 8, 1, {Quad(0x10, 0x20, 0x30), Quad(0x40, 0x50, 0x60)});
    // The entry's fourth byte is set so that the read can show whether it arrives as alpha. Entry
    // 0 keeps a zero there and reads with alpha 0.
    info.colors[1].rgbReserved = 0x77;
    Bitmap two(&info.header, nullptr);
    two.Row(0)[0] = 0x80;
    EXPECT_EQ(Get(two, 0, 0), 0x77405060u);
    EXPECT_EQ(Get(two, 1, 0), 0x00102030u);
    // 4 bits: high nibble for even x.
    Bitmap four = Make(4, 2, 1, {Quad(1, 1, 1), Quad(2, 2, 2), Quad(3, 3, 3)});
    four.Row(0)[0] = 0x21;
    EXPECT_EQ(Get(four, 0, 0), 0x00030303u);
    EXPECT_EQ(Get(four, 1, 0), 0x00020202u);
    Bitmap eight = Make(8, 2, 1, {Quad(9, 8, 7), Quad(6, 5, 4)});
    eight.Row(0)[1] = 1;
    EXPECT_EQ(Get(eight, 1, 0), 0x00060504u);
    Bitmap rgb = Make(24, 2, 1);
    // Memory order is blue, green, red. The bytes 01 02 03 read as 0x030201, with alpha 0xFF
    // supplied because the format has none.
    memcpy(rgb.Row(0) + 3, "\x01\x02\x03", 3);
    EXPECT_EQ(Get(rgb, 1, 0), 0xFF030201u);
    Bitmap argb = Make(32, 2, 1);
    // At 32 bits the fourth byte is the alpha and is returned as stored.
    memcpy(argb.Row(0) + 4, "\x01\x02\x03\x04", 4);
    EXPECT_EQ(Get(argb, 1, 0), 0x04030201u);
    // Outside: out untouched.
    EXPECT_EQ(Get(argb, -1, 0), 0x12345678u);
    EXPECT_EQ(Get(argb, 2, 0), 0x12345678u);
    EXPECT_EQ(Get(argb, 0, 1), 0x12345678u);
    EXPECT_EQ(Get(argb, 0, -1), 0x12345678u);
}

TEST(Bitmap, SetPixelAndSetPixelValueByDepth) {
    struct Case {
        int bits;
        ARGB colour;
        // At 1 bit, green 0x01 alone sets the pixel, while black clears it whatever its alpha. At
        // 8 bits SetPixel writes nothing and SetPixelValue stores the low byte, 0x44, as an index.
        // At 4 bits neither writes.
        std::vector<uint8_t> setPixel, setValue;  // the bytes of pixel 1 (or the whole row)
    } cases[] = {
        {1, 0x00000100, {0x40}, {0x40}},
        {1, 0xFF000000, {0x00}, {0x00}},
        {8, 0x11223344, {0x00}, {0x44}},
        {24, 0x11223344, {0x44, 0x33, 0x22}, {0x44, 0x33, 0x22}},
        {32, 0x11223344, {0x44, 0x33, 0x22, 0x11}, {0x44, 0x33, 0x22, 0x11}},
        {4, 0x11223344, {0x00}, {0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        for (int pass = 0; pass < 2; ++pass) {
            Bitmap b = Make(c.bits, 3, 2);
            if (pass == 0) {
                b.SetPixel(1, 1, &c.colour);
            } else {
                b.SetPixelValue(1, 1, c.colour);
            }
            const std::vector<uint8_t>& want = pass == 0 ? c.setPixel : c.setValue;
            // Below 8 bits bytesPerPixel is 0 and cannot locate a pixel, so the comparison starts
            // at the row itself, where pixel 1 has the mask 0x40.
            const uint8_t* p = c.bits >= 8 ? At(b, 1, 1) : b.Row(1);
            EXPECT_EQ(std::vector<uint8_t>(p, p + want.size()), want) << "pass " << pass;
            // The other row is untouched.
            for (int i = 0; i < b.stride; ++i) EXPECT_EQ(b.Row(0)[i], 0);
        }
    }
}

TEST(Bitmap, OutOfRangeWritesAreIgnored) {
    Bitmap b = Make(24, 2, 2);
    const ARGB c = 0xFFFFFFFF;
    // The nearest coordinates outside a 2 by 2 bitmap, tried for x and y separately while the
    // other one is valid.
    for (int x : {-1, 2}) {
        b.SetPixel(x, 0, &c);
        b.SetPixelValue(x, 1, c);
        b.SetPixel(0, x, &c);
        b.SetPixelValue(1, x, c);
    }
    // Padding is included for a reason: with a stride of 8, a write at x = 2 would cover bytes 6
    // and 7 of the padding and the first byte of the next row.
    for (int i = 0; i < b.stride * 2; ++i) EXPECT_EQ(b.bits[i], 0);
}

TEST(Bitmap, StorePixelWritesThreeBytesAnywhere) {
    uint8_t bytes[5] = {9, 9, 9, 9, 9};
    Bitmap b = Make(8, 1, 1);
    const ARGB c = 0xAA112233;
    // The target is a bare address, not a position in the bitmap, and three bytes are stored
    // although this bitmap has 8 bits per pixel. Alpha 0xAA is dropped, and the nines on both
    // sides must survive.
    b.StorePixel(bytes + 1, &c);
    const uint8_t want[5] = {9, 0x33, 0x22, 0x11, 9};
    EXPECT_EQ(memcmp(bytes, want, 5), 0);
}

TEST(Bitmap, FillSpanWritesExactlyTheSpan) {
    // The first colour has three equal channels, so its fill is one repeated byte; the second has
    // three different ones and shows a wrong channel order or phase.
    for (ARGB colour : {0xFF808080u, 0xFF102030u}) {
        Bitmap b = Make(24, 10, 1);
        b.FillSpan(2, 0, 5, &colour);
        for (int x = 0; x < 10; ++x) {
            ARGB want = x >= 2 && x < 7 ? colour : 0xFF000000u;
            EXPECT_EQ(Get(b, x, 0), want) << x;
        }
    }
    Bitmap argb = Make(32, 6, 1);
    const ARGB c = 0x80102030;
    argb.FillSpan(1, 0, 4, &c);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(Get(argb, x, 0), x >= 1 && x < 5 ? c : 0u) << x;
    const ARGB grey = 0x55555555;
    // All four bytes are equal, the 32-bit counterpart of a grey fill. It overwrites pixels 0 and
    // 1, and pixel 2 must keep the earlier colour.
    argb.FillSpan(0, 0, 2, &grey);
    EXPECT_EQ(Get(argb, 1, 0), grey);
    EXPECT_EQ(Get(argb, 2, 0), c);
    Bitmap mono = Make(1, 16, 1);
    const ARGB blue = 0x01;
    // Pixels 3 to 9 are set: the low five bits of byte 0 give 0x1F, and the top two of byte 1 give
    // 0xC0. The span starts and ends inside a byte, so both ends need masking.
    mono.FillSpan(3, 0, 7, &blue);
    EXPECT_EQ(mono.Row(0)[0], 0x1F);
    EXPECT_EQ(mono.Row(0)[1], 0xC0);
}

// The 16-byte stores and the doubling copies of long runs against one pixel at a time: every
// length up to 300 (every way a run ends after the 96-byte steps) and lengths around the
// switch to copies, at every byte offset in a 16-byte word, grey and non-grey pixels, the
// bytes on both sides untouched.
TEST(Bitmap, FillPixels24MatchesPixelByPixelStores) {
    const uint8_t pixels[][3] = {
        {0x10, 0x20, 0x30}, {0x77, 0x77, 0x77}, {0xFF, 0x00, 0xFF}, {0x00, 0x00, 0x01}};
    for (const auto& pixel : pixels) {
        // Sixteen consecutive offsets meet every position in a 16-byte word, whatever the
        // alignment of the vector's own memory.
        for (int offset = 0; offset < 16; ++offset) {
            std::vector<int64_t> counts;
            for (int64_t count = 0; count <= 300; ++count) counts.push_back(count);
            for (int64_t count : {766, 767, 768, 769, 1000, 1024, 1537, 4099}) {
                counts.push_back(count);
            }
            for (int64_t count : counts) {
                // The 0xA5 bytes before the run and the 16 after it are part of the comparison, so
                // a store that reaches too far fails the test. A count of 0 must change nothing.
                std::vector<uint8_t> fast(offset + 3 * size_t(count) + 16, 0xA5), reference = fast;
                FillPixels24(fast.data() + offset, count, PixelPattern24(pixel));
                for (int64_t i = 0; i < count; ++i) memcpy(&reference[offset + 3 * i], pixel, 3);
                ASSERT_EQ(fast, reference) << offset << " " << count;
            }
        }
    }
}

// Runs filled down rows against one pixel at a time: rows whose step keeps every start at the
// same place in a 16-byte word (the stores' layout worked out once) and rows whose step does
// not, downwards and upwards, at every start offset, for the lengths of the test above; the
// bytes between the rows untouched.
TEST(Bitmap, FillRows24MatchesPixelByPixelStores) {
    const uint8_t pixels[][3] = {{0x10, 0x20, 0x30}, {0x77, 0x77, 0x77}, {0x00, 0x00, 0x01}};
    std::vector<int64_t> counts;
    for (int64_t count = 0; count <= 300; ++count) counts.push_back(count);
    for (int64_t count : {767, 768, 1000}) counts.push_back(count);
    for (const auto& pixel : pixels) {
        for (int64_t count : counts) {
            // Leaves at least 16 bytes between runs and rounds to a multiple of 16: for 5 pixels,
            // (15 + 16 + 15) rounded down gives 32.
            const ptrdiff_t width = (3 * count + 16 + 15) & ~ptrdiff_t(15);
            // The steps width, width + 48 and -width keep the position within a 16-byte word from
            // row to row, while width + 4 and -width - 20 shift it.
            for (ptrdiff_t step : {width, width + 48, width + 4, -width, -width - 20}) {
                for (int offset = 0; offset < 16; ++offset) {
                    const int32_t rows = 3;
                    const ptrdiff_t size = (step < 0 ? -step : step);
                    std::vector<uint8_t> fast(size_t(size * rows) + 32, 0xA5), reference = fast;
                    // With a negative step the first row filled is the last one in memory. For a
                    // size of 32 it starts at 64 + 16 + offset, and two steps later the fill is at
                    // 16 + offset, still inside the buffer.
                    const ptrdiff_t first = (step < 0 ? size * (rows - 1) : 0) + 16 + offset;
                    FillRows24(fast.data() + first, step, rows, count, PixelPattern24(pixel));
                    for (int32_t r = 0; r < rows; ++r) {
                        for (int64_t i = 0; i < count; ++i) {
                            memcpy(&reference[size_t(first + r * step + 3 * i)], pixel, 3);
                        }
                    }
                    ASSERT_EQ(fast, reference) << count << " " << step << " " << offset;
                }
            }
        }
    }
}

// The run stores of 24- and 32-bit pixels against the doubling copy of one stored pixel, byte
// for byte over random bytes: every length up to 300 and random long ones, at every byte
// offset in a 16-byte word, random pixels (some grey); the bytes on both sides untouched.
template <int kSize>
void CheckRunsAgainstDoubling(std::mt19937& rng) {
    std::vector<int64_t> counts;
    for (int64_t count = 0; count <= 300; ++count) counts.push_back(count);
    for (int i = 0; i < 40; ++i) counts.push_back(301 + int64_t(rng() % 6000));
    for (int64_t count : counts) {
        const int offset = int(rng() % 16);
        uint8_t pixel[kSize];
        for (uint8_t& b : pixel) b = uint8_t(rng());
        // About one pixel in eight is made grey, because random bytes would hardly ever produce
        // three or four equal ones.
        if (rng() % 8 == 0) memset(pixel, pixel[0], kSize);
        std::vector<uint8_t> fast(offset + kSize * size_t(count) + 16 + rng() % 16);
        for (uint8_t& b : fast) b = uint8_t(rng());
        std::vector<uint8_t> reference = fast;
        // The doubling copy needs its first pixel in place. An empty run has none, and writing one
        // would alter bytes the fill must leave alone.
        if (count > 0) memcpy(&reference[offset], pixel, kSize);
        // Extends the stored pixel to the whole run; the arguments are the total length and the
        // length of the seed, both in bytes.
        ReplicateBytes(&reference[offset], kSize * count, kSize);
        if (kSize == 3) {
            FillPixels24(fast.data() + offset, count, PixelPattern24(pixel));
        } else {
            FillPixels32(fast.data() + offset, count, PixelPattern32(pixel));
        }
        ASSERT_EQ(fast, reference) << kSize << " " << offset << " " << count;
    }
}

// The run stores with the 16-byte words and, where the machine has them, the 32-byte ones;
// the machine's choice back at the end.
struct EachWordSize {
    // Must be declared before sizes, whose initialiser reads it, as members are initialised in
    // declaration order. It also has to be read before a test changes the global.
    const bool machine = gWideRunStores;
    // The wide stores are tried only if they were enabled at the start, since a machine without
    // the instructions could not run them.
    std::vector<bool> sizes = machine ? std::vector<bool>{false, true} : std::vector<bool>{false};
    // Being in the destructor, this also happens when a failed ASSERT leaves the test early, so
    // later tests run with the machine's own setting.
    ~EachWordSize() { gWideRunStores = machine; }
};

TEST(Bitmap, RunStoresMatchTheDoublingCopy) {
    EachWordSize each;
    for (bool wide : each.sizes) {
        gWideRunStores = wide;
        // Seeded anew for each word size, so both go through the same lengths, offsets and pixels.
        std::mt19937 rng(20240611);
        for (int round = 0; round < 16; ++round) {
            CheckRunsAgainstDoubling<3>(rng);
            CheckRunsAgainstDoubling<4>(rng);
        }
    }
}

// Fills of rows larger than kStreamedFillBytes (stored past the caches) and just below it,
// against the doubling copy row by row: row steps that keep every start at the same place in a
// 32-byte word, in a 16-byte one only, and in neither, random start offsets, 24 and 32 bits.
template <int kSize>
void CheckRowsAgainstDoubling(std::mt19937& rng, int64_t bytes) {
    const int64_t count = 2000 + int64_t(rng() % 3000);
    // Rounds to a multiple of 16 with at least 16 bytes left between rows: a run of 6000 bytes
    // gets a width of 6016.
    const ptrdiff_t width = (kSize * count + 31) & ~ptrdiff_t(15);
    // Half the time the shift is 0, otherwise 4, 8 or 12, which moves each row's start within its
    // 16-byte word.
    const ptrdiff_t shift = rng() % 2 ? 0 : 4 + 4 * ptrdiff_t(rng() % 3);
    // Width is a multiple of 16, and adding another 16 or not switches between steps that are
    // multiples of 32 and steps that are not.
    const ptrdiff_t step = width + 16 * ptrdiff_t(rng() % 2) + shift;
    // The added row makes the pixel bytes exceed the requested size: bytes / run length is rounded
    // down, and one more run always passes it.
    const int32_t rows = int32_t(bytes / (kSize * count)) + 1;
    const int offset = int(rng() % 16);
    uint8_t pixel[kSize];
    for (uint8_t& b : pixel) b = uint8_t(rng());
    if (rng() % 4 == 0) memset(pixel, pixel[0], kSize);
    std::vector<uint8_t> fast(size_t(step) * size_t(rows) + 32);
    // Every eighth byte is random and the rest stay zero, which keeps setting up these large
    // buffers cheap and still marks the gaps between rows.
    for (size_t i = 0; i < fast.size(); i += 8) fast[i] = uint8_t(rng());
    std::vector<uint8_t> reference = fast;
    for (int32_t r = 0; r < rows; ++r) {
        uint8_t* row = &reference[16 + offset + size_t(r) * size_t(step)];
        memcpy(row, pixel, kSize);
        ReplicateBytes(row, kSize * count, kSize);
    }
    if (kSize == 3) {
        FillRows24(fast.data() + 16 + offset, step, rows, count, PixelPattern24(pixel));
    } else {
        FillRows32(fast.data() + 16 + offset, step, rows, count, PixelPattern32(pixel));
    }
    ASSERT_TRUE(fast == reference) << kSize << " " << count << " " << step << " " << offset;
}

TEST(Bitmap, LargeRowFillsMatchTheDoublingCopy) {
    EachWordSize each;
    for (bool wide : each.sizes) {
        gWideRunStores = wide;
        std::mt19937 rng(77);
        for (int round = 0; round < 4; ++round) {
            // The full size puts the fill above the streaming limit. With half of it the total is
            // over half the limit by at most one row.
            for (int64_t bytes : {kStreamedFillBytes, kStreamedFillBytes / 2}) {
                CheckRowsAgainstDoubling<3>(rng, bytes);
                CheckRowsAgainstDoubling<4>(rng, bytes);
            }
        }
    }
}

TEST(Bitmap, ReplicateSpanRepeatsTheSeed) {
    Bitmap b = Make(24, 12, 1);
    const ARGB seed[3] = {0xFF010203, 0xFF040506, 0xFF070809};
    for (int i = 0; i < 3; ++i) b.SetPixel(1 + i, 0, &seed[i]);
    // The seed occupies pixels 1 to 3 and the span pixels 1 to 10. Ten is not a multiple of three,
    // so the last repeat is cut after one pixel, and pixels 0 and 11 must stay black.
    b.ReplicateSpan(1, 0, 10, 3);
    EXPECT_EQ(Get(b, 0, 0), 0xFF000000u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Get(b, 1 + i, 0), seed[i % 3]) << i;
    EXPECT_EQ(Get(b, 11, 0), 0xFF000000u);
    Bitmap w = Make(32, 7, 1);
    const ARGB one = 0x01020304;
    w.SetPixel(0, 0, &one);
    w.ReplicateSpan(0, 0, 6, 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Get(w, i, 0), one);
    EXPECT_EQ(Get(w, 6, 0), 0u);
}

// A 24-bit row whose pixel x has blue x + 1 and green 0x80.
Bitmap Ramp(int w) {
    Bitmap b = Make(24, w, 1);
    for (int x = 0; x < w; ++x) b.SetPixelValue(x, 0, 0xFF008000u | ARGB(x + 1));
    return b;
}

TEST(Bitmap, CopySpanClipsTheDestination) {
    Bitmap source = Ramp(20);
    Bitmap left = Make(24, 8, 2);
    // The span covers x = -3 to 6. Its first three pixels are cut off and the source start moves
    // along with them, from 4 to 7, so pixel 0 receives source pixel 7 and pixel 6 receives 13.
    left.CopySpan(-3, 1, 4, 0, 10, &source);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(Get(left, x, 1), x <= 6 ? Get(source, 4 + 3 + x, 0) : 0xFF000000u) << x;
        EXPECT_EQ(Get(left, x, 0), 0xFF000000u);
    }
    Bitmap right = Make(24, 8, 1);
    // Only x = 6 and 7 fit; the other eight pixels of the span fall beyond the right edge.
    right.CopySpan(6, 0, 0, 0, 10, &source);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(Get(right, x, 0), x >= 6 ? Get(source, x - 6, 0) : 0xFF000000u) << x;
    }
    // Rows outside, a span starting past the right edge, one ending before the left: nothing.
    Bitmap none = Make(24, 8, 1);
    none.CopySpan(0, -1, 0, 0, 8, &source);
    none.CopySpan(0, 1, 0, 0, 8, &source);
    none.CopySpan(8, 0, 0, 0, 8, &source);
    // Five pixels from x = -5 end at x = -1, just short of the bitmap.
    none.CopySpan(-5, 0, 5, 0, 5, &source);
    for (int i = 0; i < none.stride; ++i) EXPECT_EQ(none.bits[i], 0);
}

TEST(Bitmap, CopySpanByDepth) {
    struct Case {
        int dst, src;
        // Between 24 and 32 bits the colour is kept, and alpha becomes 0xFF unless both sides have
        // 32. Any colour but black sets a 1-bit pixel. With 8 bits on either side nothing is
        // copied: the white source entry of the 24 <- 8 case still leaves the destination black.
        ARGB stored, want;  // source pixel written with SetPixelValue; destination read back
    } cases[] = {
        {24, 24, 0x00112233, 0xFF112233}, {24, 32, 0x44112233, 0xFF112233},
        {32, 24, 0x00112233, 0xFF112233}, {32, 32, 0x44112233, 0x44112233},
        {1, 24, 0x00000100, 0xFFFFFFFF},  {1, 24, 0xFF000000, 0xFF000000},
        {24, 1, 0x00000001, 0xFFFFFFFF},  {32, 1, 0x00000001, 0xFFFFFFFF},
        {8, 24, 0x00112233, 0x0},         {24, 8, 0x00000001, 0xFF000000},
        {8, 8, 0x00000001, 0x0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dst << " <- " << c.src);
        // 1-bit bitmaps without a table (black and white), 8-bit ones with two entries.
        auto table = [](int bits) {
            return bits == 8 ? MakeInfo(8, 4, 1, {Quad(0, 0, 0), Quad(0xFF, 0xFF, 0xFF)})
                             : MakeInfo(bits, 4, 1);
        };
        DibInfo si = table(c.src), di = table(c.dst);
        Bitmap source(&si.header, nullptr);
        // SetPixelValue is used because at 8 bits it stores the index itself, where SetPixel would
        // write nothing.
        source.SetPixelValue(2, 0, c.stored);
        Bitmap dst(&di.header, nullptr);
        dst.CopySpan(1, 0, 2, 0, 1, &source);
        EXPECT_EQ(Get(dst, 1, 0), c.want);
    }
}

TEST(Bitmap, CopySpanWithinOneBitmapAndCopyRect) {
    Bitmap b = Make(24, 4, 3);
    const ARGB c = 0xFF0A0B0C;
    b.FillSpan(0, 0, 4, &c);
    // Row by row from the top: the second span reads the row the first one wrote.
    b.CopyRect(1, 1, 0, 0, 3, 2, &b);
    const ARGB k = 0xFF000000;
    // Row 1 takes c, c, c from row 0 at x = 1 to 3. Row 2 then takes k, c, c from the new row 1,
    // which gives k, k, c, c. Copying from the bottom up would have left row 2 black.
    const ARGB want[2][4] = {{k, c, c, c}, {k, k, c, c}};
    for (int y = 1; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Get(b, x, y), want[y - 1][x]) << x << "," << y;
    }
}

TEST(Bitmap, ClearFillsEveryPixel) {
    // Uniform grey: one byte fill that also covers the row padding.
    Bitmap grey = Make(24, 5, 3);
    const ARGB g = 0xFF808080;
    ASSERT_EQ(grey.Clear(&g), Ok);
    for (int i = 0; i < grey.stride * 3; ++i) EXPECT_EQ(grey.bits[i], 0x80) << i;
    // Distinct channels: every pixel of every row, padding left alone.
    Bitmap colour = Make(24, 5, 3);
    const ARGB c = 0xFF102030;
    ASSERT_EQ(colour.Clear(&c), Ok);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const uint8_t* p = At(colour, x, y);
            EXPECT_EQ(p[0], 0x30);
            EXPECT_EQ(p[1], 0x20);
            EXPECT_EQ(p[2], 0x10);
        }
        // Five pixels end at byte 14, so byte 15 is padding and must keep its zero.
        EXPECT_EQ(colour.Row(y)[15], 0);
    }
    Bitmap argb = Make(32, 2, 2);
    const ARGB a = 0x80102030;
    ASSERT_EQ(argb.Clear(&a), Ok);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Get(argb, i % 2, i / 2), a);
    // Four equal bytes, alpha included, again allow a plain byte fill at 32 bits.
    const ARGB same = 0x7F7F7F7F;
    ASSERT_EQ(argb.Clear(&same), Ok);
    EXPECT_EQ(Get(argb, 1, 1), same);
    Bitmap mono = Make(1, 3, 2);
    const ARGB blue = 0x01;
    ASSERT_EQ(mono.Clear(&blue), Ok);
    EXPECT_EQ(mono.bits[0], 0xFF);
    // Byte 7 is padding in the second of two 4-byte rows, so a 1-bit clear fills the whole memory
    // and not just the three pixels of a row.
    EXPECT_EQ(mono.bits[7], 0xFF);
    const ARGB black = 0xFF000000;
    ASSERT_EQ(mono.Clear(&black), Ok);
    EXPECT_EQ(mono.bits[3], 0);
    Bitmap eight = Make(8, 3, 2);
    // At 8 bits Clear reports Ok and yet leaves the indices at 0.
    ASSERT_EQ(eight.Clear(&c), Ok);
    EXPECT_EQ(eight.bits[0], 0);
}

TEST(Bitmap, BlendTableValues) {
    // The table is a global that has to be filled before it is read.
    EnsureBlendTable();
    for (int a = 0; a < 256; ++a) {
        // Both divisions round down. For 128 the factor is 32896, and 255 * 32896 / 65536 gives
        // 127; for 255 it is exactly 65536, so that row returns its input unchanged.
        const uint64_t factor = uint64_t(a) * 65536 / 255;
        for (int b = 0; b < 256; ++b) {
            ASSERT_EQ(gBlendTable[a][b], uint8_t(uint64_t(b) * factor / 65536)) << a << "," << b;
        }
    }
    EXPECT_EQ(gBlendTable[255][200], 200);
    EXPECT_EQ(gBlendTable[0][200], 0);
    EXPECT_EQ(gBlendTable[128][255], 127);
    EXPECT_EQ(gBlendTable[254][255], 253);
}

TEST(Bitmap, BlendPixel) {
    Bitmap dst = Make(32, 1, 1);
    Bitmap src = Make(24, 1, 1);
    dst.SetPixelValue(0, 0, 0x00102030);
    src.SetPixelValue(0, 0, 0x00A0B0C0);
    // At full weight the source replaces the colour. At weight 0 further down, the destination
    // keeps its colour, but in both cases its alpha becomes 0xFF.
    dst.BlendPixel(kFixedOne, 0, 0, 0, 0, &src);
    EXPECT_EQ(Get(dst, 0, 0), 0xFFA0B0C0u);
    dst.SetPixelValue(0, 0, 0x00102030);
    dst.BlendPixel(0, 0, 0, 0, 0, &src);
    EXPECT_EQ(Get(dst, 0, 0), 0xFF102030u);
    // a = 128 (weight 32897 / 65536): white over white is 127 + 126.
    Bitmap white = Make(24, 1, 1);
    Bitmap over = Make(24, 1, 1);
    white.SetPixelValue(0, 0, 0xFFFFFFFF);
    over.SetPixelValue(0, 0, 0xFFFFFFFF);
    // The two table weights are 128 and 127. Each product is rounded down on its own, so the sum
    // is 253, or 0xFD, and white blended over white comes out slightly darker.
    white.BlendPixel(Fixed(32897) << 16, 0, 0, 0, 0, &over);
    EXPECT_EQ(Get(white, 0, 0), 0xFFFDFDFDu);
}

TEST(Bitmap, CopyConstructorMakesAnOwnedCopy) {
    Bitmap source = Make(8, 3, -2, {Quad(1, 2, 3), Quad(4, 5, 6)});
    source.SetPixelValue(2, 1, 1);
    Bitmap copy(source);
    ASSERT_EQ(copy.lastStatus, Ok);
    EXPECT_NE(copy.bits, source.bits);
    EXPECT_NE(copy.hbitmap, source.hbitmap);
    EXPECT_EQ(copy.ColourCount(), 2u);
    // An equal, positive step shows that the copy is top-down like its source.
    EXPECT_EQ(copy.rowStep, copy.stride);
    EXPECT_EQ(Get(copy, 2, 1), 0x00040506u);
    EXPECT_EQ(Get(copy, 1, 1), 0x00010203u);
    // Writing to the copy and then reading the source shows that the two share no pixel memory.
    copy.SetPixelValue(2, 1, 0);
    EXPECT_EQ(Get(source, 2, 1), 0x00040506u);
}

TEST(Bitmap, WrapsAnIndexedSectionWithItsColourTable) {
    test::Section section(8, 4, 2, {Quad(0x10, 0x20, 0x30), Quad(0xA0, 0xB0, 0xC0)});
    ASSERT_TRUE(section.ok());
    section.Row(1)[3] = 1;
    {
        // The wrapper lives in an inner scope so that its destructor has run before the section is
        // examined again below.
        Bitmap wrapped(section.dc);
        ASSERT_EQ(wrapped.lastStatus, Ok);
        EXPECT_TRUE(wrapped.borrowed);
        EXPECT_EQ(wrapped.hbitmap, section.bitmap);
        EXPECT_EQ(wrapped.bits, section.raw);
        EXPECT_EQ(wrapped.ColourCount(), 2u);
        EXPECT_EQ(wrapped.pixelFormat, kPixelFormat8bppIndexed);
        EXPECT_EQ(Get(wrapped, 3, 1), 0x00A0B0C0u);
        EXPECT_EQ(Get(wrapped, 0, 0), 0x00102030u);
        // The copy of a wrapped bitmap is its own.
        Bitmap copy(wrapped);
        // The copy allocates its own pixels, so it is not marked as borrowed even though its
        // source is.
        EXPECT_FALSE(copy.borrowed);
        EXPECT_EQ(Get(copy, 3, 1), 0x00A0B0C0u);
    }
    // The section outlives the wrapper.
    DIBSECTION ds;
    // Getting the full structure size back shows that the bitmap handle is still valid: destroying
    // a borrowed wrapper must not delete it.
    EXPECT_EQ(KXGetObjectW(section.bitmap, sizeof ds, &ds), INT(sizeof ds));
}

TEST(Bitmap, WrappingWithoutASectionFails) {
    // A new memory DC has a one-pixel stock bitmap selected, which is not a DIB section and offers
    // no pixel memory to wrap.
    HDC dc = KXCreateCompatibleDC(nullptr);
    Bitmap b(dc);
    EXPECT_EQ(b.lastStatus, Win32Error);
    EXPECT_TRUE(b.borrowed);
    EXPECT_EQ(b.header, nullptr);
    KXDeleteDC(dc);
}

TEST(Bitmap, CompatibleWithAGraphicsContext) {
    Bitmap surface = Make(8, 4, -4, {Quad(0, 0, 0), Quad(0xFF, 0xFF, 0xFF), Quad(9, 9, 9)});
    Graphics* g = nullptr;
    ASSERT_EQ(Graphics::CreateOnBitmap(&surface, &g), Ok);
    // Depth and colour table come from the context's surface, the size from the arguments. The
    // surface here is top-down, but the new bitmap is bottom-up all the same.
    Bitmap b(6, 3, g);
    ASSERT_EQ(b.lastStatus, Ok);
    EXPECT_EQ(b.GetWidth(), 6);
    EXPECT_EQ(b.GetHeight(), 3);
    EXPECT_EQ(b.rowStep, -b.stride);  // bottom-up
    EXPECT_EQ(b.header->biSizeImage, 0u);
    EXPECT_EQ(b.ColourCount(), 3u);
    EXPECT_EQ(Get(b, 0, 0), 0u);  // 8 bits: Clear leaves index 0, the first entry
    // The context is deleted before g is used for the next one and while the surface it was made
    // on still exists.
    Delete(g);

    Bitmap rgb = Make(24, 2, 2);
    ASSERT_EQ(Graphics::CreateOnBitmap(&rgb, &g), Ok);
    Bitmap white(5, 2, g);
    // At 24 bits a compatible bitmap starts out white, in contrast to the zeros of one made from a
    // header.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Get(white, x, 1), 0xFFFFFFFFu);
    Delete(g);

    // No surface and no device: empty, Win32Error.
    ASSERT_EQ(Graphics::CreateOnBitmap(nullptr, &g), Ok);
    Bitmap none(5, 2, g);
    EXPECT_EQ(none.lastStatus, Win32Error);
    EXPECT_EQ(none.header, nullptr);
    EXPECT_EQ(none.GetWidth(), 0);
    Delete(g);
}

TEST(Bitmap, AllocationFailureLeavesAnEmptyBitmap) {
    DibInfo info = MakeInfo(24, 4, 4);
    // Zero makes the very next allocation fail, which is the first one in the constructor. It is
    // disarmed straight afterwards so that the checks and later tests are not affected.
    SetAllocationFailureCountdown(0);
    Bitmap b(&info.header, nullptr);
    SetAllocationFailureCountdown(-1);
    // A failed allocation is reported as OutOfMemory, while a section that cannot be created gives
    // Win32Error; the bitmap is left empty in both cases.
    EXPECT_EQ(b.lastStatus, OutOfMemory);
    EXPECT_EQ(b.header, nullptr);
    EXPECT_EQ(b.bits, nullptr);
}

}  // namespace
}  // namespace kx5
