// Library lifecycle: the start count, the installed font collection, the glyph caches and the
// two default brushes.
#include "graphics/Lifecycle.h"

#include <atomic>
#include <mutex>
#include <new>

#include "brushes/SolidBrush.h"
#include "fonts/FontCollection.h"
#include "fonts/GlyphCache.h"
#include "foundation/Memory.h"

namespace kx5 {

namespace {

// Starts and shutdowns may come from any thread: the count, the collection and the list of
// glyph caches change under this lock. The count is also read without it, by TheGlyphCache.
std::mutex gLifecycleLock;
std::atomic<int32_t> gStartCount{0};

// Each thread that draws text keeps a glyph cache of its own, so that no thread's insertion
// evicts a mask another thread is painting. The caches of live threads are listed, so the last
// shutdown destroys every one of them; a thread's exit destroys its own.
struct ThreadGlyphCache {
    GlyphCache* cache = nullptr;
    ThreadGlyphCache* prev = nullptr;
    ThreadGlyphCache* next = nullptr;
    ~ThreadGlyphCache();
};

ThreadGlyphCache* gCaches = nullptr;  // under gLifecycleLock
thread_local ThreadGlyphCache tGlyphCache;

void Unlink(ThreadGlyphCache* t) {
    (t->prev ? t->prev->next : gCaches) = t->next;
    if (t->next) t->next->prev = t->prev;
    t->prev = t->next = nullptr;
}

// Gives the calling thread its cache (under gLifecycleLock); false when out of memory.
bool MakeThreadCache(ThreadGlyphCache* t) {
    if (t->cache) return true;
    t->cache = New<GlyphCache>(kGlyphCacheCapacity);
    if (!t->cache) return false;
    t->next = gCaches;
    if (gCaches) gCaches->prev = t;
    gCaches = t;
    return true;
}

void DestroyThreadCaches() {
    while (ThreadGlyphCache* t = gCaches) {
        Unlink(t);
        Delete(t->cache);
        t->cache = nullptr;
    }
}

ThreadGlyphCache::~ThreadGlyphCache() {
    std::lock_guard<std::mutex> lock(gLifecycleLock);
    if (!cache) return;
    Unlink(this);
    Delete(cache);
    cache = nullptr;
}

// A default brush is shared by every pen of its colour and every region mask, on every thread;
// its cache row is not. Each thread prepares a copy of its own, so no Prepare drops or refills
// a row that another thread is copying spans from.
template <ARGB colour>
class SharedBrush final : public SolidBrush {
  public:
    SharedBrush() : SolidBrush(colour) {}
    GpStatus Prepare(Graphics* graphics, const IntRect* area, IntRect* outCacheRect,
                     Bitmap** outCache) override {
        return ThreadCopy().Prepare(graphics, area, outCacheRect, outCache);
    }
    GpStatus Release(Bitmap* released) override { return ThreadCopy().Release(released); }

  private:
    static SolidBrush& ThreadCopy() {
        static thread_local SolidBrush copy(colour);
        return copy;
    }
};

// A default brush, made in static storage on first use and never destroyed: a pen that holds
// it stays valid across every shutdown and start, and making it needs no allocation.
template <ARGB colour>
SolidBrush* LastingBrush() {
    alignas(SharedBrush<colour>) static unsigned char storage[sizeof(SharedBrush<colour>)];
    static SolidBrush* const brush = new (storage) SharedBrush<colour>();
    return brush;
}

}  // namespace

GpStatus Startup() {
    std::lock_guard<std::mutex> lock(gLifecycleLock);
    const int32_t count = gStartCount.load(std::memory_order_relaxed);
    if (count != 0) {
        gStartCount.store(count + 1, std::memory_order_release);
        return Ok;
    }
    // The collection record is static: building it cannot fail, fonts it cannot read or
    // allocate are left out.
    BuildInstalledFontCollection();
    if (!MakeThreadCache(&tGlyphCache)) {
        // Nothing of a failed start outlives it: the next start begins from scratch.
        DestroyInstalledFontCollection();
        return OutOfMemory;
    }
    gStartCount.store(1, std::memory_order_release);
    return Ok;
}

void Shutdown() {
    std::lock_guard<std::mutex> lock(gLifecycleLock);
    const int32_t count = gStartCount.load(std::memory_order_relaxed);
    if (count == 0) return;  // no outstanding start: ignored
    gStartCount.store(count - 1, std::memory_order_release);
    if (count != 1) return;
    DestroyInstalledFontCollection();
    DestroyThreadCaches();
}

int32_t StartCount() { return gStartCount.load(std::memory_order_acquire); }
SolidBrush* DefaultWhiteBrush() { return LastingBrush<0xFFFFFFFF>(); }
SolidBrush* DefaultBlackBrush() { return LastingBrush<0xFF000000>(); }

bool IsDefaultBrush(const Brush* brush) {
    return brush && (brush == DefaultBlackBrush() || brush == DefaultWhiteBrush());
}

GlyphCache* TheGlyphCache() {
    if (gStartCount.load(std::memory_order_acquire) == 0) return nullptr;
    ThreadGlyphCache& t = tGlyphCache;
    if (t.cache) return t.cache;
    // A thread's first text since the start: its cache is made, or null when out of memory
    // (its text then draws nothing, as while the library is stopped).
    std::lock_guard<std::mutex> lock(gLifecycleLock);
    if (gStartCount.load(std::memory_order_relaxed) == 0 || !MakeThreadCache(&t)) return nullptr;
    return t.cache;
}

}  // namespace kx5
