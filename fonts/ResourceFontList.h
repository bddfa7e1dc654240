// ResourceFontList: the fonts added with KXGdipAddFontResource(Memory), in the order added,
// and the one KXGdipSelectFont selected for glyph placement. A node's font is found by its
// lookup name, compared exactly: the second name of a TrueType font, the family name of any
// other (a missing name counts as the empty name). The list outlives the library's shutdown.
#pragma once

namespace kx5 {

class Font;

// Appends font unless a font of the same lookup name is listed: then false, and the caller
// still owns font. False too when out of memory.
bool AddResourceFont(Font* font, bool* duplicate);
// Unlinks and destroys the first font of that name; false when there is none. Removing the
// selected font clears the selection.
bool RemoveResourceFont(const char16_t* name);
bool ResourceFontListIsEmpty();
// Selects the first font of that name; false (selection unchanged) when there is none.
bool SelectResourceFont(const char16_t* name);
// The selected font, or null.
Font* SelectedResourceFont();
// Destroys every listed font (for tests).
void ClearResourceFonts();

}  // namespace kx5
