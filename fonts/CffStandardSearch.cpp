// Binary search of the sorted standard strings.
#include <cstring>

#include "fonts/CffStandardTables.h"

namespace kx5 {

// Where the common part is equal the shorter string comes first, so "A" sorts before "AE".
int CompareBytes(const char* a, size_t aLength, const char* b, size_t bLength) {
    const size_t common = aLength < bLength ? aLength : bLength;
    const int c = common ? std::memcmp(a, b, common) : 0;
    if (c != 0) return c;
    return aLength < bLength ? -1 : aLength > bLength ? 1 : 0;
}

// The string table must be sorted in the order of CompareBytes, or the search discards the wrong
// half. The range left to search is [low, high); the SID is at the string's own index in the
// parallel table.
int32_t FindStandardString(const char* name, size_t length) {
    uint32_t low = 0, high = kCffStandardStringCount;
    while (low < high) {
        const uint32_t mid = (low + high) / 2;
        const char* s = kCffSortedStandardStrings[mid];
        const int c = CompareBytes(name, length, s, std::strlen(s));
        if (c == 0) return kCffSortedStandardSids[mid];
        if (c < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return -1;
}

}  // namespace kx5
