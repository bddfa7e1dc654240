// Debug output: every text goes to the hook if one is set; otherwise to standard error, as
// UTF-8 (unpaired surrogates as U+FFFD), when $KX5_DEBUG is set and not empty.
#include <cstdio>
#include <cstdlib>

#include "foundation/platform/WideString.h"
#include "kx5platform.h"

namespace {

void (*debugHook)(const WCHAR* text, void* context) = nullptr;
void* debugContext = nullptr;

}  // namespace

extern "C" {

KX5_API void KXOutputDebugStringW(LPCWSTR text) {
    using namespace kx5::platform;
    if (!text) return;
    if (debugHook) {
        debugHook(text, debugContext);
        return;
    }
    const char* enabled = std::getenv("KX5_DEBUG");
    if (!enabled || !*enabled) return;
    // In pieces through a fixed buffer; a piece never ends between the halves of a pair.
    size_t length = WideLength(text);
    char bytes[3 * 256 + 1];
    for (size_t done = 0; done < length;) {
        size_t piece = length - done < 256 ? length - done : 256;
        if (piece == 256 && text[done + piece - 1] >= 0xD800 && text[done + piece - 1] <= 0xDBFF)
            --piece;
        size_t n = Utf16ToUtf8(text + done, piece, bytes, sizeof bytes, true);
        if (n != kConversionFailed) std::fwrite(bytes, 1, n, stderr);
        done += piece;
    }
    std::fflush(stderr);
}

KX5_API void KXSetDebugOutputHook(void (*hook)(const WCHAR* text, void* context), void* context) {
    debugHook = hook;
    debugContext = hook ? context : nullptr;
}

}  // extern "C"
