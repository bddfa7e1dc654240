// FontFamily: the family record of one font of the installed collection (GpFontFamily).
//
// A family stands for one font file; several families may carry one name, their styles
// telling them apart. Only a TrueType font fills it: any other font's family has no name and
// zero metrics.
#pragma once

#include <cstdint>

namespace kx5 {

class Font;

// How plainly a font's subfamily names its style, higher fitting better: the style's own name
// ("Regular", "Bold", "Italic", "Bold Italic"), then "Book", "Normal" and "Roman" for the
// regular style, then any other subfamily or none. Among fonts of one name and style the
// collection finds the best fitting one.
constexpr uint8_t kStyleNameOwn = 4;
constexpr uint8_t kStyleNameOther = 0;

class FontFamily {
public:
    ~FontFamily();

    // The family of font, or null when out of memory.
    static FontFamily* Create(const Font& font);

    char16_t* name = nullptr;  // owned; null for a font that is not TrueType
    uint16_t cellAscent = 0;
    uint16_t cellDescent = 0;
    uint16_t lineSpacing = 0;
    uint16_t emHeight = 0;
    uint32_t style = 0;
    uint8_t styleNameFit = kStyleNameOther;
    void* handle = nullptr;  // the callers' handle (ToHandle), closed with the family
};

}  // namespace kx5
