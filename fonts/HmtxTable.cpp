// hmtx: numberOfHMetrics records of advance width and left side bearing; the table must hold
// them all. The bearings of the glyphs past the last record are not read.
#include "foundation/Memory.h"
#include "fonts/SfntTables.h"
#include "fonts/TrueTypeFont.h"

namespace kx5 {

bool ReadHmtxTable(TrueTypeFont& font, ByteReader table) {
    const uint32_t count = font.numberOfHMetrics;
    const uint8_t* records = table.Bytes(0, uint64_t(count) * 4);
    if (!records) return false;
    HorizontalMetric* metrics = AllocateArray<HorizontalMetric>(count + 1);
    if (!metrics) return false;
    static_assert(sizeof(HorizontalMetric) == 4, "a record is two 16-bit values");
    CopyBigEndian16s(metrics, records, size_t(count) * 2);
    font.horizontalMetrics = metrics;
    return true;
}

}  // namespace kx5
