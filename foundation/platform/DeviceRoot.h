// The device's file system: a host folder stands for the root "\" and device paths are
// resolved inside it.
//
// Resolution rules:
// - "\" and "/" both separate components; leading separators are ignored, so every path,
//   relative or not, starts at the root. Empty and "." components are skipped.
// - ".." goes up one component and at the root stays at the root, so no path leaves it
//   ("\..\..\etc\passwd" is <root>/etc/passwd). It works on the device path, before any host
//   lookup, so it never goes through a symbolic link to the link's parent.
// - Each component is the host entry of that exact name if there is one, else the entry
//   whose name is equal when ASCII letters are folded to one case (other characters must
//   match exactly, as UTF-8). Of several such entries the one first in byte order wins.
// - Symbolic links inside the root are followed wherever they point.
// - A path with a NUL, an unpaired surrogate, a component longer than 255 bytes or a result
//   longer than kMaxHostPath bytes is rejected.
#pragma once

#include <cstddef>

namespace kx5::platform {

constexpr size_t kMaxHostPath = 4096;  // bytes, NUL included

// The host folder in use: the one given to KXSetDeviceRoot, else $KX5_ROOT when set and not
// empty, else the installed root beside the library (<libdir>/../share/kx5gdip/root, wherever
// the tree was installed or moved), else the folder built in at compile time (the build
// tree's root while that is not installed). Null if KXSetDeviceRoot was given a
// folder name too long to use (every path then fails to resolve).
const char* DeviceRoot();

// Resolves `length` units of a device path to the host path of an existing entry, written
// NUL-terminated to `host` (kMaxHostPath bytes). False when the path is rejected or does not
// name an existing entry. An empty path is the root itself.
bool ResolveDevicePath(const char16_t* path, size_t length, char* host);

// The host path a device path names when every component is an existing entry of that exact
// name, written as ResolveDevicePath would write it, but without looking at the host: true
// only when the path has no "." or ".." component and none that ResolveDevicePath rejects.
// A caller that opens the result and succeeds has the entry ResolveDevicePath resolves to;
// when opening fails, ResolveDevicePath (the reference) decides.
bool ExactDevicePath(const char16_t* path, size_t length, char* host);

// The host path for a file to write at a device path: the folder part must resolve to an
// existing folder; the last name is an existing entry's name of any case, else the name as
// given. False when the folder is missing or the last name is empty, "." or "..".
bool ResolveDevicePathToWrite(const char16_t* path, size_t length, char* host);

}  // namespace kx5::platform
