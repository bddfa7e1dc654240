// PostScriptFont: a font whose glyphs are PostScript charstrings, from CFF data (bare, or the
// "CFF " table of an OpenType file) or from a Type 1 font. Both fill the same fields: the
// charstrings, the subroutines, a charset and an encoding, the FontMatrix; the mappings and
// the charstring interpreter then serve both.
//
// CFF data holding several fonts give the first font only.
#pragma once

#include "fonts/CffCharset.h"
#include "fonts/CffDict.h"
#include "fonts/CffEncoding.h"
#include "fonts/CffIndex.h"
#include "fonts/Font.h"
#include "fonts/Type2Charstring.h"

namespace kx5 {

// A string of the String INDEX with its index.
struct CffString {
    const uint8_t* bytes;  // in strings[]
    uint32_t length;
    uint32_t index;
};

class PostScriptFont : public Font {
  public:
    PostScriptFont() = default;
    ~PostScriptFont() override;

    // Type 1 for data beginning with "%!", else CFF.
    bool Load(const uint8_t* data, size_t size) override;
    // Appends the glyph's outline, in font units, to the outline target when one is set;
    // glyph 0 and glyphs past the charstrings append nothing. Returns 0.
    int32_t RenderGlyph(uint32_t glyph, Matrix& matrix, bool align, Brush* brush,
                        Graphics* graphics) override;

    uint32_t SidToGlyph(uint32_t sid) const { return charset.SidToGlyph(sid); }
    uint32_t CodeToGlyph(uint32_t code) const { return encoding.CodeToGlyph(code, charset); }
    // Through the standard strings, then the font's strings (SID 391 + index); neither: the
    // glyph of SID 0.
    uint32_t NameToGlyph(const char* name) const;

    // Runs the glyph's charstring into the outline target from a fresh start (the hint count
    // reset); false for glyph 0, a glyph past the charstrings or no target.
    bool AppendGlyphOutline(uint32_t glyph);

    CffCharset charset;
    CffEncoding encoding;
    uint16_t fontCount = 0;
    uint16_t stringCount = 0;
    ByteString* stringData = nullptr;  // the String INDEX in index order
    CffString* strings = nullptr;      // sorted byte-wise
    uint32_t glyphCount = 0;
    ByteString* charstrings = nullptr;
    uint32_t subroutineCount = 0;
    ByteString* subroutines = nullptr;
    uint32_t globalSubroutineCount = 0;
    ByteString* globalSubroutines = nullptr;
    ByteString* fontNames = nullptr;  // fontCount
    TopDictRecord topDict;            // of the first font
    bool isType1 = false;
    // The interpreter's state, the calling thread's own: threads placing glyphs of the same
    // font never run in each other's state. Every glyph starts it afresh and leaves it reset.
    static CharstringMachine& Machine();

  private:
    bool LoadCff(ByteReader data);
};

// The platform's multibyte text widened (UTF-8, invalid bytes as U+FFFD), on the library
// heap; null for no memory.
char16_t* WidenName(const uint8_t* text, size_t length);

}  // namespace kx5
