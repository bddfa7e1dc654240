// Bitmap: constructors and pixel operations on DIB section memory.
#include "surfaces/Bitmap.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/Memory.h"
#include "foundation/platform/DeviceObjects.h"
#include "graphics/Graphics.h"

namespace kx5 {

namespace {

// Each header block here keeps its table or channel masks at this offset, 40 bytes in:
// AllocateHeader sizes for it, and TableOf and ColourTable both look there.
constexpr size_t kHeaderBytes = sizeof(BITMAPINFOHEADER);

// A depth outside the list, 16 for one, gives 0; the constructors store that and still go on to
// make the section.
int32_t PixelFormatFor(int32_t bitCount) {
    switch (bitCount) {
        case 1:
            return kPixelFormat1bppIndexed;
        case 4:
            return kPixelFormat4bppIndexed;
        case 8:
            return kPixelFormat8bppIndexed;
        case 24:
            return kPixelFormat24bppRGB;
        case 32:
            return kPixelFormat32bppARGB;
    }
    return 0;
}

// A heap block of a header followed by room for `entries` table entries, zeroed; null when
// out of memory.
BITMAPINFOHEADER* AllocateHeader(uint32_t entries) {
    const size_t bytes = kHeaderBytes + size_t(entries) * sizeof(RGBQUAD);
    // The table shares the header's block, so freeing the header frees both. For 256 entries that
    // is 40 + 1024 = 1064 bytes.
    auto* block = static_cast<BITMAPINFOHEADER*>(Allocate(bytes));
    if (block) memset(block, 0, bytes);
    return block;
}

RGBQUAD* TableOf(BITMAPINFOHEADER* header) {
    return reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(header) + kHeaderBytes);
}

// The reserved byte becomes the alpha, so a table entry that leaves it 0 reads back with alpha 0,
// not as opaque.
inline ARGB Entry(const RGBQUAD* table, uint32_t count, uint32_t index) {
    if (index >= count) return 0;  // past the table: an all-zero entry
    const RGBQUAD& q = table[index];
    return ARGB(q.rgbReserved) << 24 | ARGB(q.rgbRed) << 16 | ARGB(q.rgbGreen) << 8 | q.rgbBlue;
}

// Decides a 1-bit pixel from the colour channels alone: opaque black, 0xFF000000, counts as no
// colour and clears the bit.
inline bool AnyColour(ARGB c) { return (c & 0xFFFFFF) != 0; }

inline void SetBit(uint8_t* row, int32_t x, bool on) {
    // The leftmost pixel is the high bit of its byte: x = 10 lies in byte 1 under 0x80 >> 2 =
    // 0x20.
    const uint8_t bit = uint8_t(0x80 >> (x & 7));
    if (on) {
        row[x >> 3] |= bit;
    } else {
        row[x >> 3] &= uint8_t(~bit);
    }
}

// Put together byte by byte, so the address needs no alignment.
inline ARGB Load32(const uint8_t* p) {
    return ARGB(p[0]) | ARGB(p[1]) << 8 | ARGB(p[2]) << 16 | ARGB(p[3]) << 24;
}

}  // namespace

template <int kSize>
PixelPattern<kSize>::PixelPattern(const uint8_t pixel[kSize]) {
    // By doubling, in copies of known sizes: 8 pixels, then 16 or 51 bytes more, then the rest.
    memcpy(bytes, pixel, kSize), memcpy(bytes + kSize, bytes, kSize);
    memcpy(bytes + 2 * kSize, bytes, 2 * kSize), memcpy(bytes + 4 * kSize, bytes, 4 * kSize);
    constexpr int kHave = 8 * kSize, kMore = 2 * kHave;
    memcpy(bytes + kHave, bytes, kHave < 51 - kHave ? kHave : 51 - kHave);
    if (kMore < 51) memcpy(bytes + kMore, bytes, size_t(51 - kMore));
    grey = pixel[0] == pixel[1] && pixel[1] == pixel[2] && pixel[0] == pixel[kSize - 1];
}

template struct PixelPattern<3>;
template struct PixelPattern<4>;

void ReplicateBytes(uint8_t* p, int64_t total, int64_t seed) {
    if (seed <= 0) return;
    for (int64_t done = seed; done < total;) {
        const int64_t step = done < total - done ? done : total - done;
        memcpy(p + done, p, size_t(step));
        done += step;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define KX5_WIDE_STORES 1
#include <immintrin.h>
#endif

namespace {

// Sixteen bytes, copied as one: a vector register where the compiler has one.
struct Word16 {
    uint64_t half[2];
};

// 16 bytes at a 16-byte boundary. kStream stores them past the caches where the machine has
// such stores: a fill far larger than the caches would only read lines to overwrite them, and
// push out everything else.
template <bool kStream>
inline void StoreWord(uint8_t* a, const Word16& w) {
#if defined(__SSE2__)
    if (kStream) {
        __m128i v;
        memcpy(&v, &w, 16);
        _mm_stream_si128(reinterpret_cast<__m128i*>(a), v);
        return;
    }
#endif
    memcpy(a, &w, 16);
}

// Orders streamed stores before whatever is stored or read next.
inline void EndStreaming() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// The pattern's phase at the last 16 bytes of a run, which start kSize * count - 16 bytes in.
template <int kSize>
constexpr int64_t kLastPhase = (kSize - 16 % kSize) % kSize;

// Where the stores of a run fall. Its bytes repeat with period kSize, and 48 bytes hold whole
// periods: one unaligned store of `head` bytes (16 or 32) at the start, then 96-byte steps from
// the first boundary of that size after it, from the pattern at that phase, then a 48-byte
// step and up to two 16-byte words, and the last 16 bytes, ending at the end.
struct RunLayout {
    int64_t lead;   // bytes from the start to the boundary, 1 ... head
    int64_t steps;  // 96-byte steps
    bool step48;
    int64_t words;  // 16-byte words after them
    bool tail;      // bytes left for the last 16
};

RunLayout LayOut(const uint8_t* start, int64_t total, int64_t head) {
    RunLayout at;
    at.lead = head - int64_t(reinterpret_cast<uintptr_t>(start) & uintptr_t(head - 1));
    at.steps = (total - at.lead) / 96;
    int64_t rest = total - at.lead - 96 * at.steps;
    at.step48 = rest >= 48;
    if (at.step48) rest -= 48;
    at.words = rest / 16;
    at.tail = rest % 16 != 0;
    return at;
}

// What follows the 96-byte steps at a: w holds the pattern's three 16-byte words at a's phase.
template <bool kStream>
inline void StoreRest(uint8_t* a, const RunLayout& at, const Word16 (&w)[3], uint8_t* last,
                      const Word16& lastWord) {
    if (at.step48) {
        StoreWord<kStream>(a, w[0]), StoreWord<kStream>(a + 16, w[1]);
        StoreWord<kStream>(a + 32, w[2]), a += 48;
    }
    if (at.words > 0) StoreWord<kStream>(a, w[0]);
    if (at.words > 1) StoreWord<kStream>(a + 16, w[1]);
    if (at.tail) memcpy(last, &lastWord, 16);
}

// Runs of count pixels (16 bytes or more) on rows rows from row on, rowStep bytes apart, each
// row at the same place in a 16-byte word, so that the layout and the words, loaded once and
// stored from registers, are worked out for the first row. (The pattern is bytes, like the
// target: stores straight from it would make the compiler load it again after every store.)
template <int kSize, bool kStream>
inline void StoreRows(uint8_t* row, ptrdiff_t rowStep, int32_t rows, int64_t count,
               const uint8_t* bytes) {
    const int64_t total = kSize * count;
    const RunLayout at = LayOut(row, total, 16);
    Word16 head, w[3], last;
    memcpy(&head, bytes, 16), memcpy(&last, bytes + kLastPhase<kSize>, 16);
    const uint8_t* from = bytes + at.lead % kSize;
    memcpy(&w[0], from, 16), memcpy(&w[1], from + 16, 16), memcpy(&w[2], from + 32, 16);
    // Streamed, a row at a boundary streams its first word too: a cache line is best stored
    // one way only.
    const bool streamHead = kStream && at.lead == 16;
    for (; rows > 0; --rows, row += rowStep) {
        if (streamHead) {
            StoreWord<true>(row, head);
        } else {
            memcpy(row, &head, 16);
        }
        uint8_t* a = row + at.lead;
        for (int64_t i = 0; i < at.steps; ++i, a += 96) {
            StoreWord<kStream>(a, w[0]), StoreWord<kStream>(a + 16, w[1]);
            StoreWord<kStream>(a + 32, w[2]), StoreWord<kStream>(a + 48, w[0]);
            StoreWord<kStream>(a + 64, w[1]), StoreWord<kStream>(a + 80, w[2]);
        }
        StoreRest<kStream>(a, at, w, row + total - 16, last);
    }
}

#if defined(KX5_WIDE_STORES)
// Thirty-two bytes, for the machines whose vector registers hold them.
struct Word32 {
    uint64_t quarter[4];
};

// 32 bytes at a 32-byte boundary.
__attribute__((target("avx"))) inline void StoreWide(uint8_t* a, const Word32& w) {
    __m256i v;
    memcpy(&v, &w, 32);
    _mm256_store_si256(reinterpret_cast<__m256i*>(a), v);
}

// StoreRows with 32-byte words for the head and the 96-byte steps (runs of 32 bytes or more,
// rows at the same place in a 32-byte word): the same bytes in half the stores, which is what
// fills within the caches wait for. (Streamed fills wait for the memory; they keep the 16-byte
// stores, which measured faster than streamed 32-byte ones.)
template <int kSize>
__attribute__((target("avx"))) void StoreRowsWide(uint8_t* row, ptrdiff_t rowStep, int32_t rows,
                                                  int64_t count, const uint8_t* bytes) {
    const int64_t total = kSize * count;
    const RunLayout at = LayOut(row, total, 32);
    Word32 head, y0, y1, y2;
    Word16 w[3], last;
    memcpy(&head, bytes, 32), memcpy(&last, bytes + kLastPhase<kSize>, 16);
    // The three 32-byte words of a step start 0, 32 and 64 bytes past the boundary.
    memcpy(&y0, bytes + at.lead % kSize, 32), memcpy(&y1, bytes + (at.lead + 32) % kSize, 32);
    memcpy(&y2, bytes + (at.lead + 64) % kSize, 32);
    const uint8_t* from = bytes + at.lead % kSize;
    memcpy(&w[0], from, 16), memcpy(&w[1], from + 16, 16), memcpy(&w[2], from + 32, 16);
    for (; rows > 0; --rows, row += rowStep) {
        memcpy(row, &head, 32);
        uint8_t* a = row + at.lead;
        for (int64_t i = 0; i < at.steps; ++i, a += 96) {
            StoreWide(a, y0), StoreWide(a + 32, y1), StoreWide(a + 64, y2);
        }
        StoreRest<false>(a, at, w, row + total - 16, last);
    }
}

bool MachineHasWideStores() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}
#else
bool MachineHasWideStores() { return false; }
#endif

// From this many bytes on, runs take the 32-byte words: shorter ones have few steps, and the
// wide path's setup costs them more than it saves.
constexpr int64_t kWideRun = 512;

// StoreRows or, where wide (never streamed), StoreRowsWide.
template <int kSize>
inline void StoreRowsOn(uint8_t* row, ptrdiff_t rowStep, int32_t rows, int64_t count,
                 const uint8_t* bytes, bool stream, bool wide) {
#if defined(KX5_WIDE_STORES)
    if (wide) {
        StoreRowsWide<kSize>(row, rowStep, rows, count, bytes);
        return;
    }
#endif
    (void)wide;
    if (stream) {
        StoreRows<kSize, true>(row, rowStep, rows, count, bytes);
    } else {
        StoreRows<kSize, false>(row, rowStep, rows, count, bytes);
    }
}

template <int kSize>
void FillPixels(uint8_t* p, int64_t count, const PixelPattern<kSize>& pattern) {
    if (count <= 0) return;
    const uint8_t* bytes = pattern.bytes;
    if (pattern.grey) {
        memset(p, bytes[0], size_t(count) * kSize);
    } else if (kSize * count < 16) {
        for (; count > 0; --count, p += kSize) memcpy(p, bytes, kSize);
    } else {
        StoreRowsOn<kSize>(p, 0, 1, count, bytes, false, gWideRunStores && kSize * count >= kWideRun);
    }
}

template <int kSize>
void FillRows(uint8_t* row, ptrdiff_t rowStep, int32_t rows, int64_t count,
              const PixelPattern<kSize>& pattern) {
    if (rows <= 0 || count <= 0) return;
    const uint8_t* bytes = pattern.bytes;
    const bool stream = kSize * count >= 16 && int64_t(rows) * count * kSize >= kStreamedFillBytes;
    const bool wide = gWideRunStores && !stream && kSize * count >= kWideRun;
    if (!stream && (pattern.grey || kSize * count < 16)) {
        for (; rows > 0; --rows, row += rowStep) FillPixels(row, count, pattern);
    } else if ((rowStep & (wide ? 31 : 15)) == 0) {
        StoreRowsOn<kSize>(row, rowStep, rows, count, bytes, stream, wide);
    } else {
        for (; rows > 0; --rows, row += rowStep) {
            StoreRowsOn<kSize>(row, 0, 1, count, bytes, stream, wide);
        }
    }
    if (stream) EndStreaming();
}

}  // namespace

bool gWideRunStores = MachineHasWideStores();

void FillPixels24(uint8_t* p, int64_t count, const PixelPattern24& pattern) {
    FillPixels(p, count, pattern);
}

void FillPixels32(uint8_t* p, int64_t count, const PixelPattern32& pattern) {
    FillPixels(p, count, pattern);
}

void FillRows24(uint8_t* row, ptrdiff_t rowStep, int32_t rows, int64_t count,
                const PixelPattern24& pattern) {
    FillRows(row, rowStep, rows, count, pattern);
}

void FillRows32(uint8_t* row, ptrdiff_t rowStep, int32_t rows, int64_t count,
                const PixelPattern32& pattern) {
    FillRows(row, rowStep, rows, count, pattern);
}

// Gives the number of 4-byte entries behind the header: 256 for 8 bits with biClrUsed 0, 0 for
// plain 24 bits, 3 for 32 bits with bit fields.
uint32_t ColourTableEntries(const BITMAPINFOHEADER& info) {
    uint32_t entries = info.biClrUsed;
    if (entries == 0 && (info.biBitCount == 1 || info.biBitCount == 4 || info.biBitCount == 8)) {
        entries = 1u << info.biBitCount;
    }
    // The three channel masks of a bit-field header sit where a table would.
    if (info.biCompression == BI_BITFIELDS && entries < 3) entries = 3;
    return entries;
}

// ---- Construction ----

Bitmap::Bitmap(const BITMAPINFOHEADER* info, const void* pixels) {
    imageType = kImageTypeBitmap;
    if (!info) {
        lastStatus = Win32Error;
        return;
    }
    pixelFormat = PixelFormatFor(info->biBitCount);
    const uint32_t colours = ColourTableEntries(*info);
    // CreateSection takes this block over: it becomes the bitmap's header, or is freed there when
    // the section cannot be made.
    BITMAPINFOHEADER* copy = AllocateHeader(colours);
    if (!copy) {
        lastStatus = OutOfMemory;
        return;
    }
    // A colour table follows the header whatever its size; bit-field masks sit at offset 40.
    const size_t tableAt = info->biCompression == BI_BITFIELDS || info->biSize < kHeaderBytes
                               ? kHeaderBytes
                               : info->biSize;
    memcpy(copy, info, kHeaderBytes);
    memcpy(TableOf(copy), reinterpret_cast<const uint8_t*>(info) + tableAt,
           size_t(colours) * sizeof(RGBQUAD));
    // A longer source header has been cut to its first 40 bytes, so the size must say so;
    // otherwise the table would be looked for further on than it now lies.
    copy->biSize = kHeaderBytes;
    CreateSection(copy, colours);
    // One block copy without turning rows round: pixels must hold stride * height bytes in the row
    // order that the sign of biHeight gives. bits is null when CreateSection failed.
    if (bits && pixels) memcpy(bits, pixels, size_t(stride) * size_t(height));
}

Bitmap::Bitmap(HDC hdc) {
    imageType = kImageTypeBitmap;
    // Set before anything can fail, because the destructor must not delete a bitmap that belongs
    // to the device context. This object points into that bitmap's pixels, so the bitmap has to
    // outlive it.
    borrowed = true;
    DIBSECTION ds;
    HGDIOBJ selected = KXGetCurrentObject(hdc, OBJ_BITMAP);
    // Only a full DIBSECTION description will do; for a bitmap that is not a DIB section GetObject
    // returns a shorter one, without the pixel address in the form needed here.
    if (!selected || KXGetObjectW(selected, sizeof ds, &ds) != INT(sizeof ds)) {
        lastStatus = Win32Error;
        return;
    }
    // The section description has no colour table: the device context hands it out apart.
    RGBQUAD table[256];
    const uint32_t colours = platform::DibColorTable(hdc, 0, 256, table);
    BITMAPINFOHEADER* copy = AllocateHeader(colours);
    if (!copy) {
        lastStatus = OutOfMemory;
        return;
    }
    *copy = ds.dsBmih;
    // Only the entries actually returned are copied; the rest of table was never set.
    memcpy(TableOf(copy), table, colours * sizeof(RGBQUAD));
    header = copy;
    colourCount = colours;
    hbitmap = static_cast<HBITMAP>(selected);
    pixelFormat = PixelFormatFor(copy->biBitCount);
    SetGeometry(*copy, static_cast<uint8_t*>(ds.dsBm.bmBits));
}

Bitmap::Bitmap(const Bitmap& source) : Image() {
    imageType = kImageTypeBitmap;
    if (!source.header) {
        lastStatus = Win32Error;
        return;
    }
    pixelFormat = PixelFormatFor(source.header->biBitCount);
    BITMAPINFOHEADER* copy = AllocateHeader(source.colourCount);
    if (!copy) {
        lastStatus = OutOfMemory;
        return;
    }
    // Header and table are one block, so a single copy takes both.
    memcpy(copy, source.header, kHeaderBytes + source.colourCount * sizeof(RGBQUAD));
    CreateSection(copy, source.colourCount);
    // The new section is made from the same header, so stride, height and row order match and the
    // pixels can go over as one block.
    if (bits && source.bits) memcpy(bits, source.bits, size_t(stride) * size_t(height));
}

Bitmap::Bitmap(const Bitmap& source, Borrow) : Image() {
    imageType = kImageTypeBitmap;
    // Shares the source's handle and pixels but has its own copy of the header. Writes through one
    // object show in the other, and the source's section must live as long as this object uses it.
    borrowed = true;
    filtersWrites = true;
    pixelFormat = source.pixelFormat;
    header = source.header ? AllocateHeader(source.colourCount) : nullptr;
    if (!header) {
        lastStatus = source.header ? OutOfMemory : Win32Error;
        return;
    }
    memcpy(header, source.header, kHeaderBytes + source.colourCount * sizeof(RGBQUAD));
    colourCount = source.colourCount;
    hbitmap = source.hbitmap;
    SetGeometry(*header, source.bits);
}

Bitmap::Bitmap(int32_t w, int32_t h, Graphics* graphics) {
    imageType = kImageTypeBitmap;
    BITMAPINFOHEADER* copy = graphics ? graphics->HeaderForGraphics() : nullptr;
    if (!copy) {
        // No surface and no device to take a format from: an empty bitmap.
        lastStatus = Win32Error;
        return;
    }
    copy->biWidth = w;
    copy->biHeight = h;
    // The size copied from the graphics' header belongs to other dimensions; 0 lets it follow from
    // the new width and height.
    copy->biSizeImage = 0;
    pixelFormat = PixelFormatFor(copy->biBitCount);
    CreateSection(copy, ColourTableEntries(*copy));
    if (bits) {
        const ARGB white = 0xFFFFFFFF;
        // White has four equal bytes, so at 24 and 32 bits Clear does this with one memset. At 4
        // and 8 bits Clear writes nothing.
        Clear(&white);
    }
}

Bitmap::~Bitmap() {
    if (hbitmap && !borrowed) KXDeleteObject(hbitmap);
    // The header is this object's own copy even when the bitmap is borrowed, so it is freed in
    // both cases.
    Free(header);
}

// Owns info from the call on. On failure it frees info, sets Win32Error and leaves header, hbitmap
// and bits as they were, which is why the constructors test bits before they touch pixels.
void Bitmap::CreateSection(BITMAPINFOHEADER* info, uint32_t colours) {
    HDC screen = KXGetDC(nullptr);
    void* pixels = nullptr;
    HBITMAP section = KXCreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(info),
                                         DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (screen) KXReleaseDC(nullptr, screen);
    if (!section || !pixels) {
        if (section) KXDeleteObject(section);
        Free(info);
        lastStatus = Win32Error;
        return;
    }
    header = info;
    colourCount = colours;
    hbitmap = section;
    SetGeometry(*info, static_cast<uint8_t*>(pixels));
}

// pixels is the lowest address of the pixel memory, whichever way the rows run.
void Bitmap::SetGeometry(const BITMAPINFOHEADER& info, uint8_t* pixels) {
    width = info.biWidth;
    height = info.biHeight < 0 ? -info.biHeight : info.biHeight;
    bitsPerPixel = info.biBitCount;
    bytesPerPixel = bitsPerPixel / 8;
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits need 15 bytes and take 16, 33
    // pixels of 1 bit need 5 and take 8. The product is formed in 64 bits so that a wide row
    // cannot overflow it.
    stride = int32_t(((int64_t(bitsPerPixel) * width + 7) / 8 + 3) & ~int64_t(3));
    rowStep = info.biHeight < 0 ? stride : -stride;
    bits = pixels;
    // A positive biHeight means the bottom row comes first in memory. With 10 rows of 16 bytes the
    // top row starts at byte 144, and a rowStep of -16 leads down the picture.
    topRow = info.biHeight < 0 ? bits : bits + ptrdiff_t(stride) * (height - 1);
}

const RGBQUAD* Bitmap::ColourTable() const {
    return header ? reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(header) +
                                                     kHeaderBytes)
                  : nullptr;
}

// ---- Pixel operations ----

GpStatus Bitmap::GetPixel(int32_t x, int32_t y, ARGB* out) {
    // Outside the bitmap this still returns Ok and leaves *out untouched, as it does for a depth
    // without a case below. Callers therefore set a default first, as CopySpan and BlendPixel do
    // with 0.
    if (!Contains(x, y) || !bits) return Ok;
    const uint8_t* row = Row(y);
    switch (bitsPerPixel) {
        case 1: {
            const uint32_t bit = (row[x >> 3] >> (7 - (x & 7))) & 1;
            // biClrUsed 0 at 1 bit reads as black and white, although ColourTableEntries counts
            // two entries for such a header.
            if (header->biClrUsed == 0) {
                *out = bit ? 0xFFFFFFFF : 0xFF000000;
            } else {
                *out = Entry(ColourTable(), colourCount, bit);
            }
            break;
        }
        case 4: {
            // The even pixel is the high half of its byte: x = 5 is the low half of byte 2.
            const uint8_t byte = row[x >> 1];
            *out = Entry(ColourTable(), colourCount, (x & 1) ? byte & 0xF : byte >> 4);
            break;
        }
        case 8:
            *out = Entry(ColourTable(), colourCount, row[x]);
            break;
        case 24: {
            const uint8_t* p = row + x * 3;
            *out = 0xFF000000 | ARGB(p[2]) << 16 | ARGB(p[1]) << 8 | p[0];
            break;
        }
        case 32:
            *out = Load32(row + x * 4);
            break;
    }
    return Ok;
}

void Bitmap::StorePixel(uint8_t* address, const ARGB* colour) {
    address[0] = uint8_t(*colour);
    address[1] = uint8_t(*colour >> 8);
    address[2] = uint8_t(*colour >> 16);
}

// Writes 1, 24 and 32 bits only; at other depths nothing happens. SetPixelValue also takes 8 bits.
void Bitmap::SetPixel(int32_t x, int32_t y, const ARGB* colour) {
    if (!Contains(x, y) || !bits) return;
    uint8_t* row = Row(y);
    const ARGB c = *colour;
    switch (bitsPerPixel) {
        case 1:
            SetBit(row, x, AnyColour(c));
            break;
        case 24:
            StorePixel(row + x * 3, colour);
            break;
        case 32: {
            uint8_t* p = row + x * 4;
            p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
            p[3] = uint8_t(c >> 24);
            break;
        }
    }
}

void Bitmap::SetPixelValue(int32_t x, int32_t y, ARGB colour) {
    if (!Contains(x, y) || !bits) return;
    uint8_t* row = Row(y);
    switch (bitsPerPixel) {
        case 1:
            SetBit(row, x, AnyColour(colour));
            break;
        case 8:
            // The low byte is stored as the table index itself; no matching colour is searched
            // for.
            row[x] = uint8_t(colour);
            break;
        case 24: {
            uint8_t* p = row + x * 3;
            p[0] = uint8_t(colour), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour >> 16);
            break;
        }
        case 32:
            memcpy(row + x * 4, &colour, 4);  // little-endian: blue, green, red, alpha
            break;
    }
}

void Bitmap::FillSpan(int32_t x, int32_t y, int32_t length, const ARGB* colour) {
    if (length <= 0 || !bits) return;
    const ARGB c = *colour;
    const uint8_t b = uint8_t(c), g = uint8_t(c >> 8), r = uint8_t(c >> 16);
    switch (bitsPerPixel) {
        case 1:
            for (int32_t i = 0; i < length; ++i) SetPixelValue(x + i, y, c);
            break;
        case 24: {
            const uint8_t pixel[3] = {b, g, r};
            FillPixels24(Row(y) + x * 3, length, PixelPattern24(pixel));
            break;
        }
        case 32: {
            const uint8_t pixel[4] = {b, g, r, uint8_t(c >> 24)};
            FillPixels32(Row(y) + x * 4, length, PixelPattern32(pixel));
            break;
        }
    }
}

void Bitmap::ReplicateSpan(int32_t x, int32_t y, int32_t length, int32_t seedLength) {
    if ((bitsPerPixel != 24 && bitsPerPixel != 32) || !bits) return;
    ReplicateBytes(Row(y) + x * bytesPerPixel, int64_t(length) * bytesPerPixel,
                   int64_t(seedLength) * bytesPerPixel);
}

bool Bitmap::ClipCopySpan(int32_t* dstX, int32_t dstY, int32_t* srcX, int32_t* length,
                          const Bitmap* source) const {
    // Clips to this bitmap only. The source's width and height are not looked at, so keeping the
    // source span inside it is up to the caller.
    if (dstY < 0 || dstY >= height || *dstX >= width || !bits || !source->bits) return false;
    if (*dstX < 0) {
        *length += *dstX;
        // The part left of the edge is cut off and the source start moves by as much: dstX -3,
        // srcX 10, length 8 become 0, 13 and 5. dstX is set to 0 last because both other values
        // are worked out from it.
        if (*length <= 0) return false;
        *srcX -= *dstX;
        *dstX = 0;
    }
    if (*dstX + *length > width) *length = width - *dstX;
    return *length > 0;
}

void Bitmap::CopySpan(int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t length,
                      Bitmap* source) {
    if (!ClipCopySpan(&dstX, dstY, &srcX, &length, source)) return;
    const int32_t from = source->bitsPerPixel;
    if (bitsPerPixel == 1 || from == 1) {
        if (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32) return;
        // Per pixel, through this class's own accessors (no virtual call per pixel).
        for (int32_t i = 0; i < length; ++i) {
            // Reset for each pixel, since GetPixel leaves it alone outside the source; such pixels
            // are written as 0 and do not repeat their neighbour.
            ARGB c = 0;
            source->Bitmap::GetPixel(srcX + i, srcY, &c);
            Bitmap::SetPixelValue(dstX + i, dstY, c);
        }
        return;
    }
    uint8_t* d = Row(dstY) + dstX * bytesPerPixel;
    const uint8_t* s = source->Row(srcY) + srcX * source->bytesPerPixel;
    // Equal depths of 4 or 8 bits match none of these branches, so nothing is copied for them.
    if (bitsPerPixel == from && (from == 24 || from == 32)) {
        // memmove, because source may be this bitmap and the two spans may overlap.
        memmove(d, s, size_t(length) * bytesPerPixel);
    } else if (bitsPerPixel == 24 && from == 32) {
        for (int32_t i = 0; i < length; ++i, d += 3, s += 4) d[0] = s[0], d[1] = s[1], d[2] = s[2];
    } else if (bitsPerPixel == 32 && from == 24) {
        for (int32_t i = 0; i < length; ++i, d += 4, s += 3) {
            // The 24-bit source has no alpha, so the pixel is made opaque.
            d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 0xFF;
        }
    }
}

void Bitmap::CopyRect(int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t w, int32_t h,
                      Bitmap* source) {
    // Each row is clipped on its own, so rows above or below this bitmap simply drop out.
    for (int32_t i = 0; i < h; ++i) CopySpan(dstX, dstY + i, srcX, srcY + i, w, source);
}

void Bitmap::BlendPixel(Fixed weight, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                        Bitmap* source) {
    // Must come before gBlendTable is read below.
    EnsureBlendTable();
    ARGB d = 0, s = 0;
    GetPixel(dstX, dstY, &d);
    source->GetPixel(srcX, srcY, &s);
    // Scales the weight to 0 to 255 and cuts off the fraction: a raw weight of 2^32 gives 255,
    // 2^31 gives 127.
    const uint32_t a = uint32_t(uint64_t((weight >> 16) * 0xFF0000) >> 32) & 0xFF;
    const uint8_t* over = gBlendTable[a];
    // The two table rows always add up to 255, so whatever weight the source lacks goes to the
    // destination.
    const uint8_t* under = gBlendTable[255 - a];
    // The result is opaque; the alpha of either pixel plays no part.
    ARGB out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t v = over[(s >> shift) & 0xFF] + under[(d >> shift) & 0xFF];
        // The mask keeps a sum above 255 from spilling into the next channel.
        out |= ARGB(v & 0xFF) << shift;
    }
    SetPixelValue(dstX, dstY, out);
}

GpStatus Bitmap::Clear(const ARGB* colour) {
    if (!bits) return GenericError;
    if (height < 1) return Ok;
    const ARGB c = *colour;
    const uint8_t b = uint8_t(c), g = uint8_t(c >> 8), r = uint8_t(c >> 16);
    // Includes the padding at the row ends, which the memset paths overwrite as well.
    const size_t all = size_t(stride) * size_t(height);
    bool uniform = false;
    switch (bitsPerPixel) {
        case 1:
            memset(bits, AnyColour(c) ? 0xFF : 0, all);
            return Ok;
        case 24:
            uniform = b == g && g == r;
            break;
        case 32:
            uniform = b == g && g == r && r == uint8_t(c >> 24);
            break;
        default:
            // Other depths report Ok with the pixels unchanged.
            return Ok;
    }
    if (uniform) {
        memset(bits, b, all);
        return Ok;
    }
    FillSpan(0, 0, width, colour);
    // Each row is copied from the one just completed above it, so the order has to run downwards
    // from row 0, which FillSpan has filled.
    for (int32_t y = 0; y + 1 < height; ++y) CopySpan(0, y + 1, 0, y, width, this);
    return Ok;
}

}  // namespace kx5
