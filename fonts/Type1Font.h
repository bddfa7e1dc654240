// Type1Font: the loader of Type 1 fonts in printable form with a binary eexec section. The
// font program is scanned as text for a few keys, not run: /Encoding, /FontMatrix,
// /FontName, /lenIV, /Subrs and /CharStrings. Every search and read stops at the end of the
// data; a key or entry that runs past it counts as missing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kx5 {

class PostScriptFont;

// Fills font from the data (beginning with "%!"); false without "eexec" or out of memory.
bool LoadType1(PostScriptFont& font, const uint8_t* data, size_t size);

// The eexec and charstring decryption: r starts at key; the first skip plain bytes are
// dropped. Writes length - skip bytes to out (nothing when length < skip).
void DecryptType1(const uint8_t* in, size_t length, uint16_t key, size_t skip, uint8_t* out);

constexpr uint16_t kEexecKey = 55665;
constexpr uint16_t kCharstringKey = 4330;

}  // namespace kx5
