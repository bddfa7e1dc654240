// ByteReader: big-endian reads from font data that is not trusted.
//
// Every read names an offset from the start of the reader's range. A read that would reach
// outside the range returns 0 and marks the reader failed; the mark stays, so a parser reads a
// whole structure and checks Failed() once. Sub-ranges are readers of their own: a range that
// does not lie inside its parent is empty and already failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kx5 {

// The big-endian 16-bit value at p, for bytes already known to lie inside the data.
inline uint16_t BigEndian16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// The big-endian 32-bit value at p, for bytes already known to lie inside the data.
inline uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The count big-endian 16-bit values at in, as BigEndian16 reads each, stored as native ones
// into the 2 * count bytes at out (which do not overlap in): eight at a time, in a loop the
// compiler turns into vector shifts.
inline void CopyBigEndian16s(void* out, const uint8_t* in, size_t count) {
    uint8_t* o = static_cast<uint8_t*>(out);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint16_t v[8];
        memcpy(v, in + 2 * i, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
#else
        for (uint16_t& each : v) each = uint16_t(each << 8 | each >> 8);
#endif
        memcpy(o + 2 * i, v, sizeof v);
    }
    for (; i < count; ++i) {
        const uint16_t v = BigEndian16(in + 2 * i);
        memcpy(o + 2 * i, &v, 2);
    }
}

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, size_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0), failed_(!data) {}

    size_t Size() const { return size_; }
    bool Failed() const { return failed_; }
    void Fail() { failed_ = true; }
    bool Has(uint64_t offset, uint64_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }

    uint8_t U8(uint64_t offset) { return Has(offset, 1) ? data_[offset] : Miss<uint8_t>(); }
    int8_t I8(uint64_t offset) { return int8_t(U8(offset)); }
    uint16_t U16(uint64_t offset) {
        if (!Has(offset, 2)) return Miss<uint16_t>();
        return BigEndian16(data_ + offset);
    }
    int16_t I16(uint64_t offset) { return int16_t(U16(offset)); }
    uint32_t U32(uint64_t offset) {
        if (!Has(offset, 4)) return Miss<uint32_t>();
        return BigEndian32(data_ + offset);
    }

    // length bytes from offset, or null (and failed) when they are not all inside.
    const uint8_t* Bytes(uint64_t offset, uint64_t length) {
        return Has(offset, length) ? data_ + offset : Miss<const uint8_t*>();
    }
    ByteReader Range(uint64_t offset, uint64_t length) const {
        if (!Has(offset, length)) return ByteReader(nullptr, 0);
        return ByteReader(data_ + offset, size_t(length));
    }
    // From offset to the end of this range.
    ByteReader From(uint64_t offset) const {
        return offset <= size_ ? Range(offset, size_ - offset) : ByteReader(nullptr, 0);
    }

private:
    template <class T>
    T Miss() {
        failed_ = true;
        return T();
    }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool failed_ = true;
};

}  // namespace kx5
