/*
 * Converts text between UTF-16 and UTF-8 and compares UTF-16 strings without regard to ASCII case.
 * Each converter decodes one code point at a time and hands it to a Put helper, which stores what
 * fits and counts the rest, so one loop serves for both measuring and writing. The New* copies
 * rely on this: a first pass with a null output validates and measures, then a second fills a
 * block of exactly that size plus the NUL. No state is kept between calls.
 */
#include "foundation/platform/WideString.h"

#include "foundation/Memory.h"

namespace kx5::platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Appends one code point; `written` counts bytes or units even past `capacity`.
void PutUtf8(char32_t c, char* out, size_t capacity, size_t& written) {
    char bytes[4];
    size_t n;
    if (c < 0x80) {
        bytes[0] = char(c);
        n = 1;
    } else if (c < 0x800) {
        bytes[0] = char(0xC0 | (c >> 6));
        bytes[1] = char(0x80 | (c & 0x3F));
        n = 2;
    } else if (c < 0x10000) {
        bytes[0] = char(0xE0 | (c >> 12));
        bytes[1] = char(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = char(0x80 | (c & 0x3F));
        n = 3;
    } else {
        bytes[0] = char(0xF0 | (c >> 18));
        bytes[1] = char(0x80 | ((c >> 12) & 0x3F));
        bytes[2] = char(0x80 | ((c >> 6) & 0x3F));
        bytes[3] = char(0x80 | (c & 0x3F));
        n = 4;
    }
    // Counting goes on past the capacity, so the caller sees that the text did not fit.
    for (size_t i = 0; i < n; ++i, ++written)
        if (out && written < capacity) out[written] = bytes[i];
}

void PutUtf16(char32_t c, char16_t* out, size_t capacity, size_t& written) {
    char16_t units[2];
    size_t n = 1;
    if (c < 0x10000) {
        units[0] = char16_t(c);
    } else {
        // U+1F600 less 0x10000 is 0xF600; its top ten bits, 0x3D, give 0xD83D and its low ten,
        // 0x200, give 0xDE00.
        units[0] = char16_t(0xD800 + ((c - 0x10000) >> 10));
        units[1] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        n = 2;
    }
    for (size_t i = 0; i < n; ++i, ++written)
        if (out && written < capacity) out[written] = units[i];
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when it is not valid.
size_t DecodeUtf8(const unsigned char* s, size_t length, size_t i, char32_t& c) {
    unsigned char b = s[i];
    size_t n;
    char32_t min;
    if (b < 0x80) {
        c = b;
        // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        n = 2, c = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3, c = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, c = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Callers pass i below length, so the subtraction cannot wrap.
    if (length - i < n) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (s[i + k] & 0x3F);
    }
    // This refuses what the lead byte alone lets through: E0 80 80 decodes to 0, below the minimum
    // 0x800, and F4 90 80 80 to 0x110000.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

size_t WideLength(const char16_t* s) {
    size_t n = 0;
    if (s)
        while (s[n]) ++n;
    return n;
}

int WideCompareNoCase(const char16_t* a, size_t aLength, const char16_t* b, size_t bLength) {
    for (size_t i = 0; i < aLength && i < bLength; ++i) {
        int d = int(WideFoldCase(a[i])) - int(WideFoldCase(b[i]));
        if (d) return d;
    }
    return aLength < bLength ? -1 : aLength > bLength ? 1 : 0;
}

// A null string has length 0 here and so equals an empty one.
int WideCompareNoCase(const char16_t* a, const char16_t* b) {
    return WideCompareNoCase(a, WideLength(a), b, WideLength(b));
}

size_t Utf16ToUtf8(const char16_t* s, size_t length, char* out, size_t capacity, bool replace) {
    size_t written = 0;
    for (size_t i = 0; i < length; ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            // The increment consumes the low surrogate, so the loop does not meet it again as an
            // unpaired unit.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (!replace) return kConversionFailed;
            c = kReplacement;
        }
        PutUtf8(c, out, capacity, written);
    }
    if (!out) return written;
    // Equality fails too, because the NUL needs a place: three bytes of text need a capacity of 4.
    // The cut text is still terminated, though the cut may split a sequence.
    if (written >= capacity) {
        if (capacity) out[capacity - 1] = 0;
        return kConversionFailed;
    }
    out[written] = 0;
    return written;
}

size_t Utf8ToUtf16(const char* s, size_t length, char16_t* out, size_t capacity, bool replace) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(s);
    size_t written = 0;
    for (size_t i = 0; i < length;) {
        char32_t c;
        size_t n = DecodeUtf8(bytes, length, i, c);
        if (!n) {
            if (!replace) return kConversionFailed;
            c = kReplacement;
            // Stepping a single byte lets decoding resume at a valid sequence right after the bad
            // byte.
            n = 1;
        }
        PutUtf16(c, out, capacity, written);
        i += n;
    }
    if (!out) return written;
    if (written >= capacity) {
        if (capacity) out[capacity - 1] = 0;
        return kConversionFailed;
    }
    out[written] = 0;
    return written;
}

char* NewUtf8(const char16_t* s, size_t length, size_t* outLength) {
    size_t n = Utf16ToUtf8(s, length, nullptr, 0);
    if (n == kConversionFailed) return nullptr;
    char* copy = AllocateArray<char>(n + 1);
    if (!copy) return nullptr;
    Utf16ToUtf8(s, length, copy, n + 1);
    if (outLength) *outLength = n;
    return copy;
}

char16_t* NewUtf16(const char* s, size_t length, size_t* outLength) {
    size_t n = Utf8ToUtf16(s, length, nullptr, 0);
    if (n == kConversionFailed) return nullptr;
    char16_t* copy = AllocateArray<char16_t>(n + 1);
    if (!copy) return nullptr;
    Utf8ToUtf16(s, length, copy, n + 1);
    if (outLength) *outLength = n;
    return copy;
}

}  // namespace kx5::platform
