// Font: a loaded font file and the handle callers hold for it (GpFont).
//
// The base keeps what every kind of font has: size and unit, style, em height, names, the file
// it came from and, for fonts of the installed collection, its FontFamily. The kinds differ in
// how they load and draw, through the virtual operations below, in this order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/Fixed.h"

namespace kx5 {

class Brush;
class FontFamily;
class Graphics;
class Matrix;
class Path;

// Where a font's RenderGlyph appends outlines. It reads and writes like a Path*, but the value
// belongs to the calling thread: threads drawing with the same font (fonts are shared by every
// handle of a face) never append to each other's paths. A font keeps it at a fixed place, so
// its address is the key.
class OutlineTarget {
public:
    OutlineTarget() = default;
    ~OutlineTarget() { Set(nullptr); }  // the destroying thread's setting
    OutlineTarget(const OutlineTarget&) = delete;
    OutlineTarget& operator=(const OutlineTarget&) = delete;
    OutlineTarget& operator=(Path* path) {
        Set(path);
        return *this;
    }
    operator Path*() const { return Get(); }
    Path* operator->() const { return Get(); }
    Path& operator*() const { return *Get(); }

private:
    void Set(Path* path);
    Path* Get() const;
};

class Font {
public:
    Font() = default;
    virtual ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Reads the font from its data; false leaves an object the caller destroys. Nothing read
    // may point into the data afterwards.
    virtual bool Load(const uint8_t* data, size_t size) = 0;
    // Appends the outline of a glyph (by index) to the outline target, or draws it, as the
    // kind of font does; brush and graphics serve fonts that draw here.
    virtual int32_t RenderGlyph(uint32_t glyph, Matrix& matrix, bool align, Brush* brush,
                                Graphics* graphics) = 0;
    // KXGdipGetGlyphOutline's contract; a font without outlines for it answers GDI_ERROR.
    virtual uint32_t GetGlyphOutline(uint32_t code, uint32_t format, GLYPHMETRICS* metrics,
                                     uint32_t bufferSize, void* buffer);
    // Draws a string; this base draws nothing and returns non-zero.
    virtual int32_t DrawGlyphs(const char16_t* string, int32_t length, const FixedRect* box,
                               const int32_t* advances, Brush* brush, Graphics* graphics,
                               const Matrix* matrix);

    // Replaces one of the owned names with a copy of text (null: no name); false when out of
    // memory, the old name then kept.
    bool SetFamilyName(const char16_t* text);
    bool SetSecondName(const char16_t* text);
    bool SetFilePath(const char16_t* path);
    void FreeFilePath();

    uint32_t unit = UnitPoint;
    uint32_t style = FontStyleRegular;
    Fixed emHeight = 0;  // whole font units
    Fixed size = 0;
    FontFamily* family = nullptr;  // owned
    bool isTrueType = false;
    OutlineTarget outlineTarget;  // not owned; null until set
    char16_t* familyName = nullptr;
    char16_t* secondName = nullptr;
    char16_t* filePath = nullptr;
    void* handle = nullptr;  // the callers' handle (ToHandle), closed with the font
};

// value font units in pixels at the font's size and unit, on a device of 96 pixels per inch.
Fixed UnitsToPixels(const Font& font, Fixed value);

// A copy of text on the library heap (kx5::Free), or null for null text or no memory.
char16_t* CopyWide(const char16_t* text);

// A missing name counts as the empty name wherever names are compared or copied.
inline const char16_t* NameOrEmpty(const char16_t* name) { return name ? name : u""; }

}  // namespace kx5
