// The library's start count and the global objects the first start creates, the installed
// font collection and the glyph caches; and the two default brushes, which outlive them.
// Starts and shutdowns may come from any thread.
#pragma once

#include "kx5gdip.h"

namespace kx5 {

class Brush;
class GlyphCache;
class SolidBrush;

constexpr uint32_t kGlyphCacheCapacity = 4000;

// The first start builds the installed font collection, creates the calling thread's glyph
// cache (OutOfMemory, the count left at 0, when it cannot be had; the collection is then
// destroyed again).
GpStatus Startup();
// The last matching shutdown destroys the collection and every thread's glyph cache, in that
// order; a shutdown without a start is ignored. No other thread may be drawing then.
void Shutdown();
int32_t StartCount();

// Opaque white / opaque black: the library's own, shared by the pens made by those colours
// and used by the region masks. Made on first use, never destroyed, never null; no caller's
// brush is one of them.
SolidBrush* DefaultWhiteBrush();
SolidBrush* DefaultBlackBrush();
// Whether brush is one of the two (which nothing may destroy or recolour).
bool IsDefaultBrush(const Brush* brush);
// The calling thread's glyph cache, made on its first use after a start (each thread keeps
// its own, so a mask in use is never evicted by another thread). Null while the library is
// stopped, or when a thread's cache cannot be allocated.
GlyphCache* TheGlyphCache();

}  // namespace kx5
