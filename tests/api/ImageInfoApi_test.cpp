// Image size, pixel format and single pixels through the public interface, for every depth.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kx5gdip.h"

namespace {

// Puts a whole number into the upper 32 bits of a Fixed, leaving 32 bits of fraction, so I(6) is
// 0x600000000. The shift is done on the unsigned value, where a negative v is well defined too.
constexpr Fixed I(int64_t v) { return Fixed(uint64_t(v) << 32); }
// Placed in a colour before a call, so that a call which writes nothing can be told from one that
// stored a colour. No expected colour here may equal it.
constexpr ARGB kUntouched = 0x12345678;

// A 2 x 1 (or width x 1) bitmap of one depth from a header, its table or masks, and one row.
struct Dib {
    int bits;
    uint32_t compression;
    std::vector<uint32_t> table;  // palette entries as ARGB words, or the three 16-bit masks
    // Only the bytes the pixels need, with no padding; Make fills the row up.
    std::vector<uint8_t> row;
    // Goes to biClrUsed as it is. Zero stands for the full palette of the depth, which is why
    // Palette(16) and Palette(256) need no count.
    int clrUsed = 0;
};

// Lays out header, table and row as a packed DIB and creates a bitmap from them. The caller must
// give enough row bytes for width, as nothing here compares the two: 8 pixels of 32 bits take 32
// bytes.
GpBitmap* Make(const Dib& d, int width = 2) {
    std::vector<uint8_t> block(sizeof(BITMAPINFOHEADER) + d.table.size() * 4);
    BITMAPINFOHEADER h = {};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = 1;
    h.biPlanes = 1;
    h.biBitCount = WORD(d.bits);
    h.biCompression = d.compression;
    h.biClrUsed = DWORD(d.clrUsed);
    memcpy(block.data(), &h, sizeof h);
    // The table must follow the header directly, palette and masks alike. An empty vector may have
    // a null data pointer, which memcpy must not be given even for zero bytes.
    if (!d.table.empty()) memcpy(block.data() + sizeof h, d.table.data(), d.table.size() * 4);
    std::vector<uint8_t> pixels(d.row);
    // DIB rows end on a 4-byte boundary, so 1 byte becomes 4, 6 become 8 and 9 become 12; the
    // added bytes are zero.
    pixels.resize((pixels.size() + 3) & ~size_t(3));
    GpBitmap* bitmap = nullptr;
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value. Both buffers end with this function, so the tests rely on the bitmap not
    // needing them afterwards.
    EXPECT_EQ(KXGdipCreateBitmapFromGdiDib(reinterpret_cast<const BITMAPINFO*>(block.data()),
                                           pixels.data(), &bitmap),
              Ok);
    return bitmap;
}

GpImage* AsImage(GpBitmap* b) { return reinterpret_cast<GpImage*>(b); }

std::vector<uint32_t> Palette(int n) {
    std::vector<uint32_t> p{};
    p.resize(size_t(n));
    // The step is odd, so no two entries up to 256 share a colour and a wrong index shows. High
    // entries run past 24 bits: entry 255 sums to 0x111212D, and the mask cuts it to 0x11212D
    // before the opaque alpha is added.
    for (int i = 0; i < n; ++i) p[size_t(i)] = 0xFF000000u | (uint32_t(i * 0x010203 + 0x102030) & 0xFFFFFF);
    return p;
}

// A failed read is reported but doesn't end the test; if nothing was stored, the result is
// kUntouched.
ARGB Get(GpBitmap* b, int x, int y) {
    ARGB c = kUntouched;
    EXPECT_EQ(KXGdipBitmapGetPixel(b, x, y, &c), Ok);
    return c;
}

const std::vector<uint32_t> k565 = {0xF800, 0x7E0, 0x1F};

TEST(ImageInfoApi, EachDepthReportsItsFormatAndReadsItsPixels) {
    const std::vector<uint32_t> two = {0xFF112233, 0xFF445566};
    // The leftmost pixel sits in the highest bits: 0x80 is entry 1 then entry 0, and 0x2F is index
    // 2 then 15. Words of 16 bits are little-endian, so 0x00, 0x7C is 0x7C00, all five red bits.
    // 24-bit pixels are stored blue, green, red; only the 32-bit case has an alpha byte, and the
    // others read as opaque.
    struct Case {
        Dib dib;
        PixelFormat format;
        ARGB first, second;
    } cases[] = {
        {{1, BI_RGB, two, {0x80}, 2}, PixelFormat1bppIndexed, 0xFF445566, 0xFF112233},
        // Without a palette of its own a 1-bit bitmap reads black and white.
        {{1, BI_RGB, {0, 0}, {0x40}}, PixelFormat1bppIndexed, 0xFF000000, 0xFFFFFFFF},
        {{4, BI_RGB, Palette(16), {0x2F}}, PixelFormat4bppIndexed, Palette(16)[2], Palette(16)[15]},
        {{8, BI_RGB, Palette(256), {200, 7}}, PixelFormat8bppIndexed, Palette(256)[200],
         Palette(256)[7]},
        // 5-5-5: red at its largest; green 1 and blue 1 widen to 8 (1 * 255 / 31, rounded).
        {{16, BI_RGB, {}, {0x00, 0x7C, 0x21, 0x00}}, PixelFormat16bppRGB555, 0xFFFF0000,
         0xFF000808},
        // 5-6-5: green at its largest; red 1 to 8, green 1 to 4 (255 / 63, rounded).
        {{16, BI_BITFIELDS, k565, {0xE0, 0x07, 0x20, 0x08}}, PixelFormat16bppRGB565, 0xFF00FF00,
         0xFF080400},
        {{24, BI_RGB, {}, {0x30, 0x20, 0x10, 0x01, 0x02, 0x03}}, PixelFormat24bppRGB, 0xFF102030,
         0xFF030201},
        {{32, BI_RGB, {}, {0x30, 0x20, 0x10, 0x80, 0, 0, 0, 0}}, PixelFormat32bppARGB, 0x80102030,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dib.bits);
        GpBitmap* b = Make(c.dib);
        // No format has this value, so a call that returns Ok without storing one fails the
        // comparison below.
        PixelFormat format = -1;
        UINT w = 0, h = 0;
        ASSERT_EQ(KXGdipGetImagePixelFormat(AsImage(b), &format), Ok);
        ASSERT_EQ(KXGdipGetImageWidth(AsImage(b), &w), Ok);
        ASSERT_EQ(KXGdipGetImageHeight(AsImage(b), &h), Ok);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(w, 2u);
        EXPECT_EQ(h, 1u);
        EXPECT_EQ(Get(b, 0, 0), c.first);
        EXPECT_EQ(Get(b, 1, 0), c.second);
        KXGdipDisposeImage(AsImage(b));
    }
}

TEST(ImageInfoApi, SixteenBitsOfOtherMasksHaveNoFormatButReadByTheirMasks) {
    // 4-4-4 masks: 0xF00 red, 0xF0 green, 0xF blue; 0x0F84 reads red 255, green 0x88, blue 0x44.
    GpBitmap* b = Make({16, BI_BITFIELDS, {0xF00, 0xF0, 0xF}, {0x84, 0x0F, 0, 0}});
    // PixelFormatUndefined is zero, so starting from zero would hide a call that stores nothing.
    PixelFormat format = -1;
    ASSERT_EQ(KXGdipGetImagePixelFormat(AsImage(b), &format), Ok);
    EXPECT_EQ(format, PixelFormatUndefined);
    EXPECT_EQ(Get(b, 0, 0), 0xFFFF8844u);
    KXGdipDisposeImage(AsImage(b));
}

TEST(ImageInfoApi, SetPixelStoresWhatEachDepthCanHoldAndGetPixelReadsItBack) {
    const std::vector<uint32_t> two = {0xFF112233, 0xFF445566};
    // Every row starts out different from the colour expected at x = 1, so a write that does
    // nothing can't pass. For 1 bit, 0x00 is used where the bit must become set and 0xC0 where it
    // must be cleared.
    struct Case {
        Dib dib;
        ARGB set, read;
    } cases[] = {
        {{32, BI_RGB, {}, std::vector<uint8_t>(8)}, 0x80FF7F01, 0x80FF7F01},
        {{24, BI_RGB, {}, std::vector<uint8_t>(6)}, 0x80FF7F01, 0xFFFF7F01},
        // 127 of 255 is 15 of 31 (reading 123) and 31 of 63 (reading 125); blue 1 is 0.
        {{16, BI_RGB, {}, std::vector<uint8_t>(4)}, 0x80FF7F01, 0xFFFF7B00},
        {{16, BI_BITFIELDS, k565, std::vector<uint8_t>(4)}, 0x80FF7F01, 0xFFFF7D00},
        // Any red, green or blue takes the second entry, none the first, whatever the alpha.
        {{1, BI_RGB, two, {0x00}, 2}, 0x00000001, 0xFF445566},
        {{1, BI_RGB, two, {0xC0}, 2}, 0xFF000000, 0xFF112233},
        {{1, BI_RGB, {0, 0}, {0x00}}, 0xFF102030, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dib.bits);
        GpBitmap* b = Make(c.dib);
        // At 1 bit both pixels share a byte, so this catches a write that replaces the whole byte
        // instead of its own bit.
        const ARGB neighbour = Get(b, 0, 0);
        ASSERT_EQ(KXGdipBitmapSetPixel(b, 1, 0, c.set), Ok);
        EXPECT_EQ(Get(b, 1, 0), c.read);
        EXPECT_EQ(Get(b, 0, 0), neighbour);
        KXGdipDisposeImage(AsImage(b));
    }
}

TEST(ImageInfoApi, SetPixelRefusesPaletteIndicesAndChangesNothing) {
    for (const Dib& d : {Dib{4, BI_RGB, Palette(16), {0x2F}}, Dib{8, BI_RGB, Palette(256), {9, 9}}}) {
        GpBitmap* b = Make(d);
        const ARGB before = Get(b, 1, 0);
        // The exclusive or flips every colour bit and keeps the alpha, so the colour asked for
        // always differs from the one already there.
        EXPECT_EQ(KXGdipBitmapSetPixel(b, 1, 0, before ^ 0xFFFFFF), NotImplemented);
        EXPECT_EQ(Get(b, 1, 0), before);
        KXGdipDisposeImage(AsImage(b));
    }
}

TEST(ImageInfoApi, PointsOutsideTheBitmapAreRefusedAndWriteNothing) {
    // Three pixels take 9 bytes and the row is padded to 12, so x = 3 would land in the padding,
    // still inside the buffer. Only a check against the width can refuse it.
    GpBitmap* b = Make({24, BI_RGB, {}, std::vector<uint8_t>(9)}, 3);
    const int outside[][2] = {{-1, 0}, {3, 0}, {0, -1}, {0, 1}, {INT32_MIN, 0}, {0, INT32_MAX}};
    for (const auto& p : outside) {
        ARGB c = kUntouched;
        EXPECT_EQ(KXGdipBitmapGetPixel(b, p[0], p[1], &c), InvalidParameter);
        EXPECT_EQ(c, kUntouched);
        EXPECT_EQ(KXGdipBitmapSetPixel(b, p[0], p[1], 0xFFFFFFFF), InvalidParameter);
    }
    // The refused writes were white and the row started as zeros, so a stray write into the row
    // would show against opaque black.
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Get(b, x, 0), 0xFF000000u);
    KXGdipDisposeImage(AsImage(b));
}

TEST(ImageInfoApi, AnImageWithoutPixelsHasNoSizeAndNoPixelToRead) {
    const WCHAR name[] = u"\\no such folder\\missing.bmp";
    GpImage* image = nullptr;
    // The failed load still hands back an image object, which answers the queries below and has to
    // be disposed of like any other.
    ASSERT_EQ(KXGdipLoadImageFromFile(name, &image), Win32Error);
    ASSERT_NE(image, nullptr);
    // Non-zero at the start, so the zeros expected below must really have been written.
    UINT w = 7, h = 7;
    PixelFormat format = -1;
    EXPECT_EQ(KXGdipGetImageWidth(image, &w), Ok);
    EXPECT_EQ(KXGdipGetImageHeight(image, &h), Ok);
    EXPECT_EQ(KXGdipGetImagePixelFormat(image, &format), Ok);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(format, PixelFormatUndefined);
    ARGB c = kUntouched;
    // With a size of 0 by 0 even the point 0, 0 lies outside, so both pixel calls must refuse it.
    GpBitmap* bitmap = reinterpret_cast<GpBitmap*>(image);
    EXPECT_EQ(KXGdipBitmapGetPixel(bitmap, 0, 0, &c), InvalidParameter);
    EXPECT_EQ(KXGdipBitmapSetPixel(bitmap, 0, 0, 0), InvalidParameter);
    EXPECT_EQ(c, kUntouched);
    KXGdipDisposeImage(image);
}

TEST(ImageInfoApi, NullArgumentsAreRefused) {
    GpBitmap* b = Make({24, BI_RGB, {}, std::vector<uint8_t>(6)});
    UINT u = 0;
    PixelFormat f = 0;
    // Each call has a single null and otherwise usable arguments, so the refusal can only come
    // from that null.
    EXPECT_EQ(KXGdipGetImageWidth(nullptr, &u), InvalidParameter);
    EXPECT_EQ(KXGdipGetImageWidth(AsImage(b), nullptr), InvalidParameter);
    EXPECT_EQ(KXGdipGetImageHeight(nullptr, &u), InvalidParameter);
    EXPECT_EQ(KXGdipGetImageHeight(AsImage(b), nullptr), InvalidParameter);
    EXPECT_EQ(KXGdipGetImagePixelFormat(nullptr, &f), InvalidParameter);
    EXPECT_EQ(KXGdipGetImagePixelFormat(AsImage(b), nullptr), InvalidParameter);
    EXPECT_EQ(KXGdipBitmapGetPixel(nullptr, 0, 0, &u), InvalidParameter);
    EXPECT_EQ(KXGdipBitmapGetPixel(b, 0, 0, nullptr), InvalidParameter);
    EXPECT_EQ(KXGdipBitmapSetPixel(nullptr, 0, 0, 0), InvalidParameter);
    KXGdipDisposeImage(AsImage(b));
}

// A pixel set on an image is what drawing the image puts down, and what a fill on a context
// of a bitmap puts down is what GetPixel reads there, without any flush.
TEST(ImageInfoApi, SetPixelThenDrawAndDrawThenGetPixelRoundTrip) {
    GpBitmap* source = Make({24, BI_RGB, {}, std::vector<uint8_t>(6)});
    ASSERT_EQ(KXGdipBitmapSetPixel(source, 1, 0, 0xFFC01020), Ok);
    GpBitmap* target = Make({32, BI_RGB, {}, std::vector<uint8_t>(32)}, 8);
    GpGraphics* g = nullptr;
    ASSERT_EQ(KXGdipGetImageGraphicsContext(AsImage(target), &g), Ok);
    // White differs from both source pixels, black at 0 and the set colour at 1, so columns 3 and
    // 4 show exactly where the image landed.
    ASSERT_EQ(KXGdipGraphicsClear(g, 0xFFFFFFFF), Ok);
    ASSERT_EQ(KXGdipDrawImageI(g, AsImage(source), 3, 0), Ok);
    const ARGB drawn[8] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000,
                           0xFFC01020, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Get(target, x, 0), drawn[x]) << x;

    GpSolidFill* brush = nullptr;
    ASSERT_EQ(KXGdipCreateSolidFill(0xFF3366AA, &brush), Ok);
    // Covers columns 6 and 7 with edges on whole pixels; column 5 is read next to show that the
    // fill doesn't spread to the left.
    ASSERT_EQ(KXGdipFillRectangle(g, reinterpret_cast<GpBrush*>(brush), I(6), 0, I(2), I(1)), Ok);
    EXPECT_EQ(Get(target, 5, 0), 0xFFFFFFFFu);
    // 24-bit brush caches leave a 32-bit surface's alpha byte as it was.
    EXPECT_EQ(Get(target, 6, 0) & 0xFFFFFF, 0x3366AAu);
    EXPECT_EQ(Get(target, 7, 0) & 0xFFFFFF, 0x3366AAu);
    KXGdipDeleteBrush(reinterpret_cast<GpBrush*>(brush));
    // The context goes before the bitmap it draws on.
    KXGdipDeleteGraphics(g);
    KXGdipDisposeImage(AsImage(target));
    KXGdipDisposeImage(AsImage(source));
}

}  // namespace
