// NameIndex: the entries of an array found by name, without regard to ASCII case (as
// WideCompareNoCase), in constant time on average.
//
// It holds entry numbers and name hashes, not names: the owner keeps the names and tells
// whether a candidate entry has the name sought. All zero bytes is an empty index, so it can
// sit in a struct that is cleared with memset; Release frees it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kx5::platform {

class NameIndex {
  public:
    static constexpr size_t kNone = SIZE_MAX;

    static uint64_t Hash(const char16_t* name, size_t length);

    // The first entry of `hash` for which isIt(entry) is true, else kNone.
    template <class IsIt>
    size_t Find(uint64_t hash, IsIt isIt) const {
        if (!capacity_) return kNone;
        for (size_t i = size_t(hash) & (capacity_ - 1);; i = (i + 1) & (capacity_ - 1)) {
            const Slot& s = slots_[i];
            if (!s.entryPlusOne) return kNone;
            if (s.hash == hash && isIt(s.entryPlusOne - 1)) return s.entryPlusOne - 1;
        }
    }

    // Adds `entry` under `hash`; false (index unchanged) when memory runs out.
    bool Add(uint64_t hash, size_t entry);

    // Forgets every entry and keeps the room.
    void Clear();

    void Release();

  private:
    struct Slot {
        uint64_t hash;
        size_t entryPlusOne;  // 0: empty
    };
    bool Grow();

    Slot* slots_;
    size_t capacity_;  // 0 or a power of two, at most half full
    size_t count_;
};

}  // namespace kx5::platform
