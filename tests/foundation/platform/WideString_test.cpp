/*
 * Checks conversion between UTF-16 and UTF-8, case-blind comparison, and the variants that
 * allocate their result. The converters return the length without the terminator or
 * kConversionFailed, and a null output with capacity 0 only measures. Malformed text fails unless
 * the last argument asks for replacement. The heap variants report failure as null, and their
 * results go back through kx5::Free.
 */
#include "foundation/platform/WideString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/Memory.h"

using namespace kx5::platform;

namespace {

struct RoundTrip {
    std::u16string wide;
    std::string utf8;
};

TEST(WideString, ConvertsBothWays) {
    // The last case starts with a zero character, so a converter that stopped at the first zero
    // would return 0 instead of 2.
    const RoundTrip cases[] = {
        {u"", ""},
        {u"Arial.ttf", "Arial.ttf"},
        {u"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9"},
        {u"\u20ac", "\xe2\x82\xac"},
        {u"\U0001F600!", "\xf0\x9f\x98\x80!"},
        {std::u16string(1, u'\0') + u"x", std::string(1, '\0') + "x"},
    };
    for (const RoundTrip& c : cases) {
        char narrow[32];
        char16_t wide[32];
        EXPECT_EQ(Utf16ToUtf8(c.wide.data(), c.wide.size(), nullptr, 0), c.utf8.size());
        ASSERT_EQ(Utf16ToUtf8(c.wide.data(), c.wide.size(), narrow, sizeof narrow), c.utf8.size());
        EXPECT_EQ(std::string(narrow, c.utf8.size()), c.utf8);
        EXPECT_EQ(narrow[c.utf8.size()], 0);
        EXPECT_EQ(Utf8ToUtf16(c.utf8.data(), c.utf8.size(), nullptr, 0), c.wide.size());
        ASSERT_EQ(Utf8ToUtf16(c.utf8.data(), c.utf8.size(), wide, 32), c.wide.size());
        EXPECT_EQ(std::u16string(wide, c.wide.size()), c.wide);
        EXPECT_EQ(wide[c.wide.size()], 0);
    }
}

TEST(WideString, RejectsUnpairedSurrogatesOrReplacesThem) {
    const std::u16string bad[] = {u"a\xD800", u"\xDC00z", std::u16string(u"\xD800\xD800")};
    for (const std::u16string& s : bad) {
        char out[16];
        EXPECT_EQ(Utf16ToUtf8(s.data(), s.size(), out, sizeof out), kConversionFailed);
        EXPECT_EQ(Utf16ToUtf8(s.data(), s.size(), nullptr, 0), kConversionFailed);
        // With replacement on, an unpaired surrogate comes out as U+FFFD, which is ef bf bd in
        // UTF-8.
        size_t n = Utf16ToUtf8(s.data(), s.size(), out, sizeof out, true);
        ASSERT_NE(n, kConversionFailed);
        EXPECT_NE(std::string(out, n).find("\xef\xbf\xbd"), std::string::npos);
    }
}

TEST(WideString, RejectsMalformedUtf8) {
    const std::string bad[] = {
        "\x80",              // continuation first
        "\xc0\xaf",          // overlong '/'
        "\xe0\x80\xaf",      // overlong
        "\xed\xa0\x80",      // an encoded surrogate
        "\xf4\x90\x80\x80",  // above U+10FFFF
        "\xe2\x82",          // cut short
        "\xff",
    };
    for (const std::string& s : bad) {
        char16_t out[8];
        EXPECT_EQ(Utf8ToUtf16(s.data(), s.size(), out, 8), kConversionFailed) << s;
        size_t n = Utf8ToUtf16(s.data(), s.size(), out, 8, true);
        ASSERT_NE(n, kConversionFailed);
        EXPECT_EQ(out[0], 0xFFFD);
    }
}

TEST(WideString, NeverWritesPastTheCapacity) {
    const std::u16string text = u"d\u00e9j\u00e0";  // 6 bytes of UTF-8
    // The text needs 6 bytes plus a terminator, so capacity 6 still fails and 7 is the smallest
    // that works. Capacity 0 fails here, although with a null buffer it measures.
    for (size_t capacity = 0; capacity <= 8; ++capacity) {
        char out[16];
        std::memset(out, 0x5A, sizeof out);
        size_t n = Utf16ToUtf8(text.data(), text.size(), out, capacity);
        EXPECT_EQ(n, capacity >= 7 ? 6 : kConversionFailed) << capacity;
        for (size_t i = capacity; i < sizeof out; ++i) EXPECT_EQ(out[i], 0x5A) << capacity;
        if (capacity) {
            // A terminator must lie within the capacity after a failure as well, so a caller that
            // ignores the result still reads a bounded string.
            EXPECT_NE(std::memchr(out, 0, capacity), nullptr);
        }

        char16_t wide[16];
        std::fill(std::begin(wide), std::end(wide), u'#');
        n = Utf8ToUtf16("d\xc3\xa9j\xc3\xa0", 6, wide, capacity);
        EXPECT_EQ(n, capacity >= 5 ? 4 : kConversionFailed) << capacity;
        for (size_t i = capacity; i < 16; ++i) EXPECT_EQ(wide[i], u'#') << capacity;
    }
}

TEST(WideString, ComparesLikeWcsicmp) {
    // The signs show folding to lower case, and for ASCII only: '_' (0x5F) sorts before 'a' (0x61)
    // though it is above 'A' (0x41), and U+00C9 stays below U+00E9.
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int sign;
    } cases[] = {
        {u"Arial", u"ARIAL", 0}, {u"arial", u"Arial Black", -1}, {u"_", u"A", -1}, {u"Z", u"a", 1},
        {u"", u"", 0},           {u"\u00c9", u"\u00e9", -1},
    };
    for (const Case& c : cases) {
        int r = WideCompareNoCase(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        r = WideCompareNoCase(c.b, c.a);
        EXPECT_EQ((r > 0) - (r < 0), -c.sign);
    }
    EXPECT_EQ(WideLength(nullptr), 0u);
}

TEST(WideString, HeapCopies) {
    size_t n = 0;
    char* narrow = NewUtf8(u"\u00e9a", 2, &n);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(n, 3u);
    // The literal is split because a hex escape takes in all hex digits that follow, and 'a' is
    // one.
    EXPECT_STREQ(narrow,
                 "\xc3\xa9"
                 "a");
    kx5::Free(narrow);
    char16_t* wide = NewUtf16(
        "\xc3\xa9"
        "a",
        3, &n);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(wide), u"\u00e9a");
    EXPECT_EQ(n, 2u);
    kx5::Free(wide);
    EXPECT_EQ(NewUtf8(u"\xD800", 1), nullptr);
    EXPECT_EQ(NewUtf16("\xff", 1), nullptr);
    // The input is valid, so null can only come from the allocation that is made to fail. The -1
    // afterwards turns this off for later tests.
    kx5::SetAllocationFailureCountdown(0);
    EXPECT_EQ(NewUtf8(u"a", 1), nullptr);
    kx5::SetAllocationFailureCountdown(-1);
}

}  // namespace
