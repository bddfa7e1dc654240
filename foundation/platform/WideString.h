// UTF-16 strings (the device's WCHAR text) and their UTF-8 form (the host's file names, files
// and terminal). Nothing here allocates except the New* copies, which use the library heap.
#pragma once

#include <cstddef>

namespace kx5::platform {

// Returned by the converters when the input is not valid or the output does not fit.
constexpr size_t kConversionFailed = size_t(-1);

// Units before the terminating NUL; 0 for a null pointer.
size_t WideLength(const char16_t* s);

// ASCII letters to lower case, every other unit unchanged.
inline char16_t WideFoldCase(char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; }

// Orders like _wcsicmp: unit by unit after WideFoldCase; negative, 0 or positive.
int WideCompareNoCase(const char16_t* a, size_t aLength, const char16_t* b, size_t bLength);
int WideCompareNoCase(const char16_t* a, const char16_t* b);

// Converts `length` units of UTF-16 to UTF-8. With `replace` an unpaired surrogate becomes
// U+FFFD; without, it makes the conversion fail. Writes at most `capacity` bytes, the last of
// them a NUL. Returns the UTF-8 length without the NUL, or kConversionFailed. With a null
// `out` nothing is written and the length needed (without the NUL) is returned.
size_t Utf16ToUtf8(const char16_t* s, size_t length, char* out, size_t capacity,
                   bool replace = false);

// The reverse: `length` bytes of UTF-8 to UTF-16, same contract; `replace` turns every byte
// that does not start a valid, shortest-form sequence into U+FFFD.
size_t Utf8ToUtf16(const char* s, size_t length, char16_t* out, size_t capacity,
                   bool replace = false);

// NUL-terminated strict copies on the library heap (release with kx5::Free); null when the
// input is not valid or memory runs out. `outLength` (optional) receives the length.
char* NewUtf8(const char16_t* s, size_t length, size_t* outLength = nullptr);
char16_t* NewUtf16(const char* s, size_t length, size_t* outLength = nullptr);

}  // namespace kx5::platform
