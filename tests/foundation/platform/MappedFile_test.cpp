/*
 * Reads files through a chain of three calls: KXCreateFileForMappingW gives a file handle,
 * KXCreateFileMappingW turns it into a mapping, and KXMapViewOfFile gives the address of the
 * bytes. Each test gets a fresh temporary device root and fills it with known content to compare
 * with the view. Closing a mapping also closes its file handle if that is still open, so many
 * tests close only the mapping. Views have a life of their own and end with KXUnmapViewOfFile. The
 * remaining tests cover limits, refused access modes, wrong handles and failed allocations.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/Memory.h"
#include "foundation/platform/PlatformTesting.h"
#include "kx5platform.h"

using kx5::testing::ScopedDeviceRoot;
using kx5::testing::TempDir;

namespace {

// Makes repeatable bytes with a linear congruential generator seeded from the size, so a view
// taken from a wrong offset is unlikely to compare equal.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 0x12345678u ^ uint32_t(size);
    for (char& c : bytes) {
        x = x * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat quickly; the lowest
        // one just alternates.
        c = char(x >> 24);
    }
    return bytes;
}

// Opens an existing file for reading. The result may be INVALID_HANDLE_VALUE, and closing it is up
// to the caller, directly or through a mapping made from it.
HANDLE OpenForMapping(const char16_t* name) {
    return KXCreateFileForMappingW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
}

class MappedFileTest : public ::testing::Test {
  protected:
    MappedFileTest() : scoped_(tmp_.path()) {}
    // Must come before scoped_, which is built from its path.
    TempDir tmp_;
    ScopedDeviceRoot scoped_;
};

TEST_F(MappedFileTest, AViewHoldsExactlyTheFileBytes) {
    // The sizes sit around one 4096-byte page, plus 70001 = 17 * 4096 + 369, which ends partway
    // through a page.
    for (size_t size : {size_t(1), size_t(4095), size_t(4096), size_t(4097), size_t(70001)}) {
        const std::string bytes = Pattern(size);
        tmp_.Write("Windows/Font.ttf", bytes);
        HANDLE file = OpenForMapping(u"\\WINDOWS\\font.TTF");
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        // A nonzero start value shows that the call really writes the high half.
        DWORD high = 0xDEAD;
        EXPECT_EQ(KXGetFileSize(file, &high), size);
        EXPECT_EQ(high, 0u);
        EXPECT_EQ(KXGetFileSize(file, nullptr), size);
        HANDLE mapping = KXCreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        ASSERT_NE(mapping, nullptr);
        // A length of 0 maps everything from the offset to the end of the mapping.
        const void* view = KXMapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(std::memcmp(view, bytes.data(), size), 0);
        // The view outlives both handles.
        EXPECT_TRUE(KXCloseHandle(file));
        // With the file closed first, both closes succeed; in the opposite order the second would
        // fail, as the next test shows.
        EXPECT_TRUE(KXCloseHandle(mapping));
        EXPECT_EQ(std::memcmp(view, bytes.data(), size), 0);
        EXPECT_TRUE(KXUnmapViewOfFile(view));
        EXPECT_FALSE(KXUnmapViewOfFile(view));
    }
}

// Follows one file from open to close without a KXCloseHandle for the file itself: closing the
// mapping is enough, and a further close of the file fails.
TEST_F(MappedFileTest, TheWayTheFontLoaderOpensAFile) {
    const std::string bytes = Pattern(1000);
    tmp_.Write("Windows/Arial.TTF", bytes);
    HANDLE file = KXCreateFileForMappingW(u"\\Windows\\arial.ttf", GENERIC_READ, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_EQ(KXGetFileSize(file, nullptr), 1000u);
    HANDLE mapping = KXCreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    const void* view = KXMapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::memcmp(view, bytes.data(), 1000), 0);
    EXPECT_TRUE(KXUnmapViewOfFile(view));
    // Closing the mapping releases the file handle it was made from.
    EXPECT_TRUE(KXCloseHandle(mapping));
    EXPECT_EQ(KXGetFileSize(file, nullptr), INVALID_FILE_SIZE);
    EXPECT_FALSE(KXCloseHandle(file));
}

TEST_F(MappedFileTest, ViewsWithinTheFileOnly) {
    const size_t size = 10000;
    const std::string bytes = Pattern(size);
    tmp_.Write("data.bin", bytes);
    HANDLE file = OpenForMapping(u"data.bin");
    HANDLE mapping = KXCreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    // The offset is offsetHigh * 2^32 + offsetLow and need not be page aligned: 4097 + 5903 =
    // 10000 just reaches the end. An offset equal to the size fails even with length 0, since no
    // byte is left. 10 + 9991 is one too many. In the last row 1 + size_t(-1) wraps to 0, so a
    // limit check that simply adds the two would let it through.
    struct Case {
        DWORD offsetHigh, offsetLow;
        size_t bytes;
        bool ok;
    } cases[] = {
        {0, 0, 0, true},
        {0, 0, size, true},
        {0, 100, 0, true},
        {0, 4096, 0, true},
        {0, 4097, 5903, true},
        {0, size - 1, 1, true},
        {0, 10, size - 10, true},
        {0, size, 0, false},
        {0, size + 1, 0, false},
        {0, 0, size + 1, false},
        {0, 10, size - 9, false},
        {1, 0, 0, false},
        {0, 0xFFFFFFFFu, 1, false},
        {0, 1, size_t(-1), false},
    };
    for (const Case& c : cases) {
        const char* view = static_cast<const char*>(
            KXMapViewOfFile(mapping, FILE_MAP_READ, c.offsetHigh, c.offsetLow, c.bytes));
        EXPECT_EQ(view != nullptr, c.ok) << c.offsetLow << " " << c.bytes;
        if (!view) continue;
        // Mirrors the rule for length 0: offset 4096 yields 10000 - 4096 = 5904 bytes.
        size_t length = c.bytes ? c.bytes : size - c.offsetLow;
        EXPECT_EQ(std::memcmp(view, bytes.data() + c.offsetLow, length), 0);
        // Only the exact address that was returned can be unmapped; the failed attempt leaves the
        // view in place for the next call.
        EXPECT_FALSE(KXUnmapViewOfFile(view + 1));
        EXPECT_TRUE(KXUnmapViewOfFile(view));
    }
    EXPECT_TRUE(KXCloseHandle(mapping));
}

TEST_F(MappedFileTest, AMappingCoversItsMaximumSize) {
    const std::string bytes = Pattern(5000);
    tmp_.Write("data.bin", bytes);
    HANDLE file = OpenForMapping(u"\\DATA.BIN");
    // A mapping cannot be larger than its file, whether by one byte or, with a high half of 1, by
    // sizes from 4 GiB up. The file handle stays usable after both refusals.
    EXPECT_EQ(KXCreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 5001, nullptr), nullptr);
    EXPECT_EQ(KXCreateFileMappingW(file, nullptr, PAGE_READONLY, 1, 0, nullptr), nullptr);
    HANDLE mapping = KXCreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 3000, nullptr);
    ASSERT_NE(mapping, nullptr);
    // Both requests lie within the 5000-byte file but past the 3000 bytes mapped, so it is the
    // mapping's size that counts.
    EXPECT_EQ(KXMapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 3001), nullptr);
    EXPECT_EQ(KXMapViewOfFile(mapping, FILE_MAP_READ, 0, 3000, 0), nullptr);
    const void* view = KXMapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::memcmp(view, bytes.data(), 3000), 0);
    EXPECT_TRUE(KXUnmapViewOfFile(view));
    EXPECT_TRUE(KXCloseHandle(mapping));
}

// Size 0 is a valid answer, but there is nothing to map. No mapping takes over the file handle, so
// it has to be closed directly.
TEST_F(MappedFileTest, AnEmptyFileOpensButDoesNotMap) {
    tmp_.Write("Windows/Empty.ttf", "");
    HANDLE file = OpenForMapping(u"\\Windows\\empty.ttf");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD high = 7;
    EXPECT_EQ(KXGetFileSize(file, &high), 0u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(KXCreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_TRUE(KXCloseHandle(file));
}

TEST_F(MappedFileTest, OnlyReadingAnExistingFile) {
    tmp_.Write("Windows/Arial.TTF", "font");
    tmp_.MakeDir("Windows/Folder");
    // The access must be exactly GENERIC_READ: an extra bit, another right or 0 is refused, as are
    // other creation modes. Directories, a missing file, an unpaired surrogate and a null name
    // fail the same way.
    struct Case {
        const char16_t* name;
        DWORD access, creation;
    } cases[] = {
        {u"\\Windows\\Arial.TTF", GENERIC_READ | 0x40000000u, OPEN_EXISTING},
        {u"\\Windows\\Arial.TTF", 0x40000000u, OPEN_EXISTING},
        {u"\\Windows\\Arial.TTF", 0x10000000u, OPEN_EXISTING},
        {u"\\Windows\\Arial.TTF", 0, OPEN_EXISTING},
        {u"\\Windows\\Arial.TTF", GENERIC_READ, 1 /* CREATE_NEW */},
        {u"\\Windows\\Arial.TTF", GENERIC_READ, 2 /* CREATE_ALWAYS */},
        {u"\\Windows\\Arial.TTF", GENERIC_READ, 5 /* TRUNCATE_EXISTING */},
        {u"\\Windows\\Missing.ttf", GENERIC_READ, OPEN_EXISTING},
        {u"\\Windows\\Folder", GENERIC_READ, OPEN_EXISTING},
        {u"\\Windows", GENERIC_READ, OPEN_EXISTING},
        {u"\\Windows\\\xD800", GENERIC_READ, OPEN_EXISTING},
        {nullptr, GENERIC_READ, OPEN_EXISTING},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KXCreateFileForMappingW(c.name, c.access, 0, nullptr, c.creation, 0, nullptr),
                  INVALID_HANDLE_VALUE);
    // Nothing was created or truncated.
    HANDLE file = OpenForMapping(u"\\Windows\\Arial.TTF");
    // Four bytes is the length of "font"; a truncating mode that had taken effect would have left
    // 0.
    EXPECT_EQ(KXGetFileSize(file, nullptr), 4u);
    HANDLE mapping = KXCreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(KXCreateFileMappingW(file, nullptr, 0x04 /* PAGE_READWRITE */, 0, 0, nullptr),
              nullptr);
    EXPECT_EQ(KXMapViewOfFile(mapping, 0x0002 /* FILE_MAP_WRITE */, 0, 0, 0), nullptr);
    // Read access combined with the extra bit is refused as a whole, not reduced to reading.
    EXPECT_EQ(KXMapViewOfFile(mapping, FILE_MAP_READ | 0x0002, 0, 0, 0), nullptr);
    EXPECT_TRUE(KXCloseHandle(mapping));
}

// Each call takes one kind of handle and reports others with its own failure value:
// INVALID_FILE_SIZE, a null pointer or FALSE.
TEST_F(MappedFileTest, BadHandlesFailWithTheirWindowsValues) {
    tmp_.Write("a.bin", "abc");
    HANDLE file = OpenForMapping(u"a.bin");
    HANDLE mapping = KXCreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    WIN32_FIND_DATAW data;
    HANDLE find = KXFindFirstFileW(u"*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // Opened after the other handles, so none of them can have been given its value again once it
    // is closed.
    HANDLE closed = OpenForMapping(u"a.bin");
    EXPECT_TRUE(KXCloseHandle(closed));
    int local = 0;
    const HANDLE notFiles[] = {
        nullptr, INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(0x1234), &local, closed, mapping,
        find};
    for (HANDLE h : notFiles) {
        EXPECT_EQ(KXGetFileSize(h, nullptr), INVALID_FILE_SIZE);
        EXPECT_EQ(KXCreateFileMappingW(h, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    }
    const HANDLE notMappings[] = {
        nullptr, INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(0x1234), &local, closed, file,
        find};
    for (HANDLE h : notMappings) EXPECT_EQ(KXMapViewOfFile(h, FILE_MAP_READ, 0, 0, 0), nullptr);
    // File and mapping are left out because closing them would succeed; the search handle is
    // refused here and needs KXFindClose.
    const HANDLE notClosable[] = {
        nullptr, INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(0x1234), &local, closed, find};
    for (HANDLE h : notClosable) EXPECT_FALSE(KXCloseHandle(h));
    EXPECT_FALSE(KXUnmapViewOfFile(nullptr));
    EXPECT_FALSE(KXUnmapViewOfFile(&local));
    EXPECT_TRUE(KXFindClose(find));
    // The file goes before the mapping, since closing the mapping first would already have closed
    // it.
    EXPECT_TRUE(KXCloseHandle(file));
    EXPECT_TRUE(KXCloseHandle(mapping));
    EXPECT_FALSE(KXCloseHandle(mapping));
}

TEST_F(MappedFileTest, OutOfMemoryIsAFailedCall) {
    tmp_.Write("a.bin", "abc");
    // At 0 the next allocation fails; -1 switches the failures off again, which has to happen
    // before the calls that are meant to succeed.
    kx5::SetAllocationFailureCountdown(0);
    EXPECT_EQ(OpenForMapping(u"a.bin"), INVALID_HANDLE_VALUE);
    kx5::SetAllocationFailureCountdown(-1);
    HANDLE file = OpenForMapping(u"a.bin");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    kx5::SetAllocationFailureCountdown(0);
    EXPECT_EQ(KXCreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    kx5::SetAllocationFailureCountdown(-1);
    // Uses the same file handle as the failed attempt, showing that running out of memory did not
    // close or spoil it.
    HANDLE mapping = KXCreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    EXPECT_TRUE(KXCloseHandle(mapping));
}

}  // namespace
