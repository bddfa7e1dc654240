// MaskBits: mask allocation, and the scans for set pixels a word at a time.
#include "region/MaskBits.h"

#include <cstring>

#include "foundation/Memory.h"

namespace kx5 {

namespace {

// The header a mask is made from, with room for the two table entries it implies.
struct MaskInfo {
    BITMAPINFOHEADER header;
    RGBQUAD table[2];
};

inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}

// Eight bytes as a word whose most significant bit is the first pixel.
inline uint64_t LoadPixels(const uint8_t* p) { return __builtin_bswap64(Load64(p)); }

// Whether pixels [x, x + length) of a source row all have the colour of the first, read as
// Bitmap::GetPixel would, and that colour's low 24 bits are non-zero when *set; false for
// sources this does not know how to read at once.
bool UniformSpan(Bitmap* source, int32_t x, int32_t y, int32_t length, bool* set) {
    if (!source->Contains(x, y) || int64_t(x) + length > source->width) return false;
    const uint8_t* row = source->Row(y);
    switch (source->bitsPerPixel) {
        case 1: {
            if (source->header->biClrUsed != 0) return false;
            *set = (row[x >> 3] >> (7 - (x & 7))) & 1;
            return NextMaskBit(*source, y, x, x + length, !*set) == x + length;
        }
        case 24:
        case 32: {
            const int32_t bytes = source->bytesPerPixel;
            const uint8_t* p = row + size_t(x) * bytes;
            *set = (p[0] | p[1] | p[2]) != 0;
            // A row of one colour equals itself shifted by one pixel.
            return memcmp(p, p + bytes, size_t(length - 1) * bytes) == 0;
        }
        default:
            return false;
    }
}

inline int32_t LeadingBit(uint8_t b) { return __builtin_clz(uint32_t(b)) - 24; }
inline int32_t TrailingBit(uint8_t b) { return 7 - __builtin_ctz(uint32_t(b)); }

}  // namespace

void MaskCanvas::CopySpan(int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                          int32_t length, Bitmap* source) {
    // The clipping of Bitmap::CopySpan, then one colour for the whole span.
    if (!ClipCopySpan(&dstX, dstY, &srcX, &length, source)) return;
    bool set = false;
    if (filling && !looked) {
        looked = true;
        if (UniformSpan(source, 0, srcY, source->width, &alikeSet)) {
            alikeSource = source;
            alikeRow = srcY;
        }
    }
    const bool remembered = source == alikeSource && srcY == alikeRow && srcX >= 0 &&
                            int64_t(srcX) + length <= source->width;
    if (remembered) set = alikeSet;
    if (bitsPerPixel != 1 || (!remembered && !UniformSpan(source, srcX, srcY, length, &set))) {
        boxKnown = false;
        Bitmap::CopySpan(dstX, dstY, srcX, srcY, length, source);
        return;
    }
    FillMaskBits(this, dstY, dstX, dstX + length, set);
    if (!set) {
        // Clearing pixels in the box's rows may leave it too large.
        if (dstY >= y0 && dstY <= y1) boxKnown = false;
        return;
    }
    if (dstX < x0) x0 = dstX;
    if (dstX + length - 1 > x1) x1 = dstX + length - 1;
    if (dstY < y0) y0 = dstY;
    if (dstY > y1) y1 = dstY;
}

GpStatus MaskCanvas::FillPolygons(Brush* brush, const FixedPoint* points, const int32_t* counts,
                                  int32_t polygonCount, const IntRect* area,
                                  const int32_t* origin, int32_t roundingMode) {
    // The brush's cache is made before the first span and only read until the fill ends.
    filling = true;
    looked = false;
    alikeSource = nullptr;
    const GpStatus status =
        Bitmap::FillPolygons(brush, points, counts, polygonCount, area, origin, roundingMode);
    filling = false;
    alikeSource = nullptr;
    return status;
}

bool MaskCanvas::SetBox(IntRect* box, bool* known) const {
    *known = boxKnown;
    if (!boxKnown || y0 > y1) return false;
    *box = IntRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    return true;
}

void FillMaskBits(Bitmap* mask, int32_t y, int32_t x0, int32_t x1, bool set) {
    if (x0 >= x1) return;
    uint8_t* row = mask->Row(y);
    const int32_t first = x0 >> 3, last = (x1 - 1) >> 3;
    const uint8_t head = uint8_t(0xFF >> (x0 & 7)), tail = uint8_t(0xFF00 >> (((x1 - 1) & 7) + 1));
    auto put = [&](int32_t i, uint8_t bitsOf) {
        row[i] = set ? uint8_t(row[i] | bitsOf) : uint8_t(row[i] & ~bitsOf);
    };
    if (first == last) {
        put(first, uint8_t(head & tail));
        return;
    }
    put(first, head);
    if (last > first + 1) memset(row + first + 1, set ? 0xFF : 0, size_t(last - first - 1));
    put(last, tail);
}

int32_t NextMaskBit(const Bitmap& mask, int32_t y, int32_t x, int32_t end, bool set) {
    if (x >= end) return end;
    const uint8_t* row = mask.Row(y);
    const uint8_t flip = set ? 0 : 0xFF;
    // The partial first byte, then whole words while they fit in the row, then bytes.
    int32_t i = x >> 3;
    uint8_t b = uint8_t((row[i] ^ flip) & (0xFF >> (x & 7)));
    const int32_t lastByte = (end - 1) >> 3;
    while (b == 0) {
        if (++i > lastByte) return end;
        if (i + 8 <= mask.stride && i + 7 <= lastByte) {
            const uint64_t word = LoadPixels(row + i) ^ (set ? 0 : ~uint64_t(0));
            if (word == 0) {
                i += 7;
                continue;
            }
            const int32_t found = i * 8 + __builtin_clzll(word);
            return found < end ? found : end;
        }
        b = uint8_t(row[i] ^ flip);
    }
    const int32_t found = i * 8 + LeadingBit(b);
    return found < end ? found : end;
}

MaskCanvas* NewMask(int64_t width, int64_t height, bool clear) {
    if (width < 1 || height < 1 || width > kMaxMaskSide || height > kMaxMaskSide) return nullptr;
    MaskInfo info;
    memset(&info, 0, sizeof info);
    info.header.biSize = sizeof info.header;
    info.header.biWidth = int32_t(width);
    info.header.biHeight = int32_t(height);
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    info.header.biCompression = BI_RGB;
    MaskCanvas* mask = New<MaskCanvas>(&info.header);
    if (!mask || mask->lastStatus != Ok || !mask->bits) {
        Delete(mask);
        return nullptr;
    }
    if (clear) memset(mask->bits, 0, size_t(mask->stride) * size_t(mask->height));
    mask->boxKnown = clear;
    return mask;
}

bool MaskSetBox(const Bitmap& mask, IntRect* box, const IntRect* window) {
    const int32_t full = mask.width >> 3;
    int32_t bytes = (mask.width + 7) >> 3, from = 0, rowFrom = 0, rowTo = mask.height;
    if (window) {
        from = window->x > 0 ? window->x : 0;
        if (window->width < bytes) bytes = window->width;
        rowFrom = window->y > 0 ? window->y : 0;
        if (window->height < rowTo) rowTo = window->height;
    }
    const uint8_t tail = uint8_t(0xFF00 >> (mask.width & 7));
    int32_t x0 = mask.width, x1 = -1, y0 = -1, y1 = -1;
    for (int32_t y = rowFrom; y < rowTo; ++y) {
        const uint8_t* row = mask.Row(y);
        auto at = [&](int32_t i) { return i < full ? row[i] : uint8_t(row[i] & tail); };
        // The first set byte, skipping clear words.
        int32_t i = from;
        while (i + 8 <= full && i + 8 <= bytes && Load64(row + i) == 0) i += 8;
        while (i < bytes && at(i) == 0) ++i;
        if (i == bytes) continue;
        // The last set byte, from the end; byte i is set, so the walk stops there at the latest.
        int32_t j = bytes - 1;
        if (at(j) == 0) {
            --j;
            while (j - 7 > i && Load64(row + j - 7) == 0) j -= 8;
            while (at(j) == 0) --j;
        }
        const int32_t first = i * 8 + LeadingBit(at(i)), last = j * 8 + TrailingBit(at(j));
        if (first < x0) x0 = first;
        if (last > x1) x1 = last;
        if (y0 < 0) y0 = y;
        y1 = y;
    }
    if (y0 < 0) return false;
    *box = IntRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    return true;
}

MaskRow FindMaskRow(const Bitmap& mask, int32_t y, int32_t from, int32_t to) {
    const int32_t first = NextMaskBit(mask, y, from, to, true);
    if (first == to) return MaskRow{0, 0, 0, 0, 0};
    const int32_t gapFirst = NextMaskBit(mask, y, first, to, false);
    const int32_t gapEnd = NextMaskBit(mask, y, gapFirst, to, true);
    if (gapEnd == to) return MaskRow{first, gapFirst, 0, 0, 1};
    const int32_t end = NextMaskBit(mask, y, gapEnd, to, false);
    if (end == to || NextMaskBit(mask, y, end, to, true) == to) {
        return MaskRow{first, end, gapFirst, gapEnd, 2};
    }
    // The last set pixel, from the end back a byte at a time.
    const uint8_t* row = mask.Row(y);
    int32_t i = (to - 1) >> 3;
    uint8_t b = uint8_t(row[i] & (0xFF00 >> (((to - 1) & 7) + 1)));
    while (b == 0) b = row[--i];
    return MaskRow{first, i * 8 + 8 - __builtin_ctz(uint32_t(b)), 0, 0, 3};
}

void FindMaskRows(const Bitmap& mask, MaskRow* rows) {
    for (int32_t y = 0; y < mask.height; ++y) rows[y] = FindMaskRow(mask, y, 0, mask.width);
}

bool MaskAllSet(const Bitmap& mask) {
    const int32_t full = mask.width >> 3;
    const uint8_t tail = uint8_t(0xFF00 >> (mask.width & 7));
    for (int32_t y = 0; y < mask.height; ++y) {
        const uint8_t* row = mask.Row(y);
        int32_t i = 0;
        for (; i + 8 <= full; i += 8) {
            if (Load64(row + i) != ~uint64_t(0)) return false;
        }
        for (; i < full; ++i) {
            if (row[i] != 0xFF) return false;
        }
        if (tail && (row[full] & tail) != tail) return false;
    }
    return true;
}

}  // namespace kx5
