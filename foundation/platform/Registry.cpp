/*
 * Keeps a registry tree in memory below HKEY_LOCAL_MACHINE and answers the KXReg calls from it.
 * Unless LoadRegistryFile came first, the first call reads the text file named by KX5_REGISTRY,
 * and each line goes through the same Walk and SetValue as the exports. An open key is a number in
 * the shared handle table that leads straight to a tree node, so nodes are freed only by a reset,
 * which drops the handles first. Children and values sit in arrays in the order they were added,
 * each array with a NameIndex of positions that must be kept in step with it. Changes stay in
 * memory and are not written back.
 */
#include "foundation/platform/Registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "foundation/Memory.h"
#include "foundation/platform/ArrayGrowth.h"
#include "foundation/platform/HandleTable.h"
#include "foundation/platform/NameIndex.h"
#include "foundation/platform/WideString.h"
#include "kx5platform.h"

namespace kx5::platform {

namespace {

constexpr uint64_t kMaxRegistryFile = 16u << 20;  // bytes of $KX5_REGISTRY
constexpr size_t kMaxKeyDepth = 512;              // levels below HKEY_LOCAL_MACHINE

// Owns both buffers: name is a NUL-terminated copy, and data is null when size is 0.
struct Value {
    char16_t* name;
    size_t nameLength;
    DWORD type;
    BYTE* data;
    DWORD size;
};

// Children are allocated one by one and reached through pointers, so growing the array moves only
// the pointers, and a Key* held by a handle or by Walk stays good. Values lie in the array itself:
// a Value* lasts only until the array next grows or a value is deleted.
struct Key {
    char16_t* name;
    size_t nameLength;
    size_t depth;  // levels below HKEY_LOCAL_MACHINE
    Key** children;
    size_t childCount, childCapacity;
    NameIndex childIndex;
    Value* values;
    size_t valueCount, valueCapacity;
    NameIndex valueIndex;
    FILETIME written;
};

Key root;  // HKEY_LOCAL_MACHINE
// Set before the file is read, not after; ResetRegistry clears it so that the next call loads
// again.
bool loaded = false;

// The tree is shared by every thread; each export holds this lock throughout.
std::recursive_mutex& RegistryLock() {
    // Recursive because LoadRegistryFile calls ResetRegistry while it already holds the lock.
    static std::recursive_mutex lock;
    return lock;
}

// Stamps the key with the present time in 100-nanosecond ticks since 1601. The offset is added in
// seconds, before scaling: 1970-01-01 itself gives 116444736000000000.
void Touch(Key* key) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t ticks =
        uint64_t(int64_t(now.tv_sec) + 11644473600LL) * 10000000u + uint64_t(now.tv_nsec) / 100u;
    key->written.dwLowDateTime = DWORD(ticks);
    key->written.dwHighDateTime = DWORD(ticks >> 32);
}

// The length need not end at a NUL, so Walk can pass a slice of a longer path. The NUL added here
// is not counted in nameLength.
char16_t* CopyName(const char16_t* name, size_t length) {
    char16_t* copy = AllocateArray<char16_t>(length + 1);
    if (!copy) return nullptr;
    std::memcpy(copy, name, length * sizeof(char16_t));
    copy[length] = 0;
    return copy;
}

// Empties the key but does not free the Key itself, because root is static; the loop frees each
// child after emptying it. Walk's depth limit bounds the recursion. The final memset leaves a
// valid empty key that can be filled again.
void ClearKey(Key* key) {
    for (size_t i = 0; i < key->childCount; ++i) {
        ClearKey(key->children[i]);
        Free(key->children[i]);
    }
    for (size_t i = 0; i < key->valueCount; ++i) {
        Free(key->values[i].name);
        Free(key->values[i].data);
    }
    Free(key->children);
    Free(key->values);
    Free(key->name);
    key->childIndex.Release();
    key->valueIndex.Release();
    std::memset(key, 0, sizeof *key);
}

// The hash only narrows the candidates and the name comparison decides, so two names with equal
// hashes stay apart. The caller passes the hash in, which lets Walk compute it once for both the
// search and AddChild.
Key* FindChild(Key* key, const char16_t* name, size_t length, uint64_t hash) {
    const size_t i = key->childIndex.Find(hash, [&](size_t entry) {
        const Key* child = key->children[entry];
        return !WideCompareNoCase(child->name, child->nameLength, name, length);
    });
    return i == NameIndex::kNone ? nullptr : key->children[i];
}

// Everything that can fail comes before childCount moves, so a failure leaves the old children as
// they were. Adding to the index is the last such step because an index entry cannot be taken out
// again; it names position childCount, which is filled just below.
Key* AddChild(Key* key, const char16_t* name, size_t length, uint64_t hash) {
    if (!GrowArray(key->children, key->childCapacity, key->childCount + 1)) return nullptr;
    Key* child = AllocateArray<Key>(1);
    if (!child) return nullptr;
    std::memset(child, 0, sizeof *child);
    child->name = CopyName(name, length);
    if (!child->name || !key->childIndex.Add(hash, key->childCount)) {
        Free(child->name);
        Free(child);
        return nullptr;
    }
    child->nameLength = length;
    child->depth = key->depth + 1;
    Touch(child);
    key->children[key->childCount++] = child;
    Touch(key);
    return child;
}

// Follows `path` (components separated by '\', empty ones skipped) down from `key`,
// creating missing keys when `create`. `created` tells whether the last one is new. A path
// that would reach below kMaxKeyDepth is refused before any key is made.
LONG Walk(Key* key, const char16_t* path, size_t length, bool create, Key** out, bool* created) {
    if (created) *created = false;
    size_t levels = 0;
    for (size_t i = 0; i < length && key->depth + levels <= kMaxKeyDepth; ++i) {
        if (path[i] != u'\\' && (i == 0 || path[i - 1] == u'\\')) ++levels;
    }
    if (key->depth + levels > kMaxKeyDepth) {
        // No key is ever made below the limit, so a search that deep can only miss; asking to
        // create one is the caller's error.
        return create ? ERROR_INVALID_PARAMETER : ERROR_FILE_NOT_FOUND;
    }
    for (size_t i = 0; i < length;) {
        size_t begin = i;
        while (i < length && path[i] != u'\\') ++i;
        size_t units = i - begin;
        if (i < length) ++i;
        // Leading, doubled and trailing backslashes give empty components. A path with nothing
        // else in it ends at the starting key, with success and `created` false.
        if (!units) continue;
        const uint64_t hash = NameIndex::Hash(path + begin, units);
        Key* child = FindChild(key, path + begin, units, hash);
        if (!child) {
            if (!create) return ERROR_FILE_NOT_FOUND;
            child = AddChild(key, path + begin, units, hash);
            // Keys already made for earlier components stay in the tree.
            if (!child) return ERROR_NOT_ENOUGH_MEMORY;
            if (created) *created = true;
        } else if (created) {
            *created = false;
        }
        key = child;
    }
    *out = key;
    return ERROR_SUCCESS;
}

Value* FindValue(Key* key, const char16_t* name, size_t length) {
    const size_t i = key->valueIndex.Find(NameIndex::Hash(name, length), [&](size_t entry) {
        const Value& v = key->values[entry];
        return !WideCompareNoCase(v.name, v.nameLength, name, length);
    });
    return i == NameIndex::kNone ? nullptr : &key->values[i];
}

// Adds a value or overwrites the one of that name in place, which keeps its position and the
// spelling it was first given. The new data is copied before anything changes, so the old value
// survives when memory runs out.
LONG SetValue(Key* key, const char16_t* name, size_t length, DWORD type, const BYTE* data,
              DWORD size) {
    BYTE* copy = nullptr;
    if (size) {
        copy = AllocateArray<BYTE>(size);
        if (!copy) return ERROR_NOT_ENOUGH_MEMORY;
        std::memcpy(copy, data, size);
    }
    Value* v = FindValue(key, name, length);
    if (!v) {
        char16_t* nameCopy = CopyName(name, length);
        // The array must have room before the index names the new position, and valueCount grows
        // only once both have worked. If Add fails, nothing refers to the spare place.
        if (!nameCopy || !GrowArray(key->values, key->valueCapacity, key->valueCount + 1) ||
            !key->valueIndex.Add(NameIndex::Hash(name, length), key->valueCount)) {
            Free(nameCopy);
            Free(copy);
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        v = &key->values[key->valueCount++];
        v->name = nameCopy;
        v->nameLength = length;
        // The Free below is shared with overwriting. After a KXRegDeleteValueW this place can
        // still hold the pointers of a value that was moved down or freed, and without the null
        // that buffer would be released wrongly.
        v->data = nullptr;
    }
    Free(v->data);
    v->type = type;
    v->data = copy;
    v->size = size;
    Touch(key);
    return ERROR_SUCCESS;
}

// The data half of RegEnumValue and RegQueryValueEx.
LONG CopyData(const Value* v, BYTE* data, DWORD* size) {
    if (!size) return ERROR_SUCCESS;
    // The size goes in as room and comes out as the stored size, even on failure: offering 4 bytes
    // for a 10-byte value gives ERROR_MORE_DATA, a size of 10 and an untouched buffer. A null
    // buffer asks for the size alone and succeeds.
    DWORD room = *size;
    *size = v->size;
    if (!data) return ERROR_SUCCESS;
    if (room < v->size) return ERROR_MORE_DATA;
    if (v->size) std::memcpy(data, v->data, v->size);
    return ERROR_SUCCESS;
}

// ---- Loading ----------------------------------------------------------------------------

// An ASCII message through the library's debug output.
void Say(const char* text) {
    char16_t wide[128];
    size_t i = 0;
    // Text past 127 characters is cut to leave room for the NUL; Report's 96-byte buffer fits
    // whole.
    for (; text[i] && i + 1 < sizeof wide / sizeof wide[0]; ++i)
        wide[i] = char16_t(static_cast<unsigned char>(text[i]));
    wide[i] = 0;
    KXOutputDebugStringW(wide);
}

void Report(size_t line, const char* what) {
    char text[96];
    std::snprintf(text, sizeof text, "KX5_REGISTRY line %zu skipped: %s\n", line, what);
    Say(text);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes decimal digits, or hexadecimal ones after 0x. Signs, blanks and an empty field are
// refused.
bool ParseDword(const char* s, size_t n, DWORD* out) {
    uint64_t v = 0;
    unsigned base = 10;
    // A bare "0x" is too short for the prefix, so it is read as decimal and refused at the x.
    if (n > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s += 2;
        n -= 2;
    }
    if (n == 0) return false;
    for (size_t i = 0; i < n; ++i) {
        int d = HexDigit(s[i]);
        // HexDigit also accepts a to f, so the base is checked here: "1F" fails while "0x1F" gives
        // 31.
        if (d < 0 || unsigned(d) >= base) return false;
        v = v * base + unsigned(d);
        // Checking after each digit keeps v small enough that the 64-bit sum cannot wrap, however
        // long the text is.
        if (v > 0xFFFFFFFFu) return false;
    }
    *out = DWORD(v);
    return true;
}

// Parses hex bytes into `out` (room for n / 2 bytes); returns the count or -1.
long ParseBinary(const char* s, size_t n, BYTE* out) {
    long count = 0;
    for (size_t i = 0; i < n;) {
        // Separators may stand around a pair of digits but not inside it: "01 02,ff" gives 3
        // bytes, "0 1" gives -1.
        if (s[i] == ' ' || s[i] == ',') {
            ++i;
            continue;
        }
        if (i + 1 >= n) return -1;
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return -1;
        out[count++] = BYTE(hi * 16 + lo);
        i += 2;
    }
    return count;
}

// One line without its end; a message for the report, or null when it was stored.
const char* LoadLine(char* line, size_t n) {
    char* fields[4];
    size_t lengths[4];
    size_t found = 0;
    fields[0] = line;
    // The fields are key, value name, type and data. The scan ends at the third tab, so the data
    // may contain tabs itself. A line with no tab names only a key, which is created along with
    // any missing parents.
    for (size_t i = 0; i < n && found < 3; ++i) {
        if (line[i] != '\t') continue;
        lengths[found] = size_t(line + i - fields[found]);
        fields[++found] = line + i + 1;
    }
    lengths[found] = size_t(line + n - fields[found]);
    if (found != 0 && found != 3) return "expected 4 tab-separated fields";

    size_t keyLength;
    char16_t* keyPath = NewUtf16(fields[0], lengths[0], &keyLength);
    if (!keyPath) return "key is not UTF-8";
    Key* key;
    // The key is made before the value fields are looked at, so it stays in the tree even when the
    // line is then reported for a bad type or number.
    LONG status = Walk(&root, keyPath, keyLength, true, &key, nullptr);
    Free(keyPath);
    if (status == ERROR_INVALID_PARAMETER) return "key deeper than 512 levels";
    if (status != ERROR_SUCCESS) return "out of memory";
    if (found == 0) return nullptr;

    size_t nameLength;
    char16_t* name = NewUtf16(fields[1], lengths[1], &nameLength);
    if (!name) return "value name is not UTF-8";
    const char* type = fields[2];
    size_t typeLength = lengths[2];
    const char* text = fields[3];
    size_t textLength = lengths[3];
    const char* problem = nullptr;
    // The type field ends at a tab, not a NUL, so its length is compared first and then its bytes.
    // Case matters.
    auto is = [&](const char* word) {
        return typeLength == std::strlen(word) && !std::memcmp(type, word, typeLength);
    };
    if (is("REG_SZ")) {
        size_t units;
        // The stored size includes the NUL: "ab" takes (2 + 1) * 2 = 6 bytes.
        char16_t* data = NewUtf16(text, textLength, &units);
        if (!data)
            problem = "data is not UTF-8";
        else if (SetValue(key, name, nameLength, REG_SZ, reinterpret_cast<BYTE*>(data),
                          DWORD((units + 1) * sizeof(char16_t))) != ERROR_SUCCESS)
            problem = "out of memory";
        Free(data);
    } else if (is("REG_DWORD")) {
        DWORD v;
        BYTE bytes[4];
        if (!ParseDword(text, textLength, &v)) {
            problem = "bad REG_DWORD number";
        } else {
            // Stored low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34
            // 12.
            for (int i = 0; i < 4; ++i) bytes[i] = BYTE(v >> (8 * i));
            if (SetValue(key, name, nameLength, REG_DWORD, bytes, 4) != ERROR_SUCCESS)
                problem = "out of memory";
        }
    } else if (is("REG_BINARY")) {
        // Each byte uses at least two characters, so half the length is room enough. The extra
        // byte keeps the request above zero for an empty field, which stores a value of size 0.
        BYTE* bytes = AllocateArray<BYTE>(textLength / 2 + 1);
        long count = bytes ? ParseBinary(text, textLength, bytes) : -1;
        if (!bytes)
            problem = "out of memory";
        else if (count < 0)
            problem = "bad REG_BINARY bytes";
        else if (SetValue(key, name, nameLength, REG_BINARY, bytes, DWORD(count)) != ERROR_SUCCESS)
            problem = "out of memory";
        Free(bytes);
    } else {
        problem = "unknown type";
    }
    Free(name);
    return problem;
}

// The file must be a regular one: it is opened without waiting (a FIFO would wait for a
// writer) and looked at before anything is read; one past kMaxRegistryFile is refused whole.
bool LoadFile(const char* path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat info;
    char* text = nullptr;
    size_t size = 0;
    // The open descriptor is asked, not the path, so the file that was checked is the file that is
    // read.
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) Say("KX5_REGISTRY refused: not a regular file\n");
    if (ok && uint64_t(info.st_size) > kMaxRegistryFile) {
        Say("KX5_REGISTRY refused: larger than 16 MiB\n");
        ok = false;
    }
    ok = ok && (text = AllocateArray<char>(size_t(info.st_size) + 1));
    while (ok && size < size_t(info.st_size)) {
        ssize_t got = read(fd, text + size, size_t(info.st_size) - size);
        // A file that shrank since fstat ends here, and what was read is still loaded. Bytes added
        // past the first size are not read.
        if (got <= 0) break;
        size += size_t(got);
    }
    close(fd);
    if (!ok) return false;

    size_t number = 0;
    for (size_t i = 0; i < size;) {
        size_t begin = i;
        while (i < size && text[i] != '\n') ++i;
        size_t n = i - begin;
        ++i;
        // Blank and comment lines count too, so a reported number is the line's place in the file.
        ++number;
        char* line = text + begin;
        // With CRLF line ends the '\r' would otherwise become part of the last field.
        if (n && line[n - 1] == '\r') --n;
        if (n == 0 || line[0] == '#') continue;
        // A bad line is reported and passed over; the lines after it still load.
        if (const char* problem = LoadLine(line, n)) Report(number, problem);
    }
    Free(text);
    return true;
}

// The caller holds the registry lock. A file that cannot be loaded leaves the tree empty and is
// not tried again on the next call, because `loaded` is already set.
void EnsureLoaded() {
    if (loaded) return;
    loaded = true;
    const char* path = std::getenv("KX5_REGISTRY");
    if (path && *path) LoadFile(path);
}

// Loading comes first so that the very first call already sees the file's keys. HKEY_LOCAL_MACHINE
// is a fixed value that is not in the handle table, so it is answered before the lookup; a closed
// or foreign handle gives null.
Key* KeyOf(HKEY handle) {
    EnsureLoaded();
    if (handle == HKEY_LOCAL_MACHINE) return &root;
    return static_cast<Key*>(
        LookupHandle(reinterpret_cast<uintptr_t>(handle), HandleKind::RegistryKey));
}

// Opening the same key twice gives two separate handles. A handle does not own its key, so closing
// one frees no part of the tree.
LONG OpenHandle(Key* key, HKEY* result) {
    uintptr_t id = AddHandle(HandleKind::RegistryKey, key);
    if (!id) return ERROR_NOT_ENOUGH_MEMORY;
    *result = reinterpret_cast<HKEY>(id);
    return ERROR_SUCCESS;
}

}  // namespace

// The handles must go before the tree, since they hold plain pointers to the keys that ClearKey
// frees. No release function is passed because the tree owns those keys. Handles from before the
// reset then give ERROR_INVALID_HANDLE, except HKEY_LOCAL_MACHINE, which leads to the new tree.
void ResetRegistry() {
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    RemoveAllHandles(HandleKind::RegistryKey, nullptr);
    ClearKey(&root);
    loaded = false;
}

// Replaces the whole tree with the file's contents, or with nothing when path is null. `loaded` is
// set again after the reset, or the next call would add the KX5_REGISTRY file on top. False means
// the file as a whole was not loaded; skipped lines still count as success.
bool LoadRegistryFile(const char* path) {
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    ResetRegistry();
    loaded = true;
    return !path || LoadFile(path);
}

}  // namespace kx5::platform

using namespace kx5;
using namespace kx5::platform;

extern "C" {

KX5_API LONG KXRegOpenKeyExW(HKEY handle, LPCWSTR subKey, DWORD /*options*/, REGSAM /*access*/,
                             HKEY* result) {
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    // Cleared before any check, so a failed call leaves no stale handle behind.
    if (result) *result = nullptr;
    Key* key = KeyOf(handle);
    if (!key) return ERROR_INVALID_HANDLE;
    if (!result) return ERROR_INVALID_PARAMETER;
    Key* found;
    // An empty subKey leads to the key itself, so the caller gets a second handle to it.
    LONG status = Walk(key, subKey, WideLength(subKey), false, &found, nullptr);
    return status == ERROR_SUCCESS ? OpenHandle(found, result) : status;
}

KX5_API LONG KXRegCreateKeyExW(HKEY handle, LPCWSTR subKey, DWORD /*reserved*/, LPWSTR /*keyClass*/,
                               DWORD /*options*/, REGSAM /*access*/,
                               SECURITY_ATTRIBUTES* /*security*/, HKEY* result,
                               DWORD* disposition) {
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    if (result) *result = nullptr;
    Key* key = KeyOf(handle);
    if (!key) return ERROR_INVALID_HANDLE;
    if (!subKey || !result) return ERROR_INVALID_PARAMETER;
    Key* found;
    bool created;
    LONG status = Walk(key, subKey, WideLength(subKey), true, &found, &created);
    // If no handle can be made, the new keys stay in the tree, and a later call reports them as
    // REG_OPENED_EXISTING_KEY.
    if (status == ERROR_SUCCESS) status = OpenHandle(found, result);
    if (status == ERROR_SUCCESS && disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return status;
}

KX5_API LONG KXRegSetValueExW(HKEY handle, LPCWSTR valueName, DWORD /*reserved*/, DWORD type,
                              const BYTE* data, DWORD size) {
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    Key* key = KeyOf(handle);
    if (!key) return ERROR_INVALID_HANDLE;
    if (!data && size) return ERROR_INVALID_PARAMETER;
    // A null name means the value with the empty name. The type is stored as given and is not
    // checked against the data.
    return SetValue(key, valueName ? valueName : u"", WideLength(valueName), type, data, size);
}

KX5_API LONG KXRegQueryInfoKeyW(HKEY handle, LPWSTR keyClass, DWORD* classLength, DWORD* reserved,
                                DWORD* subKeys, DWORD* maxSubKeyLength, DWORD* maxClassLength,
                                DWORD* values, DWORD* maxValueNameLength, DWORD* maxValueLength,
                                DWORD* securityDescriptor, FILETIME* lastWriteTime) {
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    Key* key = KeyOf(handle);
    if (!key) return ERROR_INVALID_HANDLE;
    if (reserved || (keyClass && !classLength)) return ERROR_INVALID_PARAMETER;
    // Keys have no class: an empty string, which still needs room for its NUL.
    if (keyClass && *classLength == 0) return ERROR_MORE_DATA;
    if (keyClass) keyClass[0] = 0;
    if (classLength) *classLength = 0;
    // The maxima are worked out on each call, so adding and deleting have nothing to maintain.
    // Name lengths are in UTF-16 units without the NUL: for a maximum of 5, KXRegEnumValueW needs
    // room for 6. The data maximum is in bytes.
    size_t maxKey = 0, maxName = 0;
    DWORD maxData = 0;
    for (size_t i = 0; i < key->childCount; ++i)
        if (key->children[i]->nameLength > maxKey) maxKey = key->children[i]->nameLength;
    for (size_t i = 0; i < key->valueCount; ++i) {
        if (key->values[i].nameLength > maxName) maxName = key->values[i].nameLength;
        if (key->values[i].size > maxData) maxData = key->values[i].size;
    }
    if (subKeys) *subKeys = DWORD(key->childCount);
    if (maxSubKeyLength) *maxSubKeyLength = DWORD(maxKey);
    if (maxClassLength) *maxClassLength = 0;
    if (values) *values = DWORD(key->valueCount);
    if (maxValueNameLength) *maxValueNameLength = DWORD(maxName);
    if (maxValueLength) *maxValueLength = maxData;
    if (securityDescriptor) *securityDescriptor = 0;
    if (lastWriteTime) *lastWriteTime = key->written;
    return ERROR_SUCCESS;
}

KX5_API LONG KXRegEnumValueW(HKEY handle, DWORD index, LPWSTR valueName, DWORD* valueNameLength,
                             DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize) {
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    Key* key = KeyOf(handle);
    if (!key) return ERROR_INVALID_HANDLE;
    if (!valueName || !valueNameLength || reserved || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    // The index is a position in the array, and deleting a value moves the later ones down. A
    // caller that deletes value 2 finds the next one at 2 again, and would miss it by going on to
    // 3.
    if (index >= key->valueCount) return ERROR_NO_MORE_ITEMS;
    const Value* v = &key->values[index];
    // The name and its NUL must fit; if not, nothing is written at all.
    if (*valueNameLength <= v->nameLength) return ERROR_MORE_DATA;
    std::memcpy(valueName, v->name, (v->nameLength + 1) * sizeof(char16_t));
    *valueNameLength = DWORD(v->nameLength);
    if (type) *type = v->type;
    // The name, its length and the type are already written, so they are good even when this
    // returns ERROR_MORE_DATA.
    return CopyData(v, data, dataSize);
}

KX5_API LONG KXRegQueryValueExW(HKEY handle, LPCWSTR valueName, DWORD* reserved, DWORD* type,
                                BYTE* data, DWORD* dataSize) {
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    Key* key = KeyOf(handle);
    if (!key) return ERROR_INVALID_HANDLE;
    if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
    const Value* v = FindValue(key, valueName ? valueName : u"", WideLength(valueName));
    if (!v) return ERROR_FILE_NOT_FOUND;
    // Set before the data is copied, so the caller learns the type even when its buffer is too
    // small.
    if (type) *type = v->type;
    return CopyData(v, data, dataSize);
}

KX5_API LONG KXRegDeleteValueW(HKEY handle, LPCWSTR valueName) {
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    Key* key = KeyOf(handle);
    if (!key) return ERROR_INVALID_HANDLE;
    Value* v = FindValue(key, valueName ? valueName : u"", WideLength(valueName));
    if (!v) return ERROR_FILE_NOT_FOUND;
    Free(v->name);
    Free(v->data);
    size_t index = size_t(v - key->values);
    // Closing the gap keeps the others in order for KXRegEnumValueW: deleting index 1 of 4 moves 4
    // - 1 - 1 = 2 values.
    std::memmove(v, v + 1, (key->valueCount - index - 1) * sizeof(Value));
    --key->valueCount;
    // The entries after it moved down one place: index them again (in the room they had).
    key->valueIndex.Clear();
    for (size_t i = 0; i < key->valueCount; ++i) {
        const Value& moved = key->values[i];
        // This cannot run out of memory: fewer values go back into the same slots, so Add has no
        // need to grow and its result is not checked.
        key->valueIndex.Add(NameIndex::Hash(moved.name, moved.nameLength), i);
    }
    Touch(key);
    return ERROR_SUCCESS;
}

KX5_API LONG KXRegCloseKey(HKEY handle) {
    std::lock_guard<std::recursive_mutex> lock(RegistryLock());
    EnsureLoaded();
    // The predefined key has no entry in the table, so closing it changes nothing and it stays
    // usable.
    if (handle == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
    return RemoveHandle(reinterpret_cast<uintptr_t>(handle), HandleKind::RegistryKey)
               ? ERROR_SUCCESS
               : ERROR_INVALID_HANDLE;
}

}  // extern "C"
