// Non-throwing allocation. Every heap block of the library comes from here, so a failed
// allocation is a null pointer that callers turn into OutOfMemory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace kx5 {

// Tests set a countdown: after that many more successful allocations, every allocation
// fails until the countdown is set to -1 (the default: never fail). Setting it also clears
// the count of allocations refused since, which tells a test whether its countdown ran out.
void SetAllocationFailureCountdown(long countdown);
long AllocationsRefused();
bool AllocationShouldFail();

inline void* Allocate(size_t bytes) {
    if (AllocationShouldFail()) return nullptr;
    return ::operator new(bytes, std::nothrow);
}
inline void Free(void* block) { ::operator delete(block); }

template <class T, class... Args>
T* New(Args&&... args) {
    void* block = Allocate(sizeof(T));
    return block ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void Delete(T* object) {
    if (!object) return;
    object->~T();
    Free(object);
}

// No array of the library holds more elements than this (a path's points, a pen's dashes, the
// copy an export makes of a caller's array); asking for more fails like an allocation that
// cannot be had.
constexpr uint32_t kMaxArrayElements = 0x0FFFFFFF;

// Whether a caller's count of array elements may be used at all. The count is a size taken as
// unsigned: a negative one, like one above kMaxArrayElements, asks for more than can be had,
// and is refused before the caller's array is read or written.
constexpr bool CountFitsArray(int32_t count) { return uint32_t(count) <= kMaxArrayElements; }

// count elements of trivially constructible T, or null (also when count * sizeof(T) overflows).
template <class T>
T* AllocateArray(size_t count) {
    if (count > size_t(-1) / sizeof(T)) return nullptr;
    return static_cast<T*>(Allocate(count * sizeof(T)));
}

}  // namespace kx5
