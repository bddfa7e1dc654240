/*
 * An open-addressing hash table with linear probing that takes a name's hash to an entry number.
 * Add doubles the slots before they pass half full, so a probe, in Add or in the header's Find,
 * reaches an empty slot and stops. Single entries cannot be taken out: an owner that renumbers its
 * entries clears the index and adds them again.
 */
#include "foundation/platform/NameIndex.h"

#include <cstring>

#include "foundation/Memory.h"
#include "foundation/platform/WideString.h"

namespace kx5::platform {

uint64_t NameIndex::Hash(const char16_t* name, size_t length) {
    uint64_t h = 14695981039346656037u;  // FNV-1a over the folded units
    for (size_t i = 0; i < length; ++i) {
        const char16_t c = WideFoldCase(name[i]);
        h = (h ^ uint64_t(c & 0xFF)) * 1099511628211u;
        h = (h ^ uint64_t(c >> 8)) * 1099511628211u;
    }
    return h ^ (h >> 29);
}

bool NameIndex::Grow() {
    const size_t capacity = capacity_ ? capacity_ * 2 : 16;
    if (capacity > SIZE_MAX / 2 / sizeof(Slot)) return false;
    Slot* slots = AllocateArray<Slot>(capacity);
    if (!slots) return false;
    std::memset(slots, 0, capacity * sizeof(Slot));
    for (size_t i = 0; i < capacity_; ++i) {
        if (!slots_[i].entryPlusOne) continue;
        // The stored hash is enough to place the entry again, so growing needs no names.
        size_t at = size_t(slots_[i].hash) & (capacity - 1);
        while (slots[at].entryPlusOne) at = (at + 1) & (capacity - 1);
        slots[at] = slots_[i];
    }
    Free(slots_);
    slots_ = slots;
    capacity_ = capacity;
    return true;
}

bool NameIndex::Add(uint64_t hash, size_t entry) {
    // With 16 slots the 8th entry still fits, and the 9th doubles them to 32 first.
    if ((count_ + 1) * 2 > capacity_ && !Grow()) return false;
    size_t at = size_t(hash) & (capacity_ - 1);
    while (slots_[at].entryPlusOne) at = (at + 1) & (capacity_ - 1);
    slots_[at].hash = hash;
    slots_[at].entryPlusOne = entry + 1;
    ++count_;
    return true;
}

void NameIndex::Clear() {
    if (capacity_) std::memset(slots_, 0, capacity_ * sizeof(Slot));
    count_ = 0;
}

void NameIndex::Release() {
    Free(slots_);
    slots_ = nullptr;
    capacity_ = count_ = 0;
}

}  // namespace kx5::platform
