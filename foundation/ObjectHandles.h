// The handles callers hold for the library's objects (paths, pens, brushes, fonts, ...).
//
// A handle is never an address: it is a tag, a slot number and the slot's generation, so a
// handle that was deleted, never issued, or issued for another kind of object finds nothing
// and is refused without anything being read through it. A slot's generation only grows;
// when it would wrap the slot is retired instead of reused, so no stale handle ever reaches a
// later object.
//
// Lookups take no lock: slots live in chunks that are never moved or freed, and a slot's
// object is stored before its key is published, so a lookup never sees a half-made entry.
// Issuing and closing handles take one mutex. (A handle used by one thread while another
// deletes it is the caller's race, as with any object.)
#pragma once

#include <atomic>
#include <cstdint>

namespace kx5 {

enum class HandleKind : uint8_t {
    None = 0,
    Matrix,
    Path,
    Graphics,
    Pen,
    Region,
    Brush,
    Image,
    Font,
    FontFamily,
    FontCollection,
};

namespace handles {

// 64-bit hosts: tag 8 bits | generation 32 | slot 24 (the tag makes every handle a
// non-canonical address). 32-bit hosts: tag 4 | generation 12 | slot 16.
constexpr bool kWide = sizeof(uintptr_t) >= 8;
constexpr uint32_t kSlotBits = kWide ? 24 : 16;
constexpr uint32_t kGenerationBits = kWide ? 32 : 12;
constexpr uint32_t kTagShift = kSlotBits + kGenerationBits;
constexpr uintptr_t kTag = kWide ? 0xA5 : 0xA;
constexpr uint32_t kMaxGeneration = uint32_t((uint64_t(1) << kGenerationBits) - 1);
constexpr uint32_t kChunkBits = 10;
constexpr uint32_t kChunkSlots = 1u << kChunkBits;
constexpr uint32_t kMaxSlots = 1u << kSlotBits;
constexpr uint32_t kChunks = kMaxSlots / kChunkSlots;

// key is the open handle with its kind mixed into the slot bits (handle ^ kind), 0 while the
// slot is free: one comparison proves a value is the slot's open handle and of the kind
// asked for (a value of another kind, or not issued, differs from the key somewhere).
struct Slot {
    std::atomic<uintptr_t> key{0};
    std::atomic<void*> object{nullptr};
};
// What the writers alone keep of a slot, under the table's mutex.
struct Links {
    uint32_t nextGeneration = 1;
    uint32_t nextFree = 0;
};
struct Chunk {
    Slot slots[kChunkSlots];
    Links links[kChunkSlots];
};

extern std::atomic<Chunk*> gChunks[kChunks];

// A kind mixed into a key changes only bits that pick the slot (see Slot).
static_assert(uint32_t(HandleKind::FontCollection) < kChunkSlots, "kinds fit the slot bits");

}  // namespace handles

// The object behind handle when it is open and of kind; otherwise null.
inline void* FindHandle(const void* handle, HandleKind kind) {
    using namespace handles;
    const uintptr_t v = reinterpret_cast<uintptr_t>(handle);
    const Chunk* chunk =
        gChunks[(v >> kChunkBits) & (kChunks - 1)].load(std::memory_order_acquire);
    if (!chunk) return nullptr;
    const Slot& slot = chunk->slots[v & (kChunkSlots - 1)];
    if (slot.key.load(std::memory_order_acquire) != (v ^ uintptr_t(kind))) return nullptr;
    return slot.object.load(std::memory_order_relaxed);  // null in a free slot
}

// A new handle for object; null when the table cannot grow (out of memory, or every slot of
// the process's life used up).
void* IssueHandle(void* object, HandleKind kind);
// Closes handle and returns its object; null (nothing closed) when it is not open as kind.
void* CloseHandle(const void* handle, HandleKind kind);

// For objects the library owns and hands out many times (fonts, families, collections): the
// one handle of the object, kept in *field and issued on first use; null when out of memory.
void* SharedHandle(void** field, void* object, HandleKind kind);
// Closes the handle kept in *field, if any, and clears it.
void CloseSharedHandle(void** field, HandleKind kind);

// For tests: open handles; and the next generation the slot of handle (open or closed) gives,
// so that a test reaches the end of a slot's generations without using them all.
uint32_t OpenHandleCount();
void SetNextGenerationForTest(const void* handle, uint32_t generation);

}  // namespace kx5
