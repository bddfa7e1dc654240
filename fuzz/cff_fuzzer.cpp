// Bare CFF data and OpenType fonts with CFF outlines, loaded from memory, every glyph placed.
#include "fuzz/PostScriptFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Type 1 data has a target of its own.
    if (size >= 2 && data[0] == '%' && data[1] == '!') return 0;
    kx5::fuzz::PlacePostScriptGlyphs(data, size);
    return 0;
}
