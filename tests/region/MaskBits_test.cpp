#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "foundation/Memory.h"
#include "region/MaskBits.h"
#include "surfaces/Bitmap.h"

namespace kx5 {
namespace {

BITMAPINFOHEADER Header(int32_t width, int32_t height, int32_t bits, uint32_t colours) {
    BITMAPINFOHEADER h;
    memset(&h, 0, sizeof h);
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = uint16_t(bits);
    h.biCompression = BI_RGB;
    h.biClrUsed = colours;
    return h;
}

// A bitmap of random bytes in one of the formats a brush cache or a mask comes in; rows are
// made of few distinct pixels, so many spans are uniform.
Bitmap* RandomSource(std::mt19937& rng) {
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD table[2];
    } info;
    const int32_t formats[] = {1, 1, 24, 32, 8};
    const int32_t bits = formats[rng() % 5];
    const uint32_t colours = bits == 8 ? 2 : bits == 1 ? (rng() % 3 == 0 ? 2 : 0) : 0;
    info.h = Header(1 + int32_t(rng() % 90), (rng() % 2 ? 1 : -1) * (1 + int32_t(rng() % 3)),
                    bits, colours);
    info.table[0] = RGBQUAD{0, 0, 0, 0};
    info.table[1] = RGBQUAD{uint8_t(rng() % 2 ? 0 : 9), 0, 0, 0};
    Bitmap* b = New<Bitmap>(&info.h, nullptr);
    const uint8_t palette[3] = {0x00, 0xFF, uint8_t(rng())};
    for (int32_t i = 0; i < b->stride * b->height; ++i) {
        b->bits[i] = rng() % 8 ? palette[0] : palette[rng() % 3];
    }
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
        for (int32_t i = 0; i < fast->stride * h; ++i) fast->bits[i] = plain->bits[i] = uint8_t(rng());
        Bitmap* source = RandomSource(rng);
        for (int k = 0; k < 4; ++k) {
            const int32_t dx = int32_t(rng() % (w + 20)) - 10, dy = int32_t(rng() % (h + 2)) - 1;
            const int32_t sx = int32_t(rng() % (source->width + 6)) - 3;
            const int32_t sy = int32_t(rng() % (source->height + 2)) - 1;
            const int32_t length = int32_t(rng() % (w + 10));
            fast->CopySpan(dx, dy, sx, sy, length, source);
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
            const int32_t n = 1 + int32_t(rng() % (rng() % 2 ? 4 : 150));
            FillMaskBits(m, 0, x, x + n < w ? x + n : w, rng() % 2);
            x += n;
        }
        const int32_t a = int32_t(rng() % uint32_t(w + 1)), b = int32_t(rng() % uint32_t(w + 1));
        FillMaskBits(m, 1, a < b ? a : b, a < b ? b : a, true);
        if (rng() % 2) FillMaskBits(m, 1, (a + b) / 2, (a + b) / 2 + int32_t(rng() % 9) / 4, false);
        if (w & 7) m->Row(0)[w >> 3] ^= uint8_t(rng() & (0xFF >> (w & 7)));
        const int32_t from = int32_t(rng() % (w + 1));
        const int32_t end = from + int32_t(rng() % (w - from + 1));
        for (bool set : {false, true}) {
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
            ASSERT_EQ(r.runs, runs > 3 ? 3 : runs) << round;
            ASSERT_EQ(r.first, runs ? ends.front() : 0) << round;
            ASSERT_EQ(r.end, runs ? ends.back() : 0) << round;
            if (runs == 2) {
                ASSERT_EQ(r.gapFirst, ends[1]) << round;
                ASSERT_EQ(r.gapEnd, ends[2]) << round;
            }
        }
        // Through runs and kept-out runs, with and without the rows: together every pixel of
        // [from, to) once, in order, on rows in and past the mask.
        const int32_t to = from + int32_t(rng() % 40) + (end - from);
        const bool outside = rng() % 2;
        for (int32_t y : {0, 1, 2}) {
            std::vector<int> seen(size_t(to), 0);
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
            for (int32_t x = from; x < to; ++x) ASSERT_EQ(seen[size_t(x)], 2) << round;
        }
        Delete(m);
    }
}

}  // namespace
}  // namespace kx5
