// CffCharset: which string identifier (SID) names each glyph of a CFF or Type 1 font, and the
// reverse lookup from a SID to its glyph.
#pragma once

#include <cstdint>

#include "fonts/ByteReader.h"

namespace kx5 {

enum CharsetKind : uint32_t {
    kCharsetIsoAdobe = 0,
    kCharsetExpert = 1,
    kCharsetExpertSubset = 2,
    kCharsetCustom = 3,
};

class CffCharset {
  public:
    CffCharset() = default;
    ~CffCharset();
    CffCharset(const CffCharset&) = delete;
    CffCharset& operator=(const CffCharset&) = delete;

    // The custom charset at offset: format 0 lists the SIDs of glyphs 1 .. glyphCount - 1;
    // formats 1 and 2 hold ranges (first SID, number left, one or two bytes), read until they
    // cover those glyphs. False for another format, data past the end, or no memory.
    bool Read(ByteReader data, uint64_t offset, uint32_t glyphCount);
    // A format-0 charset of count SIDs (Type 1 fonts fill it); false when out of memory.
    bool Allocate(uint32_t count);

    uint32_t SidToGlyph(uint32_t sid) const;

    uint32_t kind = kCharsetCustom;
    uint8_t format = 0;
    uint32_t entries = 0;      // SIDs (format 0) or ranges
    uint16_t* data = nullptr;  // format 0: SIDs of glyphs 1, 2, ...; else (first, left) pairs
};

}  // namespace kx5
