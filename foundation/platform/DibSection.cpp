// DibSection.cpp - DIB sections: bitmaps whose zeroed pixel memory the caller reads and writes.
//
// Accepted: DIB_RGB_COLORS, no file-mapping section, a header of 40 to 124 bytes, one plane,
// width > 0, height != 0 (negative: top-down), and
//   - 1, 4, 8 bits, BI_RGB, with biClrUsed colours (2^bits when 0, at most 2^bits);
//   - 16 bits, BI_RGB (5-5-5) or BI_BITFIELDS with masks following the 40-byte header;
//   - 24 bits, BI_RGB;
//   - 32 bits, BI_RGB (8-8-8) or BI_BITFIELDS.
// Bitfield masks must be contiguous runs of 1 to 8 bits (5-6-5, 5-5-5, 8-8-8 and the like).
// The kept header has biSize 40 and biSizeImage filled in; the masks in use are reported in
// dsBitfields for 16 and 32 bits.
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "foundation/platform/DeviceObjects.h"

namespace kx5::platform {
namespace {

constexpr int64_t kMaxPixelBytes = INT32_MAX;

bool SetUp(BitmapObject& b, const BITMAPINFO* info) {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const BYTE* after = reinterpret_cast<const BYTE*>(info) + h.biSize;
    if (h.biSize < 40 || h.biSize > 124 || h.biPlanes != 1 || h.biWidth <= 0) return false;
    if (h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
    Surface& s = b.surface;
    s.bitCount = h.biBitCount;
    s.width = h.biWidth;
    s.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    s.topDown = h.biHeight < 0;
    s.stride = StrideFor(s.width, s.bitCount);
    switch (h.biBitCount) {
        case 1:
        case 4:
        case 8: {
            if (h.biCompression != BI_RGB) return false;
            uint32_t most = 1u << h.biBitCount;
            s.colorCount = h.biClrUsed ? std::min<uint32_t>(h.biClrUsed, most) : most;
            memcpy(b.colors, after, s.colorCount * sizeof(RGBQUAD));
            s.colors = b.colors;
            break;
        }
        case 16:
        case 32: {
            DWORD m[3] = {0x7C00, 0x03E0, 0x001F};
            if (h.biBitCount == 32) m[0] = 0xFF0000, m[1] = 0x00FF00, m[2] = 0x0000FF;
            if (h.biCompression == BI_BITFIELDS) {
                // Masks follow a 40-byte header and sit at the same offset in larger ones.
                memcpy(m, reinterpret_cast<const BYTE*>(info) + 40, sizeof m);
            } else if (h.biCompression != BI_RGB) {
                return false;
            }
            if (!SetChannelMasks(s, m[0], m[1], m[2])) return false;
            memcpy(b.masks, m, sizeof m);
            break;
        }
        case 24:
            if (h.biCompression != BI_RGB) return false;
            break;
        default:
            return false;
    }
    if (s.stride == 0 || int64_t(s.stride) * s.height > kMaxPixelBytes) return false;
    b.header = h;
    b.header.biSize = sizeof(BITMAPINFOHEADER);
    b.header.biSizeImage = DWORD(s.stride) * DWORD(s.height);
    return true;
}

const BitmapObject* SectionOf(const void* handle) {
    const BitmapObject* bitmap = Find<BitmapObject>(handle);
    return bitmap && bitmap->dib ? bitmap : nullptr;
}

}  // namespace

UINT DibColorTable(HBITMAP handle, UINT start, UINT count, RGBQUAD* colors) {
    const BitmapObject* bitmap = SectionOf(handle);
    if (!bitmap || !colors || !bitmap->surface.Indexed()) return 0;
    uint32_t available = bitmap->surface.colorCount;
    if (start >= available) return 0;
    UINT copied = std::min<UINT>(count, available - start);
    memcpy(colors, bitmap->colors + start, copied * sizeof(RGBQUAD));
    return copied;
}

UINT DibColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors) {
    const DcObject* dc = Find<DcObject>(hdc);
    if (!dc || dc->type != DcType::Memory) return 0;
    return DibColorTable(static_cast<HBITMAP>(dc->bitmap->handle), start, count, colors);
}

}  // namespace kx5::platform

using namespace kx5::platform;

extern "C" HBITMAP KXCreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits,
                                      HANDLE section, DWORD offset) {
    (void)offset;
    if (bits) *bits = nullptr;
    if ((hdc && !Find<DcObject>(hdc)) || !info || usage != DIB_RGB_COLORS || section) {
        return nullptr;
    }
    auto* bitmap = new (std::nothrow) BitmapObject;
    if (!bitmap) return nullptr;
    bitmap->dib = true;
    if (!SetUp(*bitmap, info)) {
        delete bitmap;
        return nullptr;
    }
    Surface& s = bitmap->surface;
    s.bits = static_cast<BYTE*>(calloc(size_t(s.stride) * size_t(s.height), 1));
    if (!s.bits || !Register(bitmap)) {
        free(s.bits);
        delete bitmap;
        return nullptr;
    }
    if (bits) *bits = s.bits;
    return static_cast<HBITMAP>(bitmap->handle);
}
