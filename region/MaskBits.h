// MaskBits: the 1-bit masks of regions, read and written a byte or a word at a time.
//
// A mask is a bottom-up 1-bit Bitmap without colour table (biClrUsed 0), so bit 1 reads as
// 0xFFFFFFFF and bit 0 as 0xFF000000; pixel x of a row is bit 7 - (x mod 8) of byte x / 8.
// Bits past the width in a row's last bytes are padding: every routine here ignores them on
// reading and writes them as 0.
#pragma once

#include "foundation/Fixed.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

// The largest mask side: a mask holds at most 16384 x 16384 pixels (32 MiB). Regions whose
// mask would be larger report OutOfMemory instead of asking for the memory.
constexpr int32_t kMaxMaskSide = 16384;

// A new width x height mask (1 to kMaxMaskSide each), cleared to 0 when clear; null when out
// of memory or out of bounds. Spans copied into it from a uniform source row are written a
// byte at a time (MaskCanvas).
Bitmap* NewMask(int64_t width, int64_t height, bool clear);

// A mask that the fill pipeline paints: a span whose source pixels are all alike (a solid
// brush's cache) sets or clears its pixels at once, any other goes through Bitmap::CopySpan.
// The pixels are those Bitmap::CopySpan writes.
class MaskCanvas : public Bitmap {
public:
    explicit MaskCanvas(const BITMAPINFOHEADER* info) : Bitmap(info, nullptr) {}
    void CopySpan(int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t length,
                  Bitmap* source) override;
};

// Sets (or clears) pixels [x0, x1) of row y, 0 <= x0 <= x1 <= width.
void FillMaskBits(Bitmap* mask, int32_t y, int32_t x0, int32_t x1, bool set);

// The first x in [x, end) whose pixel of row y is set (set true) or clear (set false), else
// end; 0 <= x, end <= the mask's width, 0 <= y < its height. Scans a word at a time.
int32_t NextMaskBit(const Bitmap& mask, int32_t y, int32_t x, int32_t end, bool set);

// Calls visit(x0, x1) for each run of pixels of row y within [from, to) that a clip lets
// through: set mask pixels, and beyond the mask's area (x or y past it) all pixels when
// outside; 0 <= from <= to, y >= 0. With through false, the runs it keeps out instead.
template <class Visit>
void ClipRuns(const Bitmap* mask, bool outside, int32_t y, int32_t from, int32_t to,
              bool through, Visit visit) {
    const int32_t inMask = mask && y < mask->height ? (mask->width < to ? mask->width : to) : 0;
    int32_t x = from;
    while (x < inMask) {
        const int32_t start = NextMaskBit(*mask, y, x, inMask, through);
        if (start == inMask) break;
        const int32_t end = NextMaskBit(*mask, y, start, inMask, !through);
        visit(start, end);
        x = end;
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

// The box of the set pixels; false (box untouched) when none is set.
bool MaskSetBox(const Bitmap& mask, IntRect* box);
// Whether every pixel of the mask is set.
bool MaskAllSet(const Bitmap& mask);

}  // namespace kx5
