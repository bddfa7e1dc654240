// The library's start count and the global objects the first start creates: the installed
// font collection, the glyph cache and the two shared default brushes.
#pragma once

#include "kx5gdip.h"

namespace kx5 {

class GlyphCache;
class SolidBrush;

constexpr uint32_t kGlyphCacheCapacity = 4000;

// The first start builds the installed font collection, creates the glyph cache (OutOfMemory,
// the count left at 0, when it cannot be had; the collection is then destroyed again) and the
// default brushes (a brush that cannot be had stays null, not reported).
GpStatus Startup();
// The last matching shutdown destroys the collection, the glyph cache and the brushes, in
// that order; a shutdown without a start is ignored.
void Shutdown();
int32_t StartCount();

// Opaque white / opaque black, or null while the library is stopped (or allocation failed).
SolidBrush* DefaultWhiteBrush();
SolidBrush* DefaultBlackBrush();
// Null while the library is stopped.
GlyphCache* TheGlyphCache();

}  // namespace kx5
