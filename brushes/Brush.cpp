// Brush: cache bookkeeping shared by every brush type.
#include "brushes/Brush.h"

#include "foundation/Memory.h"
#include "graphics/Graphics.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

namespace {

int32_t gBrushCacheBytes = 0;

int32_t CacheSize(const Bitmap* bitmap) { return bitmap->stride * bitmap->height; }

}  // namespace

int32_t BrushCacheBytes() { return gBrushCacheBytes; }

Brush::~Brush() { DropCache(); }

GpStatus Brush::Release(Bitmap* released) {
    if (!cache || released != cache) return InvalidParameter;
    if (useCount > 0) --useCount;
    if (useCount != 0 || gBrushCacheBytes <= kBrushCacheBudget) return Ok;
    DropCache();
    return Ok;
}

void Brush::MapToCache(int32_t*, int32_t*) const {}

void Brush::AdoptCache(Bitmap* bitmap) {
    cache = bitmap;
    gBrushCacheBytes += CacheSize(bitmap);
}

bool Brush::CacheFits(const Graphics* graphics) const {
    const Bitmap* surface = graphics ? graphics->surface : nullptr;
    return !cache || !surface || cache->bitsPerPixel == surface->bitsPerPixel;
}

void Brush::DropCache() {
    if (!cache) return;
    gBrushCacheBytes -= CacheSize(cache);
    Delete(cache);
    cache = nullptr;
}

}  // namespace kx5
