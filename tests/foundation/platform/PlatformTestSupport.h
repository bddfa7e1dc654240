// Helpers for the device-model tests: DIB sections in memory contexts, pixel sets.
#ifndef KX5_TESTS_FOUNDATION_PLATFORM_PLATFORMTESTSUPPORT_H
#define KX5_TESTS_FOUNDATION_PLATFORM_PLATFORMTESTSUPPORT_H

#include <string.h>

#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

#include "kx5platform.h"

namespace kx5::test {

// A BITMAPINFO with room for a full colour table (or three bitfield masks).
struct DibInfo {
    BITMAPINFOHEADER header;
    // Follows the header directly, so the address of a DibInfo can be passed where a BITMAPINFO is
    // wanted; 256 entries are enough for the deepest palette, 8 bits.
    RGBQUAD colors[256];
};

// A negative height asks for a top-down bitmap. The list may hold at most 256 colours, the size of
// the table.
inline DibInfo MakeInfo(int bitCount, int width, int height,
                        std::initializer_list<RGBQUAD> colors = {}, DWORD compression = BI_RGB) {
    DibInfo info;
    // Colours not given stay black, and header fields not set below stay 0.
    memset(&info, 0, sizeof info);
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(bitCount);
    info.header.biCompression = compression;
    // With no colours this is 0, which at 1, 4 and 8 bits means a full table, not an empty one.
    info.header.biClrUsed = DWORD(colors.size());
    int i = 0;
    for (const RGBQUAD& c : colors) info.colors[i++] = c;
    return info;
}

// The three masks overlay the first three colour entries as plain DWORDs, in the order red, green,
// blue, so any colours stored there are lost.
inline void SetMasks(DibInfo& info, DWORD red, DWORD green, DWORD blue) {
    info.header.biCompression = BI_BITFIELDS;
    info.header.biClrUsed = 0;
    const DWORD masks[3] = {red, green, blue};
    memcpy(info.colors, masks, sizeof masks);
}

inline RGBQUAD Quad(BYTE r, BYTE g, BYTE b) { return RGBQUAD{b, g, r, 0}; }

// A DIB section selected into its own memory device context; both freed on destruction.
class Section {
  public:
    explicit Section(const DibInfo& info) {
        dc = KXCreateCompatibleDC(nullptr);
        bitmap = KXCreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                    &raw, nullptr, 0);
        // Stays null when either handle is missing; ok() and the destructor both rely on that.
        if (dc && bitmap) previous = KXSelectObject(dc, bitmap);
        width = info.header.biWidth;
        height = info.header.biHeight < 0 ? -info.header.biHeight : info.header.biHeight;
        topDown = info.header.biHeight < 0;
        // Rows are padded to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
        // 3 units, 12 bytes.
        stride = (width * info.header.biBitCount + 31) / 32 * 4;
    }
    Section(int bitCount, int width, int height, std::initializer_list<RGBQUAD> colors = {})
        : Section(MakeInfo(bitCount, width, height, colors)) {}
    ~Section() {
        // The bitmap must leave the context before it can be deleted.
        if (previous) KXSelectObject(dc, previous);
        KXDeleteDC(dc);
        KXDeleteObject(bitmap);
    }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

    bool ok() const { return dc && bitmap && previous && raw; }
    // Counts y from the top for both layouts. A bottom-up bitmap stores its last row first, so
    // with height 3, row 0 starts at 2 * stride.
    BYTE* Row(int y) const {
        return static_cast<BYTE*>(raw) + (topDown ? y : height - 1 - y) * stride;
    }
    void Fill(COLORREF color) const {
        HBRUSH brush = KXCreateSolidBrush(color);
        RECT all = {0, 0, width, height};
        KXFillRect(dc, &all, brush);
        KXDeleteObject(brush);
    }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    void* raw = nullptr;
    int width = 0, height = 0, stride = 0;
    bool topDown = false;
};

using PixelSet = std::set<std::pair<int, int>>;

// The points of an area whose colour differs from `background`.
inline PixelSet PixelsNot(HDC dc, int width, int height, COLORREF background) {
    PixelSet set;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (KXGetPixel(dc, x, y) != background) set.insert({x, y});
        }
    }
    return set;
}

// A 5- or 6-bit channel widened to 8 bits by repeating its top bits.
inline int Widen5(int v) { return v << 3 | v >> 2; }
// Repeating the top bits makes full scale reach 255: 63 gives 252 | 3 = 255, and 32 gives 128 | 2
// = 130.
inline int Widen6(int v) { return v << 2 | v >> 4; }

}  // namespace kx5::test

#endif
