// The device path layer: file enumeration patterns, files opened and mapped through device
// paths, and paths that come from registry values (read back as the font collection and the
// font resources read them). Paths are built from tokens chosen by the input: separators,
// "." and "..", wildcards, names of what the root holds in other cases, raw UTF-16 units,
// unpaired surrogates and overlong components. The device root is a temporary folder made
// once with a few files, folders and a link back up; nothing is written to it afterwards.
// What the calls report must agree (every file listed opens, with the size listed; a view
// is readable to its end); a disagreement aborts.
#define KX5_FUZZ_OWN_ROOT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/platform/Registry.h"
#include "fuzz/FuzzSupport.h"

using kx5::fuzz::Bytes;

namespace {

constexpr int kMaxSteps = 32;
constexpr int kMaxListed = 512;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "path fuzzer: %s\n", what);
    std::abort();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string ReadHostFile(const char* path) {
    std::string bytes;
    if (FILE* f = std::fopen(path, "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

// The root: a small font, two names that differ only in case, an empty file, one longer
// than a page, a UTF-8 name, an empty folder and a link to the folder above.
void MakeRoot() {
    const std::string root = kx5::fuzz::TemporaryFolder("kx5-path-fuzz");
    for (const char* dir : {"/Windows", "/Windows/Fonts", "/Docs", "/Docs/Sub"})
        if (mkdir((root + dir).c_str(), 0755) != 0) std::abort();
    std::string font = ReadHostFile(KX5_FUZZ_FONT);
    if (font.empty()) font.assign(920, 'f');
    WriteFile(root + "/Windows/Basic.ttf", font);
    WriteFile(root + "/Windows/readme.txt", "lower\n");
    WriteFile(root + "/Windows/README.TXT", "UPPER CASE\n");
    WriteFile(root + "/Docs/empty.bin", "");
    std::string deep(5000, '\0');
    for (size_t i = 0; i < deep.size(); ++i) deep[i] = char(i * 7);
    WriteFile(root + "/Docs/Sub/deep.dat", deep);
    WriteFile(root + "/Docs/\xc3\xbcn\xc3\xaf" "code.txt", "u");
    WriteFile(root + "/Mixed Case.TXT", "mixed");
    if (symlink("..", (root + "/Docs/loop").c_str()) != 0) std::abort();
    KXSetDeviceRoot(root.c_str());
}

const char16_t* const kTokens[] = {
    u"\\", u"/", u"\\", u".", u"..", u"*", u"?", u"*.*", u"Windows", u"windows", u"WINDOWS",
    u"Fonts", u"Basic.ttf", u"basic.TTF", u"readme.txt", u"ReadMe.Txt", u"Docs", u"Sub",
    u"deep.dat", u"empty.bin", u"loop", u"Mixed Case.TXT", u"*.txt", u"b*", u"?????.ttf",
    u"\u00fcn\u00efcode.txt", u"*\u00ef*", u"nothere", u":", u" ", u"**", u"*.", u".*",
    u"\\\\", u"\\..\\..\\", u"Docs\\loop\\Docs\\loop",
};
constexpr size_t kTokenCount = sizeof kTokens / sizeof kTokens[0];

// A path of up to 15 tokens; some tokens stand for a raw unit, an unpaired surrogate, a NUL
// or an overlong component or path.
std::u16string PathFrom(Bytes& in) {
    std::u16string path;
    const int count = in.U8() % 16;
    for (int i = 0; i < count; ++i) {
        const uint8_t t = in.U8();
        switch (t % (kTokenCount + 6)) {
        case kTokenCount: path += char16_t(in.U16()); break;
        case kTokenCount + 1: path += char16_t(0xD800 + in.U8() % 0x800); break;
        case kTokenCount + 2: path.append(250 + in.U8() % 12, u'a'); break;
        case kTokenCount + 3:
            for (int k = 0; k < 600; ++k) path += u"ab\\";
            break;
        case kTokenCount + 4: path += char16_t(0); break;
        case kTokenCount + 5: path.append(in.U8() % 8, u'.'); break;
        default: path += kTokens[t % (kTokenCount + 6)];
        }
    }
    return path;
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

size_t Length(const char16_t* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

// Opens, sizes, maps and reads a file; `size` is what a listing said (-1: nothing said).
void OpenAndMap(const char16_t* path, Bytes& in, int64_t listedSize) {
    HANDLE file = KXCreateFileForMappingW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (listedSize >= 0) Check(file != INVALID_HANDLE_VALUE, "a listed file does not open");
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD high = 0xDEAD;
    const DWORD low = KXGetFileSize(file, &high);
    const uint64_t size = uint64_t(high) << 32 | low;
    if (listedSize >= 0) Check(size == uint64_t(listedSize), "a file's size is not as listed");
    const uint8_t how = in.U8();
    DWORD maxLow = 0;
    switch (how & 3) {
    case 0: break;                                // the whole file
    case 1: maxLow = DWORD(in.U16()); break;      // some, maybe more than the file
    case 2: maxLow = DWORD(size ? size - 1 : 0); break;
    default: maxLow = in.U32(); break;
    }
    HANDLE mapping = KXCreateFileMappingW(file, nullptr, PAGE_READONLY,
                                          (how & 4) ? in.U8() : 0, maxLow, nullptr);
    const void* view = nullptr;
    if (mapping) {
        const DWORD offset = (how & 8) ? in.U16() : (how & 16) ? DWORD(size) : 0;
        const size_t bytes = (how & 32) ? in.U16() : 0;
        view = KXMapViewOfFile(mapping, FILE_MAP_READ, 0, offset, bytes);
        if (view) {
            // The mapping covers the file or the size asked for, whichever is less; a view
            // of 0 bytes reaches the mapping's end.
            uint64_t covered = maxLow == 0 && !(how & 4) ? size : maxLow;
            if (how & 4) covered = size;  // asked past 4 GiB: as much as the file has
            if (covered > size) covered = size;
            Check(offset < covered, "a view starts past the mapping");
            uint64_t readable = bytes ? bytes : covered - offset;
            Check(offset + readable <= size, "a view reaches past the file");
            const volatile uint8_t* p = static_cast<const uint8_t*>(view);
            unsigned sum = 0;
            for (uint64_t i = 0; i < readable; ++i) sum += p[i];
            (void)sum;
        }
    }
    // Closing in either order, the view before or after.
    if ((how & 64) && view) Check(KXUnmapViewOfFile(view), "unmapping a view failed");
    if (how & 128) {
        Check(KXCloseHandle(file), "closing a file failed");
        if (mapping) Check(KXCloseHandle(mapping), "closing a mapping failed");
    } else {
        if (mapping) {
            Check(KXCloseHandle(mapping), "closing a mapping failed");
            // The mapping took the file with it.
            Check(!KXCloseHandle(file), "a file closed twice");
        } else {
            Check(KXCloseHandle(file), "closing a file failed");
        }
    }
    if (!(how & 64) && view) Check(KXUnmapViewOfFile(view), "unmapping a view failed");
    if (view) Check(!KXUnmapViewOfFile(view), "a view unmapped twice");
}

// Lists a pattern to its end; every file listed must open through the pattern's folder.
void Find(const char16_t* pattern, Bytes& in) {
    WIN32_FIND_DATAW data;
    HANDLE find = KXFindFirstFileW(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) return;
    size_t folder = Length(pattern);
    while (folder > 0 && !IsSeparator(pattern[folder - 1])) --folder;
    const bool openEach = in.U8() & 1;
    int listed = 0;
    do {
        size_t n = 0;
        while (n < MAX_PATH && data.cFileName[n]) ++n;
        Check(n > 0 && n < MAX_PATH, "a listed name is empty or not terminated");
        Check(!(n == 1 && data.cFileName[0] == u'.') &&
                  !(n == 2 && data.cFileName[0] == u'.' && data.cFileName[1] == u'.'),
              "'.' or '..' listed");
        if (openEach && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            std::u16string path(pattern, folder);
            path.append(data.cFileName, n);
            OpenAndMap(path.c_str(), in,
                       int64_t(uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow));
        }
    } while (++listed < kMaxListed && KXFindNextFileW(find, &data));
    if (listed < kMaxListed) Check(!KXFindNextFileW(find, &data), "a listing restarted");
    Check(KXFindClose(find), "closing a listing failed");
    Check(!KXFindClose(find), "a listing closed twice");
}

// A path stored as a REG_SZ value (with its NUL, without it, or an odd byte count) and read
// back the way the font collection reads its keys.
std::u16string ThroughRegistry(const std::u16string& path, Bytes& in) {
    HKEY key = nullptr;
    if (KXRegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Fuzz", 0, nullptr, 0, 0, nullptr,
                          &key, nullptr) != ERROR_SUCCESS)
        return path;
    DWORD bytes = DWORD((path.size() + 1) * sizeof(char16_t));
    const uint8_t how = in.U8() % 3;
    if (how == 1) bytes -= 2;
    if (how == 2 && bytes > 2) bytes -= 3;
    std::u16string read;
    if (KXRegSetValueExW(key, u"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                         bytes) == ERROR_SUCCESS) {
        DWORD size = 0, type = 0;
        Check(KXRegQueryValueExW(key, u"Path", nullptr, &type, nullptr, &size) ==
                  ERROR_SUCCESS && type == REG_SZ,
              "a value just set cannot be queried");
        std::vector<BYTE> data(size + 2, 0);
        Check(KXRegQueryValueExW(key, u"Path", nullptr, nullptr, data.data(), &size) ==
                  ERROR_SUCCESS,
              "a value does not read back into its own size");
        read.assign(reinterpret_cast<const char16_t*>(data.data()), (size + 1) / 2);
        while (!read.empty() && read.back() == 0) read.pop_back();
    }
    KXRegCloseKey(key);
    return read;
}

// A font registered under a path, the library started (the installed collection reads the
// registry), and the same path as a font resource.
void FontsAt(const std::u16string& path, Bytes& in) {
    HKEY fonts = nullptr, installed = nullptr;
    const char16_t* base = u"Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\";
    const std::u16string fontsKey = std::u16string(base) + u"Fonts";
    const std::u16string installedKey = std::u16string(base) + u"Installed";
    if (KXRegCreateKeyExW(HKEY_LOCAL_MACHINE, fontsKey.c_str(), 0, nullptr, 0, 0, nullptr, &fonts,
                          nullptr) == ERROR_SUCCESS) {
        KXRegSetValueExW(fonts, u"Fuzz", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                         DWORD((path.size() + 1) * sizeof(char16_t)));
        KXRegCloseKey(fonts);
    }
    if (KXRegCreateKeyExW(HKEY_LOCAL_MACHINE, installedKey.c_str(), 0, nullptr, 0, 0, nullptr,
                          &installed, nullptr) == ERROR_SUCCESS) {
        const DWORD one = in.U8() & 1 ? 1 : in.U8();
        KXRegSetValueExW(installed, u"Fuzz", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                         sizeof one);
        KXRegCloseKey(installed);
    }
    kx5::fuzz::Started started;
    if (!started.ok) return;
    GpFontCollection* collection = nullptr;
    INT families = 0;
    if (KXGdipNewInstalledFontCollection(&collection) == Ok)
        KXGdipGetFontCollectionFamilyCount(collection, &families);
    KXGdipAddFontResource(path.c_str(), u"Fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MakeRoot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    kx5::platform::LoadRegistryFile(nullptr);
    for (int step = 0; step < kMaxSteps && !in.Empty(); ++step) {
        const uint8_t op = in.U8();
        std::u16string path = PathFrom(in);
        if (op & 8) path = ThroughRegistry(path, in);
        switch (op & 7) {
        case 0: case 1: case 2: Find(path.c_str(), in); break;
        case 3: case 4: case 5: OpenAndMap(path.c_str(), in, -1); break;
        case 6: FontsAt(path, in); break;
        default:
            // Calls on handles that are not of their kind, or closed.
            WIN32_FIND_DATAW found;
            Check(!KXFindNextFileW(INVALID_HANDLE_VALUE, &found), "a bad listing read");
            Check(!KXFindClose(nullptr), "a bad listing closed");
            Check(KXGetFileSize(INVALID_HANDLE_VALUE, nullptr) == INVALID_FILE_SIZE,
                  "a bad file sized");
            Check(!KXCreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 0,
                                        nullptr),
                  "a bad file mapped");
            Check(!KXUnmapViewOfFile(data), "a view that is not one unmapped");
            break;
        }
    }
    kx5::platform::LoadRegistryFile(nullptr);
    return 0;
}
