// The tables of a few fixed fields: maxp, head, OS/2, hhea and post.
#include "fonts/SfntTables.h"
#include "fonts/TrueTypeFont.h"

namespace kx5 {

bool ReadMaxpTable(TrueTypeFont& font, ByteReader table) {
    font.numGlyphs = table.U16(4);
    return !table.Failed();
}

// The em height is yMax (offset 42) taken as unsigned, not unitsPerEm: every scaling of
// outlines and metrics divides by it.
bool ReadHeadTable(TrueTypeFont& font, ByteReader table) {
    font.emHeight = FixedFromInt(table.U16(42));
    font.indexToLocFormat = table.U16(50);
    return !table.Failed();
}

bool ReadOs2Table(TrueTypeFont& font, ByteReader table) {
    font.winAscent = table.U16(74);
    font.winDescent = table.U16(76);
    return !table.Failed();
}

bool ReadHheaTable(TrueTypeFont& font, ByteReader table) {
    font.lineGap = table.U16(8);
    font.numberOfHMetrics = table.U16(34);
    font.lineSpacing = uint16_t(font.lineGap + font.winAscent + font.winDescent);
    return !table.Failed();
}

// Only the low half of isFixedPitch counts.
bool ReadPostTable(TrueTypeFont& font, ByteReader table) {
    font.isFixedPitch = table.U16(14) != 0;
    return !table.Failed();
}

}  // namespace kx5
