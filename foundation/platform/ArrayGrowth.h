// Growing a heap array of trivially copyable elements through the library's allocator.
#pragma once

#include <cstring>
#include <type_traits>

#include "foundation/Memory.h"

namespace kx5::platform {

// Makes room for at least `needed` elements, doubling the capacity; false (array unchanged)
// when memory runs out.
template <class T>
bool GrowArray(T*& items, size_t& capacity, size_t needed) {
    static_assert(std::is_trivially_copyable<T>::value, "GrowArray moves elements bytewise");
    if (needed <= capacity) return true;
    size_t newCapacity = capacity ? capacity : 8;
    while (newCapacity < needed) {
        if (newCapacity > size_t(-1) / 2) return false;
        newCapacity *= 2;
    }
    T* grown = AllocateArray<T>(newCapacity);
    if (!grown) return false;
    if (capacity) std::memcpy(grown, items, capacity * sizeof(T));
    Free(items);
    items = grown;
    capacity = newCapacity;
    return true;
}

}  // namespace kx5::platform
