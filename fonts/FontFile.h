// Making Font objects from font files and from font data in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/Fixed.h"

namespace kx5 {

class Font;

// Recognises the data and loads a font of the matching kind, or null. The tests, in order:
// bare CFF (size >= 5, bytes 0 and 2 are 1 and 4), TrueType (size >= 13, version 0x00010000),
// OpenType with CFF outlines ("OTTO" and a "CFF " table, loaded from that table's start on,
// nothing else of the file read), Type 1 ("%!"). With a path the font keeps a copy of it,
// and a TrueType font then leaves cmap, loca and glyf for CompleteDeferredLoad.
Font* CreateFontFromData(const char16_t* path, const uint8_t* data, size_t size);

// Maps the device file and makes its font; null when the file cannot be mapped or holds no
// recognised font.
Font* OpenFontFile(const char16_t* path);

// Reads the deferred tables of a TrueType font from its file, once: a font without a file path
// (already complete, or made from memory) returns false at once. A file that cannot be mapped
// or tables that fail leave the path, so a later call tries again.
bool CompleteDeferredLoad(Font* font);

// Sets the size and unit that every handle of the font sees. Like CompleteDeferredLoad it runs
// under a lock, and writes only what changes: threads making a font of one face at one size
// at once leave it as they found it.
void SetFontSize(Font* font, Fixed size, uint32_t unit);

}  // namespace kx5
