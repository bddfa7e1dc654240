// The library's start count, the installed font collection and the two shared default
// brushes.
#pragma once

#include "kx5gdip.h"

namespace kx5 {

class SolidBrush;

// The first start builds the installed font collection and creates the default brushes;
// OutOfMemory is never reported for them.
GpStatus Startup();
// The last matching shutdown destroys them (the collection first); a shutdown without a start
// is ignored.
void Shutdown();
int32_t StartCount();

// Opaque white / opaque black, or null while the library is stopped (or allocation failed).
SolidBrush* DefaultWhiteBrush();
SolidBrush* DefaultBlackBrush();

}  // namespace kx5
