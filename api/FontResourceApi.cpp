// Resource font exports: fonts added from files or memory for glyph placement, found by name.
#include "api/Handles.h"
#include "foundation/Memory.h"
#include "fonts/Font.h"
#include "fonts/FontFile.h"
#include "fonts/ResourceFontList.h"

using kx5::Font;

namespace {

constexpr Fixed kResourceFontSize = Fixed(0x600) << 32;  // 1536.0

// Sets the size of a TrueType font and, with a name, both names; then appends the font.
// OutOfMemory or a duplicate destroy the font.
GpStatus Append(Font* font, const WCHAR* name, bool* duplicate) {
    *duplicate = false;
    if (font->isTrueType) font->size = kResourceFontSize;
    if (name && !(font->SetFamilyName(name) && font->SetSecondName(name))) {
        kx5::Delete(font);
        return OutOfMemory;
    }
    if (kx5::AddResourceFont(font, duplicate)) return Ok;
    kx5::Delete(font);
    return *duplicate ? GenericError : OutOfMemory;
}

}  // namespace

extern "C" {

GpStatus KXGdipAddFontResource(const WCHAR* path, const WCHAR* name) {
    if (!path) return InvalidParameter;
    Font* font = kx5::OpenFontFile(path);
    if (!font) return InvalidParameter;
    if (font->isTrueType) kx5::CompleteDeferredLoad(font);
    bool duplicate;
    return Append(font, name, &duplicate);
}

// A font whose name is listed already is dropped without complaint.
GpStatus KXGdipAddFontResourceMemory(const void* data, const WCHAR* name, INT size) {
    if (!data || size <= 0) return InvalidParameter;
    Font* font = kx5::CreateFontFromData(nullptr, static_cast<const uint8_t*>(data), size_t(size));
    if (!font) return InvalidParameter;
    bool duplicate;
    const GpStatus status = Append(font, name, &duplicate);
    return duplicate ? Ok : status;
}

GpStatus KXGdipRemoveFontResource(const WCHAR* name) {
    if (kx5::ResourceFontListIsEmpty()) return GenericError;
    return kx5::RemoveResourceFont(name) ? Ok : GenericError;
}

INT KXGdipSelectFont(const WCHAR* name) { return kx5::SelectResourceFont(name) ? 1 : 0; }

}  // extern "C"
