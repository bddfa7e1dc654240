// CffEncoding: custom encodings read from the font, the Standard Encoding by its table.
#include "fonts/CffEncoding.h"

#include <cstring>

#include "fonts/CffCharset.h"
#include "fonts/CffStandardTables.h"
#include "foundation/Memory.h"

namespace kx5 {

CffEncoding::~CffEncoding() { Free(data); }

bool CffEncoding::Allocate(uint32_t count) {
    Free(data);
    // Even count 0 gets one byte, so a null block can only mean a failed allocation.
    data = AllocateArray<uint8_t>(count ? count : 1);
    if (!data) return false;
    std::memset(data, 0, count ? count : 1);
    kind = kEncodingCustom;
    format = 0;
    entries = dataBytes = count;
    return true;
}

bool CffEncoding::Read(ByteReader bytes, uint64_t offset) {
    kind = kEncodingCustom;
    const uint8_t fmt = bytes.U8(offset);
    const uint32_t count = bytes.U8(offset + 1);
    if (bytes.Failed()) return false;
    uint64_t length = (fmt & 0x7F) == 0 ? count : (fmt & 0x7F) == 1 ? 2 * uint64_t(count) : 0;
    if (fmt & 0x80) {
        const uint32_t supplements = bytes.U8(offset + 2 + length);
        if (bytes.Failed()) return false;
        // The supplement part is its own count byte and three bytes for each supplement: two
        // format 1 ranges with one supplement take 4 + 1 + 3 = 8 bytes.
        length += 1 + 3 * uint64_t(supplements);
    }
    const uint8_t* source = bytes.Bytes(offset + 2, length);
    if (!source || !Allocate(uint32_t(length))) return false;
    if (length) std::memcpy(data, source, size_t(length));
    // Allocate has just set format to 0 and entries to the byte length, so the real values must be
    // stored after it.
    format = fmt;
    entries = count;
    return true;
}

uint32_t CffEncoding::CodeToGlyph(uint32_t code, const CffCharset& charset) const {
    if (kind == kEncodingStandard)
        return charset.SidToGlyph(code < 256 ? kCffStandardEncoding[code] : 0);
    if (kind != kEncodingCustom || !data) return 1;
    if (format == 0) {
        for (uint32_t i = 0; i < entries; ++i)
            if (data[i] == code) return i + 1;
        return entries + 1;
    }
    if (format == 1) {
        uint32_t glyph = 1;
        // Each range covers left + 1 codes and as many glyphs. With ranges (65, 2) and (97, 1),
        // code 98 skips glyphs 1 to 3 and gives 4 + 98 - 97 = 5; an unlisted code falls through to
        // 6.
        for (uint32_t i = 0; i < entries; ++i) {
            const uint32_t first = data[2 * i], left = data[2 * i + 1];
            if (code >= first && code <= first + left) return glyph + code - first;
            glyph += left + 1;
        }
        return glyph;
    }
    return 1;
}

}  // namespace kx5
