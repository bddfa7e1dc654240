// SolidBrush: one colour, cached as one row that every fill copies its spans from.
#include "brushes/SolidBrush.h"

#include "foundation/Memory.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

Brush* SolidBrush::Clone() const { return New<SolidBrush>(color); }

GpStatus SolidBrush::Prepare(Graphics* graphics, const IntRect* area, IntRect* outCacheRect,
                             Bitmap** outCache) {
    *outCache = nullptr;
    if (cache && (area->width > cacheRect.width || !CacheFits(graphics))) DropCache();
    if (!cache) {
        Bitmap* row = New<Bitmap>(area->width, 1, graphics);
        if (!row || row->lastStatus != Ok) {
            Delete(row);
            return OutOfMemory;
        }
        AdoptCache(row);
        cacheRect = *area;
        filledWidth = 0;
    }
    // Refilled whenever the colour changed since the last fill or the row's filled start is
    // too short; otherwise the row already holds what the fill would write.
    if (color != filledColor || area->width > filledWidth) {
        cache->FillSpan(0, 0, area->width, &color);
        filledColor = color;
        filledWidth = area->width;
    }
    *outCacheRect = cacheRect;
    *outCache = cache;
    ++useCount;
    return Ok;
}

void SolidBrush::MapToCache(int32_t* x, int32_t* y) const { *x = 0, *y = 0; }

}  // namespace kx5
