// Format 0 character map: 256 byte-sized glyph indexes.
#pragma once

#include "fonts/CmapSubtable.h"

namespace kx5 {

class CmapFormat0 : public CmapSubtable {
public:
    int32_t Map(uint32_t code) const override;
    // False when the 262 bytes of the subtable are not all in data.
    bool Read(ByteReader data);

    uint8_t glyphIdArray[256] = {};
};

}  // namespace kx5
