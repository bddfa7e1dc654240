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
    if (table.Failed() || !table.Has(18, uint64_t(count) * 6)) return false;
    KerningPair* pairs = AllocateArray<KerningPair>(count + 1u);
    if (!pairs) return false;
    bool ascending = true;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = 18 + 6 * i;
        pairs[i] = {table.U16(at), table.U16(at + 2), table.I16(at + 4)};
        if (i > 0 && KerningKey(pairs[i - 1]) >= KerningKey(pairs[i])) ascending = false;
    }
    font.kerningPairs = pairs;
    font.nPairs = count;
    font.kerningAscending = ascending;
    return true;
}

}  // namespace kx5
