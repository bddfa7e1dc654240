// ImageSampling: reading an image at a source position by interpolation mode, and compositing
// a sampled colour onto a surface by its alpha.
#pragma once

#include "foundation/Fixed.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

struct FilterWeights;

// Blends c onto the surface pixel (x, y) by c's alpha: opaque colours are stored as they are,
// others as (d * (255 - a) + c * a) / 255 per channel with the destination's alpha.
void CompositePixel(Bitmap* surface, int32_t x, int32_t y, ARGB c);

// v mirrored into [0, n - 1] (n >= 1): -v for negative v, 2(n - 1) - v above, repeated.
inline int32_t Reflect(int64_t v, int32_t n) {
    if (n <= 1) return 0;
    const int64_t period = 2 * int64_t(n - 1);
    int64_t r = (v < 0 ? -v : v) % period;
    return int32_t(r <= n - 1 ? r : period - r);
}

// The radius and steps a mode filters with; radius 0 for nearest-neighbour modes.
void FilterForMode(int32_t mode, Fixed stepX, Fixed stepY, int32_t* radius, Fixed* fx,
                   Fixed* fy);

// One sample at (sx, sy) by the mode. Nearest leaves *c unchanged outside the image.
// OutOfMemory when a weight table cannot be built.
GpStatus SampleImage(Bitmap* image, Fixed sx, Fixed sy, int32_t mode, Fixed stepX, Fixed stepY,
                     ARGB* c);

// The separable sinc sample of radius k; taps beyond the image are reflected into it.
GpStatus FilteredSample(Bitmap* image, Fixed sx, Fixed sy, int32_t k, Fixed stepX, Fixed stepY,
                        ARGB* c);

// Adds count vertical taps (weights wy, source rows rows) of the horizontal taps wx at source
// column colBase (FixedFloor(sx) + wx.start) to the alpha, red, green, blue totals.
void AccumulateTaps(const Bitmap& image, const FilterWeights& wx, int64_t colBase,
                    const Fixed* wy, int32_t count, const uint8_t* const* rows, int64_t* total);
// A total rounded and clamped to 0 ... 255.
inline ARGB PackChannel(int64_t total) {
    const int32_t v = FixedRound(total);
    return ARGB(v < 0 ? 0 : v > 255 ? 255 : v);
}
// The alpha, red, green and blue totals as an ARGB value.
inline ARGB PackTotals(const int64_t* total) {
    return PackChannel(total[0]) << 24 | PackChannel(total[1]) << 16 |
           PackChannel(total[2]) << 8 | PackChannel(total[3]);
}

// Pixel x of a source row (row as Bitmap::Row gives it) for depths 1, 4, 8, 24 and 32.
inline ARGB ReadPixel(const Bitmap& image, const uint8_t* row, int32_t x) {
    switch (image.bitsPerPixel) {
        case 32: {
            const uint8_t* p = row + x * 4;
            return ARGB(p[0]) | ARGB(p[1]) << 8 | ARGB(p[2]) << 16 | ARGB(p[3]) << 24;
        }
        case 24: {
            const uint8_t* p = row + x * 3;
            return 0xFF000000 | ARGB(p[2]) << 16 | ARGB(p[1]) << 8 | p[0];
        }
        case 8:
        case 4:
        case 1: {
            uint32_t index;
            if (image.bitsPerPixel == 8) {
                index = row[x];
            } else if (image.bitsPerPixel == 4) {
                index = (x & 1) ? row[x >> 1] & 0xF : row[x >> 1] >> 4;
            } else {
                index = (row[x >> 3] >> (7 - (x & 7))) & 1;
                if (image.header->biClrUsed == 0) return index ? 0xFFFFFFFF : 0xFF000000;
            }
            if (index >= image.ColourCount()) return 0;
            const RGBQUAD& q = image.ColourTable()[index];
            return ARGB(q.rgbReserved) << 24 | ARGB(q.rgbRed) << 16 | ARGB(q.rgbGreen) << 8 |
                   q.rgbBlue;
        }
    }
    return 0;
}

// ReadPixel for S bytes per pixel (3 or 4), or any depth (0).
template <int S>
inline ARGB ReadAs(const Bitmap& image, const uint8_t* row, int32_t x) {
    if constexpr (S == 3) {
        const uint8_t* p = row + ptrdiff_t(x) * 3;
        return 0xFF000000 | ARGB(p[2]) << 16 | ARGB(p[1]) << 8 | p[0];
    } else if constexpr (S == 4) {
        const uint8_t* p = row + ptrdiff_t(x) * 4;
        return ARGB(p[0]) | ARGB(p[1]) << 8 | ARGB(p[2]) << 16 | ARGB(p[3]) << 24;
    } else {
        return ReadPixel(image, row, x);
    }
}

// CompositePixel on the pixel at p of a surface of D bytes per pixel (3 or 4).
template <int D>
inline void CompositeAs(uint8_t* p, ARGB c) {
    const uint32_t a = c >> 24;
    if (a == 255) {
        p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
        if constexpr (D == 4) p[3] = uint8_t(c >> 24);
        return;
    }
    if (a == 0) return;
    for (int i = 0; i < 3; ++i) {
        const uint32_t s = (c >> (8 * i)) & 0xFF;
        p[i] = uint8_t((p[i] * (255 - a) + s * a) / 255);
    }
}

// Whether two bitmaps' pixel memories overlap: drawing one onto the other then reads pixels
// the draw has written, and only the per-pixel order gives the defined result.
inline bool SharePixels(const Bitmap& a, const Bitmap& b) {
    const uint8_t* a1 = a.bits + size_t(a.stride) * size_t(a.height);
    const uint8_t* b1 = b.bits + size_t(b.stride) * size_t(b.height);
    return a.bits < b1 && b.bits < a1;
}

// Whether an image has pixels the sampler reads (1, 4, 8, 24 or 32 bits).
inline bool Drawable(const Bitmap& image) {
    const int32_t b = image.bitsPerPixel;
    return image.bits && image.width > 0 && image.height > 0 &&
           (b == 1 || b == 4 || b == 8 || b == 24 || b == 32);
}

}  // namespace kx5
