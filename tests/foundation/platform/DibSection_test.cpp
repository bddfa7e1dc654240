// KXCreateDIBSection, the section description from KXGetObjectW, the colour-table reader.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/platform/DeviceObjects.h"
#include "kx5platform.h"
#include "tests/foundation/platform/PlatformTestSupport.h"

namespace kx5::test {
namespace {

// Creates the bitmap without a context and without selecting it, so the tests can look at the bare
// return value and bits pointer.
HBITMAP Create(const DibInfo& info, void** bits, UINT usage = DIB_RGB_COLORS) {
    return KXCreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), usage, bits,
                              nullptr, 0);
}

TEST(DibSection, AcceptedLayouts) {
    // Rows are padded to whole 4-byte units, so stride is (width * bits + 31) / 32 * 4 in integer
    // arithmetic. For 33 pixels at 1 bit that is 64 / 32 * 4 = 8, and for 5 pixels at 24 bits it
    // is 151 / 32 * 4 = 16. A negative height changes the row order but not the stride. The masks
    // matter only with BI_BITFIELDS.
    struct Case {
        int bits, width, height;
        DWORD compression, masks[3];
        LONG stride;
    } cases[] = {
        {1, 1, 1, BI_RGB, {}, 4},
        {1, 33, 2, BI_RGB, {}, 8},
        {4, 7, -3, BI_RGB, {}, 4},
        {4, 9, 3, BI_RGB, {}, 8},
        {8, 5, 5, BI_RGB, {}, 8},
        {16, 3, 2, BI_RGB, {}, 8},
        {16, 2, -2, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, 4},
        {16, 5, 1, BI_BITFIELDS, {0x7C00, 0x03E0, 0x001F}, 12},
        {24, 1, 1, BI_RGB, {}, 4},
        {24, 5, -7, BI_RGB, {}, 16},
        {32, 3, 3, BI_RGB, {}, 12},
        {32, 3, 3, BI_BITFIELDS, {0xFF0000, 0x00FF00, 0x0000FF}, 12},
    };
    for (const Case& c : cases) {
        DibInfo info = MakeInfo(c.bits, c.width, c.height, {}, c.compression);
        if (c.compression == BI_BITFIELDS) SetMasks(info, c.masks[0], c.masks[1], c.masks[2]);
        void* bits = nullptr;
        HBITMAP bitmap = Create(info, &bits);
        ASSERT_NE(nullptr, bitmap) << c.bits << " bits, " << c.width << "x" << c.height;
        ASSERT_NE(nullptr, bits);
        int rows = c.height < 0 ? -c.height : c.height;
        std::vector<BYTE> zero(size_t(c.stride * rows), 0);
        EXPECT_EQ(0, memcmp(bits, zero.data(), zero.size()));  // zeroed, like the device

        DIBSECTION ds;
        // Filled with a pattern so that a field the query failed to write cannot pass as zero,
        // which matters for dshSection and dsOffset below.
        memset(&ds, 0xAB, sizeof ds);
        ASSERT_EQ(INT(sizeof(DIBSECTION)), KXGetObjectW(bitmap, sizeof ds, &ds));
        EXPECT_EQ(0, ds.dsBm.bmType);
        EXPECT_EQ(c.width, ds.dsBm.bmWidth);
        // The BITMAP part gives the number of rows without the sign, whereas biHeight further down
        // keeps it.
        EXPECT_EQ(rows, ds.dsBm.bmHeight);
        EXPECT_EQ(c.stride, ds.dsBm.bmWidthBytes);
        EXPECT_EQ(1, ds.dsBm.bmPlanes);
        EXPECT_EQ(c.bits, ds.dsBm.bmBitsPixel);
        EXPECT_EQ(bits, ds.dsBm.bmBits);
        EXPECT_EQ(40u, ds.dsBmih.biSize);
        EXPECT_EQ(c.width, ds.dsBmih.biWidth);
        EXPECT_EQ(c.height, ds.dsBmih.biHeight);  // the sign tells the row order
        EXPECT_EQ(c.bits, ds.dsBmih.biBitCount);
        EXPECT_EQ(c.compression, ds.dsBmih.biCompression);
        // Padding is included: 5 x 7 pixels at 24 bits take 16 * 7 = 112 bytes.
        EXPECT_EQ(DWORD(c.stride * rows), ds.dsBmih.biSizeImage);
        if (c.compression == BI_BITFIELDS) {
            EXPECT_EQ(0, memcmp(c.masks, ds.dsBitfields, sizeof c.masks));
        }
        EXPECT_EQ(nullptr, ds.dshSection);
        EXPECT_EQ(0u, ds.dsOffset);
        EXPECT_TRUE(KXDeleteObject(bitmap));
    }
}

TEST(DibSection, RefusedHeaders) {
    // Each change spoils one aspect of a valid 16-bit 4 x 4 header, so the refusal can be traced
    // to that aspect. The lambdas capture nothing and therefore convert to plain function
    // pointers.
    struct Case {
        const char* name;
        void (*change)(DibInfo&);
    } cases[] = {
        {"2 bits", [](DibInfo& i) { i.header.biBitCount = 2; }},
        {"0 bits", [](DibInfo& i) { i.header.biBitCount = 0; }},
        {"zero width", [](DibInfo& i) { i.header.biWidth = 0; }},
        {"negative width", [](DibInfo& i) { i.header.biWidth = -4; }},
        {"zero height", [](DibInfo& i) { i.header.biHeight = 0; }},
        {"most negative height", [](DibInfo& i) { i.header.biHeight = INT32_MIN; }},
        {"two planes", [](DibInfo& i) { i.header.biPlanes = 2; }},
        {"core header", [](DibInfo& i) { i.header.biSize = 12; }},
        {"huge header", [](DibInfo& i) { i.header.biSize = 0x10000; }},
        {"run-length", [](DibInfo& i) { i.header.biCompression = 1; }},
        {"bitfields on 24",
         [](DibInfo& i) {
             SetMasks(i, 0xFF0000, 0xFF00, 0xFF);
             // Set after SetMasks so that the header ends up with 24 bits whatever SetMasks
             // writes.
             i.header.biBitCount = 24;
         }},
        {"bitfields on 8",
         [](DibInfo& i) {
             SetMasks(i, 0xE0, 0x1C, 0x03);
             i.header.biBitCount = 8;
         }},
        {"gapped mask", [](DibInfo& i) { SetMasks(i, 0xF000 | 0x0100, 0x07E0, 0x001F); }},
        {"overlapping masks", [](DibInfo& i) { SetMasks(i, 0xF800, 0x0FE0, 0x001F); }},
        {"empty mask", [](DibInfo& i) { SetMasks(i, 0xF800, 0, 0x001F); }},
        {"mask past 16 bits", [](DibInfo& i) { SetMasks(i, 0x1F0000, 0x07E0, 0x001F); }},
        {"absurd size",
         [](DibInfo& i) {
             // One row alone would need about 8 GiB, so even the stride does not fit in 32 bits.
             i.header.biBitCount = 32;
             i.header.biWidth = 0x7FFFFFFF;
             i.header.biHeight = 0x7FFFFFFF;
         }},
        {"over 2 GiB",
         [](DibInfo& i) {
             // Here the stride is a harmless 120000 bytes, but 40000 rows make 4,800,000,000. Cut
             // to 32 bits that would be 505,032,704 and look acceptable, so the product needs a
             // wider type.
             i.header.biBitCount = 24;
             i.header.biWidth = 40000;
             i.header.biHeight = -40000;
         }},
    };
    for (const Case& c : cases) {
        DibInfo info = MakeInfo(16, 4, 4);
        c.change(info);
        // Non-null at first, so that the check below shows a refused call sets the caller's
        // pointer to null.
        void* bits = &info;
        EXPECT_EQ(nullptr, Create(info, &bits)) << c.name;
        EXPECT_EQ(nullptr, bits) << c.name;
    }
    // With a valid header the refusals that follow come from the other arguments: the colour
    // usage, a foreign context, a section handle, and finally no header at all.
    DibInfo good = MakeInfo(24, 4, 4);
    void* bits = &good;
    EXPECT_EQ(nullptr, Create(good, &bits, 1 /* DIB_PAL_COLORS */));
    EXPECT_EQ(nullptr, bits);
    int foreign = 0;
    EXPECT_EQ(nullptr, KXCreateDIBSection(reinterpret_cast<HDC>(&foreign),
                                          reinterpret_cast<const BITMAPINFO*>(&good),
                                          DIB_RGB_COLORS, &bits, nullptr, 0));
    EXPECT_EQ(nullptr, KXCreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&good),
                                          DIB_RGB_COLORS, &bits, &foreign, 0));
    EXPECT_EQ(nullptr, KXCreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0));
    // No pointer wanted back: still created.
    HBITMAP bitmap = Create(good, nullptr);
    EXPECT_NE(nullptr, bitmap);
    EXPECT_TRUE(KXDeleteObject(bitmap));
}

TEST(DibSection, ColourTablesAreKeptAndReadBack) {
    // used goes into biClrUsed. Zero means a full table, 2, 16 or 256 entries by depth; a smaller
    // count is kept as given and 300 is cut to 256. At 16 and 24 bits no table is kept, whatever
    // the count says.
    struct Case {
        int bits;
        DWORD used;
        UINT kept;
    } cases[] = {{1, 0, 2},   {1, 1, 1},     {4, 0, 16}, {4, 3, 3}, {8, 0, 256},
                 {8, 17, 17}, {8, 300, 256}, {24, 0, 0}, {16, 4, 0}};
    for (const Case& c : cases) {
        DibInfo info = MakeInfo(c.bits, 4, 4);
        // The three channels follow different formulas, so swapped channels or shifted entries
        // would show up in the comparisons.
        for (int i = 0; i < 256; ++i) info.colors[i] = Quad(BYTE(i), BYTE(i ^ 0x55), BYTE(3 * i));
        info.header.biClrUsed = c.used;
        Section s(info);
        ASSERT_TRUE(s.ok()) << c.bits << " bits";
        // One entry more than the largest table, leaving a guard entry to inspect even when 256
        // are copied.
        RGBQUAD table[257];
        memset(table, 0xEE, sizeof table);
        EXPECT_EQ(c.kept, platform::DibColorTable(s.dc, 0, 257, table)) << c.bits << " bits";
        EXPECT_EQ(0, memcmp(info.colors, table, c.kept * sizeof(RGBQUAD)));
        EXPECT_EQ(0xEE, table[c.kept].rgbBlue);  // nothing past the table
        // Asking for 300 entries with room for 257 works only because the count is cut to the
        // table's size before anything is written.
        EXPECT_EQ(c.kept, platform::DibColorTable(s.bitmap, 0, 300, table));
        if (c.kept >= 3) {
            memset(table, 0, sizeof table);
            // The range is cut at the end of the table: with 17 entries kept, starting at 15 and
            // asking for 5 yields entries 15 and 16.
            EXPECT_EQ(2u, platform::DibColorTable(s.dc, c.kept - 2, 5, table));
            EXPECT_EQ(0, memcmp(&info.colors[c.kept - 2], table, 2 * sizeof(RGBQUAD)));
            EXPECT_EQ(1u, platform::DibColorTable(s.dc, 1, 1, table));
            EXPECT_EQ(0, memcmp(&info.colors[1], table, sizeof(RGBQUAD)));
        }
        // A start equal to the number of entries is already past the last one and gives none.
        EXPECT_EQ(0u, platform::DibColorTable(s.dc, c.kept, 1, table));
        EXPECT_EQ(0u, platform::DibColorTable(s.dc, 0, 1, nullptr));
        // The section reads its pixels through the table it kept.
        if (c.kept > 1) {
            // Puts index 1 into the leftmost pixel, which occupies the highest bits of the byte:
            // the top bit at 1 bit per pixel, the upper half at 4, the whole byte at 8. A
            // one-entry table is skipped because it has no entry 1.
            s.Row(0)[0] = c.bits == 1 ? 0x80 : c.bits == 4 ? 0x10 : 1;
            EXPECT_EQ(RGB(1, 1 ^ 0x55, 3), KXGetPixel(s.dc, 0, 0));
        }
    }
    HDC memory = KXCreateCompatibleDC(nullptr);
    HDC screen = KXGetDC(nullptr);
    RGBQUAD table[2];
    EXPECT_EQ(0u, platform::DibColorTable(memory, 0, 2, table));  // the stock bitmap
    EXPECT_EQ(0u, platform::DibColorTable(screen, 0, 2, table));
    EXPECT_EQ(0u, platform::DibColorTable(static_cast<HDC>(nullptr), 0, 2, table));
    KXReleaseDC(nullptr, screen);
    KXDeleteDC(memory);
}

TEST(DibSection, ObjectQueryNeverWritesPastTheGivenSize) {
    DibInfo info = MakeInfo(8, 3, -2, {Quad(1, 2, 3)});
    void* bits = nullptr;
    HBITMAP bitmap = Create(info, &bits);
    ASSERT_NE(nullptr, bitmap);
    // The answer comes in three steps: the whole DIBSECTION if it fits, otherwise just the BITMAP
    // at its start, otherwise nothing. One byte short of a DIBSECTION still yields a BITMAP, and a
    // negative size yields 0.
    struct Case {
        INT size, result;
    } cases[] = {{0, 0},
                 {4, 0},
                 {INT(sizeof(BITMAP)) - 1, 0},
                 {INT(sizeof(BITMAP)), INT(sizeof(BITMAP))},
                 {INT(sizeof(DIBSECTION)) - 1, INT(sizeof(BITMAP))},
                 {INT(sizeof(DIBSECTION)), INT(sizeof(DIBSECTION))},
                 {INT(sizeof(DIBSECTION)) + 16, INT(sizeof(DIBSECTION))},
                 {-1, 0}};
    for (const Case& c : cases) {
        // The largest size tried is 16 bytes over a DIBSECTION, so 32 spare bytes keep every query
        // within the buffer and leave some beyond it to check.
        BYTE buffer[sizeof(DIBSECTION) + 32];
        memset(buffer, 0xCD, sizeof buffer);
        EXPECT_EQ(c.result, KXGetObjectW(bitmap, c.size, buffer)) << c.size;
        // From the reported size to the end the fill pattern must survive; with a result of 0 that
        // is the entire buffer.
        for (size_t i = size_t(c.result); i < sizeof buffer; ++i) {
            ASSERT_EQ(0xCD, buffer[i]) << "size " << c.size << ", byte " << i;
        }
        if (c.result == INT(sizeof(BITMAP))) {
            BITMAP bm;
            // Copied out because a byte array need not be aligned for a BITMAP.
            memcpy(&bm, buffer, sizeof bm);
            EXPECT_EQ(3, bm.bmWidth);
            EXPECT_EQ(2, bm.bmHeight);
            EXPECT_EQ(8, bm.bmBitsPixel);
            EXPECT_EQ(bits, bm.bmBits);
        }
    }
    EXPECT_EQ(INT(sizeof(DIBSECTION)), KXGetObjectW(bitmap, 0, nullptr));
    EXPECT_TRUE(KXDeleteObject(bitmap));
}

}  // namespace
}  // namespace kx5::test
