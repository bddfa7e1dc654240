// cmap: the encoding records and a copy of each subtable they point at. A record whose
// subtable has a format other than 0 and 4, or does not fit the table, gets a null slot.
#include "foundation/Memory.h"
#include "fonts/CmapSubtable.h"
#include "fonts/SfntTables.h"
#include "fonts/TrueTypeFont.h"

namespace kx5 {

bool ReadCmapTable(TrueTypeFont& font, ByteReader table) {
    const uint16_t count = table.U16(2);
    if (table.Failed() || !table.Has(4, uint64_t(count) * 8)) return false;
    CmapSubtable** slots = AllocateArray<CmapSubtable*>(count + 1u);
    if (!slots) return false;
    font.cmapSubtables = slots;
    font.numCmapSubtables = count;
    bool outOfMemory = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = 4 + 8 * i;
        if (table.U16(record) == 3 && table.U16(record + 2) == 0) font.isSymbol = true;
        slots[i] = ReadCmapSubtable(table.From(table.U32(record + 4)), &outOfMemory);
        if (outOfMemory) {
            font.numCmapSubtables = i;
            return false;
        }
    }
    return true;
}

}  // namespace kx5
