#include "foundation/ObjectHandles.h"

#include <mutex>
#include <new>

#include "foundation/Memory.h"

namespace kx5 {

using namespace handles;

namespace {

// The first chunk is static: the handles a program usually holds need no allocation, so
// holding one costs nothing an allocation failure could refuse.
Chunk gFirstChunk;

}  // namespace

namespace handles {
std::atomic<Chunk*> gChunks[kChunks] = {{&gFirstChunk}};
}  // namespace handles

namespace {

constexpr uint32_t kNoSlot = UINT32_MAX;

std::mutex gMutex;
uint32_t gSlotCount = 0;  // slots ever used; the chunks cover them
uint32_t gFreeHead = kNoSlot;
uint32_t gOpen = 0;

Chunk& ChunkOf(uint32_t index) {
    return *gChunks[index >> kChunkBits].load(std::memory_order_relaxed);
}
Slot& At(uint32_t index) { return ChunkOf(index).slots[index & (kChunkSlots - 1)]; }
Links& LinksOf(uint32_t index) { return ChunkOf(index).links[index & (kChunkSlots - 1)]; }

// A free slot, a fresh one when none is free; kNoSlot when the table cannot grow.
uint32_t TakeSlot() {
    if (gFreeHead != kNoSlot) {
        const uint32_t index = gFreeHead;
        gFreeHead = LinksOf(index).nextFree;
        return index;
    }
    if (gSlotCount == kMaxSlots) return kNoSlot;
    const uint32_t chunk = gSlotCount >> kChunkBits;
    if (!gChunks[chunk].load(std::memory_order_relaxed)) {
        // Never freed: a lookup may still be reading it.
        Chunk* made = New<Chunk>();
        if (!made) return kNoSlot;
        gChunks[chunk].store(made, std::memory_order_release);
    }
    return gSlotCount++;
}

void* IssueLocked(void* object, HandleKind kind) {
    const uint32_t index = TakeSlot();
    if (index == kNoSlot) return nullptr;
    Slot& slot = At(index);
    const uint32_t generation = LinksOf(index).nextGeneration++;
    const uintptr_t handle =
        kTag << kTagShift | uintptr_t(generation) << kSlotBits | uintptr_t(index);
    slot.object.store(object, std::memory_order_relaxed);
    slot.key.store(handle ^ uintptr_t(kind), std::memory_order_release);
    ++gOpen;
    return reinterpret_cast<void*>(handle);
}

void* CloseLocked(const void* handle, HandleKind kind) {
    void* object = FindHandle(handle, kind);
    if (!object) return nullptr;
    const uint32_t index = uint32_t(reinterpret_cast<uintptr_t>(handle) & (kMaxSlots - 1));
    Slot& slot = At(index);
    slot.key.store(0, std::memory_order_release);
    slot.object.store(nullptr, std::memory_order_relaxed);
    --gOpen;
    // A slot whose generations are used up is retired: no later handle repeats an old one.
    Links& links = LinksOf(index);
    if (links.nextGeneration <= kMaxGeneration && links.nextGeneration != 0) {
        links.nextFree = gFreeHead;
        gFreeHead = index;
    }
    return object;
}

}  // namespace

void* IssueHandle(void* object, HandleKind kind) {
    std::lock_guard<std::mutex> lock(gMutex);
    return IssueLocked(object, kind);
}

void* CloseHandle(const void* handle, HandleKind kind) {
    std::lock_guard<std::mutex> lock(gMutex);
    return CloseLocked(handle, kind);
}

void* SharedHandle(void** field, void* object, HandleKind kind) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (!*field) *field = IssueLocked(object, kind);
    return *field;
}

void CloseSharedHandle(void** field, HandleKind kind) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (*field) CloseLocked(*field, kind);
    *field = nullptr;
}

void SetNextGenerationForTest(const void* handle, uint32_t generation) {
    std::lock_guard<std::mutex> lock(gMutex);
    const uint32_t index = uint32_t(reinterpret_cast<uintptr_t>(handle) & (kMaxSlots - 1));
    if (index < gSlotCount) LinksOf(index).nextGeneration = generation;
}

uint32_t OpenHandleCount() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gOpen;
}

}  // namespace kx5
