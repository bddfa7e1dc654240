// loca: numGlyphs + 1 offsets into glyf, 32-bit when indexToLocFormat is not 0, else 16-bit
// values doubled. The table must hold them all.
#include "foundation/Memory.h"
#include "fonts/SfntTables.h"
#include "fonts/TrueTypeFont.h"

namespace kx5 {

bool ReadLocaTable(TrueTypeFont& font, ByteReader table) {
    const uint32_t count = font.numGlyphs + 1u;
    const bool longOffsets = font.indexToLocFormat != 0;
    if (!table.Has(0, uint64_t(count) * (longOffsets ? 4 : 2))) return false;
    uint32_t* offsets = AllocateArray<uint32_t>(count);
    if (!offsets) return false;
    for (uint32_t i = 0; i < count; ++i)
        offsets[i] = longOffsets ? table.U32(4 * i) : 2u * table.U16(2 * i);
    font.glyphOffsets = offsets;
    return true;
}

}  // namespace kx5
