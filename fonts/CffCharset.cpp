// CffCharset: predefined charsets by their published tables, custom ones from the font.
#include "fonts/CffCharset.h"

#include "fonts/CffStandardTables.h"
#include "foundation/Memory.h"

namespace kx5 {

namespace {

// Maps a SID to a glyph index, by searching a predefined table or the arrays that Read copies out
// of the font. Glyph 0 is never stored, so array position 0 stands for glyph 1 and a search result
// of 0 means not found. Read and Allocate set kind, format, entries and data together, and
// SidToGlyph depends on their agreement to know whether data holds single SIDs or pairs.
uint32_t PositionIn(const uint16_t* table, uint32_t count, uint32_t sid) {
    for (uint32_t i = 0; i < count; ++i)
        if (table[i] == sid) return i + 1;
    return 0;
}

}  // namespace

CffCharset::~CffCharset() { Free(data); }

bool CffCharset::Allocate(uint32_t count) {
    Free(data);
    // At least one element is requested, so a count of 0 still gets a block.
    data = AllocateArray<uint16_t>(count ? count : 1);
    if (!data) return false;
    for (uint32_t i = 0; i < count; ++i) data[i] = 0;
    kind = kCharsetCustom;
    format = 0;
    entries = count;
    return true;
}

bool CffCharset::Read(ByteReader bytes, uint64_t offset, uint32_t glyphCount) {
    kind = kCharsetCustom;
    format = bytes.U8(offset);
    const uint32_t glyphs = glyphCount ? glyphCount - 1 : 0;
    if (bytes.Failed()) return false;
    if (format == 0) {
        // Allocate also resets format to 0, which is harmless only because this branch has already
        // established that format.
        if (!bytes.Has(offset + 1, uint64_t(glyphs) * 2) || !Allocate(glyphs)) return false;
        for (uint32_t i = 0; i < glyphs; ++i) data[i] = bytes.U16(offset + 1 + 2 * i);
        return true;
    }
    if (format != 1 && format != 2) return false;
    const uint32_t rangeBytes = format == 1 ? 3 : 4;
    // Count the ranges first: each covers left + 1 glyphs, so there are at most glyphs.
    uint32_t ranges = 0;
    for (uint64_t covered = 0, at = offset + 1; covered < glyphs; ++ranges, at += rangeBytes) {
        const uint32_t left = format == 1 ? bytes.U8(at + 2) : bytes.U16(at + 2);
        if (bytes.Failed()) return false;
        covered += uint64_t(left) + 1;
    }
    Free(data);
    // Two values per range; the extra element keeps the request above zero when there are no
    // ranges, as with glyphCount 0 or 1.
    data = AllocateArray<uint16_t>(2 * uint64_t(ranges) + 1);
    if (!data) return false;
    entries = ranges;
    for (uint32_t i = 0; i < ranges; ++i) {
        const uint64_t at = offset + 1 + uint64_t(i) * rangeBytes;
        data[2 * i] = bytes.U16(at);
        data[2 * i + 1] = format == 1 ? bytes.U8(at + 2) : bytes.U16(at + 2);
    }
    return true;
}

uint32_t CffCharset::SidToGlyph(uint32_t sid) const {
    switch (kind) {
        case kCharsetIsoAdobe:
            return sid;
        case kCharsetExpert:
            return PositionIn(kCffExpertCharset, kCffExpertCharsetCount, sid);
        case kCharsetExpertSubset:
            return PositionIn(kCffExpertSubsetCharset, kCffExpertSubsetCharsetCount, sid);
        default:
            break;
    }
    if (sid == 0) return 0;  // .notdef, whatever glyph names no standard string
    if (!data) return 1;
    if (format == 0) {
        const uint32_t position = PositionIn(data, entries, sid);
        return position ? position : 1;
    }
    // Pairs (10, 2) and (50, 0) cover glyphs 1 to 3 and 4: SID 12 gives 1 + 12 - 10 = 3, and an
    // unlisted SID gives 5, one past the covered glyphs.
    uint32_t glyph = 1;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t first = data[2 * i], left = data[2 * i + 1];
        if (sid >= first && sid <= first + left) return glyph + sid - first;
        glyph += left + 1;
    }
    return glyph;
}

}  // namespace kx5
