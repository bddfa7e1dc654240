// The blend table shared by coverage and alpha blending: table[a][b] is b scaled by a / 255,
// with a / 255 taken as a 16.16 value rounded down and the product rounded down.
#include "surfaces/Bitmap.h"

namespace kx5 {

uint8_t gBlendTable[256][256];

namespace {

bool BuildBlendTable() {
    for (uint64_t a = 0; a < 256; ++a) {
        const uint64_t q = (a << 32) / 0xFF0000;
        for (uint64_t b = 0; b < 256; ++b) gBlendTable[a][b] = uint8_t((b * (q << 16)) >> 32);
    }
    return true;
}

}  // namespace

// Built once, by the first thread to need it; the others wait for it to be complete.
void EnsureBlendTable() {
    static const bool built = BuildBlendTable();
    (void)built;
}

}  // namespace kx5
