/*
 * Exercises an in-memory registry through its KXReg calls and through the text file that can fill
 * it. The fixture starts each test with an empty registry and resets it afterwards; Create and Set
 * build keys and values, and Enumerate reads a key back as a list of entries that can be compared
 * whole. The first tests cover keys, values, buffer sizes, bad handles and failed allocations. The
 * later ones cover loading: the line format, limits on depth and file size, and large inputs. A
 * reload replaces the whole content and closes open handles, so the order of loads and calls
 * matters.
 */
#include "foundation/platform/Registry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/Memory.h"
#include "foundation/platform/PlatformTesting.h"
#include "kx5platform.h"

using namespace kx5::platform;
using kx5::testing::ScopedEnv;
using kx5::testing::TempDir;

namespace {

// Both keys share the parent GlyphBox, so creating the second one must reuse the existing path and
// add just its last level.
const char16_t kFonts[] = u"Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Fonts";
const char16_t kInstalled[] = u"Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Installed";

using Bytes = std::vector<BYTE>;

// The size is in bytes and includes the terminator: Sz(u"ab") is 6 bytes, and Sz(u"") is 2.
Bytes Sz(const std::u16string& s) {  // REG_SZ data with its NUL
    Bytes b((s.size() + 1) * 2);
    std::memcpy(b.data(), s.c_str(), b.size());
    return b;
}
// Lowest byte first: Dword(0x12345678) gives 78 56 34 12.
Bytes Dword(DWORD v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

// One value as enumeration reports it. The comparison is exact, including the case of the name, so
// a changed spelling shows up as a difference.
struct Entry {
    std::u16string name;
    DWORD type;
    Bytes data;
    bool operator==(const Entry& o) const {
        return name == o.name && type == o.type && data == o.data;
    }
};

// Every value of `key` through RegEnumValueW, by index.
std::vector<Entry> Enumerate(HKEY key) {
    // Asks for rising indexes until ERROR_NO_MORE_ITEMS. Any other failure is recorded and ends
    // the loop, which would otherwise have no end. Values over 1024 bytes do not fit and would
    // count as such a failure.
    std::vector<Entry> out;
    for (DWORD i = 0;; ++i) {
        char16_t name[300];
        // Both lengths are inputs and outputs, so they are set afresh for each index; otherwise a
        // short value would shrink the room for the next one.
        DWORD nameLength = 300, type = 0, size = 1024;
        Bytes data(size);
        LONG status =
            KXRegEnumValueW(key, i, name, &nameLength, nullptr, &type, data.data(), &size);
        if (status == ERROR_NO_MORE_ITEMS) break;
        EXPECT_EQ(status, ERROR_SUCCESS);
        if (status != ERROR_SUCCESS) break;
        // Cuts the buffer to the reported size, so that a comparison sees the stored bytes alone.
        data.resize(size);
        out.push_back({std::u16string(name, nameLength), type, data});
    }
    return out;
}

class RegistryTest : public ::testing::Test {
  protected:
    // Loading no file leaves an empty registry that counts as loaded. KX5_REGISTRY in the tester's
    // environment therefore has no influence unless a test calls ResetRegistry.
    RegistryTest() { LoadRegistryFile(nullptr); }
    ~RegistryTest() override { ResetRegistry(); }

    // Returns an open handle that the caller closes. A failure is recorded but does not stop the
    // test, and the result may then be null.
    HKEY Create(const char16_t* path, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(KXRegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS,
                                    nullptr, &key, disposition),
                  ERROR_SUCCESS);
        return key;
    }
    // A null name addresses the key's default value, which enumeration reports with an empty name.
    void Set(HKEY key, const char16_t* name, DWORD type, const Bytes& data) {
        EXPECT_EQ(KXRegSetValueExW(key, name, 0, type, data.data(), DWORD(data.size())),
                  ERROR_SUCCESS);
    }
};

TEST_F(RegistryTest, KeysAreCreatedAndOpenedWithoutRegardToCase) {
    DWORD disposition = 0;
    HKEY fonts = Create(kFonts, &disposition);
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    HKEY again = Create(u"SOFTWARE\\apps\\korvane\\QUILLON5\\glyphbox\\fonts", &disposition);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    HKEY sibling = Create(kInstalled, &disposition);
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    // A value named Serif, not a key: opening "...\Fonts\Serif" below must fail even though the
    // name exists in Fonts.
    Set(fonts, u"Serif", REG_SZ, Sz(u"\\Windows\\serif.ttf"));

    // An empty or null path opens the starting key itself. "GlyphBo" is a mere prefix of an
    // existing name and must not match.
    struct Case {
        const char16_t* path;
        LONG status;
    } cases[] = {
        {kFonts, ERROR_SUCCESS},
        {u"software\\APPS\\Korvane\\quillon5\\GLYPHBOX\\FONTS", ERROR_SUCCESS},
        {u"Software\\Apps", ERROR_SUCCESS},
        {u"Software", ERROR_SUCCESS},
        {u"", ERROR_SUCCESS},
        {nullptr, ERROR_SUCCESS},
        {u"Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Missing", ERROR_FILE_NOT_FOUND},
        {u"Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Fonts\\Serif", ERROR_FILE_NOT_FOUND},
        {u"Software\\Apps\\KORVANE\\Quillon5\\GlyphBo", ERROR_FILE_NOT_FOUND},
        {u"Hardware", ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // Starts as a non-null dummy, so the check for null proves that a failed open overwrites
        // the result.
        HKEY key = reinterpret_cast<HKEY>(0x5555);
        EXPECT_EQ(KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, c.path, 0, 0, &key), c.status);
        if (c.status != ERROR_SUCCESS) {
            EXPECT_EQ(key, nullptr);
            continue;
        }
        EXPECT_NE(key, nullptr);
        EXPECT_EQ(KXRegCloseKey(key), ERROR_SUCCESS);
    }
    // Relative to an open key, and every handle sees the same values.
    HKEY apps = nullptr, relative = nullptr;
    ASSERT_EQ(KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Apps", 0, KEY_READ, &apps),
              ERROR_SUCCESS);
    ASSERT_EQ(KXRegOpenKeyExW(apps, u"korvane\\quillon5\\glyphbox\\FONTS", 0, KEY_READ, &relative),
              ERROR_SUCCESS);
    // The handle "again" was opened before the value was set through "fonts", so equality shows
    // that handles share the key and hold no copy of it.
    EXPECT_EQ(Enumerate(relative), Enumerate(again));
    EXPECT_EQ(Enumerate(relative).size(), 1u);
    // Five handles, three of them to the same key, and each needs its own close.
    for (HKEY key : {fonts, again, sibling, apps, relative})
        EXPECT_EQ(KXRegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ValuesKeepTheirInsertionOrder) {
    HKEY key = Create(kFonts);
    Set(key, u"Zeta", REG_SZ, Sz(u"\\Windows\\z.ttf"));
    Set(key, u"alpha", REG_DWORD, Dword(7));
    Set(key, u"Mid", REG_BINARY, {1, 2, 3});
    Set(key, nullptr, REG_SZ, Sz(u"default"));
    // Replacing keeps both the position and the first spelling: the entry stays second and is
    // still called "alpha", while its data goes from 7 to 9.
    Set(key, u"ALPHA", REG_DWORD, Dword(9));  // same value: replaced in place
    std::vector<Entry> expected = {{u"Zeta", REG_SZ, Sz(u"\\Windows\\z.ttf")},
                                   {u"alpha", REG_DWORD, Dword(9)},
                                   {u"Mid", REG_BINARY, {1, 2, 3}},
                                   {u"", REG_SZ, Sz(u"default")}};
    EXPECT_EQ(Enumerate(key), expected);

    EXPECT_EQ(KXRegDeleteValueW(key, u"ZETA"), ERROR_SUCCESS);
    // The deletion above matched in another case, so the value is gone under its original spelling
    // too.
    EXPECT_EQ(KXRegDeleteValueW(key, u"Zeta"), ERROR_FILE_NOT_FOUND);
    expected.erase(expected.begin());
    EXPECT_EQ(Enumerate(key), expected);
    // A value set again after its deletion goes to the end, not back to its old place. No data at
    // all is valid when the size is 0.
    Set(key, u"Zeta", REG_NONE, {});
    expected.push_back({u"Zeta", REG_NONE, {}});
    EXPECT_EQ(Enumerate(key), expected);

    // REG_SZ keeps exactly the bytes given, NUL or not.
    Set(key, u"raw", REG_SZ, {'a', 0, 'b', 0, 'c'});
    // Five bytes is not even a whole number of UTF-16 units. The size goes in as the room, 16, and
    // must come back as 5.
    DWORD type = 0, size = 16;
    BYTE data[16];
    EXPECT_EQ(KXRegQueryValueExW(key, u"RAW", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(Bytes(data, data + size), (Bytes{'a', 0, 'b', 0, 'c'}));
    EXPECT_EQ(KXRegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, QueryInfoCountsValuesAndTheirLargestSizes) {
    HKEY key = Create(kFonts);
    // The last level has 15 units, which is what maxSubKey must report below, without a
    // terminator.
    HKEY child = Create(u"Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Fonts\\Seventeen chars");
    // The expected numbers describe the key after each step. "A" and "Longer Name" replace earlier
    // values, so the count stays at 3, and the largest data stays at 300 bytes because "b" still
    // holds them.
    struct Step {
        const char16_t* name;
        Bytes data;
        DWORD values, maxName, maxData;
    } steps[] = {
        {u"a", Dword(1), 1, 1, 4},
        {u"Longer name", Bytes(10), 2, 11, 10},
        {u"b", Bytes(300), 3, 11, 300},
        {u"A", Bytes(2), 3, 11, 300},
        {u"Longer Name", Bytes(1), 3, 11, 300},
    };
    for (const Step& s : steps) {
        Set(key, s.name, REG_BINARY, s.data);
        // maxClass starts at 9 and the class buffer holds text, so the zeros checked below must
        // have been written by the call.
        DWORD subKeys = 0, maxSubKey = 0, maxClass = 9, values = 0, maxName = 0, maxData = 0;
        char16_t keyClass[4] = u"xyz";
        DWORD classLength = 4;
        FILETIME written = {0, 0};
        ASSERT_EQ(KXRegQueryInfoKeyW(key, keyClass, &classLength, nullptr, &subKeys, &maxSubKey,
                                     &maxClass, &values, &maxName, &maxData, nullptr, &written),
                  ERROR_SUCCESS);
        EXPECT_EQ(values, s.values);
        EXPECT_EQ(maxName, s.maxName);
        EXPECT_EQ(maxData, s.maxData);
        EXPECT_EQ(subKeys, 1u);
        EXPECT_EQ(maxSubKey, 15u);
        EXPECT_EQ(maxClass, 0u);
        EXPECT_EQ(classLength, 0u);
        EXPECT_EQ(keyClass[0], 0);
        EXPECT_NE(written.dwHighDateTime, 0u);
    }
    DWORD values = 0;
    // Each output may be left out; here the number of values is the one result asked for.
    EXPECT_EQ(KXRegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                                 nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 3u);
    // Even an empty class name needs room for its NUL. With a length of 0 the call reports
    // ERROR_MORE_DATA and leaves the buffer alone.
    char16_t keyClass[1] = {u'x'};
    DWORD classLength = 0;
    EXPECT_EQ(KXRegQueryInfoKeyW(key, keyClass, &classLength, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    EXPECT_EQ(keyClass[0], u'x');
    EXPECT_EQ(KXRegCloseKey(child), ERROR_SUCCESS);
    EXPECT_EQ(KXRegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, EnumerationNeverWritesPastTheGivenSizes) {
    HKEY key = Create(kFonts);
    const std::u16string name = u"Serif Bold";  // 10 units
    const Bytes value = Sz(u"\\Windows\\serifb.ttf");
    Set(key, u"First", REG_DWORD, Dword(1));
    Set(key, name.c_str(), REG_SZ, value);
    // The path has 19 units, so with the NUL the value takes 40 bytes, and the data rooms tried
    // below are 0, 1, 39, 40 and 41.
    const DWORD dataSize = DWORD(value.size());
    // Runs from 0 to 12 units. The name needs 11 with its NUL, so 0 to 10 must fail while 11 and
    // 12 must pass.
    for (DWORD nameRoom = 0; nameRoom <= name.size() + 2; ++nameRoom) {
        for (DWORD dataRoom : {0u, 1u, dataSize - 1, dataSize, dataSize + 1}) {
            char16_t nameBuffer[32];
            BYTE dataBuffer[64];
            // The fill pattern marks untouched memory, so a write past the stated room is found
            // even where it stays inside the real array.
            std::fill(std::begin(nameBuffer), std::end(nameBuffer), u'\xABAB');
            std::memset(dataBuffer, 0xAB, sizeof dataBuffer);
            DWORD nameLength = nameRoom, size = dataRoom, type = 99;
            LONG status =
                KXRegEnumValueW(key, 1, nameBuffer, &nameLength, nullptr, &type, dataBuffer, &size);
            // The room is compared with what was passed in, because nameLength and size may have
            // been changed by the call.
            for (size_t i = nameRoom; i < 32; ++i) ASSERT_EQ(nameBuffer[i], u'\xABAB');
            for (size_t i = dataRoom; i < sizeof dataBuffer; ++i) ASSERT_EQ(dataBuffer[i], 0xAB);
            if (nameRoom <= name.size()) {
                // The name and its NUL do not fit: nothing is reported.
                EXPECT_EQ(status, ERROR_MORE_DATA);
                EXPECT_EQ(nameLength, nameRoom);
                EXPECT_EQ(size, dataRoom);
                continue;
            }
            EXPECT_EQ(std::u16string(nameBuffer), name);
            // The length goes in counting the NUL and comes out without it: 11 in, 10 out.
            EXPECT_EQ(nameLength, name.size());
            EXPECT_EQ(type, DWORD(REG_SZ));
            EXPECT_EQ(size, dataSize);
            // When just the data is too large, the name, the type and the needed size are still
            // reported, so a caller can retry with a buffer of 40 bytes.
            if (dataRoom < dataSize) {
                EXPECT_EQ(status, ERROR_MORE_DATA);
            } else {
                EXPECT_EQ(status, ERROR_SUCCESS);
                EXPECT_EQ(Bytes(dataBuffer, dataBuffer + size), value);
            }
        }
    }
    // No data buffer: the size alone; no size either: just the name.
    char16_t nameBuffer[32];
    DWORD nameLength = 32, size = 0, type = 0;
    EXPECT_EQ(KXRegEnumValueW(key, 1, nameBuffer, &nameLength, nullptr, &type, nullptr, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, dataSize);
    nameLength = 32;
    EXPECT_EQ(KXRegEnumValueW(key, 0, nameBuffer, &nameLength, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(nameBuffer), u"First");
    BYTE data[8];
    // The first two rows ask for indexes beyond the two values, 0 and 1. The others leave out a
    // required pointer; a data buffer without a size is refused because its room would be unknown.
    struct Bad {
        DWORD index;
        char16_t* name;
        DWORD* nameLength;
        BYTE* data;
        DWORD* size;
        LONG status;
    } bad[] = {
        {2, nameBuffer, &nameLength, data, &size, ERROR_NO_MORE_ITEMS},
        {0xFFFFFFFFu, nameBuffer, &nameLength, data, &size, ERROR_NO_MORE_ITEMS},
        {0, nullptr, &nameLength, data, &size, ERROR_INVALID_PARAMETER},
        {0, nameBuffer, nullptr, data, &size, ERROR_INVALID_PARAMETER},
        {0, nameBuffer, &nameLength, data, nullptr, ERROR_INVALID_PARAMETER},
    };
    for (const Bad& b : bad) {
        // The rows share these variables and a call may change them, so both are restored before
        // each row.
        nameLength = 32;
        size = 8;
        EXPECT_EQ(
            KXRegEnumValueW(key, b.index, b.name, b.nameLength, nullptr, nullptr, b.data, b.size),
            b.status);
    }
    EXPECT_EQ(KXRegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, QueryNeverWritesPastTheGivenSize) {
    HKEY key = Create(kInstalled);
    Set(key, u"Serif", REG_DWORD, Dword(1));
    Set(key, u"Long", REG_BINARY, Bytes(40, 0x11));
    // The last column is the size after the call: the needed size when the buffer is too small, as
    // in 4 in and 40 out for Long, and the unchanged input when the value is missing.
    struct Case {
        const char16_t* name;
        DWORD room;
        LONG status;
        DWORD size;
    } cases[] = {
        {u"SERIF", 4, ERROR_SUCCESS, 4},       {u"serif", 8, ERROR_SUCCESS, 4},
        {u"Serif", 3, ERROR_MORE_DATA, 4},     {u"Serif", 0, ERROR_MORE_DATA, 4},
        {u"Long", 4, ERROR_MORE_DATA, 40},     {u"long", 40, ERROR_SUCCESS, 40},
        {u"Sans", 4, ERROR_FILE_NOT_FOUND, 4},
    };
    for (const Case& c : cases) {
        BYTE buffer[64];
        std::memset(buffer, 0xAB, sizeof buffer);
        DWORD size = c.room, type = 99;
        EXPECT_EQ(KXRegQueryValueExW(key, c.name, nullptr, &type, buffer, &size), c.status);
        EXPECT_EQ(size, c.size);
        // On success the bytes after the value must be untouched: with 8 bytes of room, Serif
        // writes 4. On failure the check starts at 0, so not even a part of the value may be
        // written.
        for (size_t i = c.status == ERROR_SUCCESS ? c.size : 0; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], 0xAB);
    }
    // Without a buffer a size of 0 is no error; the call succeeds and reports the 40 bytes needed.
    DWORD size = 0, type = 0;
    EXPECT_EQ(KXRegQueryValueExW(key, u"Long", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 40u);
    EXPECT_EQ(type, DWORD(REG_BINARY));
    // With no outputs at all the call is a plain test of whether the value exists.
    EXPECT_EQ(KXRegQueryValueExW(key, u"Long", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    BYTE data[4];
    EXPECT_EQ(KXRegQueryValueExW(key, u"Long", nullptr, nullptr, data, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(KXRegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, BadKeysFailWithErrorInvalidHandle) {
    HKEY open = Create(kFonts);
    HKEY closed = Create(kInstalled);
    ASSERT_EQ(KXRegCloseKey(closed), ERROR_SUCCESS);
    TempDir tmp;
    tmp.Write("file", "");
    // The search below looks under the device root, so the root must point at a folder that holds
    // a file for a find handle to be returned.
    kx5::testing::ScopedDeviceRoot root(tmp.path());
    WIN32_FIND_DATAW found;
    HANDLE find = KXFindFirstFileW(u"*", &found);  // a handle, but not a key
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    int local = 0;
    // Handles that were closed, never existed or belong to another kind of object. The address of
    // a local is readable memory, so it must be refused as an unknown handle and not merely
    // because reading it fails.
    const HKEY bad[] = {nullptr,
                        closed,
                        reinterpret_cast<HKEY>(0x1234),
                        reinterpret_cast<HKEY>(&local),
                        reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE),
                        reinterpret_cast<HKEY>(uintptr_t(0x80000001u)),  // HKEY_CURRENT_USER
                        reinterpret_cast<HKEY>(find)};
    for (HKEY key : bad) {
        // Starts as a valid handle, so the null check shows that the failing call cleared it.
        HKEY result = open;
        // The other arguments are usable, which leaves the key as the reason for the failure.
        DWORD disposition = 0, values = 0, nameLength = 8, size = 4;
        char16_t name[8];
        BYTE data[4] = {1, 0, 0, 0};
        EXPECT_EQ(KXRegOpenKeyExW(key, u"Software", 0, 0, &result), ERROR_INVALID_HANDLE);
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(KXRegCreateKeyExW(key, u"X", 0, nullptr, 0, 0, nullptr, &result, &disposition),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(KXRegSetValueExW(key, u"v", 0, REG_DWORD, data, 4), ERROR_INVALID_HANDLE);
        EXPECT_EQ(KXRegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     &values, nullptr, nullptr, nullptr, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(KXRegEnumValueW(key, 0, name, &nameLength, nullptr, nullptr, data, &size),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(KXRegQueryValueExW(key, u"v", nullptr, nullptr, data, &size),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(KXRegDeleteValueW(key, u"v"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(KXRegCloseKey(key), ERROR_INVALID_HANDLE);
    }
    EXPECT_EQ(KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, 0, nullptr),
              ERROR_INVALID_PARAMETER);
    HKEY result = open;
    // Unlike opening, creating needs a path: null is refused here, while KXRegOpenKeyExW takes it
    // as the key itself.
    EXPECT_EQ(
        KXRegCreateKeyExW(HKEY_LOCAL_MACHINE, nullptr, 0, nullptr, 0, 0, nullptr, &result, nullptr),
        ERROR_INVALID_PARAMETER);
    EXPECT_EQ(result, nullptr);
    // A null buffer with a size of 4 is an error, in contrast to an empty value, whose size is 0.
    EXPECT_EQ(KXRegSetValueExW(open, u"v", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
    // The predefined key is not an opened handle, yet closing it succeeds.
    EXPECT_EQ(KXRegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    // The find handle still closes normally, so the refused KXRegCloseKey in the loop did not
    // release it.
    EXPECT_TRUE(KXFindClose(find));
    // Reloading closes every open key.
    LoadRegistryFile(nullptr);
    EXPECT_EQ(KXRegCloseKey(open), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, OutOfMemoryIsErrorNotEnoughMemory) {
    HKEY key = Create(kFonts);
    BYTE data[4] = {1, 0, 0, 0};
    // Both calls below run out of memory under this one setting. It must be switched off with -1
    // afterwards, since the setting outlives the call and would reach later code.
    kx5::SetAllocationFailureCountdown(0);
    HKEY result = nullptr;
    EXPECT_EQ(
        KXRegCreateKeyExW(HKEY_LOCAL_MACHINE, u"New", 0, nullptr, 0, 0, nullptr, &result, nullptr),
        ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(KXRegSetValueExW(key, u"v", 0, REG_DWORD, data, 4), ERROR_NOT_ENOUGH_MEMORY);
    kx5::SetAllocationFailureCountdown(-1);
    // The preset 9 must become 0: the failed set left no half-made value behind.
    DWORD values = 9;
    EXPECT_EQ(KXRegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                                 nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 0u);
    EXPECT_EQ(KXRegCloseKey(key), ERROR_SUCCESS);
}

// Debug output hook that appends a copy of each message. The context is the caller's vector, so
// the hook must be removed before that vector goes out of scope.
void CollectText(const WCHAR* text, void* context) {
    static_cast<std::vector<std::u16string>*>(context)->push_back(text);
}

TEST_F(RegistryTest, LoadsTheFileNamedByKx5RegistryAtFirstUse) {
    TempDir tmp;
    // Fields are separated by tabs: key, value name, type, data. The data runs to the end of the
    // line, so "x\ty" keeps its tab while the CR is dropped. An empty name sets the default value,
    // and a line with a key alone makes an empty key.
    const std::string file = tmp.Write(
        "registry.txt",
        "# font list\n"
        "\n"
        "Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Fonts\tSerif\tREG_SZ\t\\Windows\\s.ttf\n"
        "Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Fonts\tCaf\xc3\xa9\tREG_SZ\tx\ty\r\n"
        "\\SOFTWARE\\apps\\korvane\\quillon5\\glyphbox\\FONTS\tEmpty\tREG_SZ\t\n"
        "Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Installed\tSerif\tREG_DWORD\t1\n"
        "Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Installed\tHex\tREG_DWORD\t0xFFFFFFFF\n"
        "Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Installed\tBin\tREG_BINARY\t01 a0,FF\n"
        "Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Installed\tNone\tREG_BINARY\t\n"
        "Software\\Apps\\KORVANE\\Quillon5\\GlyphBox\\Installed\t\tREG_DWORD\t42\n"
        "Software\\Empty Key\n"
        // Skipped, one report each:
        "Software\\Bad\tthree\tREG_SZ\n"
        "Software\\Bad\tv\tREG_DWORD\t12x\n"
        "Software\\Bad\tv\tREG_DWORD\t0x100000000\n"
        "Software\\Bad\tv\tREG_DWORD\t-1\n"
        "Software\\Bad\tv\tREG_DWORD\t\n"
        "Software\\Bad\tv\tREG_BINARY\t0a0\n"
        "Software\\Bad\tv\tREG_BINARY\tzz\n"
        "Software\\Bad\tv\tREG_QWORD\t1\n"
        "Software\\Bad\tv\treg_sz\tx\n"
        "Software\\Bad\xff\tv\tREG_SZ\tx\n"
        "Software\\Bad\tv\xff\tREG_SZ\tx\n"
        "Software\\Bad\tv\tREG_SZ\tx\xff\n");
    std::vector<std::u16string> reports;
    KXSetDebugOutputHook(CollectText, &reports);
    ScopedEnv env("KX5_REGISTRY", file);
    // The fixture has already loaded an empty registry. Without this reset the first call below
    // would find it loaded and never read the file.
    ResetRegistry();  // as in a new process: nothing loaded yet

    HKEY fonts = nullptr, installed = nullptr, empty = nullptr, bad = nullptr;
    // The first call that needs the registry; it triggers the load, so the hook must already be in
    // place.
    ASSERT_EQ(KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, kFonts, 0, 0, &fonts), ERROR_SUCCESS);
    ASSERT_EQ(KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, kInstalled, 0, 0, &installed), ERROR_SUCCESS);
    EXPECT_EQ(KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\empty key", 0, 0, &empty),
              ERROR_SUCCESS);
    // The key exists although each of its lines was skipped. Enumerate confirms below that it
    // holds no values.
    EXPECT_EQ(KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Bad", 0, 0, &bad), ERROR_SUCCESS);
    // The hook is removed before the checks, so the messages counted are those of this one load.
    KXSetDebugOutputHook(nullptr, nullptr);

    EXPECT_EQ(Enumerate(fonts), (std::vector<Entry>{
                                    {u"Serif", REG_SZ, Sz(u"\\Windows\\s.ttf")},
                                    {u"Caf\u00e9", REG_SZ, Sz(u"x\ty")},
                                    {u"Empty", REG_SZ, Sz(u"")},
                                }));
    // 0xFFFFFFFF is the largest number accepted; 0x100000000, one more, is among the skipped
    // lines. Bytes may be separated by a space or a comma, with digits in either case.
    EXPECT_EQ(Enumerate(installed), (std::vector<Entry>{
                                        {u"Serif", REG_DWORD, Dword(1)},
                                        {u"Hex", REG_DWORD, Dword(0xFFFFFFFFu)},
                                        {u"Bin", REG_BINARY, {0x01, 0xA0, 0xFF}},
                                        {u"None", REG_BINARY, {}},
                                        {u"", REG_DWORD, Dword(42)},
                                    }));
    EXPECT_TRUE(Enumerate(empty).empty());
    EXPECT_TRUE(Enumerate(bad).empty());
    // One message for each of the twelve malformed lines; the comment and the blank line cause
    // none.
    EXPECT_EQ(reports.size(), 12u);
    for (const std::u16string& r : reports) EXPECT_NE(r.find(u"skipped"), std::u16string::npos);

    // Loaded once: later changes to the file are not seen until a reload.
    tmp.Write("registry.txt", "Software\\Other\tv\tREG_DWORD\t1\n");
    HKEY other = nullptr;
    EXPECT_EQ(KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Other", 0, 0, &other),
              ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(LoadRegistryFile(file.c_str()));
    // A load replaces the content and does not merge: the fonts of the first file are gone.
    EXPECT_EQ(KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, kFonts, 0, 0, &other), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Other", 0, 0, &other), ERROR_SUCCESS);
    EXPECT_EQ(KXRegCloseKey(fonts), ERROR_INVALID_HANDLE);  // closed by the reload
    // A failed load empties the registry as well, so not even "Software" from the previous file
    // can be opened.
    EXPECT_FALSE(LoadRegistryFile((tmp / "missing.txt").c_str()));
    EXPECT_EQ(KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, 0, &other), ERROR_FILE_NOT_FOUND);
}

// The font collection's reading of the registered fonts, step by step.
TEST_F(RegistryTest, TheWayTheFontCollectionReadsIt) {
    HKEY fonts = Create(kFonts);
    HKEY installed = Create(kInstalled);
    Set(fonts, u"Serif", REG_SZ, Sz(u"\\Windows\\serif.ttf"));
    Set(fonts, u"Flags", REG_DWORD, Dword(1));
    Set(fonts, u"Sans", REG_SZ, Sz(u"\\Windows\\sans.ttf"));
    Set(fonts, u"Mono", REG_SZ, Sz(u"\\Windows\\mono.ttf"));
    // The case differs from "Serif" in the Fonts key, so the lookup by enumerated name has to
    // ignore case.
    Set(installed, u"SERIF", REG_DWORD, Dword(1));
    Set(installed, u"Sans", REG_DWORD, Dword(0));
    // Values belong to the key, not to the handle; they must still be there when the keys are
    // opened again.
    ASSERT_EQ(KXRegCloseKey(fonts), ERROR_SUCCESS);
    ASSERT_EQ(KXRegCloseKey(installed), ERROR_SUCCESS);

    ASSERT_EQ(KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, kFonts, 0, 0, &fonts), ERROR_SUCCESS);
    ASSERT_EQ(KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, kInstalled, 0, 0, &installed), ERROR_SUCCESS);
    DWORD count = 0;
    ASSERT_EQ(KXRegQueryInfoKeyW(fonts, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 &count, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    std::vector<std::u16string> added;
    // Counts down without letting the unsigned index fall below zero inside the body: with four
    // values it visits 3, 2, 1 and 0, then stops.
    for (DWORD i = count; i-- > 0;) {
        WCHAR name[260];
        BYTE data[520];
        DWORD nameLength = 260, size = 520, type = 0;
        ASSERT_EQ(KXRegEnumValueW(fonts, i, name, &nameLength, nullptr, &type, data, &size),
                  ERROR_SUCCESS);
        // Flags is a number and is passed over; its data must not be read as a path.
        if (type != REG_SZ) continue;
        DWORD flag = 0, flagSize = 4;
        // Three outcomes meet here: Mono has no entry, Sans has 0 and Serif has 1. The query
        // checks no type, so it relies on the value being a 4-byte number.
        if (KXRegQueryValueExW(installed, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&flag),
                               &flagSize) == ERROR_SUCCESS &&
            flag == 1)
            added.push_back(reinterpret_cast<const char16_t*>(data));
    }
    EXPECT_EQ(added, (std::vector<std::u16string>{u"\\Windows\\serif.ttf"}));
    EXPECT_EQ(KXRegCloseKey(fonts), ERROR_SUCCESS);
    EXPECT_EQ(KXRegCloseKey(installed), ERROR_SUCCESS);
}


// Many values in one key and many keys under one: each found by name in any case, in order,
// and a deletion in the middle leaves the rest findable.
TEST_F(RegistryTest, FilesOfAHundredThousandValuesAndKeysLoadWhole) {
    constexpr int kCount = 100000;
    std::string text;
    for (int i = 0; i < kCount; ++i) {
        text += "Software\\Many\tValue" + std::to_string(i) + "\tREG_DWORD\t" +
                std::to_string(i * 3) + "\n";
    }
    for (int i = 0; i < kCount; ++i) text += "Software\\Keys\\Key" + std::to_string(i) + "\n";
    TempDir tmp;
    ASSERT_TRUE(LoadRegistryFile(tmp.Write("many.txt", text).c_str()));

    HKEY many = nullptr, keys = nullptr;
    ASSERT_EQ(KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\many", 0, 0, &many), ERROR_SUCCESS);
    ASSERT_EQ(KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Keys", 0, 0, &keys), ERROR_SUCCESS);
    DWORD values = 0, subKeys = 0;
    EXPECT_EQ(KXRegQueryInfoKeyW(many, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 &values, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, DWORD(kCount));
    EXPECT_EQ(KXRegQueryInfoKeyW(keys, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, DWORD(kCount));
    // Returns the number, or -1 when the value is missing. Three bytes are enough: the largest
    // number is 299997, below 2^24.
    auto query = [&](const std::u16string& name) {
        BYTE data[4] = {};
        DWORD size = 4;
        const LONG status = KXRegQueryValueExW(many, name.c_str(), nullptr, nullptr, data, &size);
        return status == ERROR_SUCCESS ? long(data[0] | data[1] << 8 | data[2] << 16) : -1L;
    };
    EXPECT_EQ(query(u"value0"), 0);
    EXPECT_EQ(query(u"VALUE54321"), 54321 * 3);
    EXPECT_EQ(query(u"Value99999"), 99999 * 3);
    // Names run from Value0 to Value99999, so this is the first one past the end.
    EXPECT_EQ(query(u"Value100000"), -1);
    EXPECT_EQ(KXRegDeleteValueW(many, u"Value50000"), ERROR_SUCCESS);
    EXPECT_EQ(query(u"Value50000"), -1);
    EXPECT_EQ(query(u"Value50001"), 50001 * 3);
    EXPECT_EQ(query(u"Value99999"), 99999 * 3);
    char16_t name[32];
    DWORD nameLength = 32;
    // The deletion moved later values down by one, so index 50000, which held Value50000, must now
    // give Value50001.
    EXPECT_EQ(KXRegEnumValueW(many, 50000, name, &nameLength, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name, nameLength), u"Value50001");
    HKEY key = nullptr;
    EXPECT_EQ(KXRegOpenKeyExW(keys, u"key77777", 0, 0, &key), ERROR_SUCCESS);
    EXPECT_EQ(KXRegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(KXRegOpenKeyExW(keys, u"Key100000", 0, 0, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(KXRegCloseKey(many), ERROR_SUCCESS);
    EXPECT_EQ(KXRegCloseKey(keys), ERROR_SUCCESS);
}

// Repeats one name as a nested path: Levels(u"a", 3) gives "a\a\a", and a count of 0 gives an
// empty path.
std::u16string Levels(const char16_t* name, size_t count) {
    std::u16string path;
    for (size_t i = 0; i < count; ++i) path += (i ? u"\\" : u"") + std::u16string(name);
    return path;
}

TEST_F(RegistryTest, KeysAreAtMost512LevelsDeep) {
    // Builds a file line with the same kind of nested path plus one DWORD value, so an accepted
    // line can be told by its value.
    auto line = [](const char* name, size_t levels) {
        std::string path;
        for (size_t i = 0; i < levels; ++i) path += (i ? "\\" : "") + std::string(name);
        return path + "\tv\tREG_DWORD\t1\n";
    };
    TempDir tmp;
    const std::string file =
        tmp.Write("deep.txt", line("deep", 512) + line("over", 513) + line("million", 1000000));
    std::vector<std::u16string> reports;
    KXSetDebugOutputHook(CollectText, &reports);
    ASSERT_TRUE(LoadRegistryFile(file.c_str()));
    KXSetDebugOutputHook(nullptr, nullptr);
    // The 512-level line loads silently; the lines with 513 and a million levels give one message
    // each. The longest is about 8 MB, so the depth and not the file size is what stops it.
    ASSERT_EQ(reports.size(), 2u);
    for (const std::u16string& r : reports) EXPECT_NE(r.find(u"512 levels"), std::u16string::npos);

    HKEY deep = nullptr, other = nullptr;
    ASSERT_EQ(KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, Levels(u"deep", 512).c_str(), 0, 0, &deep),
              ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(KXRegQueryValueExW(deep, u"v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    // The refused lines made no key at all, not even their first level.
    EXPECT_EQ(KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, u"over", 0, 0, &other), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, u"million", 0, 0, &other), ERROR_FILE_NOT_FOUND);
    // Looking up too deep a path is no special error: the key simply does not exist. The length
    // also shows that a lookup copes with a path of a million levels.
    EXPECT_EQ(KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, Levels(u"deep", 1000000).c_str(), 0, 0, &other),
              ERROR_FILE_NOT_FOUND);

    // Through the calls: a key below the deepest fails and makes nothing; beside it is fine.
    HKEY made = nullptr;
    // The limit counts from the root and not from the handle: "x" is one level below "deep", but
    // would be level 513.
    EXPECT_EQ(KXRegCreateKeyExW(deep, u"x", 0, nullptr, 0, 0, nullptr, &made, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(KXRegCreateKeyExW(HKEY_LOCAL_MACHINE, Levels(u"api", 513).c_str(), 0, nullptr, 0, 0,
                                nullptr, &made, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, u"api", 0, 0, &other), ERROR_FILE_NOT_FOUND);
    // Doubled and trailing separators add no levels: 511 plus "side" makes exactly 512, which is
    // allowed.
    EXPECT_EQ(KXRegCreateKeyExW(HKEY_LOCAL_MACHINE, (Levels(u"deep", 511) + u"\\\\side\\").c_str(),
                                0, nullptr, 0, 0, nullptr, &made, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(KXRegCloseKey(made), ERROR_SUCCESS);
    EXPECT_EQ(KXRegCloseKey(deep), ERROR_SUCCESS);
}

// Only a regular file of at most 16 MiB is read: a FIFO (which would wait for a writer), a
// device, a folder or a larger file is refused with a message and the registry stays empty.
TEST_F(RegistryTest, OnlyRegularFilesOfAtMost16MiBAreRead) {
    const std::string valid = "Software\\Loaded\tv\tREG_DWORD\t1\n";
    TempDir tmp;
    const std::string fifo = tmp / "fifo";
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = tmp.Write("big.txt", valid);
    // Growing a file with truncate fills the new part with zero bytes, so the valid first line is
    // still there and must not be loaded.
    ASSERT_EQ(truncate(big.c_str(), 20 << 20), 0);  // the valid line, then 20 MB of NULs
    const std::string over = tmp.Write("over.txt", valid);
    // One byte over the limit, the smallest size to be refused.
    ASSERT_EQ(truncate(over.c_str(), (16 << 20) + 1), 0);
    // Exactly 16 MiB: the valid line, then a comment to the end.
    const std::string edge =
        tmp.Write("edge.txt", valid + "#" + std::string((16 << 20) - valid.size() - 1, 'x'));

    // A null message marks the case that loads, for which there must be no report at all.
    struct Case {
        std::string path;
        bool loads;
        const char16_t* message;
    };
    const std::vector<Case> cases = {{fifo, false, u"not a regular file"},
                                     {"/dev/null", false, u"not a regular file"},
                                     {tmp.path(), false, u"not a regular file"},
                                     {big, false, u"larger than 16 MiB"},
                                     {over, false, u"larger than 16 MiB"},
                                     {edge, true, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<std::u16string> reports;
        KXSetDebugOutputHook(CollectText, &reports);
        {
            // At first use, as at start-up.
            ScopedEnv env("KX5_REGISTRY", c.path);
            // Forgets the loaded state, so that the next open reads the file named by the variable
            // just set.
            ResetRegistry();
            HKEY key = nullptr;
            EXPECT_EQ(KXRegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Loaded", 0, 0, &key),
                      c.loads ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
            if (key) KXRegCloseKey(key);
        }
        // The same file again, this time named directly, after the variable has been restored.
        EXPECT_EQ(LoadRegistryFile(c.path.c_str()), c.loads);
        KXSetDebugOutputHook(nullptr, nullptr);
        if (c.message) {
            // One report from the load at first use and one from the direct load.
            ASSERT_EQ(reports.size(), 2u);
            EXPECT_NE(reports[0].find(c.message), std::u16string::npos);
        } else {
            EXPECT_TRUE(reports.empty());
        }
    }
}

// The name index against a plain list: names of a few letters in either case set, deleted
// and queried in random order (fixed seed); finds, misses and the order all agree.
TEST_F(RegistryTest, RandomSetsAndDeletesAgreeWithAPlainList) {
    // With a fixed seed a failure can be repeated with the same sequence of steps.
    std::mt19937 random(5);
    HKEY key = Create(u"Software\\Random");
    std::vector<Entry> model;  // enumeration order, names as first set
    // Folding A to Z is enough, since the names below are made of the letters a to d alone.
    auto fold = [](std::u16string s) {
        for (char16_t& c : s)
            if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
        return s;
    };
    // Returns the position in the list, or its size when the name is absent; the steps below use
    // that as "not found".
    auto find = [&](const std::u16string& name) {
        for (size_t i = 0; i < model.size(); ++i)
            if (fold(model[i].name) == fold(name)) return i;
        return model.size();
    };
    for (int step = 0; step < 20000; ++step) {
        std::u16string name;
        // One to three letters out of four give 4 + 16 + 64 = 84 names when case is ignored, so
        // 20000 steps hit existing names often.
        for (int i = 1 + int(random() % 3); i > 0; --i) {
            const char16_t c = char16_t(u'a' + random() % 4);
            name += random() % 2 ? char16_t(c - 32) : c;
        }
        // Looked up before the registry call, because the expected status depends on the state
        // before the step.
        const size_t at = find(name);
        switch (random() % 3) {
            case 0: {
                const Bytes data = Dword(DWORD(random()));
                Set(key, name.c_str(), REG_DWORD, data);
                // A new name goes to the end of the list. An existing one gets new data and keeps
                // its place and first spelling, as in the registry.
                if (at == model.size())
                    model.push_back({name, REG_DWORD, data});
                else
                    model[at].data = data;
                break;
            }
            case 1:
                ASSERT_EQ(KXRegDeleteValueW(key, name.c_str()),
                          at == model.size() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
                // Erasing closes the gap and keeps the order of the rest, which the final
                // comparison depends on.
                if (at != model.size()) model.erase(model.begin() + long(at));
                break;
            default: {
                BYTE data[4] = {};
                DWORD size = 4;
                const LONG status =
                    KXRegQueryValueExW(key, name.c_str(), nullptr, nullptr, data, &size);
                ASSERT_EQ(status, at == model.size() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
                if (at != model.size()) {
                    ASSERT_EQ(Bytes(data, data + 4), model[at].data);
                }
            }
        }
    }
    // Compares names, data and order in one go, so a value lost or moved in a step whose query did
    // not notice it is found here.
    EXPECT_EQ(Enumerate(key), model);
    EXPECT_EQ(KXRegCloseKey(key), ERROR_SUCCESS);
}

}  // namespace
