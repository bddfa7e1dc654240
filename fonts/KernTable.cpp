// kern: the pairs of a table with one subtable. Two or more subtables reject the font; none
// gives no pairs. Version, length, coverage and format of the subtable are not examined, and
// the pairs are taken in the order stored (the format keeps them sorted); whether they are in
// strictly ascending order is noted.
#include "foundation/Memory.h"
#include "fonts/SfntTables.h"
#include "fonts/TrueTypeFont.h"

namespace kx5 {

bool ReadKernTable(TrueTypeFont& font, ByteReader table) {
    const uint16_t subtables = table.U16(2);
    if (table.Failed() || subtables > 1) return false;
    if (subtables == 0) return true;
    const uint16_t count = table.U16(10);
    const uint8_t* records = table.Failed() ? nullptr : table.Bytes(18, uint64_t(count) * 6);
    if (!records) return false;
    KerningPair* pairs = AllocateArray<KerningPair>(count + 1u);
    if (!pairs) return false;
    bool ascending = true;
    uint32_t previous = 0;
    for (uint32_t i = 0; i < count; ++i, records += 6) {
        pairs[i] = {BigEndian16(records), BigEndian16(records + 2),
                    int16_t(BigEndian16(records + 4))};
        const uint32_t key = KerningKey(pairs[i]);
        if (i > 0 && previous >= key) ascending = false;
        previous = key;
    }
    font.kerningPairs = pairs;
    font.nPairs = count;
    font.kerningAscending = ascending;
    return true;
}

}  // namespace kx5
