// KXBitBlt: exact colour conversion, colour tables, row order, clipping, overlap.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/platform/PixelSurface.h"
#include "kx5platform.h"
#include "tests/foundation/platform/PlatformTestSupport.h"

namespace kx5::test {
namespace {

TEST(BlockTransfer, EveryFiveSixFiveColourSurvivesTheScreenAndBack) {
    // 256 by 256 pixels give each of the 65536 values of a 16-bit pixel exactly one place.
    ASSERT_TRUE(KXCreateDisplay(256, 256, 16, 96));
    Section source(24, 256, 256), back(24, 256, 256);
    ASSERT_TRUE(source.ok() && back.ok());
    // Pixel (x, y) holds 5-6-5 value v = 256 y + x, widened to 8 bits a channel.
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            int v = y * 256 + x;
            // Pixels of 24 bits lie in memory as blue, green, red, so the low five bits of v go
            // into the first byte.
            BYTE* p = source.Row(y) + 3 * x;
            p[0] = BYTE(Widen5(v & 31));
            p[1] = BYTE(Widen6(v >> 5 & 63));
            p[2] = BYTE(Widen5(v >> 11));
        }
    }
    HDC screen = KXGetDC(nullptr);
    ASSERT_TRUE(KXBitBlt(screen, 0, 0, 256, 256, source.dc, 0, 0, SRCCOPY));
    ASSERT_TRUE(KXBitBlt(back.dc, 0, 0, 256, 256, screen, 0, 0, SRCCOPY));
    for (int y = 0; y < 256; ++y) {
        ASSERT_EQ(0, memcmp(source.Row(y), back.Row(y), 3 * 256)) << "row " << y;
    }
    // The screen holds the 5-6-5 value itself: reading it gives the widened colour.
    for (int v : {0x0000, 0xFFFF, 0xF800, 0x07E0, 0x001F, 0x1234, 0x8421}) {
        COLORREF expected = RGB(Widen5(v >> 11), Widen6(v >> 5 & 63), Widen5(v & 31));
        // Undoes v = 256 y + x: 0x1234 was stored at column 0x34 of row 0x12.
        EXPECT_EQ(expected, KXGetPixel(screen, v % 256, v / 256)) << std::hex << v;
    }
    KXReleaseDC(nullptr, screen);
}

TEST(BlockTransfer, EightBitChannelsNarrowByTruncation) {
    ASSERT_TRUE(KXCreateDisplay(8, 1, 16, 96));
    // The low bits are dropped going in, and the top bits are repeated to fill the channel coming
    // back. 0x56 keeps 10 of its five-bit range and returns as 0x52; 0x80 returns as 0x84 from
    // five bits but as 0x82 from green's six.
    struct Case {
        COLORREF in, out;
    } cases[] = {
        {RGB(0x07, 0x03, 0x07), RGB(0, 0, 0)},
        {RGB(0x08, 0x04, 0x08), RGB(0x08, 0x04, 0x08)},
        {RGB(0xFF, 0xFF, 0xFF), RGB(0xFF, 0xFF, 0xFF)},
        {RGB(0xF8, 0xFC, 0xF8), RGB(0xFF, 0xFF, 0xFF)},
        {RGB(0xF7, 0xFB, 0xF7), RGB(0xF7, 0xFB, 0xF7)},
        {RGB(0x80, 0x80, 0x80), RGB(0x84, 0x82, 0x84)},
        {RGB(0x12, 0x34, 0x56), RGB(0x10, 0x34, 0x52)},
    };
    // One column per case. The display above is 8 wide, so it must grow if the table gets longer
    // than that.
    const int n = int(sizeof cases / sizeof cases[0]);
    Section source(24, n, 1), back(24, n, 1);
    for (int i = 0; i < n; ++i) KXSetPixel(source.dc, i, 0, cases[i].in);
    HDC screen = KXGetDC(nullptr);
    ASSERT_TRUE(KXBitBlt(screen, 0, 0, n, 1, source.dc, 0, 0, SRCCOPY));
    ASSERT_TRUE(KXBitBlt(back.dc, 0, 0, n, 1, screen, 0, 0, SRCCOPY));
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(cases[i].out, KXGetPixel(back.dc, i, 0)) << "case " << i;
    }
    KXReleaseDC(nullptr, screen);
}

TEST(BlockTransfer, IndexedSourcesGoThroughTheirColourTables) {
    const RGBQUAD red = Quad(200, 10, 20), blue = Quad(5, 6, 250);
    Section mono(1, 10, 3, {red, blue});
    ASSERT_TRUE(mono.ok());
    // Row 0: 1010000011, row 1: all ones, row 2: all zeros (MSB first in each byte).
    mono.Row(0)[0] = 0xA0;
    // Ten pixels need two bytes; only the top two bits of the second belong to the row.
    mono.Row(0)[1] = 0xC0;
    mono.Row(1)[0] = 0xFF;
    // Row 2 is never written, so its expected zeros rely on the section's memory starting out
    // cleared.
    mono.Row(1)[1] = 0xC0;

    DibInfo info = MakeInfo(8, 16, 16);
    info.header.biClrUsed = 0;  // a full table of 256
    // The three channels run differently, blue wrapping at 256, so swapped channels or a shifted
    // index would show in the comparison below.
    for (int i = 0; i < 256; ++i) info.colors[i] = Quad(BYTE(i), BYTE(255 - i), BYTE(i * 7));
    Section gray(info);
    ASSERT_TRUE(gray.ok());
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) gray.Row(y)[x] = BYTE(y * 16 + x);
    }

    Section nibble(4, 5, 1, {Quad(1, 2, 3), Quad(4, 5, 6), Quad(7, 8, 9)});
    ASSERT_TRUE(nibble.ok());
    nibble.Row(0)[0] = 0x01;  // indices 0, 1, 2, 0, 1
    nibble.Row(0)[1] = 0x20;
    nibble.Row(0)[2] = 0x10;

    Section out(24, 16, 16);
    ASSERT_TRUE(out.ok());
    ASSERT_TRUE(KXBitBlt(out.dc, 0, 0, 10, 3, mono.dc, 0, 0, SRCCOPY));
    const char* rows[] = {"1010000011", "1111111111", "0000000000"};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 10; ++x) {
            COLORREF expected = rows[y][x] == '1' ? RGB(5, 6, 250) : RGB(200, 10, 20);
            EXPECT_EQ(expected, KXGetPixel(out.dc, x, y)) << x << "," << y;
        }
    }
    ASSERT_TRUE(KXBitBlt(out.dc, 0, 0, 16, 16, gray.dc, 0, 0, SRCCOPY));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            int i = y * 16 + x;
            const BYTE* p = out.Row(y) + 3 * x;
            // Read straight from memory, where red is the third byte of a pixel and blue the
            // first.
            EXPECT_EQ(i, p[2]);
            EXPECT_EQ(255 - i, p[1]);
            EXPECT_EQ(BYTE(i * 7), p[0]);
        }
    }
    ASSERT_TRUE(KXBitBlt(out.dc, 0, 0, 5, 1, nibble.dc, 0, 0, SRCCOPY));
    const COLORREF expected[] = {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), RGB(1, 2, 3),
                                 RGB(4, 5, 6)};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(expected[x], KXGetPixel(out.dc, x, 0));
}

TEST(BlockTransfer, IndexedDestinationTakesTheNearestEntry) {
    Section source(24, 6, 1);
    // Entries 3 and 4 are the same colour, and the lower index must win.
    Section indexed(4, 6, 1,
                    {Quad(0, 0, 0), Quad(255, 255, 255), Quad(255, 0, 0), Quad(200, 0, 0),
                     Quad(200, 0, 0), Quad(0, 128, 0)});
    ASSERT_TRUE(source.ok() && indexed.ok());
    // RGB(60, 60, 60) is a close call: its channel differences add up to 180 from black and 188
    // from Quad(0, 128, 0). RGB(210, 0, 0) is 10 from entry 3 and 45 from entry 2.
    struct Case {
        COLORREF colour;
        int index;
    } cases[] = {{RGB(210, 0, 0), 3},     {RGB(250, 0, 0), 2}, {RGB(60, 60, 60), 0},
                 {RGB(200, 200, 200), 1}, {RGB(200, 0, 0), 3}, {RGB(10, 120, 5), 5}};
    for (int i = 0; i < 6; ++i) KXSetPixel(source.dc, i, 0, cases[i].colour);
    ASSERT_TRUE(KXBitBlt(indexed.dc, 0, 0, 6, 1, source.dc, 0, 0, SRCCOPY));
    for (int i = 0; i < 6; ++i) {
        // Two pixels share a byte, the even column in the high four bits.
        int index = (indexed.Row(0)[i / 2] >> (i % 2 ? 0 : 4)) & 15;
        EXPECT_EQ(cases[i].index, index) << "case " << i;
    }
}

TEST(BlockTransfer, TopDownAndBottomUpSectionsBlitAlike) {
    for (int bits : {1, 8, 16, 24, 32}) {
        DibInfo up = MakeInfo(bits, 7, 5, {Quad(0, 0, 0), Quad(255, 255, 255)});
        // Above 8 bits the pixels hold colours themselves, so the two table entries must not be
        // counted.
        if (bits > 8) up.header.biClrUsed = 0;
        DibInfo down = up;
        // A negative height marks the rows as stored from the top down.
        down.header.biHeight = -5;
        Section a(up), b(down), outA(24, 7, 5), outB(24, 7, 5);
        ASSERT_TRUE(a.ok() && b.ok() && outA.ok() && outB.ok());
        ASSERT_NE(a.Row(0), a.raw);  // bottom-up: the first row is last in memory
        ASSERT_EQ(b.Row(0), b.raw);
        for (int y = 0; y < 5; ++y) {
            // Row(y) counts from the top of the image in both sections, so the two hold the same
            // picture although their rows lie in opposite order in memory.
            for (int i = 0; i < a.stride; ++i) a.Row(y)[i] = b.Row(y)[i] = BYTE(y * 37 + i * 11);
        }
        ASSERT_TRUE(KXBitBlt(outA.dc, 0, 0, 7, 5, a.dc, 0, 0, SRCCOPY));
        ASSERT_TRUE(KXBitBlt(outB.dc, 0, 0, 7, 5, b.dc, 0, 0, SRCCOPY));
        for (int y = 0; y < 5; ++y) {
            EXPECT_EQ(0, memcmp(outA.Row(y), outB.Row(y), 3 * 7)) << bits << " bits, row " << y;
            for (int x = 0; x < 7; ++x) {
                EXPECT_EQ(KXGetPixel(a.dc, x, y), KXGetPixel(outA.dc, x, y));
            }
        }
    }
}

// A source whose pixel (x, y) is RGB(10 x + 1, 10 y + 1, 7); sentinel elsewhere.
COLORREF SourceColour(int x, int y) { return RGB(10 * x + 1, 10 * y + 1, 7); }
// Source colours always have a blue of 7, so this colour can only be a destination pixel the copy
// left alone.
constexpr COLORREF kSentinel = RGB(0, 0, 255);

TEST(BlockTransfer, ClipsToBothSurfaces) {
    // The rows shift the copy over each edge of either surface, or leave nothing to copy. The
    // extreme ones would overflow 32-bit sums: 3 + 2147483647 does not fit in an int.
    struct Case {
        int x, y, w, h, sx, sy;
    } cases[] = {
        {0, 0, 8, 6, 0, 0},
        {2, 1, 3, 2, 4, 3},
        {-3, -2, 8, 6, 0, 0},
        {0, 0, 8, 6, -3, -2},
        {5, 4, 10, 10, 0, 0},
        {0, 0, 10, 10, 5, 3},
        {-2, 3, 20, 20, -1, -4},
        {6, 0, 4, 4, -2, 0},
        {0, 0, 8, 6, 8, 0},
        {-100, 0, 8, 6, 0, 0},
        {1, 1, 0, 5, 0, 0},
        {1, 1, 5, -2, 0, 0},
        {-2147483647, -2147483647, 2147483647, 2147483647, 0, 0},
        {3, 2, 2147483647, 2147483647, -2147483647, 0},
    };
    Section source(24, 8, 6), dest(24, 8, 6);
    ASSERT_TRUE(source.ok() && dest.ok());
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) KXSetPixel(source.dc, x, y, SourceColour(x, y));
    }
    for (const Case& c : cases) {
        dest.Fill(kSentinel);
        // True is expected even when no pixel is copied, as with a source starting at column 8, a
        // width of 0 or a height of -2.
        ASSERT_TRUE(KXBitBlt(dest.dc, c.x, c.y, c.w, c.h, source.dc, c.sx, c.sy, SRCCOPY));
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Maps a destination pixel back to its source in 64 bits, since subtracting
                // -2147483647 from an int column would overflow. For the blit to -3,-2 pixel (0,
                // 0) comes from source (3, 2), and columns from 5 and rows from 4 on keep the
                // sentinel.
                int64_t sx = int64_t(x) - c.x + c.sx, sy = int64_t(y) - c.y + c.sy;
                bool inside = x >= c.x && x - int64_t(c.x) < c.w && y >= c.y &&
                              y - int64_t(c.y) < c.h && sx >= 0 && sx < 8 && sy >= 0 && sy < 6;
                COLORREF expected = inside ? SourceColour(int(sx), int(sy)) : kSentinel;
                ASSERT_EQ(expected, KXGetPixel(dest.dc, x, y))
                    << "blit " << c.x << "," << c.y << " " << c.w << "x" << c.h << " from " << c.sx
                    << "," << c.sy << " at " << x << "," << y;
            }
        }
    }
}

TEST(BlockTransfer, OverlappingCopyWithinOneSurface) {
    // The offsets need different copying orders. Moving right by one within a row, a plain
    // left-to-right copy would read pixels it had just written; moving down by one, the same
    // happens with rows. At 4 bits an odd shift also moves pixels between the halves of a byte.
    struct Case {
        int x, y, sx, sy;
    } cases[] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {2, 1, 0, 2}, {-1, 2, 0, 0}};
    for (int bits : {4, 16, 24}) {
        DibInfo info = MakeInfo(bits, 8, 6);
        if (bits == 4) {
            info.header.biClrUsed = 0;
            // Sixteen different colours, so comparing colours below is as strict as comparing the
            // indices.
            for (int i = 0; i < 16; ++i) info.colors[i] = Quad(BYTE(i * 16), 0, BYTE(i));
        }
        Section s(info);
        ASSERT_TRUE(s.ok());
        for (const Case& c : cases) {
            for (int y = 0; y < s.height; ++y) {
                for (int i = 0; i < s.stride; ++i) s.Row(y)[i] = BYTE(y * 31 + i * 17 + 3);
            }
            // The colours are taken before the blit because source and destination are one
            // surface: the result must look as if the source had been copied aside first.
            COLORREF before[6][8];
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 8; ++x) before[y][x] = KXGetPixel(s.dc, x, y);
            }
            ASSERT_TRUE(KXBitBlt(s.dc, c.x, c.y, 6, 4, s.dc, c.sx, c.sy, SRCCOPY));
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 8; ++x) {
                    int sx = x - c.x + c.sx, sy = y - c.y + c.sy;
                    // Source pixels outside the surface leave their destination unchanged, and so
                    // does the part of the copy that falls left of column 0 in the last case.
                    bool moved = x >= c.x && x < c.x + 6 && y >= c.y && y < c.y + 4 && sx >= 0 &&
                                 sx < 8 && sy >= 0 && sy < 6;
                    ASSERT_EQ(moved ? before[sy][sx] : before[y][x], KXGetPixel(s.dc, x, y))
                        << bits << " bits, case " << c.x << "," << c.y << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(BlockTransfer, OnlySourceCopyBetweenRasterContexts) {
    Section a(24, 4, 4), b(24, 4, 4);
    HDC plotter = KXCreatePlotterDC(4, 4);
    ASSERT_TRUE(a.ok() && b.ok() && plotter);
    EXPECT_TRUE(KXBitBlt(a.dc, 0, 0, 4, 4, b.dc, 0, 0, SRCCOPY));
    // Codes that need no source, such as BLACKNESS, are refused like the rest, and so is 0.
    const DWORD otherRops[] = {0x00EE0086u /* SRCPAINT */, 0x00000042u /* BLACKNESS */,
                               0x00F00021u /* PATCOPY */, 0};
    for (DWORD rop : otherRops) EXPECT_FALSE(KXBitBlt(a.dc, 0, 0, 4, 4, b.dc, 0, 0, rop));
    // A plotter context is refused at either end, even with SRCCOPY.
    EXPECT_FALSE(KXBitBlt(plotter, 0, 0, 4, 4, a.dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(KXBitBlt(a.dc, 0, 0, 4, 4, plotter, 0, 0, SRCCOPY));
    EXPECT_FALSE(KXBitBlt(a.dc, 0, 0, 4, 4, nullptr, 0, 0, SRCCOPY));
    EXPECT_TRUE(KXDeleteDC(plotter));
}

TEST(BlockTransfer, DeviceColourFormatsConvertExactly) {
    // 16-bit 5-5-5 and 5-6-5 bitfields, 32-bit: a value read, converted to 24 bits and
    // written back is unchanged.
    struct Case {
        int bits;
        DWORD r, g, b;
    } cases[] = {{16, 0x7C00, 0x03E0, 0x001F},
                 {16, 0xF800, 0x07E0, 0x001F},
                 {32, 0xFF0000, 0xFF00, 0xFF},
                 {32, 0x0000FF, 0xFF00, 0xFF0000}};
    for (const Case& c : cases) {
        DibInfo info = MakeInfo(c.bits, 64, 4);
        SetMasks(info, c.r, c.g, c.b);
        Section s(info), wide(24, 64, 4), back(info);
        ASSERT_TRUE(s.ok() && wide.ok() && back.ok());
        DWORD all = c.r | c.g | c.b;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 64; ++x) {
                // The multiplication scatters the pixel numbers over the whole word. The mask then
                // clears bits outside the channels, such as bit 15 in 5-5-5, which the 24-bit copy
                // has no place for and which would make the final comparison fail.
                uint32_t v = (uint32_t(y * 64 + x) * 2654435761u) & all;
                // Copies the low bytes of v, two for 16-bit pixels and four for 32-bit ones, which
                // relies on little-endian order.
                memcpy(s.Row(y) + x * c.bits / 8, &v, size_t(c.bits / 8));
            }
        }
        ASSERT_TRUE(KXBitBlt(wide.dc, 0, 0, 64, 4, s.dc, 0, 0, SRCCOPY));
        ASSERT_TRUE(KXBitBlt(back.dc, 0, 0, 64, 4, wide.dc, 0, 0, SRCCOPY));
        for (int y = 0; y < 4; ++y) EXPECT_EQ(0, memcmp(s.Row(y), back.Row(y), 64 * c.bits / 8));
    }
}

}  // namespace
}  // namespace kx5::test
