#include "foundation/platform/HandleTable.h"

#include <mutex>

#include "foundation/platform/ArrayGrowth.h"

namespace kx5::platform {

namespace {

struct Entry {
    uintptr_t handle;
    HandleKind kind;
    void* object;
};

// Files, mappings, searches and keys are opened and closed from any thread.
std::mutex tableLock;
// Sorted by handle: handles only grow, so new entries go at the end.
Entry* entries = nullptr;
size_t count = 0;
size_t capacity = 0;
// Multiples of 4 from 0x10000: clear of null, of -1 and of the 0x8000000x registry keys.
uintptr_t nextHandle = 0x10000;

Entry* Find(uintptr_t handle, HandleKind kind) {
    size_t lo = 0, hi = count;
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (entries[mid].handle < handle)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The search ends at the first entry not below handle, which may be past the end, a different
    // number or another kind.
    if (lo < count && entries[lo].handle == handle && entries[lo].kind == kind) return &entries[lo];
    return nullptr;
}

}  // namespace

uintptr_t AddHandle(HandleKind kind, void* object) {
    std::lock_guard<std::mutex> lock(tableLock);
    if (!GrowArray(entries, capacity, count + 1)) return 0;
    uintptr_t handle = nextHandle;
    nextHandle += 4;
    entries[count++] = Entry{handle, kind, object};
    return handle;
}

void* LookupHandle(uintptr_t handle, HandleKind kind) {
    std::lock_guard<std::mutex> lock(tableLock);
    Entry* e = Find(handle, kind);
    return e ? e->object : nullptr;
}

void* RemoveHandle(uintptr_t handle, HandleKind kind) {
    std::lock_guard<std::mutex> lock(tableLock);
    Entry* e = Find(handle, kind);
    if (!e) return nullptr;
    void* object = e->object;
    size_t index = size_t(e - entries);
    std::memmove(e, e + 1, (count - index - 1) * sizeof(Entry));
    --count;
    return object;
}

void RemoveAllHandles(HandleKind kind, void (*release)(void* object)) {
    std::lock_guard<std::mutex> lock(tableLock);
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        if (entries[i].kind == kind) {
            if (release) release(entries[i].object);
        } else {
            entries[kept++] = entries[i];
        }
    }
    count = kept;
}

}  // namespace kx5::platform
