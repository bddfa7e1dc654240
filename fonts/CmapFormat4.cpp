// Format 4 character map.
//
// The glyph index array holds the subtable's bytes after the segment arrays, up to its length
// field; a length shorter than the segment arrays leaves it empty. A lookup through
// idRangeOffset that lands outside the array maps to glyph 0.
#include "fonts/CmapFormat4.h"

#include "foundation/Memory.h"

namespace kx5 {

CmapFormat4::~CmapFormat4() {
    Free(endCode);
    Free(glyphIdArray);
}

bool CmapFormat4::Read(ByteReader data, bool* outOfMemory) {
    format = data.U16(0);
    length = data.U16(2);
    language = data.U16(4);
    segCountX2 = data.U16(6);
    searchRange = data.U16(8);
    entrySelector = data.U16(10);
    rangeShift = data.U16(12);
    const uint32_t segCount = segCountX2 / 2u;
    const uint32_t arraysEnd = 16 + 8 * segCount;  // endCode, pad, start, delta, range
    if (data.Failed() || !data.Has(0, arraysEnd)) return false;
    const uint32_t glyphIdBytes = length > arraysEnd ? length - arraysEnd : 0;
    if (!data.Has(arraysEnd, glyphIdBytes & ~1u)) return false;
    glyphIdCount = glyphIdBytes / 2;
    endCode = AllocateArray<uint16_t>(4 * segCount + 1);
    glyphIdArray = AllocateArray<uint16_t>(glyphIdCount + 1);
    if (!endCode || !glyphIdArray) {
        *outOfMemory = true;
        return false;
    }
    startCode = endCode + segCount;
    idDelta = reinterpret_cast<int16_t*>(startCode + segCount);
    idRangeOffset = reinterpret_cast<uint16_t*>(idDelta + segCount);
    for (uint32_t i = 0; i < segCount; ++i) {
        endCode[i] = data.U16(14 + 2 * i);
        startCode[i] = data.U16(16 + 2 * segCount + 2 * i);
        idDelta[i] = data.I16(16 + 4 * segCount + 2 * i);
        idRangeOffset[i] = data.U16(16 + 6 * segCount + 2 * i);
    }
    reservedPad = data.U16(14 + 2 * segCount);
    for (uint32_t i = 0; i < glyphIdCount; ++i) glyphIdArray[i] = data.U16(arraysEnd + 2 * i);
    return !data.Failed();
}

int32_t CmapFormat4::Map(uint32_t code) const {
    const uint32_t segCount = segCountX2 / 2u;
    uint32_t segment = 0;
    while (segment < segCount && endCode[segment] < code) ++segment;
    if (segment == segCount || startCode[segment] > code) return -1;
    const int32_t delta = idDelta[segment];
    if (idRangeOffset[segment] == 0) return int32_t((code + delta) & 0xFFFF);
    const int64_t index = int64_t(idRangeOffset[segment] / 2) + (code - startCode[segment]) -
                          (int64_t(segCount) - segment);
    if (index < 0 || index >= glyphIdCount) return 0;
    const uint32_t g = glyphIdArray[index];
    return g == 0 ? 0 : int32_t((g + delta) & 0xFFFF);
}

}  // namespace kx5
