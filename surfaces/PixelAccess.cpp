// PixelAccess: single pixels for a caller, by depth.
#include "surfaces/PixelAccess.h"

#include <cstring>

#include "surfaces/Bitmap.h"

namespace kx5 {

namespace {

// One channel of a 16-bit pixel: its mask, the shift to its lowest bit and its largest value.
struct Channel16 {
    // Counts the zero bits below the mask, then takes what remains as the largest value: 0x7E0
    // gives shift 5 and max 63. A zero mask ends the loop at once and leaves max 0.
    explicit Channel16(uint32_t m) : mask(m & 0xFFFF) {
        while (mask && !((mask >> shift) & 1)) ++shift;
        max = mask >> shift;
    }
    uint32_t Widen(uint32_t pixel) const {
        // Adding max / 2 rounds to the nearest: 16 of 31 gives (4080 + 15) / 31 = 132. A channel
        // without mask bits reads as 0 instead of dividing by zero.
        return max ? (((pixel & mask) >> shift) * 255 + max / 2) / max : 0;
    }
    // The reverse of Widen, with 127 as half of 255: 132 gives (4092 + 127) / 255 = 16 again for
    // max 31.
    uint32_t Narrow(uint32_t c8) const { return (((c8 * max + 127) / 255) << shift) & mask; }

    uint32_t mask;
    int shift = 0;
    uint32_t max = 0;
};

// Red, green and blue masks of a 16-bit bitmap.
void Masks16(const Bitmap& bitmap, uint32_t masks[3]) {
    masks[0] = 0x7C00, masks[1] = 0x3E0, masks[2] = 0x1F;
    // The count is checked first because the copy takes three whole table entries.
    if (bitmap.header->biCompression == BI_BITFIELDS && bitmap.ColourCount() >= 3) {
        memcpy(masks, bitmap.ColourTable(), 3 * sizeof(uint32_t));
    }
}

// The header is required too, since Masks16 reads it without a check of its own.
bool Usable(const Bitmap& bitmap, int32_t x, int32_t y) {
    return bitmap.bits && bitmap.header && bitmap.Contains(x, y);
}

}  // namespace

int32_t ReportedPixelFormat(const Bitmap& bitmap) {
    if (bitmap.bitsPerPixel != 16 || !bitmap.header) return bitmap.pixelFormat;
    uint32_t m[3];
    Masks16(bitmap, m);
    // The masks must match in order as well as in value; the same bits with red and blue exchanged
    // report 0.
    if (m[0] == 0x7C00 && m[1] == 0x3E0 && m[2] == 0x1F) return kPixelFormat16bppRGB555;
    if (m[0] == 0xF800 && m[1] == 0x7E0 && m[2] == 0x1F) return kPixelFormat16bppRGB565;
    return 0;
}

GpStatus ReadPixel(Bitmap& bitmap, int32_t x, int32_t y, ARGB* colour) {
    if (!Usable(bitmap, x, y)) return InvalidParameter;
    if (bitmap.bitsPerPixel != 16) return bitmap.GetPixel(x, y, colour);
    uint32_t m[3];
    Masks16(bitmap, m);
    const uint8_t* p = bitmap.Row(y) + ptrdiff_t(x) * 2;
    // Built from single bytes, low one first, so the result does not depend on the host's byte
    // order.
    const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
    *colour = 0xFF000000 | Channel16(m[0]).Widen(v) << 16 | Channel16(m[1]).Widen(v) << 8 |
              Channel16(m[2]).Widen(v);
    return Ok;
}

GpStatus WritePixel(Bitmap& bitmap, int32_t x, int32_t y, ARGB colour) {
    if (!Usable(bitmap, x, y)) return InvalidParameter;
    switch (bitmap.bitsPerPixel) {
        case 1:
        case 24:
        case 32:
            bitmap.SetPixel(x, y, &colour);
            return Ok;
        case 16: {
            uint32_t m[3];
            Masks16(bitmap, m);
            // The alpha of colour is dropped, and bits outside the three masks become 0. With
            // 5-6-5 masks, 0xFFFF0000 gives 31 << 11 = 0xF800, stored as 00 F8.
            const uint32_t v = Channel16(m[0]).Narrow((colour >> 16) & 0xFF) |
                               Channel16(m[1]).Narrow((colour >> 8) & 0xFF) |
                               Channel16(m[2]).Narrow(colour & 0xFF);
            uint8_t* p = bitmap.Row(y) + ptrdiff_t(x) * 2;
            p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
            return Ok;
        }
        default:
            return NotImplemented;
    }
}

}  // namespace kx5
