// HatchBrush: the pattern band cache and its mapping.
#include "brushes/HatchBrush.h"

#include "brushes/HatchPatterns.h"
#include "foundation/Memory.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

namespace {

// v mod n in 0 ... n - 1 for every v, n > 0.
int32_t FlooredMod(int32_t v, int32_t n) {
    // The remainder takes the sign of v: for v = -3 and n = 8, r is -3 and the result 5.
    const int32_t r = v % n;
    return r < 0 ? r + n : r;
}

}  // namespace

Brush* HatchBrush::Clone() const { return New<HatchBrush>(hatchStyle, foreColor, backColor); }

GpStatus HatchBrush::Prepare(Graphics* graphics, const IntRect* area, IntRect* outCacheRect,
                             Bitmap** outCache) {
    *outCache = nullptr;
    const HatchPattern& pattern = HatchPatternFor(hatchStyle);
    // The extra period leaves room for a span to start at any phase: an area 100 wide with period
    // 8 gets 108 columns, and a span from column 7 ends at 106. The 64-bit sum cannot overflow.
    const int64_t wanted = int64_t(area->width > 0 ? area->width : 0) + pattern.width;
    if (cache && cache->width < wanted) DropCache();
    if (!cache) {
        if (wanted > INT32_MAX) return OutOfMemory;
        const int32_t bandWidth = int32_t(wanted);
        Bitmap* band = New<Bitmap>(bandWidth, pattern.height, graphics);
        if (!band || band->lastStatus != Ok) {
            Delete(band);
            return OutOfMemory;
        }
        for (int32_t y = 0; y < pattern.height; ++y) {
            for (int32_t x = 0; x < pattern.width; ++x) {
                band->SetPixel(x, y, HatchPixelSet(pattern, x, y) ? &foreColor : &backColor);
            }
            // Only the first period is set pixel by pixel; the rest of the row repeats it.
            band->ReplicateSpan(0, y, bandWidth, pattern.width);
        }
        AdoptCache(band);
        // Holds the period, not the bitmap's size, because MapToCache takes its divisors from
        // here.
        cacheRect = IntRect{0, 0, pattern.width, pattern.height};
    }
    *outCacheRect = cacheRect;
    *outCache = cache;
    ++useCount;
    return Ok;
}

void HatchBrush::MapToCache(int32_t* x, int32_t* y) const {
    // Before the first successful Prepare cacheRect is all zero; the checks avoid a division by
    // zero and leave the position unchanged.
    if (cacheRect.width > 0) *x = FlooredMod(*x, cacheRect.width);
    if (cacheRect.height > 0) *y = FlooredMod(*y, cacheRect.height);
}

}  // namespace kx5
