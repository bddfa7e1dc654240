// Font: the parts shared by every kind of font.
#include "fonts/Font.h"

#include <cstring>

#include "foundation/Memory.h"
#include "foundation/ObjectHandles.h"
#include "foundation/platform/WideString.h"
#include "fonts/FontFamily.h"

namespace kx5 {

namespace {

// Copies before freeing, so a failed allocation keeps the old string and text may point into the
// field being replaced. Null text clears the field and succeeds.
bool Replace(char16_t*& field, const char16_t* text) {
    char16_t* copy = nullptr;
    if (text && !(copy = CopyWide(text))) return false;
    Free(field);
    field = copy;
    return true;
}

}  // namespace

// Null comes back for null text as well as for a failed allocation, so Replace tests text before
// it takes null as failure.
char16_t* CopyWide(const char16_t* text) {
    if (!text) return nullptr;
    const size_t length = platform::WideLength(text);
    char16_t* copy = AllocateArray<char16_t>(length + 1);
    if (copy) std::memcpy(copy, text, (length + 1) * sizeof(char16_t));
    return copy;
}

namespace {

// The calling thread's outline targets: few are set at once (a draw sets one and restores the
// one before), so a short list is searched.
struct TargetSetting {
    const OutlineTarget* key;
    Path* path;
};
constexpr int kTargetSettings = 16;
thread_local TargetSetting tTargets[kTargetSettings] = {};

}  // namespace

void OutlineTarget::Set(Path* path) {
    TargetSetting* free = nullptr;
    for (TargetSetting& t : tTargets) {
        if (t.key == this) {
            if (path) {
                t.path = path;
            } else {
                t = TargetSetting{nullptr, nullptr};
            }
            return;
        }
        if (!t.key && !free) free = &t;
    }
    if (!path) return;
    // All taken: the last setting gives way (more fonts than this at once is not a pattern
    // the library itself has).
    if (!free) free = &tTargets[kTargetSettings - 1];
    *free = TargetSetting{this, path};
}

Path* OutlineTarget::Get() const {
    for (const TargetSetting& t : tTargets)
        if (t.key == this) return t.path;
    return nullptr;
}

Font::~Font() {
    CloseSharedHandle(&handle, HandleKind::Font);
    Free(filePath);
    Delete(family);
    Free(secondName);
    Free(familyName);
}

uint32_t Font::GetGlyphOutline(uint32_t, uint32_t, GLYPHMETRICS*, uint32_t, void*) {
    return GDI_ERROR;
}

int32_t Font::DrawGlyphs(const char16_t*, int32_t, const FixedRect*, const int32_t*, Brush*,
                         Graphics*, const Matrix*) {
    return 1;
}

bool Font::SetFamilyName(const char16_t* text) { return Replace(familyName, text); }
bool Font::SetSecondName(const char16_t* text) { return Replace(secondName, text); }
bool Font::SetFilePath(const char16_t* path) { return Replace(filePath, path); }

void Font::FreeFilePath() {
    Free(filePath);
    // The destructor and SetFilePath free this pointer again, so it must not keep the old address.
    filePath = nullptr;
}

// Turns the size into inches, takes value's share of the em, then counts 96 pixels to the inch.
// Size 12 at 72 to the inch, with value half of emHeight, gives 1/6 * 1/2 * 96 = 8.
Fixed UnitsToPixels(const Font& font, Fixed value) {
    Fixed inches;
    switch (font.unit) {
    case UnitInch: inches = FixedDiv(font.size, FixedFromInt(1)); break;
    case UnitDocument: inches = FixedDiv(font.size, FixedFromInt(300)); break;
    // The factor is 2582 / 65536, about 0.0394, close to the 1 / 25.4 inch of a millimeter.
    case UnitMillimeter: inches = FixedMul(font.size, Fixed(0x0A16) << 16); break;
    default: inches = FixedDiv(font.size, FixedFromInt(72)); break;
    }
    const Fixed ofEm = FixedDiv(value, font.emHeight);
    return FixedMul(FixedMul(inches, ofEm), FixedFromInt(96));
}

}  // namespace kx5
