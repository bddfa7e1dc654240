// The registry text file: the input is written to a file, loaded as $KX5_REGISTRY would be,
// and every key its lines name (and each key above them) is opened and read with the
// registry's read calls: key information, every value enumerated with buffers of the sizes
// the key reports and one unit or byte short, and every value queried by name. What the calls
// report must agree with itself; a disagreement aborts. Then the library is started, which
// reads the font keys of what was loaded.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/platform/Registry.h"
#include "foundation/platform/WideString.h"
#include "fuzz/FuzzSupport.h"

namespace {

constexpr size_t kMaxKeys = 64;
constexpr DWORD kMaxEnumerated = 256;

std::string registryFile;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "registry fuzzer: %s\n", what);
    std::abort();
}

// Exactly `n` units or bytes on the heap, so a write past what the call was told shows.
template <typename T>
struct Exact {
    explicit Exact(size_t n) : p(n ? new T[n] : nullptr) {}
    ~Exact() { delete[] p; }
    Exact(const Exact&) = delete;
    Exact& operator=(const Exact&) = delete;
    T* p;
};

void ReadValue(HKEY key, const char16_t* name, DWORD nameLength, DWORD type, const BYTE* data,
               DWORD size) {
    // A name with a NUL inside cannot be asked for by name.
    for (DWORD i = 0; i < nameLength; ++i)
        if (name[i] == 0) return;
    DWORD t = 0xDEAD, need = 0;
    Check(KXRegQueryValueExW(key, name, nullptr, &t, nullptr, &need) == ERROR_SUCCESS,
          "an enumerated value cannot be queried");
    Check(t == type && need == size, "query and enumeration disagree on type or size");
    Exact<BYTE> exact(size);
    DWORD got = size;
    Check(KXRegQueryValueExW(key, name, nullptr, &t, exact.p ? exact.p : nullptr, &got) ==
              ERROR_SUCCESS,
          "query with the reported size failed");
    Check(got == size && (size == 0 || std::memcmp(exact.p, data, size) == 0),
          "query and enumeration disagree on data");
    if (size > 0) {
        Exact<BYTE> shorter(size - 1);
        DWORD small = size - 1;
        BYTE one = 0;
        const LONG r = KXRegQueryValueExW(key, name, nullptr, nullptr,
                                          shorter.p ? shorter.p : &one, &small);
        Check(r == ERROR_MORE_DATA && small == size, "a short buffer is not refused");
    }
}

void ReadKey(HKEY key) {
    DWORD subKeys = 0, maxSubKey = 0, maxClass = 0, values = 0, maxName = 0, maxValue = 0;
    FILETIME when;
    Check(KXRegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, &maxClass,
                             &values, &maxName, &maxValue, nullptr, &when) == ERROR_SUCCESS,
          "key information of an open key failed");
    const DWORD count = values < kMaxEnumerated ? values : kMaxEnumerated;
    for (DWORD i = 0; i < count; ++i) {
        Exact<char16_t> name(size_t(maxName) + 1);
        Exact<BYTE> data(maxValue);
        DWORD nameLength = maxName + 1, size = maxValue, type = 0;
        BYTE one = 0;
        Check(KXRegEnumValueW(key, i, name.p, &nameLength, nullptr, &type,
                              data.p ? data.p : &one, &size) == ERROR_SUCCESS,
              "enumeration within the value count failed");
        Check(nameLength <= maxName && name.p[nameLength] == 0,
              "an enumerated name is longer than reported or not terminated");
        Check(size <= maxValue, "an enumerated value is longer than reported");
        // One unit short for the name, whatever the data.
        if (nameLength > 0) {
            Exact<char16_t> shortName(nameLength);
            DWORD shortLength = nameLength;
            Check(KXRegEnumValueW(key, i, shortName.p, &shortLength, nullptr, nullptr, nullptr,
                                  nullptr) == ERROR_MORE_DATA,
                  "a short name buffer is not refused");
        }
        ReadValue(key, name.p, nameLength, type, data.p, size);
    }
    if (count == values) {
        char16_t name[4];
        DWORD nameLength = 4;
        Check(KXRegEnumValueW(key, values, name, &nameLength, nullptr, nullptr, nullptr,
                              nullptr) == ERROR_NO_MORE_ITEMS,
              "enumeration goes past the value count");
    }
}

// The key field of each line, and the keys above it.
std::vector<std::u16string> KeysOf(const uint8_t* data, size_t size) {
    std::vector<std::u16string> keys{u""};
    size_t at = 0;
    while (at < size && keys.size() < kMaxKeys) {
        size_t end = at;
        while (end < size && data[end] != '\n') ++end;
        size_t field = at;
        while (field < end && data[field] != '\t' && data[field] != '\r') ++field;
        std::u16string key(field - at, u'\0');
        const size_t n = kx5::platform::Utf8ToUtf16(reinterpret_cast<const char*>(data + at),
                                                    field - at, &key[0], key.size() + 1, true);
        if (n != kx5::platform::kConversionFailed) {
            key.resize(n);
            for (size_t i = 0; i < key.size() && keys.size() < kMaxKeys; ++i)
                if (key[i] == u'\\' && i > 0) keys.push_back(key.substr(0, i));
            if (keys.size() < kMaxKeys) keys.push_back(key);
        }
        at = end + 1;
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (registryFile.empty()) {
        registryFile = kx5::fuzz::TemporaryFolder("kx5-registry-fuzz") + "/registry.txt";
    }
    FILE* f = std::fopen(registryFile.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    Check(kx5::platform::LoadRegistryFile(registryFile.c_str()), "a written file did not load");
    for (const std::u16string& path : KeysOf(data, size)) {
        if (path.find(u'\0') != std::u16string::npos) continue;
        HKEY key = nullptr;
        if (KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, 0, &key) != ERROR_SUCCESS)
            continue;
        ReadKey(key);
        Check(KXRegCloseKey(key) == ERROR_SUCCESS, "closing an open key failed");
        Check(KXRegCloseKey(key) != ERROR_SUCCESS, "a closed key closed again");
    }
    {
        kx5::fuzz::Started started;
        GpFontCollection* installed = nullptr;
        INT families = 0;
        if (started.ok && KXGdipNewInstalledFontCollection(&installed) == Ok)
            KXGdipGetFontCollectionFamilyCount(installed, &families);
    }
    kx5::platform::LoadRegistryFile(nullptr);
    return 0;
}
