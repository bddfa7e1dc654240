// Bitmap: a DIB section whose pixel memory the library reads and writes directly.
//
// Row 0 is the top row whatever the DIB's row order: pixel (x, y) of a 24- or 32-bit bitmap is
// at topRow + y * rowStep + x * bytesPerPixel. 8-bit pixels are a byte, 4-bit pixels the high
// nibble for even x, 1-bit pixels bit 7 - (x mod 8).
#pragma once

#include "foundation/Fixed.h"
#include "surfaces/Image.h"

namespace kx5 {

class Brush;
class Graphics;

enum : int32_t {
    kPixelFormat1bppIndexed = 0x30101,
    kPixelFormat4bppIndexed = 0x30402,
    kPixelFormat8bppIndexed = 0x30803,
    kPixelFormat16bppRGB555 = 0x21005,
    kPixelFormat16bppRGB565 = 0x21006,
    kPixelFormat24bppRGB = 0x21808,
    kPixelFormat32bppARGB = 0x26200A,
};

class Bitmap : public Image {
public:
    // From a BITMAPINFOHEADER followed by its colour table, with optional initial pixels
    // (stride * height bytes).
    Bitmap(const BITMAPINFOHEADER* info, const void* pixels);
    // Wraps the DIB section selected into hdc; the section stays the device context's.
    explicit Bitmap(HDC hdc);
    // A new DIB section with a copy of the source's header, colour table and pixels.
    Bitmap(const Bitmap& source);
    // Compatible with a graphics context: its header with this size, bottom-up, cleared to
    // opaque white.
    Bitmap(int32_t width, int32_t height, Graphics* graphics);
    ~Bitmap() override;

    Bitmap& operator=(const Bitmap&) = delete;

    virtual GpStatus GetPixel(int32_t x, int32_t y, ARGB* out);
    virtual void StorePixel(uint8_t* address, const ARGB* colour);
    virtual void SetPixel(int32_t x, int32_t y, const ARGB* colour);
    virtual void FillSpan(int32_t x, int32_t y, int32_t length, const ARGB* colour);
    virtual void ReplicateSpan(int32_t x, int32_t y, int32_t length, int32_t seedLength);
    virtual void CopySpan(int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t length,
                          Bitmap* source);
    virtual void CopyRect(int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t w,
                          int32_t h, Bitmap* source);
    virtual void BlendPixel(Fixed weight, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                            Bitmap* source);
    virtual GpStatus Clear(const ARGB* colour);
    virtual void SetPixelValue(int32_t x, int32_t y, ARGB colour);
    // Paints the inside (even-odd) of closed polygons in device pixels with a brush.
    virtual GpStatus FillPolygons(Brush* brush, const FixedPoint* points, const int32_t* counts,
                                  int32_t polygonCount, const IntRect* area,
                                  const int32_t* origin, int32_t roundingMode);
    // FillPolygons walking the edges on every row, through the pointer-based active edge list,
    // and copying every span from the brush's cache: the reference its shortcuts must equal.
    GpStatus FillPolygonsRowByRow(Brush* brush, const FixedPoint* points, const int32_t* counts,
                                  int32_t polygonCount, const IntRect* area,
                                  const int32_t* origin, int32_t roundingMode);

    bool Contains(int32_t x, int32_t y) const {
        return x >= 0 && x < width && y >= 0 && y < height;
    }
    uint8_t* Row(int32_t y) const { return topRow + ptrdiff_t(y) * rowStep; }
    // The colour table that follows the header, and its number of entries.
    const RGBQUAD* ColourTable() const;
    uint32_t ColourCount() const { return colourCount; }

    BITMAPINFOHEADER* header = nullptr;  // heap copy of the header and colour table
    bool borrowed = false;               // the DIB section belongs to a device context
    // A view whose virtual stores decide what reaches memory: nothing may write its rows directly.
    bool filtersWrites = false;
    HBITMAP hbitmap = nullptr;
    uint8_t* bits = nullptr;
    uint8_t* topRow = nullptr;
    int32_t stride = 0;
    int32_t rowStep = 0;
    int32_t bitsPerPixel = 0;
    int32_t bytesPerPixel = 0;
    // Graphics contexts made on the image. Disposing the image while one is open closes its
    // handle and leaves the pixels to the contexts: the last one frees it.
    int32_t contexts = 0;
    bool disposed = false;

protected:
    // A view of source's pixels for a subclass that filters what is drawn: the same header,
    // colour table, geometry and section, none of them owned; source must outlive it.
    struct Borrow {};
    Bitmap(const Bitmap& source, Borrow);
    // Cuts a CopySpan to this bitmap's row dstY, moving srcX along; false when nothing is left
    // (or either side has no pixels).
    bool ClipCopySpan(int32_t* dstX, int32_t dstY, int32_t* srcX, int32_t* length,
                      const Bitmap* source) const;

private:
    void CreateSection(BITMAPINFOHEADER* info, uint32_t colours);  // takes ownership of info
    void SetGeometry(const BITMAPINFOHEADER& info, uint8_t* pixels);

    uint32_t colourCount = 0;
};

// A pixel of kSize (3 or 4) bytes repeated over 51 bytes: the bytes of a run of it from any
// of its phases, and 48 bytes on.
template <int kSize>
struct PixelPattern {
    explicit PixelPattern(const uint8_t pixel[kSize]);
    uint8_t bytes[51];
    bool grey;  // all kSize bytes equal
};
using PixelPattern24 = PixelPattern<3>;
using PixelPattern32 = PixelPattern<4>;

// Stores count copies of the pattern's pixel from p on, 16 bytes at a time from registers
// where the run is long.
void FillPixels24(uint8_t* p, int64_t count, const PixelPattern24& pattern);
void FillPixels32(uint8_t* p, int64_t count, const PixelPattern32& pattern);

// From this many bytes on, a fill of rows is stored past the caches (same bytes): well above
// what the caches keep for one core, where such stores start to pay.
constexpr int64_t kStreamedFillBytes = int64_t(16) << 20;

// Whether the run stores use 32-byte words: set where the machine has them, cleared by tests
// of the 16-byte stores.
extern bool gWideRunStores;

// FillPixels24 (FillPixels32) on rows rows from row on, rowStep bytes apart.
void FillRows24(uint8_t* row, ptrdiff_t rowStep, int32_t rows, int64_t count,
                const PixelPattern24& pattern);
void FillRows32(uint8_t* row, ptrdiff_t rowStep, int32_t rows, int64_t count,
                const PixelPattern32& pattern);

// The general store of a run of total bytes at p whose first seed bytes are written: copies of
// what is written, doubling. The reference of the fills above.
void ReplicateBytes(uint8_t* p, int64_t total, int64_t seed);

// Number of colour-table entries a header brings: biClrUsed, or 2^bits for 1, 4 and 8 bits
// when biClrUsed is 0; at least 3 for BI_BITFIELDS, whose channel masks take the table's place.
uint32_t ColourTableEntries(const BITMAPINFOHEADER& info);

// The process-wide 256 x 256 blend table: table[a][b] = floor(b * floor(a * 65536 / 255) / 65536).
extern uint8_t gBlendTable[256][256];
void EnsureBlendTable();

// Copies the pixels of a drawn copy back into destination where the 1-bit mask is set (or
// everywhere, without a mask); pixels beyond the mask are taken when outsideCovered.
void MergeThroughMask(Bitmap* destination, Bitmap* source, Bitmap* mask, bool outsideCovered);

}  // namespace kx5
