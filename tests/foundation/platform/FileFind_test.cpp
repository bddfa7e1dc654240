/*
 * Runs file searches against a temporary directory that serves as the device root. The fixture
 * fills the tree before each test, and its Find helper carries one search from first match to
 * close and returns the names in reported order. The tests compare those names with expected
 * lists, inspect the find data, and try handles that are foreign or already closed. The last test
 * switches to the root named by KX5_ROOT and opens the fonts found there.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/platform/PlatformTesting.h"
#include "kx5platform.h"

using kx5::testing::ScopedDeviceRoot;
using kx5::testing::TempDir;

namespace {

class FileFindTest : public ::testing::Test {
  protected:
    FileFindTest() : scoped_(tmp_.path()) {
        // Each file's content is its own name, which fixes its size for later checks. The last
        // literal is split because b and e are hex digits and would otherwise be read as part of
        // the \x9c escape; the two bytes are U+00DC in UTF-8.
        for (const char* name : {"dejavusans.ttf", "Arial.TTF", "MiXeD.TtF", "x1.ttf", "x22.ttf",
                                 "notes.txt", "a.ttfx", "noext",
                                 "\xc3\x9c"
                                 "ber.ttf"})
            tmp_.Write(std::string("Windows/") + name, name);
        tmp_.MakeDir("Windows/Sub");
        tmp_.Write("Windows/Sub/inner.ttf", "");
        tmp_.Write("Windows/\xff\xfe.ttf", "");               // not UTF-8: never listed
        tmp_.Link(tmp_ / "nowhere", "Windows/dangling.ttf");  // cannot be opened: not listed
    }

    // The names FindFirst/FindNext report for `pattern`, in order.
    std::vector<std::u16string> Find(const char16_t* pattern) {
        std::vector<std::u16string> names;
        WIN32_FIND_DATAW data;
        HANDLE find = KXFindFirstFileW(pattern, &data);
        // A pattern that matches nothing and one that is refused both yield an empty list here.
        if (find == INVALID_HANDLE_VALUE) return names;
        do names.push_back(data.cFileName);
        while (KXFindNextFileW(find, &data));
        // An exhausted search stays exhausted when asked again, and its handle still has to be
        // closed.
        EXPECT_FALSE(KXFindNextFileW(find, &data));
        EXPECT_TRUE(KXFindClose(find));
        return names;
    }

    // Declared before scoped_, whose constructor uses its path; destruction runs the other way, so
    // the directory outlives the scoped root.
    TempDir tmp_;
    ScopedDeviceRoot scoped_;
};

TEST_F(FileFindTest, PatternsMatchWithoutRegardToCase) {
    using Names = std::vector<std::u16string>;
    // The order ignores case, with U+00DC after the ASCII letters, and names keep their stored
    // spelling.
    const Names ttf = {u"Arial.TTF", u"dejavusans.ttf", u"MiXeD.TtF",
                       u"x1.ttf",    u"x22.ttf",        u"\u00dcber.ttf"};
    const Names all = {
        u"a.ttfx",    u"Arial.TTF", u"dejavusans.ttf", u"MiXeD.TtF", u"noext",
        u"notes.txt", u"Sub",       u"x1.ttf",         u"x22.ttf",   u"\u00dcber.ttf"};
    // A pattern must cover the whole name: x? does not find x1.ttf, and x?.ttf finds x1.ttf but
    // not x22.ttf. A ? stands for one UTF-16 unit, so it matches U+00DC although that takes two
    // bytes on disk. *.* also lists names without a dot, and .. stops at the root. An unpaired
    // surrogate finds nothing.
    struct Case {
        const char16_t* pattern;
        Names names;
    } cases[] = {
        {u"\\Windows\\*.TTF", ttf},
        {u"\\windows\\*.ttf", ttf},
        {u"/WINDOWS/*.tTf", ttf},
        {u"Windows\\*", all},
        {u"\\Windows\\*.*", all},
        {u"\\Windows\\**", all},
        {u"\\Windows\\x?.ttf", {u"x1.ttf"}},
        {u"\\Windows\\X??.TTF", {u"x22.ttf"}},
        {u"\\Windows\\x*.ttf", {u"x1.ttf", u"x22.ttf"}},
        {u"\\Windows\\?.ttf?", {u"a.ttfx"}},
        {u"\\Windows\\?ber.ttf", {u"\u00dcber.ttf"}},
        {u"\\Windows\\*e*.t?t", {u"notes.txt"}},
        {u"\\Windows\\NOTES.TXT", {u"notes.txt"}},
        {u"\\Windows\\sub\\*.TTF", {u"inner.ttf"}},
        {u"\\Windows\\..\\..\\*", {u"Windows"}},
        {u"\\Windows\\*.otf", {}},
        {u"\\Windows\\x?", {}},
        {u"\\Windows\\", {}},
        {u"\\Windows\\..", {}},
        {u"\\Nowhere\\*", {}},
        {u"\\Windows\\notes.txt\\*", {}},
        {u"\\Windows\\\xD800*", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.pattern), c.names) << std::u16string(c.pattern).size();
}

TEST_F(FileFindTest, FillsTheFindData) {
    WIN32_FIND_DATAW data;
    // Filling with 0xAB first exposes any checked field that the call fails to write.
    std::memset(&data, 0xAB, sizeof data);
    HANDLE find = KXFindFirstFileW(u"\\WINDOWS\\S*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(data.cFileName), u"Sub");
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(KXFindNextFileW(find, &data));
    EXPECT_TRUE(KXFindClose(find));

    std::memset(&data, 0xAB, sizeof data);
    find = KXFindFirstFileW(u"\\Windows\\dejavu*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(data.cFileName), u"dejavusans.ttf");
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    // 14 is the length of "dejavusans.ttf", which the fixture wrote as the content.
    EXPECT_EQ(data.nFileSizeLow, 14u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.dwOID, 0u);
    // A write time after 2000-01-01 (125911584000000000 ticks since 1601).
    uint64_t written =
        (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    // The same ticks counted from 1970 would be only about 17000000000000000 today, so this also
    // catches a missing change of epoch.
    EXPECT_GT(written, 125911584000000000ull);
    EXPECT_TRUE(KXFindClose(find));
}

TEST_F(FileFindTest, FindHandlesAreCheckedAndClosedOnce) {
    WIN32_FIND_DATAW data;
    EXPECT_EQ(KXFindFirstFileW(nullptr, &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(KXFindFirstFileW(u"\\Windows\\*", nullptr), INVALID_HANDLE_VALUE);
    HANDLE find = KXFindFirstFileW(u"\\Windows\\*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // Neither this failure nor the refused KXCloseHandle ends the search: KXFindClose still
    // succeeds on the handle further down.
    EXPECT_FALSE(KXFindNextFileW(find, nullptr));
    EXPECT_FALSE(KXCloseHandle(find));  // a find handle closes with FindClose only
    HANDLE file = KXCreateFileForMappingW(u"\\Windows\\noext", GENERIC_READ, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    int local = 0;
    // The open file is a valid handle of the wrong kind. Being refused here must not close it, as
    // the KXCloseHandle after the loop confirms.
    for (HANDLE h : {HANDLE(nullptr), INVALID_HANDLE_VALUE, HANDLE(&local), file}) {
        EXPECT_FALSE(KXFindNextFileW(h, &data));
        EXPECT_FALSE(KXFindClose(h));
    }
    EXPECT_TRUE(KXCloseHandle(file));
    EXPECT_TRUE(KXFindClose(find));
    EXPECT_FALSE(KXFindClose(find));
    EXPECT_FALSE(KXFindNextFileW(find, &data));
}

TEST_F(FileFindTest, TheBuildTreeRootListsFonts) {
    const char* root = std::getenv("KX5_ROOT");
    if (!root) GTEST_SKIP() << "KX5_ROOT is set when run by ctest";
    KXSetDeviceRoot(root);
    // Each name is opened exactly as reported, so listing and opening must agree on how a name
    // maps to a file.
    for (const std::u16string& name : Find(u"\\Windows\\*.TTF")) {
        std::u16string path = u"\\Windows\\" + name;
        HANDLE file = KXCreateFileForMappingW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                              0, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(KXCloseHandle(file));
    }
}

}  // namespace
