// Library lifecycle: the start count, the installed font collection, the glyph cache and the
// two default brushes.
#include "graphics/Lifecycle.h"

#include <new>

#include "brushes/SolidBrush.h"
#include "fonts/FontCollection.h"
#include "fonts/GlyphCache.h"
#include "foundation/Memory.h"

namespace kx5 {

namespace {

int32_t gStartCount = 0;
GlyphCache* gGlyphCache = nullptr;
// A default brush, made in static storage on first use and never destroyed: a pen that holds
// it stays valid across every shutdown and start, making it needs no allocation, and the cache
// it keeps stays reachable for the life of the process.
template <ARGB colour>
SolidBrush* LastingBrush() {
    alignas(SolidBrush) static unsigned char storage[sizeof(SolidBrush)];
    static SolidBrush* const brush = new (storage) SolidBrush(colour);
    return brush;
}

}  // namespace

GpStatus Startup() {
    if (gStartCount != 0) {
        ++gStartCount;
        return Ok;
    }
    // The collection record is static: building it cannot fail, fonts it cannot read or
    // allocate are left out.
    BuildInstalledFontCollection();
    gGlyphCache = New<GlyphCache>(kGlyphCacheCapacity);
    if (!gGlyphCache) {
        // Nothing of a failed start outlives it: the next start begins from scratch.
        DestroyInstalledFontCollection();
        return OutOfMemory;
    }
    gStartCount = 1;
    return Ok;
}

void Shutdown() {
    if (gStartCount == 0) return;  // no outstanding start: ignored
    if (--gStartCount != 0) return;
    DestroyInstalledFontCollection();
    if (gGlyphCache) gGlyphCache->Clear();
    Delete(gGlyphCache);
    gGlyphCache = nullptr;
}

int32_t StartCount() { return gStartCount; }
SolidBrush* DefaultWhiteBrush() { return LastingBrush<0xFFFFFFFF>(); }
SolidBrush* DefaultBlackBrush() { return LastingBrush<0xFF000000>(); }

bool IsDefaultBrush(const Brush* brush) {
    return brush && (brush == DefaultBlackBrush() || brush == DefaultWhiteBrush());
}
GlyphCache* TheGlyphCache() { return gGlyphCache; }

}  // namespace kx5
