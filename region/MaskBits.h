// MaskBits: the 1-bit masks of regions, read and written a byte or a word at a time.
//
// A mask is a bottom-up 1-bit Bitmap without colour table (biClrUsed 0), so bit 1 reads as
// 0xFFFFFFFF and bit 0 as 0xFF000000; pixel x of a row is bit 7 - (x mod 8) of byte x / 8.
// Bits past the width in a row's last bytes are padding: every routine here ignores them on
// reading and writes them as 0.
#pragma once

#include <cstring>

#include "foundation/Fixed.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

// The largest mask side: a mask holds at most 16384 x 16384 pixels (32 MiB). Regions whose
// mask would be larger report OutOfMemory instead of asking for the memory. The fuzz build
// lowers it, so that one call stays far within the fuzzer's time limit under the sanitizers.
#ifndef KX5_MAX_MASK_SIDE
#define KX5_MAX_MASK_SIDE 16384
#endif
constexpr int32_t kMaxMaskSide = KX5_MAX_MASK_SIDE;

// A new width x height mask (1 to kMaxMaskSide each), cleared to 0 when clear; null when out
// of memory or out of bounds. Spans copied into it from a uniform source row are written a
// byte at a time (MaskCanvas).
class MaskCanvas;
MaskCanvas* NewMask(int64_t width, int64_t height, bool clear);

// A mask that the fill pipeline paints: a span whose source pixels are all alike (a solid
// brush's cache) sets or clears its pixels at once, any other goes through Bitmap::CopySpan.
// The pixels are those Bitmap::CopySpan writes. Made clear, it also keeps the box of what it
// sets while every span is set at once.
class MaskCanvas : public Bitmap {
public:
    explicit MaskCanvas(const BITMAPINFOHEADER* info) : Bitmap(info, nullptr) {}
    void CopySpan(int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t length,
                  Bitmap* source) override;
    // A fill's spans copy from one brush cache, unchanged while the fill lasts: a source row
    // found alike from end to end is remembered for the fill.
    GpStatus FillPolygons(Brush* brush, const FixedPoint* points, const int32_t* counts,
                          int32_t polygonCount, const IntRect* area, const int32_t* origin,
                          int32_t roundingMode) override;
    // The box of the pixels its spans have set, when it was made clear and every span so far
    // was set or cleared at once (*known): true with the box, false (box untouched) when none
    // is set. Pixels written other than by spans are not seen.
    bool SetBox(IntRect* box, bool* known) const;

    bool boxKnown = false;  // made clear, and every span so far written at once

private:
    // During a fill: whether the first span's source row was looked at from end to end, and
    // the row it found all of one colour, if any.
    bool filling = false, looked = false;
    const Bitmap* alikeSource = nullptr;
    int32_t alikeRow = 0;
    bool alikeSet = false;
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
};

// Sets (or clears) pixels [x0, x1) of row y, 0 <= x0 <= x1 <= width.
void FillMaskBits(Bitmap* mask, int32_t y, int32_t x0, int32_t x1, bool set);

// The first x in [x, end) whose pixel of row y is set (set true) or clear (set false), else
// end; 0 <= x, end <= the mask's width, 0 <= y < its height. Scans a word at a time.
int32_t NextMaskBit(const Bitmap& mask, int32_t y, int32_t x, int32_t end, bool set);

// Pixels [64 k, 64 k + 64) of a mask row as a word, the first pixel its most significant bit;
// bytes past the row's stride read as 0.
inline uint64_t MaskWord(const Bitmap& mask, const uint8_t* row, int32_t k) {
    const int32_t at = k * 8;
    uint64_t word = 0;
    if (at + 8 <= mask.stride) {
        memcpy(&word, row + at, 8);
        return __builtin_bswap64(word);
    }
    for (int32_t i = 0; i < 8; ++i) word = word << 8 | (at + i < mask.stride ? row[at + i] : 0);
    return word;
}

// Where a mask row has its set pixels: all of them lie in columns [first, end). runs says how:
// 0 none (first == end == 0), 1 every pixel of [first, end), 2 the two runs [first, gapFirst)
// and [gapEnd, end), 3 more runs than two (found by looking into the row).
struct MaskRow {
    int32_t first, end, gapFirst, gapEnd;
    int32_t runs;
};
void FindMaskRows(const Bitmap& mask, MaskRow* rows);
// The same for row y, when its set pixels all lie in [from, to) (0 <= from <= to <= width).
MaskRow FindMaskRow(const Bitmap& mask, int32_t y, int32_t from, int32_t to);

// Calls visit(x0, x1) for each run of pixels of [from, to) of a mask row whose pixels are set
// (set true) or clear; 0 <= from <= to <= the mask's width, 0 <= y < its height. Runs come in
// order, each as long as it goes.
template <class Visit>
void MaskRuns(const Bitmap& mask, int32_t y, int32_t from, int32_t to, bool set, Visit visit) {
    if (from >= to) return;
    const uint8_t* row = mask.Row(y);
    const uint64_t flip = set ? 0 : ~uint64_t(0);
    const int32_t last = (to - 1) >> 6, whole = mask.stride / 8;
    int32_t start = -1;  // the open run's first pixel
    for (int32_t k = from >> 6; k <= last; ++k) {
        // Whole words that go on as the last one ended are skipped without looking into them
        // (the last word of the range is looked into, for its end).
        const uint64_t same = (start >= 0) == set ? ~uint64_t(0) : 0;
        uint64_t raw;
        while (k < last && k < whole && (memcpy(&raw, row + k * 8, 8), raw == same)) ++k;
        const int32_t base = k * 64;
        // The pixels of the run's kind, within [from, to).
        uint64_t v = MaskWord(mask, row, k) ^ flip;
        if (base < from) v &= ~uint64_t(0) >> (from - base);
        if (to - base < 64) v &= ~(~uint64_t(0) >> (to - base));
        for (int32_t at = 0; at < 64;) {
            const uint64_t rest = (start >= 0 ? ~v : v) & (~uint64_t(0) >> at);
            if (rest == 0) break;
            at = __builtin_clzll(rest);
            if (start >= 0) {
                visit(start, base + at);
                start = -1;
            } else {
                start = base + at;
            }
        }
    }
    if (start >= 0) visit(start, to);
}

// Calls visit(x0, x1) for each run of pixels of row y within [from, to) that a clip lets
// through: set mask pixels, and beyond the mask's area (x or y past it) all pixels when
// outside; 0 <= from <= to, y >= 0. With through false, the runs it keeps out instead. Runs
// come in order; one that reaches the mask's edge may go on in a second one beyond it. rows,
// when given, are the mask's (FindMaskRows), and spare the look into its rows.
template <class Visit>
void ClipRuns(const Bitmap* mask, const MaskRow* rows, bool outside, int32_t y, int32_t from,
              int32_t to, bool through, Visit visit) {
    const int32_t inMask = mask && y < mask->height ? (mask->width < to ? mask->width : to) : 0;
    if (from < inMask) {
        if (rows && through) {
            const MaskRow& r = rows[y];
            auto part = [&](int32_t x0, int32_t x1) {
                const int32_t lo = from > x0 ? from : x0, hi = inMask < x1 ? inMask : x1;
                if (lo < hi) visit(lo, hi);
            };
            if (r.runs == 1) {
                part(r.first, r.end);
            } else if (r.runs == 2) {
                part(r.first, r.gapFirst);
                part(r.gapEnd, r.end);
            } else if (r.runs == 3) {
                const int32_t lo = from > r.first ? from : r.first;
                const int32_t hi = inMask < r.end ? inMask : r.end;
                MaskRuns(*mask, y, lo, hi, true, visit);
            }
        } else {
            MaskRuns(*mask, y, from, inMask, through, visit);
        }
    }
    const int32_t beyond = inMask > from ? inMask : from;
    if (outside == through && beyond < to) visit(beyond, to);
}

inline bool MaskBit(const Bitmap* mask, int32_t x, int32_t y) {
    if (!mask || !mask->Contains(x, y)) return false;
    return (mask->Row(y)[x >> 3] >> (7 - (x & 7))) & 1;
}

inline void SetMaskBit(Bitmap* mask, int32_t x, int32_t y) {
    mask->Row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
}

// Byte i of row y with padding bits cleared; 0 outside the mask.
inline uint8_t MaskByte(const Bitmap* mask, int32_t y, int32_t i) {
    if (!mask || y < 0 || y >= mask->height || i < 0) return 0;
    const int32_t full = mask->width >> 3;
    if (i < full) return mask->Row(y)[i];
    if (i > full || (mask->width & 7) == 0) return 0;
    return mask->Row(y)[i] & uint8_t(0xFF00 >> (mask->width & 7));
}

// The box of the set pixels; false (box untouched) when none is set. window, when given,
// holds every set pixel: bytes [x, width) of rows [y, height) (right and bottom exclusive).
bool MaskSetBox(const Bitmap& mask, IntRect* box, const IntRect* window = nullptr);
// Whether every pixel of the mask is set.
bool MaskAllSet(const Bitmap& mask);

}  // namespace kx5
