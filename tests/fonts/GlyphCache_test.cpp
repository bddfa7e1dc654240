// GlyphCache: keys, the chains of one code, first-in first-out eviction and clearing.
#include "fonts/GlyphCache.h"

#include <gtest/gtest.h>

#include "foundation/Memory.h"
#include "surfaces/MaskBitmap.h"

namespace kx5 {
namespace {

constexpr Fixed kSize = Fixed(12) << 32;

// A cache whose masks are told apart by their width.
struct Cache {
    GlyphCache cache;
    explicit Cache(uint32_t capacity = 4000) : cache(capacity) {}
    bool Insert(const char16_t* name, uint32_t code, int32_t tag, const Matrix& m = Matrix(),
                GlyphUse use = GlyphUse::Placement) {
        MaskBitmap* mask = New<MaskBitmap>(tag, 1);
        return mask && cache.Insert(use, name, code, kSize, m, mask, IntRect{tag, 0, 1, 1});
    }
    // The width of the mask found, or -1.
    int32_t Find(const char16_t* name, uint32_t code, const Matrix& m = Matrix(),
                 GlyphUse use = GlyphUse::Placement, Fixed size = kSize) const {
        MaskBitmap* mask = nullptr;
        IntRect rect{};
        if (!cache.Lookup(use, name, code, size, m, &mask, &rect)) return -1;
        EXPECT_EQ(rect.x, mask->width);
        return mask->width;
    }
};

TEST(GlyphCache, TheKeyIgnoresTheTranslationButNotTheLinearPartNameCodeSizeOrUse) {
    Cache c;
    const Matrix m(kFixedOne, 0, 0, kFixedOne, Fixed(5) << 32, Fixed(7) << 32);
    ASSERT_TRUE(c.Insert(u"Sans", 0x141, 3, m));
    EXPECT_EQ(c.Find(u"Sans", 0x141, Matrix()), 3);
    EXPECT_EQ(c.Find(u"Sans", 0x141, Matrix(kFixedOne, 0, 0, kFixedOne, -kFixedOne, 99)), 3);
    EXPECT_EQ(c.Find(u"Sans", 0x141, Matrix(2 * kFixedOne, 0, 0, 2 * kFixedOne, 0, 0)), -1);
    EXPECT_EQ(c.Find(u"Sans", 0x141, Matrix(kFixedOne, 1, 0, kFixedOne, 0, 0)), -1);
    EXPECT_EQ(c.Find(u"sans", 0x141), -1);
    EXPECT_EQ(c.Find(u"Sans", 0x142), -1);
    EXPECT_EQ(c.Find(u"Sans", 0x041), -1);  // same low byte, other bucket
    EXPECT_EQ(c.Find(u"Sans", 0x141, Matrix(), GlyphUse::Placement, kSize + 1), -1);
    EXPECT_EQ(c.Find(u"Sans", 0x141, Matrix(), GlyphUse::TextRun), -1);
    EXPECT_EQ(c.cache.Count(), 1u);
}

TEST(GlyphCache, PlacementAndTextRunKeysStayApartForAFamilyNameEndingInADigit) {
    // Placement of glyph 65 of "Foo1" and a text run of 'A' in family "Foo", style 1.
    Cache c;
    ASSERT_TRUE(c.Insert(u"Foo1", 65, 4, Matrix(), GlyphUse::Placement));
    EXPECT_EQ(c.Find(u"Foo1", 65, Matrix(), GlyphUse::TextRun), -1);
    ASSERT_TRUE(c.Insert(u"Foo1", 65, 6, Matrix(), GlyphUse::TextRun));
    EXPECT_EQ(c.Find(u"Foo1", 65, Matrix(), GlyphUse::Placement), 4);
    EXPECT_EQ(c.Find(u"Foo1", 65, Matrix(), GlyphUse::TextRun), 6);
}

TEST(GlyphCache, EvictingARecordRemovesTheFirstEntryOfItsNameAndKeepsTheOthersOfTheChain) {
    // One code's chain holds Alpha, Beta, Alpha (two sizes of Alpha tell them apart).
    Cache c(3);
    const Matrix twice(2 * kFixedOne, 0, 0, 2 * kFixedOne, 0, 0);
    ASSERT_TRUE(c.Insert(u"Alpha", 7, 1));
    ASSERT_TRUE(c.Insert(u"Beta", 7, 2));
    ASSERT_TRUE(c.Insert(u"Alpha", 7, 3, twice));
    ASSERT_TRUE(c.Insert(u"Gamma", 8, 4));  // full: evicts the record (Alpha, 7)
    EXPECT_EQ(c.cache.Count(), 3u);
    EXPECT_EQ(c.Find(u"Alpha", 7), -1);
    EXPECT_EQ(c.Find(u"Beta", 7), 2);
    EXPECT_EQ(c.Find(u"Alpha", 7, twice), 3);
    EXPECT_EQ(c.Find(u"Gamma", 8), 4);
}

TEST(GlyphCache, TheInsertionAfterCapacityEvictsTheFirstInsertedEvenIfJustUsed) {
    Cache c;
    for (uint32_t i = 0; i < 4000; ++i) ASSERT_TRUE(c.Insert(u"Sans", i, 1 + int32_t(i % 5)));
    EXPECT_EQ(c.cache.Count(), 4000u);
    EXPECT_EQ(c.Find(u"Sans", 0), 1);  // a hit does not refresh
    ASSERT_TRUE(c.Insert(u"Sans", 4000, 9));
    EXPECT_EQ(c.cache.Count(), 4000u);
    EXPECT_EQ(c.Find(u"Sans", 0), -1);
    EXPECT_EQ(c.Find(u"Sans", 1), 2);
    EXPECT_EQ(c.Find(u"Sans", 4000), 9);
    ASSERT_TRUE(c.Insert(u"Sans", 4001, 9));
    EXPECT_EQ(c.Find(u"Sans", 1), -1);
    EXPECT_EQ(c.Find(u"Sans", 2), 3);
}

TEST(GlyphCache, ClearDropsEverythingAndTheCacheFillsAgain) {
    Cache c(2);
    ASSERT_TRUE(c.Insert(u"A", 1, 1));
    ASSERT_TRUE(c.Insert(u"A", 0x8001, 2));
    EXPECT_GT(c.cache.Bytes(), 0u);
    c.cache.Clear();
    EXPECT_EQ(c.cache.Count(), 0u);
    EXPECT_EQ(c.cache.Bytes(), 0u);
    EXPECT_EQ(c.Find(u"A", 1), -1);
    EXPECT_EQ(c.Find(u"A", 0x8001), -1);
    ASSERT_TRUE(c.Insert(u"A", 1, 5));
    ASSERT_TRUE(c.Insert(u"A", 2, 6));
    ASSERT_TRUE(c.Insert(u"A", 3, 7));  // evicts 1, the oldest after the clear
    EXPECT_EQ(c.Find(u"A", 1), -1);
    EXPECT_EQ(c.Find(u"A", 3), 7);
}

TEST(GlyphCache, AFailedInsertionLeavesTheMaskWithTheCallerAndTheCacheUnchanged) {
    Cache c;
    ASSERT_TRUE(c.Insert(u"A", 1, 1));
    MaskBitmap* mask = New<MaskBitmap>(2, 1);
    ASSERT_NE(mask, nullptr);
    // Every allocation the insertion makes fails in turn, until the budget lets it through.
    long budget = 0;
    for (;; ++budget) {
        ASSERT_LT(budget, 16);
        SetAllocationFailureCountdown(budget);
        const bool inserted =
            c.cache.Insert(GlyphUse::Placement, u"A", 0x300, kSize, Matrix(), mask, IntRect{2, 0, 1, 1});
        SetAllocationFailureCountdown(-1);
        if (inserted) break;
        EXPECT_EQ(c.cache.Count(), 1u) << budget;
        EXPECT_EQ(c.Find(u"A", 0x300), -1) << budget;
        EXPECT_EQ(c.Find(u"A", 1), 1) << budget;
    }
    // Budget 0 fails the code's new chain table, which then stays; budget 1 fails the entry's
    // block; with 2 the entry's block and the record's block are had.
    EXPECT_EQ(budget, 2);
    EXPECT_EQ(c.cache.Count(), 2u);
    EXPECT_EQ(c.Find(u"A", 0x300), 2);  // the mask is the cache's now
}

}  // namespace
}  // namespace kx5
