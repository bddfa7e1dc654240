// Brush: decides the colour of every pixel a fill paints, through a small cache bitmap that it
// prepares for the area of a fill and that the rasterizer copies spans out of.
#pragma once

#include "foundation/Fixed.h"

namespace kx5 {

class Bitmap;
class Graphics;

// Caches are kept between fills while the total of all caches stays at or below this.
constexpr int32_t kBrushCacheBudget = 51200;

// Bytes held by all brush caches (stride * rows of each cache bitmap).
int32_t BrushCacheBytes();

class Brush {
public:
    virtual ~Brush();  // drops the cache whatever useCount is
    // A new brush of the same type and settings, without cache; null when out of memory.
    virtual Brush* Clone() const = 0;
    // Builds or reuses the cache for area; on success useCount is raised and the caller must
    // call Release with the cache it received.
    virtual GpStatus Prepare(Graphics* graphics, const IntRect* area, IntRect* outCacheRect,
                             Bitmap** outCache) = 0;
    virtual GpStatus Release(Bitmap* released);
    // Turns a position relative to the pattern origin into cache coordinates.
    virtual void MapToCache(int32_t* x, int32_t* y) const;

    int32_t useCount = 0;
    Bitmap* cache = nullptr;
    IntRect cacheRect{0, 0, 0, 0};
    GpBrushType type = BrushTypeSolidColor;

protected:
    Brush() = default;
    // Takes a freshly made cache bitmap into the budget / drops the current one.
    void AdoptCache(Bitmap* bitmap);
    void DropCache();
    // False when the cache was made for a surface of another pixel depth than graphics': its
    // pixels would reach the surface through a conversion a fresh cache does not make.
    bool CacheFits(const Graphics* graphics) const;
};

// Calls copy(x, sx, sy, length) for the pieces of the span of n pixels from (x, y): each piece
// starts at its first pixel's mapped position and ends at the cache row's end at the latest,
// so a cache narrower than the span (a gradient's 64-pixel band, a hatch tile) is never read
// past its row. A mapped position outside the cache ends the span.
template <class Copy>
void ForCachePieces(const Brush& brush, int32_t cacheWidth, int32_t cacheHeight, int32_t x,
                    int32_t y, int32_t n, Copy copy) {
    while (n > 0) {
        int32_t sx = x, sy = y;
        brush.MapToCache(&sx, &sy);
        if (sx < 0 || sx >= cacheWidth || sy < 0 || sy >= cacheHeight) return;
        const int32_t piece = n < cacheWidth - sx ? n : cacheWidth - sx;
        copy(x, sx, sy, piece);
        x += piece;
        n -= piece;
    }
}

}  // namespace kx5
