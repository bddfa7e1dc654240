// CffIndex: the offsets are checked once when the INDEX is read, so that elements can be
// taken later without checks.
#include "fonts/CffIndex.h"

#include <cstring>

#include "foundation/Memory.h"

namespace kx5 {

// Each element starts with null bytes, so FreeByteStrings can release an array that was only
// partly filled.
ByteString* NewByteStrings(uint32_t count) {
    if (count == 0) return nullptr;
    ByteString* strings = AllocateArray<ByteString>(count);
    if (strings)
        for (uint32_t i = 0; i < count; ++i) strings[i] = ByteString();
    return strings;
}

// The new copy is complete before the old bytes are freed, so a failed allocation leaves out
// untouched. Whatever out->bytes holds on entry is freed, so it must be null or an owned block.
bool CopyBytes(ByteReader bytes, ByteString* out) {
    const uint32_t length = uint32_t(bytes.Size());
    uint8_t* copy = AllocateArray<uint8_t>(size_t(length) + 1);
    if (!copy) return false;
    if (length) std::memcpy(copy, bytes.Bytes(0, length), length);
    copy[length] = 0;
    Free(out->bytes);
    *out = {copy, length};
    return true;
}

void FreeByteStrings(ByteString* strings, uint32_t count) {
    if (!strings) return;
    for (uint32_t i = 0; i < count; ++i) Free(strings[i].bytes);
    Free(strings);
}

// Offsets are big-endian: with offSize_ 2, the bytes 01 2C give 300.
uint64_t CffIndex::Offset(uint32_t i) const {
    ByteReader r = data_;
    uint64_t value = 0;
    for (uint32_t b = 0; b < offSize_; ++b)
        value = value << 8 | r.U8(offsetsAt_ + i * offSize_ + b);
    return value;
}

bool CffIndex::Read(ByteReader data, uint64_t offset) {
    *this = CffIndex();
    const uint32_t count = data.U16(offset);
    if (data.Failed()) return false;
    if (count == 0) {
        end_ = offset + 2;
        return true;
    }
    const uint8_t offSize = data.U8(offset + 2);
    if (data.Failed() || offSize < 1 || offSize > 4) return false;
    if (!data.Has(offset + 3, (uint64_t(count) + 1) * offSize)) return false;
    data_ = data;
    offsetsAt_ = offset + 3;
    offSize_ = offSize;
    // Offsets count from 1, so base_ lies one byte before the data. For an INDEX at 0 with count 2
    // and offSize 1, the offsets start at 3 and base_ is 5; offsets 1, 4, 6 then put element 0 at
    // bytes 6 to 8 and end_ at 11.
    base_ = offsetsAt_ + (uint64_t(count) + 1) * offSize - 1;
    uint64_t previous = Offset(0);
    bool ok = previous == 1;
    for (uint32_t i = 1; ok && i <= count; ++i) {
        const uint64_t next = Offset(i);
        ok = next >= previous;
        previous = next;
    }
    // As the offsets never decrease, checking the last one against the data covers every element.
    if (!ok || !data.Has(base_ + 1, previous - 1)) {
        *this = CffIndex();
        return false;
    }
    // Until count_ is set, Element refuses every index.
    count_ = count;
    end_ = base_ + previous;
    return true;
}

ByteReader CffIndex::Element(uint32_t i) const {
    if (i >= count_) return ByteReader(nullptr, 0);
    const uint64_t start = Offset(i);
    return data_.Range(base_ + start, Offset(i + 1) - start);
}

bool CffIndex::CopyAll(ByteString** out) const {
    *out = nullptr;
    if (count_ == 0) return true;
    ByteString* strings = NewByteStrings(count_);
    if (!strings) return false;
    for (uint32_t i = 0; i < count_; ++i) {
        if (!CopyBytes(Element(i), &strings[i])) {
            FreeByteStrings(strings, count_);
            return false;
        }
    }
    *out = strings;
    return true;
}

}  // namespace kx5
