// Font collection and font family exports. Families belong to the fonts of the installed
// collection: cloning hands out the same family and deleting releases nothing. The family of
// a font that is not TrueType has no name; it reads as the empty name.
#include "api/ArrayCopy.h"
#include "api/Handles.h"
#include "fonts/Font.h"
#include "fonts/FontCollection.h"
#include "fonts/FontFamily.h"
#include "foundation/platform/WideString.h"

using kx5::FontCollection;
using kx5::FontFamily;
using kx5::NameOrEmpty;

namespace {

bool SameNameNoCase(const char16_t* a, const char16_t* b) {
    // NameOrEmpty turns a null name into the empty one, so two nameless families count as the same
    // name and the comparison never sees null.
    return kx5::platform::WideCompareNoCase(NameOrEmpty(a), NameOrEmpty(b)) == 0;
}

// The member pointer picks which metric is read, so the four metric exports share the same
// argument checks and differ only in the field they pass.
GpStatus GetMetric(const GpFontFamily* family, UINT16* out, uint16_t FontFamily::*field) {
    if (!ToObject(family) || !out) return InvalidParameter;
    *out = ToObject(family)->*field;
    return Ok;
}

}  // namespace

extern "C" {

GpStatus KXGdipNewInstalledFontCollection(GpFontCollection** fontCollection) {
    if (!fontCollection) return InvalidParameter;
    kx5::FontCollection* installed = kx5::InstalledFontCollection();
    *fontCollection = ToHandle(installed);
    // OutOfMemory means that a collection exists but got no handle. With no installed collection
    // the status is Ok, so callers should look at the handle as well.
    return installed && !*fontCollection ? OutOfMemory : Ok;
}

GpStatus KXGdipGetFontCollectionFamilyCount(GpFontCollection* fontCollection, INT* numFound) {
    if (!ToObject(fontCollection) || !numFound) return InvalidParameter;
    *numFound = ToObject(fontCollection)->familyCount;
    return Ok;
}

// numFound counts on from the caller's value; at most numSought families are written, none
// when numSought is 0. numSought is the size of the caller's array: one that ArrayCountStatus
// refuses (negative too) fails before anything is written.
GpStatus KXGdipGetFontCollectionFamilyList(GpFontCollection* fontCollection, INT numSought,
                                           GpFontFamily** gpfamilies, INT* numFound) {
    if (!ToObject(fontCollection) || !numFound) return InvalidParameter;
    const GpStatus counted = kx5::ArrayCountStatus(numSought);
    if (counted != Ok) return counted;
    const FontCollection& collection = *ToObject(fontCollection);
    // Both cases return before the array pointer is looked at, so gpfamilies may be null for them,
    // and numFound keeps the caller's value.
    if (collection.fontCount == 0 || numSought == 0) return Ok;
    if (!gpfamilies) return InvalidParameter;
    const FontFamily* last = nullptr;
    INT written = 0;
    // Only neighbouring fonts are compared, so a family is listed once only if its fonts stand
    // together in the collection. Fonts named Sans, sans, Serif give two families; Sans, Serif,
    // Sans would give three.
    for (int32_t i = 0; i < collection.fontCount && written < numSought; ++i) {
        const kx5::Font* font = collection.fonts[i];
        if (last && SameNameNoCase(font->familyName, last->name)) continue;
        last = font->family;
        GpFontFamily* handle = ToHandle(font->family);
        // Handles already written and the increases of numFound stay in place when a later handle
        // cannot be made.
        if (!handle) return OutOfMemory;
        gpfamilies[written++] = handle;
        // This stops on the running total, while the loop condition guards the array. With
        // numFound 2 on entry and numSought 5, three families are written and numFound ends at 5.
        // With 7 on entry the total never equals 5, and the limit on written ends the loop after
        // five.
        if (++*numFound == numSought) break;
    }
    return Ok;
}

GpStatus KXGdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection*,
                                        GpFontFamily** fontFamily) {
    if (!name || !fontFamily) return InvalidParameter;
    const FontCollection* installed = kx5::InstalledFontCollection();
    if (!installed) return GenericError;
    // The collection argument is ignored: the name is looked up in the installed collection
    // whichever one is passed.
    FontFamily* family = installed->FamilyByName(name);
    if (!family) return FontFamilyNotFound;
    *fontFamily = ToHandle(family);
    return *fontFamily ? Ok : OutOfMemory;
}

GpStatus KXGdipCloneFontFamily(GpFontFamily* fontFamily, GpFontFamily** clonedFontFamily) {
    if (!ToObject(fontFamily) || !clonedFontFamily) return InvalidParameter;
    *clonedFontFamily = fontFamily;
    return Ok;
}

GpStatus KXGdipDeleteFontFamily(GpFontFamily* fontFamily) {
    // Null is accepted as nothing to delete, but a handle that is not a live family is refused.
    return !fontFamily || ToObject(fontFamily) ? Ok : InvalidParameter;
}

GpStatus KXGdipGetFamilyName(const GpFontFamily* family, WCHAR* name, LANGID) {
    if (!ToObject(family) || !name) return InvalidParameter;
    const char16_t* source = NameOrEmpty(ToObject(family)->name);
    size_t i = 0;
    // The test on i + 1 keeps the last place for the terminator. With LF_FACESIZE at 32, at most
    // 31 characters are copied and a longer name is cut. The caller's buffer should have room for
    // LF_FACESIZE characters, as no size is passed.
    for (; i + 1 < LF_FACESIZE && source[i]; ++i) name[i] = source[i];
    name[i] = 0;
    return Ok;
}

GpStatus KXGdipGetEmHeight(const GpFontFamily* family, INT, UINT16* emHeight) {
    // The style argument is unused here and in the next three exports; the value is that of the
    // family object the handle stands for.
    return GetMetric(family, emHeight, &FontFamily::emHeight);
}

GpStatus KXGdipGetCellAscent(const GpFontFamily* family, INT, UINT16* cellAscent) {
    return GetMetric(family, cellAscent, &FontFamily::cellAscent);
}

GpStatus KXGdipGetCellDescent(const GpFontFamily* family, INT, UINT16* cellDescent) {
    return GetMetric(family, cellDescent, &FontFamily::cellDescent);
}

GpStatus KXGdipGetLineSpacing(const GpFontFamily* family, INT, UINT16* lineSpacing) {
    return GetMetric(family, lineSpacing, &FontFamily::lineSpacing);
}

GpStatus KXGdipIsStyleAvailable(const GpFontFamily* family, INT style, BOOL* isStyleAvailable) {
    if (!ToObject(family) || !isStyleAvailable) return InvalidParameter;
    const FontCollection* installed = kx5::InstalledFontCollection();
    if (!installed) return GenericError;
    // The family's own style is not consulted. The installed collection is searched for a family
    // of the same name in the requested style.
    const FontFamily* match =
        installed->FamilyByNameAndStyle(ToObject(family)->name, uint32_t(style));
    *isStyleAvailable = match ? TRUE : FALSE;
    return Ok;
}

}  // extern "C"
