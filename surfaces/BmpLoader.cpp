// BmpLoader: checks a BMP file's layout, then builds the bitmap from a 40-byte header copy.
#include "surfaces/BmpLoader.h"

#include <cstring>

#include "foundation/Memory.h"
#include "surfaces/Bitmap.h"
#include "surfaces/PngCodec.h"

namespace kx5 {

namespace {

constexpr uint64_t kFileHeaderBytes = 14;
constexpr uint64_t kInfoBytes = sizeof(BITMAPINFOHEADER);
constexpr uint32_t kMaxHeaderBytes = 124;  // BITMAPV5HEADER

inline uint32_t Read32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// One channel of a bit-field pixel: where its mask starts and the largest value it holds.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t top = 0;

    explicit Channel(uint32_t m) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        top = m >> shift;
    }
    bool Plain(int at) const { return mask == 0xFFu << at; }
    // The channel scaled to 0 ... 255, rounded to nearest.
    uint32_t Read(uint32_t v) const {
        if (!top) return 0;
        return uint32_t((uint64_t((v & mask) >> shift) * 255 + top / 2) / top);
    }
};

// What the checks found: the layout of a file the loader accepts.
struct Layout {
    BITMAPINFOHEADER info;      // as the file has it, biSize aside
    const uint8_t* table;       // colour-table entries (indexed) or the masks (16 bits)
    uint32_t tableEntries;      // entries at table that the file holds
    const uint8_t* pixels;      // the pixel array, stride * |height| bytes
    uint32_t stride;
    uint32_t masks[4];          // red, green, blue, alpha of 32-bit images
};

Bitmap* Failed(GpStatus status) {
    Bitmap* b = New<Bitmap>(nullptr, nullptr);
    if (b) b->lastStatus = status;
    return b;
}

// Every test before any pixel or table byte is read; false when the file is refused.
bool Check(const uint8_t* data, uint64_t size, Layout* out) {
    if (size < kFileHeaderBytes + kInfoBytes) return false;
    const uint8_t* h = data + kFileHeaderBytes;
    const uint32_t headerBytes = Read32(h);
    if (headerBytes < kInfoBytes || headerBytes > kMaxHeaderBytes) return false;
    if (size < kFileHeaderBytes + headerBytes) return false;

    BITMAPINFOHEADER& info = out->info;
    memcpy(&info, h, sizeof info);
    const int64_t width = int32_t(Read32(h + 4));
    const int64_t height = int32_t(Read32(h + 8));
    const uint32_t bits = Read16(h + 14);
    const uint32_t compression = Read32(h + 16);
    if (width <= 0 || height == 0 || Read16(h + 12) != 1) return false;
    const uint64_t rows = uint64_t(height < 0 ? -height : height);

    bool indexed = false;
    switch (bits) {
        case 1:
        case 4:
        case 8:
            indexed = true;
            if (compression != BI_RGB) return false;
            break;
        case 24:
            if (compression != BI_RGB) return false;
            break;
        case 16:
        case 32:
            if (compression != BI_RGB && compression != BI_BITFIELDS) return false;
            break;
        default:
            return false;
    }

    const uint64_t stride = ((uint64_t(width) * bits + 7) / 8 + 3) & ~uint64_t(3);
    const uint64_t pixelBytes = stride * rows;  // both below 2^36: no overflow
    if (pixelBytes > kMaxBmpPixelBytes) return false;

    // Masks follow a 40-byte header and are part of the larger ones; the table comes after.
    uint64_t tableAt = kFileHeaderBytes + headerBytes;
    if (compression == BI_BITFIELDS) {
        if (headerBytes == kInfoBytes) tableAt += 12;
        if (size < tableAt || size < kFileHeaderBytes + kInfoBytes + 12) return false;
    }
    uint64_t entries = 0;
    if (indexed) {
        const uint64_t most = uint64_t(1) << bits;
        entries = info.biClrUsed == 0 || info.biClrUsed > most ? most : info.biClrUsed;
        if (size < tableAt + entries * 4) return false;
    }
    const uint64_t offBits = Read32(data + 10);
    if (offBits > size || size - offBits < pixelBytes) return false;

    out->table = indexed ? data + tableAt : h + kInfoBytes;
    out->tableEntries = uint32_t(entries);
    out->pixels = data + offBits;
    out->stride = uint32_t(stride);
    out->masks[0] = 0xFF0000, out->masks[1] = 0xFF00, out->masks[2] = 0xFF;
    out->masks[3] = 0xFF000000;
    if (compression == BI_BITFIELDS) {
        const uint8_t* m = h + kInfoBytes;
        out->masks[0] = Read32(m), out->masks[1] = Read32(m + 4), out->masks[2] = Read32(m + 8);
        out->masks[3] = headerBytes >= 56 ? Read32(m + 12) : 0;
    }
    info.biSize = kInfoBytes;
    info.biClrUsed = indexed && info.biClrUsed != 0 ? uint32_t(entries) : 0;
    return true;
}

// 32-bit pixels as plain ARGB words; the fourth byte is alpha only when some pixel sets it.
void StoreWords(Bitmap* bitmap, const Layout& layout) {
    const Channel r(layout.masks[0]), g(layout.masks[1]), b(layout.masks[2]),
        a(layout.masks[3]);
    const bool plain = r.Plain(16) && g.Plain(8) && b.Plain(0) && (a.Plain(24) || !a.mask);
    const int32_t rows = bitmap->height, width = bitmap->width;
    uint32_t anyAlpha = 0;
    for (int32_t y = 0; y < rows; ++y) {
        // Memory rows in the file's order: the header kept the sign of its height.
        const uint8_t* s = layout.pixels + uint64_t(layout.stride) * uint64_t(y);
        uint8_t* d = bitmap->bits + ptrdiff_t(bitmap->stride) * y;
        if (plain) {
            memcpy(d, s, size_t(width) * 4);
            if (a.mask) {
                for (int32_t x = 0; x < width; ++x) anyAlpha |= d[x * 4 + 3];
            }
            continue;
        }
        for (int32_t x = 0; x < width; ++x, s += 4, d += 4) {
            const uint32_t v = Read32(s);
            const uint32_t alpha = a.Read(v);
            anyAlpha |= alpha;
            d[0] = uint8_t(b.Read(v)), d[1] = uint8_t(g.Read(v)), d[2] = uint8_t(r.Read(v));
            d[3] = uint8_t(alpha);
        }
    }
    if (anyAlpha) return;
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* d = bitmap->bits + ptrdiff_t(bitmap->stride) * y;
        for (int32_t x = 0; x < width; ++x) d[x * 4 + 3] = 0xFF;
    }
}

}  // namespace

Bitmap* DecodeBmp(const uint8_t* data, size_t size) {
    Layout layout;
    if (!data || !Check(data, size, &layout)) return Failed(Win32Error);
    BITMAPINFOHEADER& info = layout.info;
    const bool words = info.biBitCount == 32;
    if (words) info.biCompression = BI_RGB;

    // The header the bitmap copies: 40 bytes, then the table (or the 16-bit masks).
    const uint32_t entries = ColourTableEntries(info);
    auto* block = static_cast<uint8_t*>(Allocate(kInfoBytes + size_t(entries) * 4));
    if (!block) return nullptr;
    memset(block, 0, kInfoBytes + size_t(entries) * 4);
    memcpy(block, &info, kInfoBytes);
    uint8_t* table = block + kInfoBytes;
    if (info.biBitCount <= 8) {
        memcpy(table, layout.table, size_t(layout.tableEntries) * 4);
        uint8_t reserved = 0;
        for (uint32_t i = 0; i < layout.tableEntries; ++i) reserved |= table[i * 4 + 3];
        for (uint32_t i = 0; i < entries && !reserved; ++i) table[i * 4 + 3] = 0xFF;
    } else if (info.biCompression == BI_BITFIELDS) {
        memcpy(table, layout.table, 12);
    }

    Bitmap* bitmap =
        New<Bitmap>(reinterpret_cast<BITMAPINFOHEADER*>(block), words ? nullptr : layout.pixels);
    Free(block);
    if (!bitmap) return nullptr;
    if (words && bitmap->bits) StoreWords(bitmap, layout);
    bitmap->rawFormat = kImageFormatBMP;
    return bitmap;
}

bool NamesBmp(const WCHAR* name) {
    const WCHAR* dot = nullptr;
    for (const WCHAR* c = name; *c; ++c) {
        if (*c == '.') dot = c;
    }
    auto lower = [](WCHAR c) { return WCHAR(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    return dot && lower(dot[1]) == 'b' && lower(dot[2]) == 'm' && lower(dot[3]) == 'p';
}

Bitmap* LoadBitmapFile(const WCHAR* name) {
    HANDLE file = KXCreateFileForMappingW(name, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!file || file == INVALID_HANDLE_VALUE) return Failed(Win32Error);
    DWORD high = 0;
    const DWORD low = KXGetFileSize(file, &high);
    HANDLE mapping = KXCreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const void* view = mapping ? KXMapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;

    Bitmap* bitmap = nullptr;
    if (!view || high != 0) {
        bitmap = Failed(Win32Error);
    } else if (NamesBmp(name)) {
        bitmap = DecodeBmp(static_cast<const uint8_t*>(view), low);
    } else if (kHavePng && EndsInPng(name)) {
        bitmap = DecodePng(static_cast<const uint8_t*>(view), low);
    } else {
        bitmap = Failed(Ok);
    }
    if (view) KXUnmapViewOfFile(view);
    if (mapping) KXCloseHandle(mapping);
    KXCloseHandle(file);
    return bitmap;
}

}  // namespace kx5
