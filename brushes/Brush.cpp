// Brush: cache bookkeeping shared by every brush type.
#include "brushes/Brush.h"

#include <atomic>

#include "foundation/Memory.h"
#include "graphics/Graphics.h"
#include "surfaces/Bitmap.h"

namespace kx5 {

namespace {

// Shared by every thread's brushes: kept with atomic adds, read as a plain total.
std::atomic<int32_t> gBrushCacheBytes{0};

int32_t CacheSize(const Bitmap* bitmap) { return bitmap->stride * bitmap->height; }

}  // namespace

int32_t BrushCacheBytes() { return gBrushCacheBytes.load(std::memory_order_relaxed); }

Brush::~Brush() { DropCache(); }

GpStatus Brush::Release(Bitmap* released) {
    if (!cache || released != cache) return InvalidParameter;
    if (useCount > 0) --useCount;
    if (useCount != 0 || BrushCacheBytes() <= kBrushCacheBudget) return Ok;
    DropCache();
    return Ok;
}

void Brush::MapToCache(int32_t*, int32_t*) const {}

void Brush::AdoptCache(Bitmap* bitmap) {
    cache = bitmap;
    gBrushCacheBytes.fetch_add(CacheSize(bitmap), std::memory_order_relaxed);
}

bool Brush::CacheFits(const Graphics* graphics) const {
    const Bitmap* surface = graphics ? graphics->surface : nullptr;
    return !cache || !surface || cache->bitsPerPixel == surface->bitsPerPixel;
}

void Brush::DropCache() {
    if (!cache) return;
    gBrushCacheBytes.fetch_sub(CacheSize(cache), std::memory_order_relaxed);
    Delete(cache);
    cache = nullptr;
}

}  // namespace kx5
