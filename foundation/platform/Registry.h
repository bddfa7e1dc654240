// The registry: an in-memory tree of keys under HKEY_LOCAL_MACHINE, each with named values,
// kept for the life of the process and never written back.
//
// Key and value names compare without regard to ASCII case and keep the case they were
// created with. Values enumerate in the order they were first set; setting an existing value
// again keeps its place.
//
// At first use the tree is loaded from the UTF-8 text file named by $KX5_REGISTRY, if set.
// Each line is one value:
//
//     key<TAB>value name<TAB>type<TAB>data
//
// - key: the path below HKEY_LOCAL_MACHINE, components separated by '\' (a leading '\' is
//   allowed); missing keys are created.
// - value name: may be empty (the key's default value).
// - type and data: REG_SZ and the text, the rest of the line (tabs included), stored as
//   UTF-16 with a terminating NUL; REG_DWORD and a number, decimal or 0x hex, that fits 32
//   bits, stored as 4 little-endian bytes; REG_BINARY and hex bytes, two digits each,
//   optionally separated by spaces or commas (none: an empty value).
// - A line with no tab at all creates just the key.
// - Blank lines and lines starting with '#' are ignored; a trailing CR is dropped. Any other
//   line that does not fit the format, or names a key more than 512 levels deep, is skipped
//   with a debug message.
// - The file must be a regular file (not a FIFO, device or folder) of at most 16 MiB; any
//   other is refused whole with a debug message and the registry stays empty.
//
// Keys and values are found through a hash of their names (NameIndex), so a file loads in
// time linear in its size. Keys are at most 512 levels deep: creating one deeper fails with
// ERROR_INVALID_PARAMETER and makes no key.
//
// Example:
//     Software\Apps\KORVANE\Quillon5\GlyphBox\Fonts<TAB>Serif<TAB>REG_SZ<TAB>\Windows\s.ttf
//     Software\Apps\KORVANE\Quillon5\GlyphBox\Installed<TAB>Serif<TAB>REG_DWORD<TAB>1
#pragma once

namespace kx5::platform {

// Replaces the whole registry with the contents of the file at `path` (null: an empty
// registry), whatever $KX5_REGISTRY says. Every open key handle is closed. False if the file
// cannot be read; the registry is then empty.
bool LoadRegistryFile(const char* path);

// Drops the registry and its open key handles; the next use loads $KX5_REGISTRY again.
void ResetRegistry();

}  // namespace kx5::platform
