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

inline int32_t LeadingBit(uint8_t b) { return __builtin_clz(uint32_t(b)) - 24; }
inline int32_t TrailingBit(uint8_t b) { return 7 - __builtin_ctz(uint32_t(b)); }

}  // namespace

Bitmap* NewMask(int64_t width, int64_t height, bool clear) {
    if (width < 1 || height < 1 || width > kMaxMaskSide || height > kMaxMaskSide) return nullptr;
    MaskInfo info;
    memset(&info, 0, sizeof info);
    info.header.biSize = sizeof info.header;
    info.header.biWidth = int32_t(width);
    info.header.biHeight = int32_t(height);
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    info.header.biCompression = BI_RGB;
    Bitmap* mask = New<Bitmap>(&info.header, nullptr);
    if (!mask || mask->lastStatus != Ok || !mask->bits) {
        Delete(mask);
        return nullptr;
    }
    if (clear) memset(mask->bits, 0, size_t(mask->stride) * size_t(mask->height));
    return mask;
}

bool MaskSetBox(const Bitmap& mask, IntRect* box) {
    const int32_t full = mask.width >> 3, bytes = (mask.width + 7) >> 3;
    const uint8_t tail = uint8_t(0xFF00 >> (mask.width & 7));
    int32_t x0 = mask.width, x1 = -1, y0 = -1, y1 = -1;
    for (int32_t y = 0; y < mask.height; ++y) {
        const uint8_t* row = mask.Row(y);
        auto at = [&](int32_t i) { return i < full ? row[i] : uint8_t(row[i] & tail); };
        // The first set byte, skipping clear words.
        int32_t i = 0;
        while (i + 8 <= full && Load64(row + i) == 0) i += 8;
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
