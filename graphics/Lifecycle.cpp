// Library lifecycle: the start count, the installed font collection and the two shared
// default brushes.
#include "graphics/Lifecycle.h"

#include "brushes/SolidBrush.h"
#include "fonts/FontCollection.h"
#include "foundation/Memory.h"

namespace kx5 {

namespace {

int32_t gStartCount = 0;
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
    // A default brush that cannot be allocated stays null; starting does not fail on it.
    gDefaultWhite = New<SolidBrush>(0xFFFFFFFF);
    gDefaultBlack = New<SolidBrush>(0xFF000000);
    gStartCount = 1;
    return Ok;
}

void Shutdown() {
    if (gStartCount == 0) return;  // no outstanding start: ignored
    if (--gStartCount != 0) return;
    DestroyInstalledFontCollection();
    Delete(gDefaultWhite);
    Delete(gDefaultBlack);
    gDefaultWhite = gDefaultBlack = nullptr;
}

int32_t StartCount() { return gStartCount; }
SolidBrush* DefaultWhiteBrush() { return gDefaultWhite; }
SolidBrush* DefaultBlackBrush() { return gDefaultBlack; }

}  // namespace kx5
