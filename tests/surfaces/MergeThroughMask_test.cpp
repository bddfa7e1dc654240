/*
 * Checks MergeThroughMask by giving it a destination, a source and an optional mask, then reading
 * the destination back. The small tests fill both bitmaps with flat colours, so each pixel shows
 * whether it was kept or replaced. The last test builds its own expected bitmap from random masks
 * and compares whole buffers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "foundation/platform/PlatformTestSupport.h"
#include "surfaces/Bitmap.h"

namespace kx5 {
namespace {

using test::DibInfo;
using test::MakeInfo;
using test::Quad;

constexpr ARGB kOld = 0xFF111111;  // destination before the merge
constexpr ARGB kNew = 0xFF102030;  // the drawn copy

Bitmap Filled(int bits, int w, int h, ARGB colour) {
    DibInfo info = MakeInfo(bits, w, h);
    Bitmap b(&info.header, nullptr);
    b.Clear(&colour);
    return b;
}

ARGB Get(Bitmap& b, int x, int y) {
    // If GetPixel writes nothing, the result is 0, which equals neither kOld nor kNew, so the
    // comparison fails.
    ARGB out = 0;
    b.GetPixel(x, y, &out);
    return out;
}

// A 4 x 3 mask whose set bits are the diagonal x == y.
Bitmap Diagonal(std::initializer_list<RGBQUAD> table = {}) {
    DibInfo info = MakeInfo(1, 4, 3, table);
    Bitmap mask(&info.header, nullptr);
    // The mask is three rows high, so i stops at 2 and column 3 has no set bit.
    for (int i = 0; i < 3; ++i) mask.SetPixelValue(i, i, 0xFFFFFFFF);
    return mask;
}

TEST(MergeThroughMask, WithoutMaskTakesTheWholeSource) {
    for (int bits : {24, 32}) {
        Bitmap dst = Filled(bits, 6, 4, kOld);
        Bitmap src = Filled(24, 4, 3, kNew);
        // The flag is false, yet the whole source must arrive: with no mask it does not hold
        // pixels back. Destination pixels beyond the 4 x 3 source keep kOld.
        MergeThroughMask(&dst, &src, nullptr, false);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                EXPECT_EQ(Get(dst, x, y), x < 4 && y < 3 ? kNew : kOld) << bits << ":" << x << y;
            }
        }
    }
}

TEST(MergeThroughMask, MaskDecidesPerPixelAndOutsideFlagBeyondIt) {
    struct Case {
        int dstBits, srcBits;
        bool outsideCovered;
    } cases[] = {{24, 24, true}, {24, 24, false}, {32, 24, true}, {24, 32, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.dstBits << "<-" << c.srcBits << " " << c.outsideCovered);
        Bitmap dst = Filled(c.dstBits, 7, 5, kOld);
        Bitmap src = Filled(c.srcBits, 7, 5, kNew);
        Bitmap mask = Diagonal();
        MergeThroughMask(&dst, &src, &mask, c.outsideCovered);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                const bool inMask = x < 4 && y < 3;
                // The bitmaps are 7 x 5 and the mask 4 x 3. Pixel (1, 1) is taken and (2, 1) kept
                // in either case, while (5, 1) lies past the mask and follows outsideCovered.
                const bool take = inMask ? x == y : c.outsideCovered;
                EXPECT_EQ(Get(dst, x, y), take ? kNew : kOld) << x << "," << y;
            }
        }
    }
}

TEST(MergeThroughMask, MaskWithATableReadsItsEntries) {
    // Entry 0 white, entry 1 black: the clear bits let the copy through.
    Bitmap mask = Diagonal({Quad(0xFF, 0xFF, 0xFF), Quad(0, 0, 0)});
    Bitmap dst = Filled(24, 4, 3, kOld);
    Bitmap src = Filled(24, 4, 3, kNew);
    MergeThroughMask(&dst, &src, &mask, false);
    for (int y = 0; y < 3; ++y) {
        // The diagonal bits are set and so select entry 1, black, which keeps kOld: the reverse of
        // the mask without a table.
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Get(dst, x, y), x == y ? kOld : kNew);
    }
}

TEST(MergeThroughMask, OneBitDestination) {
    Bitmap dst = Filled(1, 4, 3, 0xFF000000);
    // One bit per pixel has room for two colours only, so this test uses black and white instead
    // of kOld and kNew.
    Bitmap src = Filled(24, 4, 3, 0xFFFFFFFF);
    Bitmap mask = Diagonal();
    MergeThroughMask(&dst, &src, &mask, false);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(Get(dst, x, y), x == y ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
        }
    }
}

TEST(MergeThroughMask, RunsAreTheMasksPixelsOnRandomMasks) {
    // Against the merge pixel by pixel: every mask pixel read through GetPixel, a table or none.
    std::mt19937 rng(3);
    for (int round = 0; round < 2000; ++round) {
        const int bits = rng() % 2 ? 24 : 32;
        const int w = 1 + int(rng() % 150), h = 1 + int(rng() % 4);
        // The mask can be smaller or larger than the destination either way, so rounds cover both
        // clipped masks and pixels outside them.
        const int mw = 1 + int(rng() % 170), mh = 1 + int(rng() % 5);
        const bool outside = rng() % 2;
        std::initializer_list<RGBQUAD> none = {};
        std::initializer_list<RGBQUAD> swapped = {Quad(0xFF, 0xFF, 0xFF), Quad(0, 0, 0)};
        // Neither entry is black, so with this table clear and set bits alike let the source
        // through.
        std::initializer_list<RGBQUAD> both = {Quad(0, 9, 0), Quad(0xFF, 0xFF, 0xFF)};
        const int table = int(rng() % 4);
        DibInfo maskInfo = MakeInfo(1, mw, mh, table == 1 ? swapped : table == 2 ? both : none);
        Bitmap mask(&maskInfo.header, nullptr);
        for (int i = 0; i < mask.stride * mh; ++i) {
            // About a third of the bytes are random, a third 0xFF and a third 0, which mixes long
            // runs with runs that break inside a byte.
            mask.bits[i] = rng() % 3 == 0 ? uint8_t(rng()) : rng() % 2 ? 0xFF : 0;
        }
        Bitmap dst = Filled(bits, w, h, kOld), expect = Filled(bits, w, h, kOld);
        // The source is never smaller than the destination, so the reference copy below stays
        // inside its rows; the extra columns can make the strides differ.
        DibInfo srcInfo = MakeInfo(bits, w + int(rng() % 3), h + int(rng() % 2));
        Bitmap src(&srcInfo.header, nullptr);
        for (int i = 0; i < src.stride * src.height; ++i) src.bits[i] = uint8_t(rng());
        MergeThroughMask(&dst, &src, &mask, outside);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The alpha byte is cut off first, since opaque black, 0xFF000000, would otherwise
                // count as letting the source through.
                const bool in = x < mw && y < mh ? (Get(mask, x, y) & 0xFFFFFF) != 0 : outside;
                if (!in) continue;
                const int n = bits / 8;
                memcpy(expect.Row(y) + x * n, src.Row(y) + x * n, size_t(n));
            }
        }
        // Comparing full strides also catches writes past the last pixel of a row. The assertion
        // stops at the first bad round and prints its number.
        ASSERT_EQ(memcmp(dst.bits, expect.bits, size_t(dst.stride) * h), 0) << round;
    }
}

}  // namespace
}  // namespace kx5
