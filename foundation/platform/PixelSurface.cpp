// PixelSurface.cpp - raw pixel access and colour conversion for every surface format.
#include "foundation/platform/PixelSurface.h"

#include <string.h>

namespace kx5::platform {

// Multi-byte pixels are assembled lowest byte first, so the result does not depend on the byte
// order of the host. Bit counts outside the six cases read as 0.
uint32_t Surface::Load(int32_t x, int32_t y) const {
    const BYTE* row = Row(y);
    switch (bitCount) {
        case 1:
            // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
            return (row[x >> 3] >> (7 - (x & 7))) & 1u;
        case 4:
            return (x & 1) ? row[x >> 1] & 0x0Fu : row[x >> 1] >> 4;
        case 8:
            return row[x];
        case 16:
            return row[2 * x] | static_cast<uint32_t>(row[2 * x + 1]) << 8;
        case 24: {
            const BYTE* p = row + 3 * x;
            return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
        }
        case 32: {
            const BYTE* p = row + 4 * x;
            return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                   static_cast<uint32_t>(p[3]) << 24;
        }
    }
    return 0;
}

void Surface::Store(int32_t x, int32_t y, uint32_t value) const {
    BYTE* row = Row(y);
    switch (bitCount) {
        case 1: {
            BYTE bit = static_cast<BYTE>(0x80u >> (x & 7));
            row[x >> 3] = (value & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
            break;
        }
        case 4: {
            BYTE& b = row[x >> 1];
            // An even x owns the high nibble and an odd x the low one; the mask keeps the
            // neighbour sharing the byte.
            b = (x & 1) ? ((b & 0xF0) | (value & 0x0F)) : ((b & 0x0F) | (value & 0x0F) << 4);
            break;
        }
        case 8:
            row[x] = static_cast<BYTE>(value);
            break;
        case 16:
            row[2 * x] = static_cast<BYTE>(value);
            row[2 * x + 1] = static_cast<BYTE>(value >> 8);
            break;
        case 24:
        case 32: {
            BYTE* p = row + (bitCount / 8) * x;
            p[0] = static_cast<BYTE>(value);
            p[1] = static_cast<BYTE>(value >> 8);
            p[2] = static_cast<BYTE>(value >> 16);
            if (bitCount == 32) p[3] = static_cast<BYTE>(value >> 24);
            break;
        }
    }
}

COLORREF Surface::Decode(uint32_t value) const {
    if (Indexed()) {
        if (value >= colorCount) return 0;
        const RGBQUAD& q = colors[value];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    if (bitCount == 24) return RGB(value >> 16, value >> 8, value);
    uint32_t c[3];
    for (int i = 0; i < 3; ++i) {
        // In 5-6-5, 0xF800 has red shift 11 and size 5: the field is 31, which widens to 255.
        c[i] = WidenChannel((value >> shift[i]) & ((1u << size[i]) - 1), size[i]);
    }
    return RGB(c[0], c[1], c[2]);
}

uint32_t Surface::Encode(COLORREF color) const {
    uint32_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    if (Indexed()) {
        // The strict comparison below keeps the lowest index on ties, and a distance of 0 ends the
        // loop early. An empty table yields 0.
        uint32_t best = 0, bestDistance = UINT32_MAX;
        for (uint32_t i = 0; i < colorCount && bestDistance != 0; ++i) {
            int dr = int(colors[i].rgbRed) - int(r);
            int dg = int(colors[i].rgbGreen) - int(g);
            int db = int(colors[i].rgbBlue) - int(b);
            uint32_t distance = uint32_t(dr * dr + dg * dg + db * db);
            if (distance < bestDistance) best = i, bestDistance = distance;
        }
        return best;
    }
    if (bitCount == 24) return r << 16 | g << 8 | b;
    uint32_t c[3] = {r, g, b}, value = 0;
    // Needs sizes of 1 to 8. Red 0x84 with size 5 and shift 11 becomes 16, then 0x8000.
    for (int i = 0; i < 3; ++i) value |= (c[i] >> (8 - size[i])) << shift[i];
    return value;
}

bool Surface::SameFormat(const Surface& other) const {
    if (bitCount != other.bitCount) return false;
    if (Indexed()) {
        // The shared-pointer test spares comparing a table with itself. Otherwise whole entries
        // are compared, so a difference in the reserved byte also counts.
        return colorCount == other.colorCount &&
               (colors == other.colors ||
                memcmp(colors, other.colors, colorCount * sizeof(RGBQUAD)) == 0);
    }
    if (bitCount == 24) return true;
    return memcmp(shift, other.shift, sizeof shift) == 0 &&
           memcmp(size, other.size, sizeof size) == 0;
}

int32_t StrideFor(int64_t width, int bitCount) {
    if (width <= 0 || bitCount <= 0) return 0;
    // Rounds the bits up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, so 8 words or
    // 32 bytes. The 64-bit arithmetic lets the range check see the full result.
    int64_t stride = (width * bitCount + 31) / 32 * 4;
    return stride > INT32_MAX ? 0 : static_cast<int32_t>(stride);
}

// Masks are checked and stored one by one, so a false return can leave the earlier channels
// already changed.
bool SetChannelMasks(Surface& surface, DWORD red, DWORD green, DWORD blue) {
    const DWORD masks[3] = {red, green, blue};
    // Computed in 64 bits because shifting a 32-bit one by 32 is undefined.
    uint64_t limit = (uint64_t(1) << surface.bitCount) - 1;
    if (red & green || red & blue || green & blue) return false;
    for (int i = 0; i < 3; ++i) {
        DWORD m = masks[i];
        if (m == 0 || m > limit) return false;
        int low = __builtin_ctz(m);
        DWORD run = m >> low;
        // A contiguous run plus one is a single higher bit: 0x07E0 gives run 0x3F, and 0x3F & 0x40
        // is 0. A run of 5 gives 5 & 6 = 4 and is refused.
        if ((run & (run + 1)) != 0) return false;  // not contiguous
        int bits = __builtin_popcount(m);
        if (bits > 8) return false;
        surface.shift[i] = static_cast<uint8_t>(low);
        surface.size[i] = static_cast<uint8_t>(bits);
    }
    return true;
}

}  // namespace kx5::platform
