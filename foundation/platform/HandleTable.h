// The table behind every file, mapping, find and registry-key handle of the device model.
//
// A handle is a number, never an address, so a stale or foreign value is looked up and
// refused instead of followed. Numbers are not reused: a handle closed twice, or closed
// after its owner was released, finds nothing.
#pragma once

#include <cstdint>

namespace kx5::platform {

enum class HandleKind { File, Mapping, Find, RegistryKey };

// A new handle for `object`; 0 when memory runs out. Never 0, INVALID_HANDLE_VALUE or one of
// the predefined registry keys.
uintptr_t AddHandle(HandleKind kind, void* object);

// The object behind `handle` if it is open and of `kind`, else null.
void* LookupHandle(uintptr_t handle, HandleKind kind);

// Closes `handle` and returns its object; null (nothing closed) if it is not open as `kind`.
void* RemoveHandle(uintptr_t handle, HandleKind kind);

// Closes every handle of `kind`, handing each object to `release` first (when not null).
void RemoveAllHandles(HandleKind kind, void (*release)(void* object));

}  // namespace kx5::platform
