// FontCollection: the sorted font array and its lookups.
#include "fonts/FontCollection.h"

#include "foundation/Memory.h"
#include "foundation/ObjectHandles.h"
#include "foundation/platform/WideString.h"
#include "fonts/Font.h"
#include "fonts/FontFamily.h"

namespace kx5 {

namespace {

// Keeps fonts in one array ordered by family name without regard to case, so that a name is found
// by halving. InsertSorted first builds a linked list in that order, and Adopt then moves its
// fonts into the array. The name lookups rest on this order, so a font's name must not change its
// place while the font is in the array.
int CompareNames(const char16_t* a, const char16_t* b) {
    return platform::WideCompareNoCase(NameOrEmpty(a), NameOrEmpty(b));
}

}  // namespace

void FontCollection::Clear() {
    CloseSharedHandle(&handle, HandleKind::FontCollection);
    for (int32_t i = 0; i < fontCount; ++i) Delete(fonts[i]);
    Free(fonts);
    fonts = nullptr;
    fontCount = familyCount = 0;
}

bool FontCollection::InsertSorted(Node*& list, Font* font, bool* newName, Node** last) {
    Node* node = New<Node>();
    if (!node) return false;
    // Every node up to *last has a name below the font's too, the list being in order.
    Node* before =
        last && *last && CompareNames((*last)->font->familyName, font->familyName) < 0 ? *last
                                                                                       : nullptr;
    Node** link = before ? &before->next : &list;
    while (*link && CompareNames((*link)->font->familyName, font->familyName) < 0) {
        before = *link;
        link = &before->next;
    }
    *newName = !*link || CompareNames((*link)->font->familyName, font->familyName) != 0;
    *node = {font, *link};
    *link = node;
    // The node before the new one: a font of the same name or a later one starts there.
    if (last) *last = before;
    return true;
}

void FontCollection::Adopt(Node*& list, int32_t count, int32_t families) {
    Clear();
    // The extra slot keeps the request above zero for an empty list. The loop does not check
    // count, so it must be no less than the list's length.
    Font** array = AllocateArray<Font*>(size_t(count) + 1);
    int32_t i = 0;
    while (list) {
        Node* node = list;
        list = node->next;
        if (array)
            array[i++] = node->font;
        else
            Delete(node->font);
        Delete(node);
    }
    if (!array) return;
    fonts = array;
    fontCount = i;
    familyCount = families;
}

int32_t FontCollection::FindIndex(const char16_t* name) const {
    int32_t low = 0, high = fontCount - 1;
    while (low <= high) {
        const int32_t mid = low + (high - low) / 2;
        const int c = CompareNames(name, fonts[mid]->familyName);
        // Among equal names the first one probed wins: with five fonts of one name that is index
        // 2, not 0.
        if (c == 0) return mid;
        if (c < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return -1;
}

template <class Score>
Font* FontCollection::BestOfName(const char16_t* name, Score score) const {
    const int32_t found = FindIndex(name);
    if (found < 0) return nullptr;
    Font* best = nullptr;
    int bestScore = -1;
    const auto consider = [&](Font* font) {
        const int s = score(font);
        if (s > bestScore) {
            best = font;
            bestScore = s;
        }
    };
    for (int32_t i = found; i >= 0 && CompareNames(fonts[i]->familyName, name) == 0; --i)
        consider(fonts[i]);
    for (int32_t i = found + 1; i < fontCount && CompareNames(fonts[i]->familyName, name) == 0;
         ++i)
        consider(fonts[i]);
    return best;
}

FontFamily* FontCollection::FamilyByNameAndStyle(const char16_t* name, uint32_t style) const {
    Font* font = BestOfName(name, [style](const Font* f) {
        return f->family && f->family->style == style ? int(f->family->styleNameFit) : -1;
    });
    return font ? font->family : nullptr;
}

FontFamily* FontCollection::FamilyByName(const char16_t* name) const {
    const int32_t found = FindIndex(name);
    if (found < 0) return nullptr;
    return FamilyByNameAndStyle(name, fonts[found]->family->style);
}

// Every font is compared, not only those of the family's name: the family of a font that is
// not TrueType has no name to search by.
Font* FontCollection::FontOf(const FontFamily* family) const {
    if (!family) return nullptr;
    for (int32_t i = 0; i < fontCount; ++i)
        if (fonts[i]->family == family) return fonts[i];
    return nullptr;
}

}  // namespace kx5
