// FontFamily: names and metrics copied from a font.
#include "fonts/FontFamily.h"

#include "foundation/Memory.h"
#include "foundation/ObjectHandles.h"
#include "fonts/TrueTypeFont.h"

namespace kx5 {

FontFamily::~FontFamily() {
    CloseSharedHandle(&handle, HandleKind::FontFamily);
    Free(name);
}

FontFamily* FontFamily::Create(const Font& font) {
    FontFamily* family = New<FontFamily>();
    // Two cases leave here: null after a failed allocation, and the blank family of a font that is
    // not TrueType. The cast below relies on this test.
    if (!family || !font.isTrueType) return family;
    const TrueTypeFont& tt = static_cast<const TrueTypeFont&>(font);
    // A font without a name still gets a family, with a null name; only a failed copy gives up.
    if (tt.familyName && !(family->name = CopyWide(tt.familyName))) {
        Delete(family);
        return nullptr;
    }
    family->cellAscent = tt.winAscent;
    family->cellDescent = tt.winDescent;
    family->lineSpacing = tt.lineSpacing;
    family->emHeight = uint16_t(FixedFloor(tt.emHeight));
    family->style = tt.style;
    family->styleNameFit = tt.styleNameFit;
    return family;
}

}  // namespace kx5
