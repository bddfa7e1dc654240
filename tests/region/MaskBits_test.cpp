/*
 * Checks the one-bit mask code against slower references on random input. Canvas copies and
 * polygon fills run beside the general bitmap versions from equal starting bytes, and the two
 * buffers must then match byte for byte. Bit scans, row summaries and clip runs are compared with
 * answers found pixel by pixel through MaskBit. The seeds are fixed, so a failing round number
 * comes back on the next run; adding or dropping a call to rng() changes all the data after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "brushes/HatchBrush.h"
#include "brushes/SolidBrush.h"
#include "foundation/Memory.h"
#include "raster/RasterTestSupport.h"
#include "region/MaskBits.h"
#include "surfaces/Bitmap.h"

namespace kx5 {
namespace {

// The shift is done on an unsigned value because shifting a negative one left is undefined before
// C++20. The cast back keeps the sign: -1 becomes -2^32.
constexpr Fixed I(int64_t v) { return Fixed(uint64_t(v) << 32); }

using test::Header;

// A bitmap of random bytes in one of the formats a brush cache or a mask comes in; rows are
// made of few distinct pixels, so many spans are uniform.
Bitmap* RandomSource(std::mt19937& rng) {
    // The colour table must follow the header directly in memory, since the bitmap is given just
    // the header's address.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD table[2];
    } info;
    // One-bit sources are listed twice, so they come up in two rounds of five.
    const int32_t formats[] = {1, 1, 24, 32, 8};
    const int32_t bits = formats[rng() % 5];
    // An 8-bit source has two table entries. A 1-bit source has two in one case of three and
    // otherwise states 0; the deeper formats have no table.
    const uint32_t colours = bits == 8 ? 2 : bits == 1 ? (rng() % 3 == 0 ? 2 : 0) : 0;
    // The sign of the height picks bottom-up or top-down rows, with one to three rows either way.
    info.h = Header(1 + int32_t(rng() % 90), (rng() % 2 ? 1 : -1) * (1 + int32_t(rng() % 3)),
                    bits, colours);
    info.table[0] = RGBQUAD{0, 0, 0, 0};
    info.table[1] = RGBQUAD{uint8_t(rng() % 2 ? 0 : 9), 0, 0, 0};
    Bitmap* b = New<Bitmap>(&info.h, nullptr);
    const uint8_t palette[3] = {0x00, 0xFF, uint8_t(rng())};
    for (int32_t i = 0; i < b->stride * b->height; ++i) {
        // Seven bytes in eight are 0 and the eighth is drawn from three values, so about one byte
        // in twelve breaks a uniform stretch.
        b->bits[i] = rng() % 8 ? palette[0] : palette[rng() % 3];
    }
    // Half of the sources are overwritten with a single value, to reach the case where a whole
    // span is uniform.
    if (rng() % 2) memset(b->bits, rng() % 2 ? 0xFF : 0, size_t(b->stride) * b->height);
    return b;
}

TEST(MaskBits, CanvasSpansWriteWhatTheGeneralCopyWrites) {
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        const int32_t w = 1 + int32_t(rng() % 200), h = 1 + int32_t(rng() % 3);
        Bitmap* fast = NewMask(w, h, true);
        Bitmap* plain = NewMask(w, h, true);
        ASSERT_NE(fast, nullptr);
        // Both masks start from the same random bytes, padding included, so the final comparison
        // also catches a write past the last pixel of a row.
        for (int32_t i = 0; i < fast->stride * h; ++i) fast->bits[i] = plain->bits[i] = uint8_t(rng());
        Bitmap* source = RandomSource(rng);
        for (int k = 0; k < 4; ++k) {
            // Targets run from 10 pixels left of the mask to 9 past its right edge, and from one
            // row above to one row below. With the source offsets and length below, spans get
            // clipped on each side of both bitmaps.
            const int32_t dx = int32_t(rng() % (w + 20)) - 10, dy = int32_t(rng() % (h + 2)) - 1;
            const int32_t sx = int32_t(rng() % (source->width + 6)) - 3;
            const int32_t sy = int32_t(rng() % (source->height + 2)) - 1;
            const int32_t length = int32_t(rng() % (w + 10));
            fast->CopySpan(dx, dy, sx, sy, length, source);
            // Naming the base class switches off virtual dispatch, so the general copy runs on the
            // same kind of object and serves as the reference.
            plain->Bitmap::CopySpan(dx, dy, sx, sy, length, source);
        }
        ASSERT_EQ(memcmp(fast->bits, plain->bits, size_t(fast->stride) * h), 0) << round;
        Delete(fast), Delete(plain), Delete(source);
    }
}

TEST(MaskBits, RunsAndScansAgreeWithThePixels) {
    std::mt19937 rng(11);
    for (int round = 0; round < 3000; ++round) {
        const int32_t w = 1 + int32_t(rng() % 300);
        Bitmap* m = NewMask(w, 2, true);
        // Long runs of either value with single pixels between, padding bits random; row 1
        // is one or two runs or none.
        for (int32_t x = 0; x < w;) {
            // Runs are 1 to 4 pixels or up to 150 long, so some lie within one byte and others
            // cross many.
            const int32_t n = 1 + int32_t(rng() % (rng() % 2 ? 4 : 150));
            FillMaskBits(m, 0, x, x + n < w ? x + n : w, rng() % 2);
            x += n;
        }
        const int32_t a = int32_t(rng() % uint32_t(w + 1)), b = int32_t(rng() % uint32_t(w + 1));
        FillMaskBits(m, 1, a < b ? a : b, a < b ? b : a, true);
        // In half the rounds a gap of 0, 1 or 2 pixels is cleared at the middle of row 1, which
        // can split its run in two.
        if (rng() % 2) FillMaskBits(m, 1, (a + b) / 2, (a + b) / 2 + int32_t(rng() % 9) / 4, false);
        // Flips padding bits alone: at w = 11, w & 7 is 3 and the mask 0xFF >> 3 is 0x1F, the five
        // low bits after the last three pixels. Scans must not take them for pixels.
        if (w & 7) m->Row(0)[w >> 3] ^= uint8_t(rng() & (0xFF >> (w & 7)));
        const int32_t from = int32_t(rng() % (w + 1));
        const int32_t end = from + int32_t(rng() % (w - from + 1));
        for (bool set : {false, true}) {
            // The reference walks one pixel at a time. If no pixel has the wanted value, the
            // answer is end, and an empty range gives from.
            int32_t expect = from;
            while (expect < end && MaskBit(m, expect, 0) != set) ++expect;
            ASSERT_EQ(NextMaskBit(*m, 0, from, end, set), expect) << round;
        }
        // Where the row has its set pixels.
        MaskRow rows[2];
        FindMaskRows(*m, rows);
        for (int32_t y = 0; y < 2; ++y) {
            std::vector<int32_t> ends;  // of every run, in order
            for (int32_t x = 0; x < w; ++x) {
                const bool in = MaskBit(m, x, y);
                if (in && (x == 0 || !MaskBit(m, x - 1, y))) ends.push_back(x);
                if (in && (x + 1 == w || !MaskBit(m, x + 1, y))) ends.push_back(x + 1);
            }
            const MaskRow& r = rows[y];
            const int32_t runs = int32_t(ends.size() / 2);
            // The count stops at 3, which stands for three or more runs. first and end still span
            // all of them, and both are 0 for a row without set pixels.
            ASSERT_EQ(r.runs, runs > 3 ? 3 : runs) << round;
            ASSERT_EQ(r.first, runs ? ends.front() : 0) << round;
            ASSERT_EQ(r.end, runs ? ends.back() : 0) << round;
            // The gap is stated for exactly two runs. Runs [3, 8) and [10, 20) give the ends 3, 8,
            // 10, 20, so the gap is [8, 10).
            if (runs == 2) {
                ASSERT_EQ(r.gapFirst, ends[1]) << round;
                ASSERT_EQ(r.gapEnd, ends[2]) << round;
            }
        }
        // Through runs and kept-out runs, with and without the rows: together every pixel of
        // [from, to) once, in order, on rows in and past the mask.
        const int32_t to = from + int32_t(rng() % 40) + (end - from);
        const bool outside = rng() % 2;
        // Row 2 lies below the two-row mask, so the outside flag alone decides it.
        for (int32_t y : {0, 1, 2}) {
            std::vector<int> seen(size_t(to), 0);
            // Bit 0 of pass chooses through or kept-out runs; bit 1 chooses whether the row
            // summaries are handed over or left null.
            for (int pass = 0; pass < 4; ++pass) {
                const bool through = pass & 1;
                const MaskRow* known = pass & 2 ? rows : nullptr;
                int32_t last = -1;
                ClipRuns(m, known, outside, y, from, to, through, [&](int32_t a, int32_t b) {
                    ASSERT_LT(a, b);
                    ASSERT_GE(a, last);  // a run at the mask's edge may go on beyond it
                    last = b;
                    for (int32_t x = a; x < b; ++x) {
                        const bool in = x < w && y < 2 ? MaskBit(m, x, y) : outside;
                        ASSERT_EQ(in, through) << round << " x " << x;
                        ++seen[size_t(x)];
                    }
                });
            }
            // Each pixel belongs to either the through or the kept-out runs, so it is met once
            // without the summaries and once with them: twice in all.
            for (int32_t x = from; x < to; ++x) ASSERT_EQ(seen[size_t(x)], 2) << round;
        }
        Delete(m);
    }
}

TEST(MaskBits, CanvasFillsEqualFillsIntoAPlainMaskAndKnowTheirBox) {
    // Polygons filled into a canvas and into a plain 1-bit bitmap with brushes whose caches
    // are 1-bit or 24-bit, wider than the fill or not, one colour or two, or hatched.
    std::mt19937 rng(17);
    for (int round = 0; round < 1500; ++round) {
        const int32_t w = 1 + int32_t(rng() % 120), h = 1 + int32_t(rng() % 40);
        // One canvas in four starts with random bits. Its box cannot be known from the fills
        // alone, which is checked at the end.
        const bool clear = rng() % 4 != 0;
        MaskCanvas* canvas = NewMask(w, h, clear);
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD table[2];
        } info;
        info.h = Header(w, h, 1, 0);
        Bitmap plain(&info.h, nullptr);
        for (int32_t i = 0; i < canvas->stride * h; ++i) {
            plain.bits[i] = canvas->bits[i] = clear ? 0 : uint8_t(rng());
        }
        const ARGB colours[] = {0xFFFFFFFF, 0xFF000000, 0xFF000001};
        SolidBrush brush(colours[rng() % 3]);
        if (rng() % 2) {
            // A 24-bit cache of another colour first, as wide as a fill of its surface.
            BITMAPINFOHEADER h24 = Header(int32_t(rng() % 200) + 1, 1, 24, 0);
            Bitmap other(&h24, nullptr);
            const IntRect all{0, 0, other.width, 1};
            const FixedPoint square[4] = {{0, 0}, {I(other.width), 0}, {I(other.width), I(1)},
                                          {0, I(1)}};
            const int32_t four = 4;
            ASSERT_EQ(other.FillPolygons(&brush, square, &four, 1, &all, nullptr, 0), Ok);
            brush.color = colours[rng() % 3];
        }
        for (int k = 0; k < 3; ++k) {
            FixedPoint p[5];
            for (FixedPoint& q : p) {
                // The whole part is shifted up and 32 random bits become the fraction, so corners
                // fall between pixels and up to 10 columns or 5 rows outside the mask.
                q = FixedPoint{Fixed((int64_t(rng() % uint32_t(w + 20)) - 10) << 32 | rng()),
                               Fixed((int64_t(rng() % uint32_t(h + 10)) - 5) << 32 | rng())};
            }
            const int32_t five = 5;
            const IntRect area{-10, -5, w + 20, h + 10};
            // Now and then a hatch, whose cache rows are not all alike.
            HatchBrush hatch(int32_t(rng() % 53), colours[rng() % 3], colours[rng() % 3]);
            Brush* use = rng() % 4 ? static_cast<Brush*>(&brush) : &hatch;
            ASSERT_EQ(canvas->FillPolygons(use, p, &five, 1, &area, nullptr, 0), Ok);
            ASSERT_EQ(plain.FillPolygons(use, p, &five, 1, &area, nullptr, 0), Ok);
            // The colour changes between fills, so a brush that went on using its old cache would
            // show up in one of the buffers.
            if (rng() % 3 == 0) brush.color = colours[rng() % 3];
        }
        ASSERT_EQ(memcmp(canvas->bits, plain.bits, size_t(canvas->stride) * h), 0) << round;
        IntRect box{0, 0, 0, 0}, searched{0, 0, 0, 0};
        bool known = false;
        // The canvas may decline to know its box. If it does know, it must have started clear and
        // must agree with a search of the bits; with nothing set, the box itself is not compared.
        const bool any = canvas->SetBox(&box, &known);
        if (known) {
            ASSERT_TRUE(clear);
            ASSERT_EQ(any, MaskSetBox(*canvas, &searched)) << round;
            if (any) {
                ASSERT_EQ(box.x, searched.x) << round;
                ASSERT_EQ(box.y, searched.y) << round;
                ASSERT_EQ(box.width, searched.width) << round;
                ASSERT_EQ(box.height, searched.height) << round;
            }
        }
        Delete(canvas);
    }
}

}  // namespace
}  // namespace kx5
