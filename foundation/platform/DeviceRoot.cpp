/*
 * Turns UTF-16 device paths into host paths under one root folder, building the result in the
 * caller's buffer by appending "/name" for each component. DeviceRoot picks the folder and is
 * asked again on every resolving call. ResolveDevicePath checks names on the host and corrects
 * their case, ExactDevicePath builds the text without touching the host, and
 * ResolveDevicePathToWrite resolves the folder through ResolveDevicePath and handles the last name
 * itself. The folder set by KXSetDeviceRoot sits in plain globals without a lock, so set it while
 * no other thread is resolving. After a false result the buffer may hold partial text.
 */
#include "foundation/platform/DeviceRoot.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "foundation/platform/WideString.h"
#include "kx5platform.h"

#ifndef KX5_DEFAULT_ROOT
#define KX5_DEFAULT_ROOT "/usr/local/share/kx5gdip/root"
#endif
// The build tree's own root, for programs run from the build before it is installed.
#ifndef KX5_BUILD_ROOT
#define KX5_BUILD_ROOT KX5_DEFAULT_ROOT
#endif
// The installed root as seen from the folder of the installed library, so that a tree
// installed under another prefix (cmake --install --prefix) or moved finds its own root.
#ifndef KX5_ROOT_FROM_LIBRARY
#define KX5_ROOT_FROM_LIBRARY "../share/kx5gdip/root"
#endif

namespace kx5::platform {

namespace {

constexpr size_t kMaxName = 255;  // bytes of one host name, as NAME_MAX

bool rootSet = false;      // KXSetDeviceRoot gave a folder
bool rootTooLong = false;  // ... that did not fit
// A copy, so the caller's string need not outlive KXSetDeviceRoot. Meaningful only while rootSet
// is true and rootTooLong is false.
char rootFolder[kMaxHostPath];

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

bool EqualNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (FoldAscii(*a) != FoldAscii(*b)) return false;
    // The loop ends at the shorter string, so this is true only when both ended: "ab" against
    // "abc" compares NUL with 'c' and fails.
    return *a == *b;
}

// The entry of `folder` called `name` without regard to ASCII case, first in byte order if
// several are; its real name goes to `found` (kMaxName + 1 bytes).
bool FindEntryNoCase(const char* folder, const char* name, char* found) {
    DIR* dir = opendir(folder);
    if (!dir) return false;
    bool any = false;
    while (struct dirent* entry = readdir(dir)) {
        const char* candidate = entry->d_name;
        if (!std::strcmp(candidate, ".") || !std::strcmp(candidate, "..")) continue;
        if (std::strlen(candidate) > kMaxName || !EqualNoCase(candidate, name)) continue;
        // Keeping the smallest name makes the result independent of readdir order: "README" beats
        // "Readme" because 'E' sorts before 'e'. The length test above keeps the copy within
        // kMaxName + 1 bytes.
        if (!any || std::strcmp(candidate, found) < 0) std::strcpy(found, candidate);
        any = true;
    }
    closedir(dir);
    return any;
}

// KX5_ROOT_FROM_LIBRARY beside the file this code was loaded from, when that folder exists.
const char* FindRootBesideLibrary() {
    static char beside[kMaxHostPath];
    Dl_info where;
    char file[PATH_MAX];
    // The address of a function in this code tells dladdr which loaded file holds it. realpath
    // then follows links, so the search starts from the real file's folder.
    if (!dladdr(reinterpret_cast<void*>(&FindRootBesideLibrary), &where) || !where.dli_fname ||
        !realpath(where.dli_fname, file)) {
        return nullptr;
    }
    char* slash = std::strrchr(file, '/');
    if (!slash) return nullptr;
    *slash = 0;
    const size_t folder = std::strlen(file), rest = std::strlen(KX5_ROOT_FROM_LIBRARY);
    if (folder + 1 + rest >= kMaxHostPath) return nullptr;
    std::memcpy(beside, file, folder);
    beside[folder] = '/';
    std::memcpy(beside + folder + 1, KX5_ROOT_FROM_LIBRARY, rest + 1);
    struct stat info;
    if (stat(beside, &info) != 0 || !S_ISDIR(info.st_mode)) beside[0] = 0;
    return beside[0] ? beside : nullptr;
}

// Looked for once, by the first thread that needs it.
const char* RootBesideLibrary() {
    // A failed search is remembered as well, so a folder that appears later is not noticed by this
    // process.
    static const char* const beside = FindRootBesideLibrary();
    return beside;
}

}  // namespace

const char* DeviceRoot() {
    if (rootSet) return rootTooLong ? nullptr : rootFolder;
    const char* env = std::getenv("KX5_ROOT");
    if (env && *env) return env;
    if (const char* beside = RootBesideLibrary()) return beside;
    struct stat info;
    // When neither folder exists the default is still returned, and the failure shows up later
    // when a path is resolved.
    if (stat(KX5_DEFAULT_ROOT, &info) != 0 && stat(KX5_BUILD_ROOT, &info) == 0) {
        return KX5_BUILD_ROOT;
    }
    return KX5_DEFAULT_ROOT;
}

bool ResolveDevicePath(const char16_t* path, size_t length, char* host) {
    const char* root = DeviceRoot();
    if (!root || (length && !path)) return false;
    size_t used = std::strlen(root);
    while (used > 1 && root[used - 1] == '/') --used;  // "/a/b/" is "/a/b"; "/" stays
    if (used == 0 || used >= kMaxHostPath) return false;
    std::memcpy(host, root, used);
    host[used] = 0;
    if (used == 1 && host[0] == '/') used = 0;  // components append "/name" to ""

    // Where each component began in `host`, for "..".
    size_t starts[kMaxHostPath / 2];
    // Each stored component takes at least two bytes of host ("/x"), so the length check below
    // also keeps depth within starts.
    size_t depth = 0;
    for (size_t i = 0; i < length;) {
        while (i < length && IsSeparator(path[i])) ++i;
        size_t begin = i;
        while (i < length && !IsSeparator(path[i])) {
            if (path[i] == 0) return false;
            ++i;
        }
        size_t units = i - begin;
        if (units == 0) break;
        const char16_t* part = path + begin;
        if (units == 1 && part[0] == u'.') continue;
        if (units == 2 && part[0] == u'.' && part[1] == u'.') {
            // Cuts host back to its length before the last component. With root "/r", "a\..\b"
            // grows used from 2 to 4, returns it to 2 and ends as "/r/b". The folder "a" has
            // already been looked up by then, so it must exist.
            if (depth) used = starts[--depth];
            host[used] = 0;
            continue;
        }
        char name[kMaxName + 1];
        size_t bytes = Utf16ToUtf8(part, units, name, sizeof name);
        if (bytes == kConversionFailed) return false;
        if (used + 1 + bytes >= kMaxHostPath) return false;
        starts[depth++] = used;
        host[used] = '/';
        std::memcpy(host + used + 1, name, bytes + 1);

        struct stat info;
        // lstat lets a dangling link count as an exact match, so no other case is tried; the final
        // stat then rejects it.
        if (lstat(host, &info) != 0) {
            // Not there under this exact name: look through the folder for another case.
            char found[kMaxName + 1];
            host[used] = 0;
            bool ok = FindEntryNoCase(used ? host : "/", name, found);
            host[used] = '/';
            if (!ok) return false;
            // Case folding never changes the byte length, so found is as long as name and the size
            // check above still holds.
            std::memcpy(host + used + 1, found, std::strlen(found) + 1);
        }
        used += 1 + std::strlen(host + used + 1);
    }
    if (used == 0) {  // the root is "/" itself
        host[0] = '/';
        host[1] = 0;
    }
    struct stat info;
    return stat(host, &info) == 0;
}

bool ExactDevicePath(const char16_t* path, size_t length, char* host) {
    const char* root = DeviceRoot();
    if (!root || !path) return false;
    size_t used = std::strlen(root);
    while (used > 1 && root[used - 1] == '/') --used;
    if (used == 0 || used >= kMaxHostPath) return false;
    std::memcpy(host, root, used);
    if (used == 1 && host[0] == '/') used = 0;
    bool any = false;
    for (size_t i = 0; i < length;) {
        while (i < length && IsSeparator(path[i])) ++i;
        const size_t begin = i;
        while (i < length && !IsSeparator(path[i])) {
            if (path[i] == 0) return false;
            ++i;
        }
        const size_t units = i - begin;
        if (units == 0) break;
        const char16_t* part = path + begin;
        // Dot components are left to ResolveDevicePath, which looks up the component before a ".."
        // while this function never looks at the host.
        if (part[0] == u'.' && (units == 1 || (units == 2 && part[1] == u'.'))) return false;
        char name[kMaxName + 1];
        const size_t bytes = Utf16ToUtf8(part, units, name, sizeof name);
        if (bytes == kConversionFailed || used + 1 + bytes >= kMaxHostPath) return false;
        host[used] = '/';
        std::memcpy(host + used + 1, name, bytes + 1);
        used += 1 + bytes;
        any = true;
    }
    host[used] = 0;
    // False for an empty path or one of separators only, so the root itself is also left to
    // ResolveDevicePath.
    return any;
}

bool ResolveDevicePathToWrite(const char16_t* path, size_t length, char* host) {
    if (length && !path) return false;
    // Splits after the last separator: "\out\a.bmp" gives nameAt 5 and the folder part "\out\". A
    // bare "a.bmp" gives an empty folder part, which resolves to the root.
    size_t nameAt = length;
    while (nameAt > 0 && !IsSeparator(path[nameAt - 1])) --nameAt;
    const size_t units = length - nameAt;
    const char16_t* last = path + nameAt;
    if (units == 0 || (units == 1 && last[0] == u'.') ||
        (units == 2 && last[0] == u'.' && last[1] == u'.')) {
        return false;
    }
    for (size_t i = 0; i < units; ++i)
        if (last[i] == 0) return false;
    char name[kMaxName + 1];
    const size_t bytes = Utf16ToUtf8(last, units, name, sizeof name);
    if (bytes == kConversionFailed || !ResolveDevicePath(path, nameAt, host)) return false;
    struct stat info;
    // ResolveDevicePath also accepts plain files, so the folder part needs its own directory
    // check.
    if (stat(host, &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    size_t used = std::strlen(host);
    if (used == 1) used = 0;  // the root is "/"
    if (used + 1 + bytes >= kMaxHostPath) return false;
    host[used] = '/';
    std::memcpy(host + used + 1, name, bytes + 1);
    char found[kMaxName + 1];
    // If no entry matches in any case, host keeps the name as given and the call still succeeds,
    // since the file may be about to be created.
    if (lstat(host, &info) != 0) {
        host[used] = 0;
        const bool other = FindEntryNoCase(used ? host : "/", name, found);
        host[used] = '/';
        if (other) std::memcpy(host + used + 1, found, std::strlen(found) + 1);
    }
    return true;
}

}  // namespace kx5::platform

// Null or an empty string drops the earlier choice, and DeviceRoot goes back to its other sources.
// The folder is not checked for existence here; one that is too long makes DeviceRoot return null
// instead of falling back.
extern "C" KX5_API void KXSetDeviceRoot(const char* hostDir) {
    using namespace kx5::platform;
    rootSet = hostDir && *hostDir;
    rootTooLong = rootSet && std::strlen(hostDir) >= kMaxHostPath;
    if (rootSet && !rootTooLong) std::strcpy(rootFolder, hostDir);
}
