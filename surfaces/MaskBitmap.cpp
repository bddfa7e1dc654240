// MaskBitmap: buffer management and painting of the coverage stream.
#include "surfaces/MaskBitmap.h"

#include <cstring>

#include "brushes/Brush.h"
#include "foundation/Memory.h"
#include "graphics/Graphics.h"
#include "region/Region.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

// Holds a glyph's coverage as a stream of 16-bit words and paints it with a brush. The buffer
// grows through Reserve, and Clear empties the stream by writing an end record at its start.
// RenderCoverage has the brush prepare a cache bitmap, then ReadStream walks the records and hands
// blocks, runs and single pixels to a painter. SurfacePainter writes into a bitmap, while
// DevicePainter draws with GDI calls and tests the clip itself. The cache is held only between the
// brush's Prepare and Release.
MaskBitmap::MaskBitmap(int32_t w, int32_t h) {
    width = w;
    height = h < 0 ? 0 : h;
    // About one byte per pixel, rows rounded to four, at least 256 bytes.
    const int64_t bytes = int64_t((int64_t(w) + 3) & ~int64_t(3)) * height;
    // Width 10 and height 25 give 12 * 25 = 300 bytes. A negative width makes the product zero or
    // less, so the 256 floor applies.
    granule = bytes < 256 ? 256 : bytes > INT32_MAX ? INT32_MAX : int32_t(bytes);
    // A failed allocation is not reported here: buffer stays null, which Clear answers with
    // GenericError and RenderCoverage treats as zero words.
    Reserve(granule, nullptr);
    Clear(nullptr);
}

MaskBitmap::~MaskBitmap() { Free(buffer); }

GpStatus MaskBitmap::Clear(const ARGB*) {
    if (!buffer) return GenericError;
    if (height >= 1) {
        // ReadStream stops at these two zero words, so the rest of the buffer need not be wiped.
        buffer[0] = 0;
        buffer[1] = 0;
    }
    return Ok;
}

GpStatus MaskBitmap::Reserve(int32_t bytes, uint16_t** bufferInOut) {
    // *bufferInOut is not written on this return, so a caller passing it must already have the
    // current buffer in it.
    if (capacity >= bytes) return Ok;
    // bytes - capacity rounded up to whole granules (for a power-of-two granule).
    const int64_t mask = int64_t(granule) - 1;
    // With granule 256, capacity 256 and bytes 300 this is (255 + 44) & ~255 = 256, for a total of
    // 512. For other granules the step is uneven but still enough, because clearing the mask's
    // bits takes off at most mask.
    const int64_t increment = (mask + int64_t(bytes) - capacity) & ~mask;
    const int64_t total = int64_t(capacity) + increment;
    if (total > INT32_MAX) return OutOfMemory;
    auto* block = static_cast<uint16_t*>(Allocate(size_t(total)));
    if (!block) return OutOfMemory;
    // capacity still holds the old size here; it is updated only after the contents have moved.
    if (buffer) memcpy(block, buffer, size_t(capacity));
    Free(buffer);
    buffer = block;
    if (bufferInOut) *bufferInOut = block;
    capacity = int32_t(total);
    return Ok;
}

namespace {

// COLORREF keeps red in the low byte and has no alpha: 0xFF102030 becomes 0x00302010.
inline COLORREF ToColorRef(ARGB c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// Walks the records of a stream, giving positions with the origin added. Stops at the end
// record, at an unknown escape, and at the end of the buffer.
template <class Painter>
void ReadStream(const uint16_t* words, int32_t wordCount, int32_t originX, int32_t originY,
                Painter& painter) {
    // The origin enters only through row and column records, so both must precede the first
    // drawing record. With origin (100, 50), the words 0 1 5, 0 2 10, 255 4, 128, 0 0 give
    // Run(110, 55, 4), then Pixel(114, 55, 128).
    int32_t x = 0, y = 0, i = 0;
    while (i < wordCount) {
        const uint16_t word = words[i];
        if (word == 0) {
            if (i + 1 >= wordCount) return;
            const uint16_t kind = words[i + 1];
            if (kind == 1 && i + 2 < wordCount) {
                y = originY + int32_t(words[i + 2]);
                i += 3;
            } else if (kind == 2 && i + 2 < wordCount) {
                x = originX + int32_t(words[i + 2]);
                i += 3;
            } else if (kind == 3 && i + 3 < wordCount) {
                const int32_t w = words[i + 2], h = words[i + 3];
                painter.Block(x, y, w, h);
                // Only x moves on; y stays at the block's top row.
                x += w;
                i += 4;
            } else {
                return;  // end record, or nothing a writer produces
            }
        } else if (word == 255) {
            if (i + 1 >= wordCount) return;
            const int32_t n = words[i + 1];
            painter.Run(x, y, n);
            x += n;
            i += 2;
        } else {
            // The clamp keeps c a valid index for the blend tables, which are also read at 255 -
            // c.
            painter.Pixel(x, y, word > 255 ? 255 : word);
            x += 1;
            i += 1;
        }
    }
}

// Into the context's surface: full pixels copied from the cache, partial ones blended with it.
struct SurfacePainter {
    Bitmap* target;
    Brush* brush;
    Bitmap* cache;
    bool solid;
    ARGB solidColour;

    void Block(int32_t x, int32_t y, int32_t w, int32_t h) {
        for (int32_t r = y; r < y + h; ++r) Run(x, r, w);
    }
    void Run(int32_t x, int32_t y, int32_t n) {
        ForCachePieces(*brush, cache->width, cache->height, x, y, n,
                       [&](int32_t at, int32_t sx, int32_t sy, int32_t k) {
                           target->CopySpan(at, y, sx, sy, k, cache);
                       });
    }
    void Pixel(int32_t x, int32_t y, int32_t c) {
        ARGB s = solidColour;
        if (!solid) {
            // MapToCache overwrites its arguments, and x and y are still needed for the target.
            int32_t sx = x, sy = y;
            brush->MapToCache(&sx, &sy);
            cache->GetPixel(sx, sy, &s);
        }
        ARGB d = 0;
        target->GetPixel(x, y, &d);
        const uint8_t* in = gBlendTable[c];
        const uint8_t* out = gBlendTable[255 - c];
        // The result is always opaque: the loop covers blue, green and red, and the source's alpha
        // is not used.
        ARGB result = 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t v = in[(s >> shift) & 0xFF] + out[(d >> shift) & 0xFF];
            result |= (v & 0xFF) << shift;
        }
        target->SetPixelValue(x, y, result);
    }
};

// Straight onto a device context without surface; partial pixels are drawn only above half
// coverage. With a clip, only the pixels it holds are drawn: blocks and runs are cut into the
// stretches of a row that lie in it.
struct DevicePainter {
    HDC hdc;
    Brush* brush;
    Bitmap* cache;
    // Null selects the copying paths through memory.
    HBRUSH fill;      // solid brush only
    HDC memory;       // other brushes: holds the cache's DIB section
    COLORREF colour;  // solid brush only
    const Region* clip;

    void Block(int32_t x, int32_t y, int32_t w, int32_t h) {
        if (clip) {
            for (int32_t r = y; r < y + h; ++r) Run(x, r, w);
            return;
        }
        if (fill) {
            const RECT rect{x, y, x + w, y + h};
            KXFillRect(hdc, &rect, fill);
            return;
        }
        for (int32_t r = y; r < y + h; ++r) Copy(x, r, w);
    }
    void Run(int32_t x, int32_t y, int32_t n) {
        if (!clip) {
            Stretch(x, y, n);
            return;
        }
        // j stops at the first pixel outside the clip, and i resumes just past it. If n is 6 and
        // the clip holds offsets 0, 1 and 4, this draws two pixels at x and one at x + 4.
        for (int32_t i = 0; i < n;) {
            int32_t j = i;
            while (j < n && clip->Contains(x + j, y)) ++j;
            if (j > i) Stretch(x + i, y, j - i);
            i = j + 1;
        }
    }
    void Stretch(int32_t x, int32_t y, int32_t n) {
        if (fill) {
            // GDI leaves out a polyline's last point, so ending at x + n paints exactly n pixels,
            // using the pen RenderToDevice selected.
            const POINT line[2] = {{x, y}, {x + n, y}};
            KXPolyline(hdc, line, 2);
            return;
        }
        Copy(x, y, n);
    }
    void Pixel(int32_t x, int32_t y, int32_t c) {
        // Coverage 128 and up is drawn at full colour, since nothing is read back from the device
        // to blend with.
        if (c <= 127 || (clip && !clip->Contains(x, y))) return;
        if (fill) {
            KXSetPixel(hdc, x, y, colour);
            return;
        }
        int32_t sx = x, sy = y;
        brush->MapToCache(&sx, &sy);
        ARGB s = 0;
        cache->GetPixel(sx, sy, &s);
        KXSetPixel(hdc, x, y, ToColorRef(s));
    }
    void Copy(int32_t x, int32_t y, int32_t n) {
        int32_t sx = x, sy = y;
        brush->MapToCache(&sx, &sy);
        KXBitBlt(hdc, x, y, n, 1, memory, sx, sy, SRCCOPY);
    }
};

GpStatus RenderToDevice(const uint16_t* words, int32_t count, int32_t originX, int32_t originY,
                        HDC hdc, Brush* brush, Bitmap* cache, const Region* clip) {
    DevicePainter painter{hdc, brush, cache, nullptr, nullptr, 0, clip};
    if (brush->type == BrushTypeSolidColor) {
        ARGB k = 0;
        cache->GetPixel(0, 0, &k);
        painter.colour = ToColorRef(k);
        // The pen serves Stretch and the brush serves Block, so both are needed.
        HPEN pen = KXCreatePen(PS_SOLID, 1, painter.colour);
        HBRUSH fill = KXCreateSolidBrush(painter.colour);
        if (!pen || !fill) {
            if (pen) KXDeleteObject(pen);
            if (fill) KXDeleteObject(fill);
            return Win32Error;
        }
        HGDIOBJ oldPen = KXSelectObject(hdc, pen);
        HGDIOBJ oldBrush = KXSelectObject(hdc, fill);
        painter.fill = fill;
        ReadStream(words, count, originX, originY, painter);
        // The old objects go back first, because GDI does not delete a pen or brush that is still
        // selected into a device context.
        KXSelectObject(hdc, oldPen);
        KXSelectObject(hdc, oldBrush);
        KXDeleteObject(pen);
        KXDeleteObject(fill);
        return Ok;
    }
    HDC memory = KXCreateCompatibleDC(hdc);
    if (!memory) return Win32Error;
    HGDIOBJ oldBitmap = KXSelectObject(memory, cache->hbitmap);
    painter.memory = memory;
    ReadStream(words, count, originX, originY, painter);
    // Deselects the cache's bitmap, which belongs to the cache and must outlive this device
    // context.
    KXSelectObject(memory, oldBitmap);
    KXDeleteDC(memory);
    return Ok;
}

}  // namespace

GpStatus MaskBitmap::RenderCoverage(int32_t originX, int32_t originY, Graphics* graphics,
                                    Brush* brush) {
    if (!graphics || !brush) return InvalidParameter;
    if (graphics->dibBacked ? !graphics->surface : !graphics->hdc) return GenericError;
    EnsureBlendTable();

    const IntRect area{0, 0, width, height};
    IntRect cacheRect{0, 0, 0, 0};
    Bitmap* cache = nullptr;
    GpStatus status = brush->Prepare(graphics, &area, &cacheRect, &cache);
    if (status != Ok) return status;

    // capacity counts bytes and the stream is read in words. This bound ends the walk even if no
    // end record is met.
    const int32_t wordCount = buffer ? capacity / 2 : 0;
    if (graphics->dibBacked) {
        // Into the copy a clip has the coverage drawn into, else into the surface.
        Bitmap* target = graphics->targetIsCopy && graphics->target ? graphics->target
                                                                    : graphics->surface;
        SurfacePainter painter{target, brush, cache, brush->type == BrushTypeSolidColor, 0};
        if (painter.solid) cache->GetPixel(0, 0, &painter.solidColour);
        ReadStream(buffer, wordCount, originX, originY, painter);
    } else {
        status = RenderToDevice(buffer, wordCount, originX, originY, graphics->hdc, brush, cache,
                                graphics->clip);
    }
    // Reached after a failed device draw too; a return added after Prepare succeeds would skip it.
    brush->Release(cache);
    return status;
}

}  // namespace kx5
