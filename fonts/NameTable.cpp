// name: the family name (ID 1), the PostScript name (ID 6) and the style from the subfamily
// (ID 2), with how plainly the subfamily names that style. The first record with an ID wins,
// whatever its platform, encoding or language.
// Only those three records are read; each must lie inside the table.
#include "foundation/Memory.h"
#include "foundation/platform/WideString.h"
#include "fonts/SfntTables.h"
#include "fonts/TrueTypeFont.h"

namespace kx5 {

namespace {

constexpr uint32_t kRecordSize = 12;

// The record's string as a NUL-terminated wide string: UTF-16BE for platforms 0 and 3, one
// byte per character otherwise. Null with *ok false when it lies outside the table or memory
// runs out.
char16_t* ReadString(ByteReader& table, uint32_t record, uint32_t stringOffset, bool* ok) {
    const uint16_t platform = table.U16(record);
    const uint16_t length = table.U16(record + 8);
    const uint16_t offset = table.U16(record + 10);
    const bool wide = platform == 0 || platform == 3;
    const uint32_t count = wide ? length / 2u : length;
    const uint8_t* bytes = table.Bytes(uint64_t(stringOffset) + offset, wide ? 2 * count : count);
    char16_t* text = bytes ? AllocateArray<char16_t>(count + 1) : nullptr;
    if (!text) {
        *ok = false;
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i)
        text[i] = wide ? char16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]) : char16_t(bytes[i]);
    text[count] = 0;
    return text;
}

uint32_t StyleOf(const char16_t* subfamily) {
    using platform::WideCompareNoCase;
    if (WideCompareNoCase(subfamily, u"Bold") == 0) return FontStyleBold;
    if (WideCompareNoCase(subfamily, u"Italic") == 0) return FontStyleItalic;
    if (WideCompareNoCase(subfamily, u"Bold Italic") == 0) return FontStyleBoldItalic;
    return FontStyleRegular;
}

// Every subfamily that is not a bold or italic name counts as regular, so one family may hold
// several regular faces ("Book", "Oblique", "ExtraLight"); this tells the plain one among
// them, best first: the style's own name, then "Book", "Normal" and "Roman".
uint8_t StyleNameFitOf(const char16_t* subfamily, uint32_t style) {
    using platform::WideCompareNoCase;
    if (style != FontStyleRegular) return kStyleNameOwn;
    const char16_t* const names[] = {u"Regular", u"Book", u"Normal", u"Roman"};
    for (uint8_t i = 0; i < 4; ++i)
        if (WideCompareNoCase(subfamily, names[i]) == 0) return uint8_t(kStyleNameOwn - i);
    return kStyleNameOther;
}

}  // namespace

bool ReadNameTable(TrueTypeFont& font, ByteReader table) {
    const uint16_t count = table.U16(2);
    const uint16_t stringOffset = table.U16(4);
    if (table.Failed() || !table.Has(6, uint64_t(count) * kRecordSize)) return false;
    bool haveFamily = false, haveSecond = false, haveStyle = false, ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        const uint32_t record = 6 + i * kRecordSize;
        const uint16_t id = table.U16(record + 6);
        if (id == 1 && !haveFamily) {
            haveFamily = true;
            font.familyName = ReadString(table, record, stringOffset, &ok);
        } else if (id == 6 && !haveSecond) {
            haveSecond = true;
            font.secondName = ReadString(table, record, stringOffset, &ok);
        } else if (id == 2 && !haveStyle) {
            haveStyle = true;
            char16_t* subfamily = ReadString(table, record, stringOffset, &ok);
            if (subfamily) {
                font.style = StyleOf(subfamily);
                font.styleNameFit = StyleNameFitOf(subfamily, font.style);
            }
            Free(subfamily);
        }
    }
    return ok;
}

}  // namespace kx5
