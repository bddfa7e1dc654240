// MergeThroughMask: a drawn copy back into its surface through a clip mask.
#include <cstring>

#include "region/MaskBits.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

namespace {

bool Direct(const Bitmap* b) { return b->bits && (b->bitsPerPixel == 24 || b->bitsPerPixel == 32); }

// Pixels [x0, x1) of row y from source to destination, both 24 or 32 bits: what
// SetPixel(GetPixel) writes, byte for byte.
void CopyRun(Bitmap* dst, const Bitmap* src, int32_t y, int32_t x0, int32_t x1) {
    if (x1 <= x0) return;
    const int32_t db = dst->bytesPerPixel, sb = src->bytesPerPixel;
    uint8_t* d = dst->Row(y) + x0 * db;
    const uint8_t* s = src->Row(y) + x0 * sb;
    if (db == sb) {
        memcpy(d, s, size_t(x1 - x0) * db);
        return;
    }
    for (int32_t x = x0; x < x1; ++x, d += db, s += sb) {
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
        if (db == 4) d[3] = 0xFF;
    }
}

}  // namespace

void MergeThroughMask(Bitmap* destination, Bitmap* source, Bitmap* mask, bool outsideCovered) {
    const bool direct = Direct(destination) && Direct(source);
    if (!mask) {
        if (direct) {
            const int32_t w =
                source->width < destination->width ? source->width : destination->width;
            const int32_t h =
                source->height < destination->height ? source->height : destination->height;
            for (int32_t y = 0; y < h; ++y) CopyRun(destination, source, y, 0, w);
            return;
        }
        for (int32_t y = 0; y < source->height; ++y) {
            for (int32_t x = 0; x < source->width; ++x) {
                ARGB c = 0;
                source->GetPixel(x, y, &c);
                destination->SetPixelValue(x, y, c);
            }
        }
        return;
    }
    // What each mask bit means: a 1-bit mask without table reads as white / black.
    bool on[2] = {false, true};
    const bool bitMask = mask->bitsPerPixel == 1 && mask->bits;
    if (bitMask && mask->header->biClrUsed != 0) {
        for (uint32_t i = 0; i < 2; ++i) {
            const RGBQUAD* t = mask->ColourTable();
            on[i] = i < mask->ColourCount() && (t[i].rgbRed | t[i].rgbGreen | t[i].rgbBlue) != 0;
        }
    }
    const bool fast = direct && bitMask && source->width >= destination->width &&
                      source->height >= destination->height;
    for (int32_t y = 0; y < destination->height; ++y) {
        const bool rowInMask = y < mask->height;
        if (fast) {
            // The runs of pixels the mask lets through, found a word at a time, copied at once.
            const int32_t w = destination->width;
            const int32_t inMask = rowInMask ? (mask->width < w ? mask->width : w) : 0;
            if (on[0] && on[1]) {
                CopyRun(destination, source, y, 0, inMask);
            } else if (on[0] || on[1]) {
                MaskRuns(*mask, y, 0, inMask, on[1], [&](int32_t x0, int32_t x1) {
                    CopyRun(destination, source, y, x0, x1);
                });
            }
            if (outsideCovered) CopyRun(destination, source, y, inMask, w);
            continue;
        }
        for (int32_t x = 0; x < destination->width; ++x) {
            ARGB m = 0;
            if (rowInMask && x < mask->width) {
                mask->GetPixel(x, y, &m);
            } else if (outsideCovered) {
                m = 0xFF;
            } else {
                continue;
            }
            if ((m & 0xFFFFFF) == 0 || !source->Contains(x, y)) continue;
            ARGB c = 0;
            source->GetPixel(x, y, &c);
            destination->SetPixel(x, y, &c);
        }
    }
}

}  // namespace kx5
