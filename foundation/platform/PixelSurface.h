// PixelSurface.h - a view over the pixel memory of a bitmap, a screen or a plotter page.
//
// Every pixel the device model touches goes through a Surface: rows of `stride` bytes,
// bottom-up unless `topDown`, 1, 4, 8, 16, 24 or 32 bits per pixel. A pixel has a raw value
// (Load/Store) and a colour (Decode/Encode, COLORREF 0x00BBGGRR).
//
// Colour conversion, chosen so a 5-6-5 screen round-trips every colour it can show:
//   - a channel of n < 8 bits widens to 8 by bit replication (5 bits: v << 3 | v >> 2,
//     6 bits: v << 2 | v >> 4), so 0 stays 0 and the maximum becomes 255;
//   - an 8-bit channel narrows to n bits by dropping its low 8 - n bits (truncation).
//   Widening then narrowing is the identity, so a colour read from a 5-6-5 pixel, written to
//   a 24-bit pixel and back, gives the same 5-6-5 value.
//   - indexed pixels (1, 4, 8 bits) read through the colour table (an index past the table
//     reads as black); writing one picks the table entry nearest the colour: an exact match
//     first, else the least squared distance in red, green and blue, the lowest index on ties.
//   - 16- and 32-bit pixels use channel masks (contiguous, 1 to 8 bits each); 32-bit writes
//     leave the bits outside the masks zero.
#ifndef KX5_FOUNDATION_PLATFORM_PIXELSURFACE_H
#define KX5_FOUNDATION_PLATFORM_PIXELSURFACE_H

#include <stdint.h>

#include "kx5platform.h"

namespace kx5::platform {

struct Surface {
    BYTE* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;  // bytes per row, a multiple of 4
    uint16_t bitCount = 0;
    bool topDown = false;
    uint8_t shift[3] = {};  // red, green, blue positions for 16 and 32 bits
    uint8_t size[3] = {};   // and their widths
    const RGBQUAD* colors = nullptr;
    uint32_t colorCount = 0;

    bool Contains(int64_t x, int64_t y) const {
        return bits && x >= 0 && y >= 0 && x < width && y < height;
    }
    BYTE* Row(int32_t y) const {
        int32_t row = topDown ? y : height - 1 - y;
        return bits + static_cast<intptr_t>(row) * stride;
    }
    bool Indexed() const { return bitCount <= 8; }

    // Raw pixel values; the point must lie on the surface.
    uint32_t Load(int32_t x, int32_t y) const;
    void Store(int32_t x, int32_t y, uint32_t value) const;

    COLORREF Decode(uint32_t value) const;
    uint32_t Encode(COLORREF color) const;
    COLORREF Quantize(COLORREF color) const { return Decode(Encode(color)); }

    // True when a raw value means the same colour on both surfaces.
    bool SameFormat(const Surface& other) const;
};

// Bytes per row for a width and bit count, padded to 4; 0 when it does not fit 31 bits.
int32_t StrideFor(int64_t width, int bitCount);

// Sets the channel layout of a 16- or 32-bit surface from red, green and blue masks.
// False when a mask is empty, not contiguous, wider than 8 bits, overlaps another or does
// not fit the pixel.
bool SetChannelMasks(Surface& surface, DWORD red, DWORD green, DWORD blue);

// An n-bit channel value widened to 8 bits by bit replication.
inline uint32_t WidenChannel(uint32_t value, int bits) {
    uint32_t wide = value << (8 - bits);
    for (int filled = bits; filled < 8; filled *= 2) wide |= wide >> filled;
    return wide & 0xFF;
}

}  // namespace kx5::platform

#endif
