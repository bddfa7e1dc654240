// Format 4 character map: segments of consecutive codes, each mapped by a delta or through
// the glyph index array.
#pragma once

#include "fonts/CmapSubtable.h"

namespace kx5 {

class CmapFormat4 : public CmapSubtable {
public:
    ~CmapFormat4() override;
    int32_t Map(uint32_t code) const override;
    // False when the segment arrays do not fit data or memory runs out (*outOfMemory set).
    bool Read(ByteReader data, bool* outOfMemory);

    uint16_t segCountX2 = 0;
    uint16_t searchRange = 0;
    uint16_t entrySelector = 0;
    uint16_t rangeShift = 0;
    uint16_t reservedPad = 0;
    uint16_t* endCode = nullptr;  // the four segment arrays share this one block
    uint16_t* startCode = nullptr;
    int16_t* idDelta = nullptr;
    uint16_t* idRangeOffset = nullptr;
    uint16_t* glyphIdArray = nullptr;
    uint32_t glyphIdCount = 0;
};

}  // namespace kx5
