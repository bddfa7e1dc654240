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
    static_assert(sizeof(KerningPair) == 6, "a pair is three 16-bit values");
    CopyBigEndian16s(pairs, records, size_t(count) * 3);
    // A pair's key (KerningKey) is its first four bytes read big-endian.
    bool ascending = true;
    uint32_t previous = count ? BigEndian32(records) : 0;
    for (uint32_t i = 1; i < count; ++i) {
        const uint32_t key = BigEndian32(records + size_t(i) * 6);
        ascending &= previous < key;
        previous = key;
    }
    font.kerningPairs = pairs;
    font.nPairs = count;
    font.kerningAscending = ascending;
    return true;
}

}  // namespace kx5
