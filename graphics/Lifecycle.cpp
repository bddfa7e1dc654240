// Library lifecycle: the start count, the installed font collection, the glyph cache and the
// two shared default brushes.
#include "graphics/Lifecycle.h"

#include "brushes/SolidBrush.h"
#include "fonts/FontCollection.h"
#include "fonts/GlyphCache.h"
#include "foundation/Memory.h"

namespace kx5 {

namespace {

int32_t gStartCount = 0;
GlyphCache* gGlyphCache = nullptr;
SolidBrush* gDefaultWhite = nullptr;
SolidBrush* gDefaultBlack = nullptr;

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
    gDefaultWhite = New<SolidBrush>(0xFFFFFFFF);
    gDefaultBlack = New<SolidBrush>(0xFF000000);
    gStartCount = 1;
    return Ok;
}

void Shutdown() {
    if (gStartCount == 0) return;  // no outstanding start: ignored
    if (--gStartCount != 0) return;
    DestroyInstalledFontCollection();
    if (gGlyphCache) gGlyphCache->Clear();
    Delete(gGlyphCache);
    Delete(gDefaultWhite);
    Delete(gDefaultBlack);
    gGlyphCache = nullptr;
    gDefaultWhite = gDefaultBlack = nullptr;
}

int32_t StartCount() { return gStartCount; }
SolidBrush* DefaultWhiteBrush() { return gDefaultWhite; }
SolidBrush* DefaultBlackBrush() { return gDefaultBlack; }
GlyphCache* TheGlyphCache() { return gGlyphCache; }

}  // namespace kx5
