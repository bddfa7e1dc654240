// PostScriptFont: loading CFF data and the three mappings to glyph indexes.
//
// Every offset and count of the CFF data is checked: an INDEX or table that does not lie
// inside the data rejects the font, and a DICT offset that points outside it too.
#include "fonts/PostScriptFont.h"

#include <cstring>

#include "fonts/CffStandardTables.h"
#include "fonts/Type1Font.h"
#include "foundation/Memory.h"
#include "foundation/platform/WideString.h"

namespace kx5 {

namespace {

// Sorting and the binary search in NameToGlyph both order strings through CompareBytes; change one
// without the other and lookups miss names that are there.
int CompareStrings(const CffString& a, const CffString& b) {
    return CompareBytes(reinterpret_cast<const char*>(a.bytes), a.length,
                        reinterpret_cast<const char*>(b.bytes), b.length);
}

// Insertion sort would be quadratic on 65535 strings; a heap sort needs no memory.
void SortStrings(CffString* s, uint32_t n) {
    // Sinks s[root] below its larger child until neither child is greater. Only entries before end
    // belong to the heap, so the sorted tail stays untouched.
    auto sift = [&](uint32_t root, uint32_t end) {
        for (uint32_t child; (child = 2 * root + 1) < end; root = child) {
            if (child + 1 < end && CompareStrings(s[child], s[child + 1]) < 0) ++child;
            if (CompareStrings(s[root], s[child]) >= 0) return;
            const CffString t = s[root];
            s[root] = s[child];
            s[child] = t;
        }
    };
    // Starts at the last entry that has a child: for n = 5 that is index 1, with children 3 and 4.
    // With n = 0 neither loop runs.
    for (uint32_t i = n / 2; i-- > 0;) sift(i, n);
    // The root is the largest entry left; swapping it to the back grows the sorted tail by one,
    // and the sift restores the heap over the rest.
    for (uint32_t end = n; end > 1; --end) {
        const CffString t = s[0];
        s[0] = s[end - 1];
        s[end - 1] = t;
        sift(0, end - 1);
    }
}

}  // namespace

// Converts twice: the first call has no buffer and only measures, the second fills an array with
// one extra unit for the NUL.
char16_t* WidenName(const uint8_t* text, size_t length) {
    const char* s = reinterpret_cast<const char*>(text);
    const size_t units = platform::Utf8ToUtf16(s, length, nullptr, 0, true);
    if (units == platform::kConversionFailed) return nullptr;
    char16_t* wide = AllocateArray<char16_t>(units + 1);
    if (!wide) return nullptr;
    platform::Utf8ToUtf16(s, length, wide, units + 1, true);
    wide[units] = 0;
    return wide;
}

PostScriptFont::~PostScriptFont() {
    FreeByteStrings(stringData, stringCount);
    Free(strings);
    FreeByteStrings(charstrings, glyphCount);
    FreeByteStrings(subroutines, subroutineCount);
    FreeByteStrings(globalSubroutines, globalSubroutineCount);
    FreeByteStrings(fontNames, fontCount);
}

bool PostScriptFont::Load(const uint8_t* data, size_t size) {
    if (!data) return false;
    if (size >= 2 && data[0] == '%' && data[1] == '!') return LoadType1(*this, data, size);
    return LoadCff(ByteReader(data, size));
}

// The name, Top DICT, string and global subroutine INDEXes lie back to back, so each one is found
// from the end of the one before. The first starts at the header size held in byte 2.
bool PostScriptFont::LoadCff(ByteReader data) {
    CffIndex names, topDicts, stringIndex, globals;
    if (!names.Read(data, data.U8(2)) || names.Count() == 0) return false;
    if (!topDicts.Read(data, names.End()) || topDicts.Count() == 0) return false;
    if (!stringIndex.Read(data, topDicts.End()) || !globals.Read(data, stringIndex.End()))
        return false;

    fontCount = uint16_t(names.Count());
    if (!names.CopyAll(&fontNames)) return false;
    familyName = WidenName(fontNames[0].bytes, fontNames[0].length);
    if (!familyName) return false;

    // The Private DICT is parsed into the same record as the Top DICT, which is how subrsOffset is
    // known by the time the local subroutines are read.
    if (!ParseDict(topDicts.Element(0), topDict)) return false;
    if (topDict.privateSize != 0) {
        ByteReader privateDict =
            data.Range(uint32_t(topDict.privateOffset), uint32_t(topDict.privateSize));
        if (privateDict.Failed() || !ParseDict(privateDict, topDict)) return false;
    }

    stringCount = uint16_t(stringIndex.Count());
    if (!stringIndex.CopyAll(&stringData)) return false;
    if (stringCount) {
        strings = AllocateArray<CffString>(stringCount);
        if (!strings) return false;
        // Each entry keeps its position in the INDEX, because sorting loses it and a string's SID
        // is derived from it. The bytes stay owned by stringData.
        for (uint32_t i = 0; i < stringCount; ++i)
            strings[i] = {stringData[i].bytes, stringData[i].length, i};
        SortStrings(strings, stringCount);
    }
    globalSubroutineCount = globals.Count();
    if (!globals.CopyAll(&globalSubroutines)) return false;

    // This has to come before the charset, whose Read needs glyphCount. Without charstrings the
    // count stays 0 and no glyph can be drawn.
    if (topDict.charStringsOffset != 0) {
        CffIndex glyphs;
        if (!glyphs.Read(data, uint32_t(topDict.charStringsOffset))) return false;
        glyphCount = glyphs.Count();
        if (!glyphs.CopyAll(&charstrings)) return false;
    }
    // The values 0 and 1 select predefined encodings rather than positions in the data; the
    // charset below does the same with 0 to 2.
    switch (topDict.encodingOffset) {
        case 0:
            encoding.kind = kEncodingStandard;
            break;
        case 1:
            encoding.kind = kEncodingExpert;
            break;
        default:
            if (!encoding.Read(data, uint32_t(topDict.encodingOffset))) return false;
            break;
    }
    switch (topDict.charsetOffset) {
        case 0:
            charset.kind = kCharsetIsoAdobe;
            break;
        case 1:
            charset.kind = kCharsetExpert;
            break;
        case 2:
            charset.kind = kCharsetExpertSubset;
            break;
        default:
            if (!charset.Read(data, uint32_t(topDict.charsetOffset), glyphCount)) return false;
            break;
    }
    if (topDict.subrsOffset != 0 && topDict.privateSize != 0) {
        CffIndex locals;
        // The subroutine offset counts from the start of the Private DICT: 100 and 20 give 120.
        // Adding in 64 bits keeps the sum from wrapping at 32.
        const uint64_t at =
            uint64_t(uint32_t(topDict.privateOffset)) + uint64_t(int64_t(topDict.subrsOffset));
        if (!locals.Read(data, at)) return false;
        subroutineCount = locals.Count();
        if (!locals.CopyAll(&subroutines)) return false;
    }
    return true;
}

uint32_t PostScriptFont::NameToGlyph(const char* name) const {
    if (!name) return 0;
    const size_t length = std::strlen(name);
    const int32_t standard = FindStandardString(name, length);
    if (standard >= 0) return SidToGlyph(uint32_t(standard));
    // A font without strings gives an empty range and so glyph 0. A match at INDEX position 5
    // becomes SID 391 + 5 = 396, whatever its place in the sorted array.
    uint32_t low = 0, high = strings ? stringCount : 0;
    while (low < high) {
        const uint32_t mid = (low + high) / 2;
        const int c = CompareBytes(name, length, reinterpret_cast<const char*>(strings[mid].bytes),
                                   strings[mid].length);
        if (c == 0) return SidToGlyph(kCffStandardStringCount + strings[mid].index);
        if (c < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return 0;
}

// One machine per thread serves all fonts, so state left by one glyph would reach the next unless
// it is reset.
CharstringMachine& PostScriptFont::Machine() {
    static thread_local CharstringMachine machine;
    return machine;
}

bool PostScriptFont::AppendGlyphOutline(uint32_t glyph) {
    if (glyph == 0 || glyph >= glyphCount || !charstrings || !outlineTarget) return false;
    CharstringMachine& machine = Machine();
    machine.stems = 0;
    machine.depth = 0;
    machine.othersubrDepth = 0;
    machine.steps = 0;
    machine.origin = {0, 0};
    machine.inComponent = false;
    const ByteString& s = charstrings[glyph];
    // The result of RunCharstring decides only whether EndGlyph follows; the method returns true
    // either way.
    if (RunCharstring(*this, s.bytes, s.length)) EndGlyph(*this);
    return true;
}

// The matrix, brush and graphics are ignored, and 0 is returned even when AppendGlyphOutline
// refuses the glyph.
int32_t PostScriptFont::RenderGlyph(uint32_t glyph, Matrix&, bool, Brush*, Graphics*) {
    AppendGlyphOutline(glyph);
    return 0;
}

}  // namespace kx5
