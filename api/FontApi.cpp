// Font exports. A font handle is the collection's own font: creating a font on a family hands
// out the family's font (setting its size and unit for every holder), cloning returns the same
// handle and deleting releases nothing.
#include "api/Handles.h"
#include "fonts/Font.h"
#include "fonts/FontCollection.h"
#include "fonts/FontFamily.h"
#include "fonts/FontFile.h"
#include "graphics/Graphics.h"

using kx5::Font;
using kx5::FontFamily;

namespace {

// The checks of the font getters: a null argument, then a font that is not TrueType.
GpStatus CheckTrueType(const GpFont* font, const void* out) {
    const Font* object = ToObject(font);
    if (!object || !out) return InvalidParameter;
    return object->isTrueType ? Ok : NotTrueTypeFont;
}

// The line spacing in pixels at dpi, the size taken as points whatever the unit. A font
// without a family (a resource font) has no line spacing: InvalidParameter.
GpStatus HeightAt(const Font& font, Fixed dpi, Fixed* height) {
    if (!font.family) return InvalidParameter;
    const uint64_t product = uint64_t(font.size >> 16) * uint64_t(dpi >> 16);  // 32.32
    const int64_t pixelSize = int64_t(product) / 0x480000;                     // 16.16
    const Fixed spacing = kx5::FixedMulInt(kx5::FixedShl(pixelSize, 16), font.family->lineSpacing);
    *height = kx5::FixedDiv(spacing, font.emHeight);
    return Ok;
}

}  // namespace

extern "C" {

GpStatus KXGdipCreateFont(const GpFontFamily* fontFamily, Fixed emSize, INT style, GpUnit unit,
                          GpFont** font) {
    const FontFamily* family = ToObject(fontFamily);
    if (!family || !font) return InvalidParameter;
    const kx5::FontCollection* installed = kx5::InstalledFontCollection();
    if (!installed) return GenericError;
    if (family->style != uint32_t(style)) {
        family = installed->FamilyByNameAndStyle(family->name, uint32_t(style));
        if (!family) return FontStyleNotFound;
    } else if (family->name) {
        // A family of the style may still be one of several regular faces (the family list
        // hands out the first of a name): the plainly named face is the one drawn. A nameless
        // family has no name to search by and stays itself.
        const FontFamily* plain = installed->FamilyByNameAndStyle(family->name, uint32_t(style));
        if (plain && plain->styleNameFit > family->styleNameFit) family = plain;
    }
    Font* found = installed->FontOf(family);
    if (!found) {
        *font = nullptr;
        return GenericError;
    }
    kx5::CompleteDeferredLoad(found);
    kx5::SetFontSize(found, emSize, uint32_t(unit));
    *font = ToHandle(found);
    return *font ? Ok : OutOfMemory;
}

// Deleting releases nothing; a handle that is not a live font is refused (null is accepted).
GpStatus KXGdipDeleteFont(GpFont* font) {
    return !font || ToObject(font) ? Ok : InvalidParameter;
}

GpStatus KXGdipCloneFont(GpFont* font, GpFont** cloneFont) {
    if (!ToObject(font) || !cloneFont) return InvalidParameter;
    *cloneFont = font;
    return Ok;
}

GpStatus KXGdipGetFontStyle(GpFont* font, INT* style) {
    const GpStatus status = CheckTrueType(font, style);
    if (status == Ok) *style = INT(ToObject(font)->style);
    return status;
}

GpStatus KXGdipGetFontUnit(GpFont* font, GpUnit* unit) {
    const GpStatus status = CheckTrueType(font, unit);
    if (status == Ok) *unit = GpUnit(ToObject(font)->unit);
    return status;
}

GpStatus KXGdipGetFontSize(GpFont* font, Fixed* size) {
    const GpStatus status = CheckTrueType(font, size);
    if (status == Ok) *size = ToObject(font)->size;
    return status;
}

GpStatus KXGdipGetFamily(GpFont* font, GpFontFamily** family) {
    const GpStatus status = CheckTrueType(font, family);
    if (status != Ok) return status;
    *family = ToHandle(ToObject(font)->family);
    return *family ? Ok : OutOfMemory;
}

GpStatus KXGdipGetFontHeightGivenDPI(const GpFont* font, Fixed dpi, Fixed* height) {
    const GpStatus status = CheckTrueType(font, height);
    return status == Ok ? HeightAt(*ToObject(font), dpi, height) : status;
}

GpStatus KXGdipGetFontHeight(const GpFont* font, const GpGraphics* graphics, Fixed* height) {
    if (!ToObject(graphics)) return InvalidParameter;
    const GpStatus status = CheckTrueType(font, height);
    return status == Ok ? HeightAt(*ToObject(font), ToObject(graphics)->DpiY(), height) : status;
}

}  // extern "C"
