// FontCollection: fonts ordered by family name without regard to case (GpFontCollection).
//
// The installed collection is built at the library's first start from the TrueType files of
// "\Windows\" and the font files named in the registry, and destroyed at the last shutdown.
// Its fonts and their families belong to it. A missing family name counts as the empty name.
#pragma once

#include <cstdint>

namespace kx5 {

class Font;
class FontFamily;

class FontCollection {
public:
    FontCollection() = default;
    ~FontCollection() { Clear(); }
    FontCollection(const FontCollection&) = delete;
    FontCollection& operator=(const FontCollection&) = delete;

    // Destroys every font (each with its family) and the array.
    void Clear();
    // Takes the fonts of a list built with InsertSorted, in list order; the list is emptied.
    // When the array cannot be allocated every font is destroyed and the collection is empty.
    struct Node {
        Font* font;
        Node* next;
    };
    void Adopt(Node*& list, int32_t fonts, int32_t families);
    // Inserts font before the first font of the list whose name is not below its own; false
    // when out of memory. *newName tells whether the name was not in the list yet. The search
    // starts past *last, a node of the list (or null), when its name is below the font's, and
    // *last becomes the node before the new one: fonts that come in name order take a step or
    // two each. With last null (the reference) the search starts at the head.
    static bool InsertSorted(Node*& list, Font* font, bool* newName, Node** last = nullptr);

    // An index whose font has this family name (case-insensitive), or -1.
    int32_t FindIndex(const char16_t* name) const;
    // The family with this name and style, or null. Of several, the one whose subfamily fits
    // the style's name best (FontFamily.h); of equals, the first the scan meets.
    FontFamily* FamilyByNameAndStyle(const char16_t* name, uint32_t style) const;
    // The family a name finds, or null: the style of the font at FindIndex, and of that style
    // the family FamilyByNameAndStyle gives.
    FontFamily* FamilyByName(const char16_t* name) const;
    // The font whose family this is, or null.
    Font* FontOf(const FontFamily* family) const;

    int32_t fontCount = 0;
    int32_t familyCount = 0;
    Font** fonts = nullptr;
    // The callers' handle (ToHandle). Clearing closes it: the collection's fonts and families
    // are gone, and so is the collection a caller held.
    void* handle = nullptr;

private:
    // The font of this name with the highest score (negative: no match), scanning back from
    // the name's index, then forward past it; of equal scores the first met.
    template <class Score>
    Font* BestOfName(const char16_t* name, Score score) const;
};

// Builds the installed collection, replacing any earlier one. It never fails: fonts that
// cannot be read or allocated are left out.
void BuildInstalledFontCollection();
void DestroyInstalledFontCollection();
// The installed collection, or null while the library is stopped.
FontCollection* InstalledFontCollection();

}  // namespace kx5
