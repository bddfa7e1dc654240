// Start-up and shutdown exports. Their arguments are accepted and not read.
#include "graphics/Lifecycle.h"

extern "C" {

GpStatus KXGdiplusStartup(uintptr_t*, const void*, void*) { return kx5::Startup(); }

void KXGdiplusShutdown(uintptr_t) { kx5::Shutdown(); }

}  // extern "C"
