// PngHeap: the hooks that give libpng the library heap and keep it quiet. Errors end in a
// longjmp to the caller's setjmp; a refused allocation sets the bool the structure's memory
// pointer names, so the caller can tell OutOfMemory from a bad file.
#pragma once

#ifdef KX5_HAVE_PNG
#include <png.h>

#include "foundation/Memory.h"

namespace kx5 {

inline png_voidp PngHeapAllocate(png_structp png, png_alloc_size_t bytes) {
    void* block = Allocate(bytes);
    if (!block) *static_cast<bool*>(png_get_mem_ptr(png)) = true;
    return block;
}
inline void PngHeapFree(png_structp, png_voidp block) { Free(block); }
inline void PngQuiet(png_structp, png_const_charp) {}
inline void PngStop(png_structp png, png_const_charp) { png_longjmp(png, 1); }

}  // namespace kx5
#endif
