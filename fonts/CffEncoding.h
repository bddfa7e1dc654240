// CffEncoding: the glyph of each character code of a CFF or Type 1 font.
#pragma once

#include <cstdint>

#include "fonts/ByteReader.h"

namespace kx5 {

class CffCharset;

enum EncodingKind : uint32_t {
    kEncodingStandard = 0,
    kEncodingExpert = 1,
    kEncodingCustom = 2,
};

class CffEncoding {
  public:
    CffEncoding() = default;
    ~CffEncoding();
    CffEncoding(const CffEncoding&) = delete;
    CffEncoding& operator=(const CffEncoding&) = delete;

    // The custom encoding at offset: format byte and count, then count codes (format 0) or
    // count ranges of (first code, number left) (format 1); with the supplement bit (0x80) the
    // supplements follow and are kept with the rest. False for data past the end or no memory.
    bool Read(ByteReader data, uint64_t offset);
    // A format-0 encoding of count codes (Type 1 fonts fill it); false when out of memory.
    bool Allocate(uint32_t count);

    // Standard: through the Standard Encoding's SID and the charset. Custom format 0: glyph
    // i + 1 for the code at position i, one past the codes when not listed; format 1: the
    // ranges counted from glyph 1. Every other format, and the Expert encoding (no table
    // here), give glyph 1.
    uint32_t CodeToGlyph(uint32_t code, const CffCharset& charset) const;

    uint32_t kind = kEncodingCustom;
    uint8_t format = 0;
    uint32_t entries = 0;     // codes (format 0) or ranges (format 1)
    uint8_t* data = nullptr;  // format 0: codes of glyphs 1, 2, ...; format 1: (first, left)
    uint32_t dataBytes = 0;   // with the supplements
};

}  // namespace kx5
