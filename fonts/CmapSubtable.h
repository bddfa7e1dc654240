// CmapSubtable: one character-to-glyph subtable of a cmap table, copied out of the font.
#pragma once

#include <cstdint>

#include "fonts/ByteReader.h"

namespace kx5 {

class CmapSubtable {
public:
    virtual ~CmapSubtable() = default;
    // The glyph index of a character code, or -1 when the code is not mapped.
    virtual int32_t Map(uint32_t code) const = 0;

    uint16_t format = 0;
    uint16_t length = 0;
    uint16_t language = 0;
};

// The subtable at the start of data when its format is 0 or 4; null for any other format,
// for a subtable that does not fit the data, or when out of memory (*outOfMemory set).
CmapSubtable* ReadCmapSubtable(ByteReader data, bool* outOfMemory);

}  // namespace kx5
