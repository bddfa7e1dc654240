// CffIndex: a CFF INDEX (count, offSize, count + 1 offsets, the element data) read in place,
// and copies of its elements.
#pragma once

#include <cstdint>

#include "fonts/ByteReader.h"

namespace kx5 {

// A heap copy of bytes with a NUL after them (not counted in length).
struct ByteString {
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
};

// Copies of the elements, or null (count 0 gives null too); FreeByteStrings releases them.
ByteString* NewByteStrings(uint32_t count);
bool CopyBytes(ByteReader bytes, ByteString* out);
void FreeByteStrings(ByteString* strings, uint32_t count);

class CffIndex {
  public:
    // Reads the INDEX at offset. False, leaving the index empty, when its header, offsets or
    // data do not lie inside data, offSize is not 1 to 4, or the offsets do not start at 1
    // and never decrease.
    bool Read(ByteReader data, uint64_t offset);

    uint32_t Count() const { return count_; }
    // The first byte after the INDEX.
    uint64_t End() const { return end_; }
    // The bytes of element i (an empty, failed reader when i is out of range).
    ByteReader Element(uint32_t i) const;
    // Copies of every element; false when out of memory.
    bool CopyAll(ByteString** out) const;

  private:
    uint64_t Offset(uint32_t i) const;

    ByteReader data_;
    uint64_t offsetsAt_ = 0, base_ = 0, end_ = 0;
    uint32_t count_ = 0;
    uint8_t offSize_ = 0;
};

}  // namespace kx5
