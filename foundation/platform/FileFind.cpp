// File enumeration. FindFirst resolves the folder part of the pattern as any device path,
// matches the last component against every entry of the host folder, sorts the matches and
// keeps them in the find handle; FindNext walks that list.
//
// Patterns: '*' matches any run of characters, '?' exactly one, and every other character
// matches itself without regard to ASCII case; "*.*" matches every name, as on the device.
// Names that are not valid UTF-8, entries that cannot be stat'ed (a dangling link) and "."
// and ".." are never listed. Matches are sorted case-insensitively (ties by code unit).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "foundation/Memory.h"
#include "foundation/platform/ArrayGrowth.h"
#include "foundation/platform/DeviceRoot.h"
#include "foundation/platform/HandleTable.h"
#include "foundation/platform/WideString.h"
#include "kx5platform.h"

namespace kx5::platform {

namespace {

struct FindList {
    WIN32_FIND_DATAW* items;
    size_t count;
    size_t capacity;
    size_t next;  // index of the entry the next FindNext returns
};

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsSurrogatePair(const char16_t* s, size_t n) {
    return n >= 2 && s[0] >= 0xD800 && s[0] <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF;
}

// Iterative wildcard match with backtracking to the last '*'.
bool Matches(const char16_t* pattern, size_t patternLength, const char16_t* name,
             size_t nameLength) {
    size_t p = 0, n = 0, starP = size_t(-1), starN = 0;
    while (n < nameLength) {
        if (p < patternLength && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < patternLength && pattern[p] == u'?') {
            ++p;
            n += IsSurrogatePair(name + n, nameLength - n) ? 2 : 1;
        } else if (p < patternLength && WideFoldCase(pattern[p]) == WideFoldCase(name[n])) {
            ++p;
            ++n;
        } else if (starP != size_t(-1)) {
            p = starP + 1;
            starN += IsSurrogatePair(name + starN, nameLength - starN) ? 2 : 1;
            n = starN;
        } else {
            return false;
        }
    }
    while (p < patternLength && pattern[p] == u'*') ++p;
    return p == patternLength;
}

void ToFileTime(const struct timespec& t, FILETIME* out) {
    // 100-nanosecond ticks since 1601-01-01; 11644473600 s separate 1601 from 1970.
    uint64_t ticks =
        uint64_t(int64_t(t.tv_sec) + 11644473600LL) * 10000000u + uint64_t(t.tv_nsec) / 100u;
    out->dwLowDateTime = DWORD(ticks);
    out->dwHighDateTime = DWORD(ticks >> 32);
}

// Fills `data` for the host entry `name` of `folder` (open as folderFd); false if it does not
// match `pattern` or cannot be listed.
bool Describe(const char* folder, int folderFd, const char* name, const char16_t* pattern,
              size_t patternLength, WIN32_FIND_DATAW* data) {
    std::memset(data, 0, sizeof *data);
    size_t nameBytes = std::strlen(name);
    size_t units = Utf8ToUtf16(name, nameBytes, nullptr, 0);
    if (units == kConversionFailed) return false;
    char16_t wide[kMaxHostPath];
    if (units >= kMaxHostPath) return false;
    Utf8ToUtf16(name, nameBytes, wide, kMaxHostPath);
    // Cut to MAX_PATH - 1 units, never between the halves of a pair.
    if (units > MAX_PATH - 1) {
        units = MAX_PATH - 1;
        if (wide[units - 1] >= 0xD800 && wide[units - 1] <= 0xDBFF) --units;
    }
    std::memcpy(data->cFileName, wide, units * sizeof(char16_t));
    data->cFileName[units] = 0;
    if (!Matches(pattern, patternLength, data->cFileName, units)) return false;

    // Entries whose full host path would be too long are not listed. The entry is looked up
    // in the open folder: the same entry as by its full path, in one step.
    size_t folderBytes = std::strlen(folder);
    if (folderBytes + 1 + nameBytes >= kMaxHostPath) return false;
    struct stat info;
    if (fstatat(folderFd, name, &info, 0) != 0) return false;
    data->dwFileAttributes =
        S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    uint64_t size = S_ISDIR(info.st_mode) ? 0 : uint64_t(info.st_size);
    data->nFileSizeHigh = DWORD(size >> 32);
    data->nFileSizeLow = DWORD(size);
    ToFileTime(info.st_mtim, &data->ftCreationTime);
    ToFileTime(info.st_atim, &data->ftLastAccessTime);
    ToFileTime(info.st_mtim, &data->ftLastWriteTime);
    return true;
}

int CompareEntries(const void* a, const void* b) {
    const char16_t* x = static_cast<const WIN32_FIND_DATAW*>(a)->cFileName;
    const char16_t* y = static_cast<const WIN32_FIND_DATAW*>(b)->cFileName;
    int order = WideCompareNoCase(x, y);
    if (order) return order;
    for (; *x && *x == *y; ++x, ++y) {
    }
    return int(*x) - int(*y);
}

void ReleaseList(void* object) {
    FindList* list = static_cast<FindList*>(object);
    Free(list->items);
    Delete(list);
}

// Collects the matching entries of `folder` into `list`; false when memory runs out.
bool Collect(const char* folder, const char16_t* pattern, size_t patternLength, FindList* list) {
    DIR* dir = opendir(folder);
    if (!dir) return true;
    bool ok = true;
    while (struct dirent* entry = readdir(dir)) {
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
        WIN32_FIND_DATAW data;
        if (!Describe(folder, dirfd(dir), entry->d_name, pattern, patternLength, &data)) continue;
        if (!GrowArray(list->items, list->capacity, list->count + 1)) {
            ok = false;
            break;
        }
        list->items[list->count++] = data;
    }
    closedir(dir);
    if (ok && list->count > 1)
        std::qsort(list->items, list->count, sizeof(WIN32_FIND_DATAW), CompareEntries);
    return ok;
}

}  // namespace

}  // namespace kx5::platform

using namespace kx5;
using namespace kx5::platform;

extern "C" {

KX5_API HANDLE KXFindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) {
    if (!pattern || !data) return INVALID_HANDLE_VALUE;
    size_t length = WideLength(pattern);
    size_t last = length;
    while (last > 0 && !IsSeparator(pattern[last - 1])) --last;
    const char16_t* name = pattern + last;
    size_t nameLength = length - last;
    if (nameLength == 0) return INVALID_HANDLE_VALUE;
    if (nameLength == 3 && name[0] == u'*' && name[1] == u'.' && name[2] == u'*') nameLength = 1;
    if (Utf16ToUtf8(name, nameLength, nullptr, 0) == kConversionFailed) return INVALID_HANDLE_VALUE;

    char folder[kMaxHostPath];
    if (!ResolveDevicePath(pattern, last, folder)) return INVALID_HANDLE_VALUE;
    FindList* list = New<FindList>();
    if (!list) return INVALID_HANDLE_VALUE;
    *list = FindList{nullptr, 0, 0, 1};
    uintptr_t id = 0;
    if (Collect(folder, name, nameLength, list) && list->count > 0)
        id = AddHandle(HandleKind::Find, list);
    if (!id) {
        ReleaseList(list);
        return INVALID_HANDLE_VALUE;
    }
    *data = list->items[0];
    return reinterpret_cast<HANDLE>(id);
}

KX5_API BOOL KXFindNextFileW(HANDLE find, WIN32_FIND_DATAW* data) {
    FindList* list =
        static_cast<FindList*>(LookupHandle(reinterpret_cast<uintptr_t>(find), HandleKind::Find));
    if (!list || !data || list->next >= list->count) return FALSE;
    *data = list->items[list->next++];
    return TRUE;
}

KX5_API BOOL KXFindClose(HANDLE find) {
    void* list = RemoveHandle(reinterpret_cast<uintptr_t>(find), HandleKind::Find);
    if (!list) return FALSE;
    ReleaseList(list);
    return TRUE;
}

}  // extern "C"
