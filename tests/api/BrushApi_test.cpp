/*
 * Checks solid brush handles through the flat API, and the counted library start that the two
 * shared default brushes depend on. The fixture's tests run inside one extra start, while the
 * Lifecycle tests begin from a count of zero and do their own starts and shutdowns. Handles are
 * cast to the internal brush class so that a test can compare a brush's address and fields with
 * the defaults. The allocation countdown is process-wide state: n lets n allocations through
 * before one is refused, -1 turns it off, and each test that sets it puts it back to -1.
 */
#include <gtest/gtest.h>

#include "brushes/SolidBrush.h"
#include "foundation/Memory.h"
#include "graphics/Lifecycle.h"
#include "kx5gdip.h"

namespace {

// Every test runs with the library started once more, and leaves the count as it found it.
class BrushApi : public ::testing::Test {
  protected:
    void SetUp() override {
        before = kx5::StartCount();
        ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
    }
    // Runs even when an ASSERT ends the test body early, so a failed test still gives back its
    // start and the Lifecycle tests can find the count at zero.
    void TearDown() override {
        KXGdiplusShutdown(0);
        EXPECT_EQ(kx5::StartCount(), before);
    }
    int32_t before = 0;
};

kx5::SolidBrush* Solid(GpSolidFill* h) { return reinterpret_cast<kx5::SolidBrush*>(h); }
GpBrush* AsBrush(GpSolidFill* h) { return reinterpret_cast<GpBrush*>(h); }
// A non-null address that is only compared, not dereferenced: it tells an output left untouched
// from one set to null.
GpSolidFill* const kSentinel = reinterpret_cast<GpSolidFill*>(uintptr_t(0x5a5a));

TEST_F(BrushApi, OpaqueBlackAndWhiteAreTheSharedDefaults) {
    struct Case {
        ARGB colour;
        kx5::SolidBrush* (*shared)();
    } cases[] = {{0xFF000000, kx5::DefaultBlackBrush}, {0xFFFFFFFF, kx5::DefaultWhiteBrush}};
    for (const Case& c : cases) {
        GpSolidFill *a = nullptr, *b = nullptr;
        ASSERT_EQ(KXGdipCreateSolidFill(c.colour, &a), Ok);
        ASSERT_EQ(KXGdipCreateSolidFill(c.colour, &b), Ok);
        // Both creations hand out the one shared object, so the two deletes below hit the same
        // pointer and must leave it alive for the reads that follow.
        EXPECT_EQ(a, b);
        EXPECT_EQ(Solid(a), c.shared());
        EXPECT_EQ(KXGdipDeleteBrush(AsBrush(a)), Ok);
        EXPECT_EQ(KXGdipDeleteBrush(AsBrush(b)), Ok);
        // Still there and still usable.
        EXPECT_EQ(Solid(a)->color, c.colour);
        GpBrush* clone = nullptr;
        ASSERT_EQ(KXGdipCloneBrush(AsBrush(a), &clone), Ok);
        EXPECT_NE(clone, AsBrush(a));  // a clone is private
        EXPECT_EQ(reinterpret_cast<kx5::SolidBrush*>(clone)->color, c.colour);
        EXPECT_EQ(KXGdipDeleteBrush(clone), Ok);
    }
}

TEST_F(BrushApi, OtherColoursMakeANewBrushEachTime) {
    GpSolidFill *a = nullptr, *b = nullptr;
    // The colour channels are those of black but alpha is 0, so the value differs from 0xFF000000
    // and gets no shared brush.
    ASSERT_EQ(KXGdipCreateSolidFill(0x00000000, &a), Ok);
    ASSERT_EQ(KXGdipCreateSolidFill(0x00000000, &b), Ok);
    // Both brushes are alive here, so different addresses prove two separate objects.
    EXPECT_NE(a, b);
    EXPECT_NE(Solid(a), kx5::DefaultBlackBrush());
    EXPECT_EQ(Solid(a)->type, BrushTypeSolidColor);
    EXPECT_EQ(Solid(a)->color, 0u);
    KXGdipDeleteBrush(AsBrush(a));
    KXGdipDeleteBrush(AsBrush(b));
}

TEST_F(BrushApi, SetSolidFillColor) {
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(KXGdipCreateSolidFill(0xFF123456, &brush), Ok);
    EXPECT_EQ(KXGdipSetSolidFillColor(brush, 0xFF654321), Ok);
    EXPECT_EQ(Solid(brush)->color, 0xFF654321u);
    // A brush of another type is refused and left as it is.
    Solid(brush)->type = BrushTypeHatchFill;
    EXPECT_EQ(KXGdipSetSolidFillColor(brush, 0xFF000001), InvalidParameter);
    EXPECT_EQ(Solid(brush)->color, 0xFF654321u);
    // Restored before the delete, so the brush is destroyed as the type it was created with.
    Solid(brush)->type = BrushTypeSolidColor;
    KXGdipDeleteBrush(AsBrush(brush));
    // The shared defaults keep their colour for every other holder.
    GpSolidFill* black = nullptr;
    ASSERT_EQ(KXGdipCreateSolidFill(0xFF000000, &black), Ok);
    // Refused although type and argument are valid: a recolour here would show through every
    // handle to the shared black brush.
    EXPECT_EQ(KXGdipSetSolidFillColor(black, 0xFFFF0000), InvalidParameter);
    EXPECT_EQ(kx5::DefaultBlackBrush()->color, 0xFF000000u);
}

TEST_F(BrushApi, NullArgumentsWriteNothing) {
    GpSolidFill* out = kSentinel;
    EXPECT_EQ(KXGdipCreateSolidFill(0xFF112233, nullptr), InvalidParameter);
    EXPECT_EQ(KXGdipSetSolidFillColor(nullptr, 0), InvalidParameter);
    GpBrush* clone = reinterpret_cast<GpBrush*>(kSentinel);
    EXPECT_EQ(KXGdipCloneBrush(nullptr, &clone), InvalidParameter);
    // A bad argument leaves the output as it was, unlike a failed allocation, which sets it to
    // null.
    EXPECT_EQ(clone, reinterpret_cast<GpBrush*>(kSentinel));
    ASSERT_EQ(KXGdipCreateSolidFill(0xFF112233, &out), Ok);
    // The source is a real brush by now, so the null output is the only thing to refuse.
    EXPECT_EQ(KXGdipCloneBrush(AsBrush(out), nullptr), InvalidParameter);
    EXPECT_EQ(KXGdipDeleteBrush(nullptr), InvalidParameter);
    KXGdipDeleteBrush(AsBrush(out));
}

TEST_F(BrushApi, AllocationFailureWritesNull) {
    GpSolidFill* out = kSentinel;
    kx5::SetAllocationFailureCountdown(0);
    EXPECT_EQ(KXGdipCreateSolidFill(0xFF112233, &out), OutOfMemory);
    kx5::SetAllocationFailureCountdown(-1);
    EXPECT_EQ(out, nullptr);
    // The defaults need no allocation.
    kx5::SetAllocationFailureCountdown(0);
    // With the countdown at 0 the first allocation would be refused, so Ok shows that none was
    // attempted.
    EXPECT_EQ(KXGdipCreateSolidFill(0xFFFFFFFF, &out), Ok);
    kx5::SetAllocationFailureCountdown(-1);
    EXPECT_EQ(Solid(out), kx5::DefaultWhiteBrush());
    GpBrush* clone = reinterpret_cast<GpBrush*>(kSentinel);
    kx5::SetAllocationFailureCountdown(0);
    // Cloning a default does allocate, because the copy is private, so the same countdown makes it
    // fail.
    EXPECT_EQ(KXGdipCloneBrush(AsBrush(out), &clone), OutOfMemory);
    kx5::SetAllocationFailureCountdown(-1);
    EXPECT_EQ(clone, nullptr);
}

TEST(Lifecycle, StartsAreCountedAndTheLastShutdownTearsDown) {
    const int32_t before = kx5::StartCount();
    ASSERT_EQ(before, 0) << "another test left the library started";
    EXPECT_EQ(kx5::DefaultWhiteBrush(), nullptr);
    ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
    kx5::SolidBrush* white = kx5::DefaultWhiteBrush();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->color, 0xFFFFFFFFu);
    ASSERT_NE(kx5::DefaultBlackBrush(), nullptr);
    EXPECT_EQ(kx5::DefaultBlackBrush()->color, 0xFF000000u);
    uintptr_t token = 0;
    ASSERT_EQ(KXGdiplusStartup(&token, nullptr, nullptr), Ok);
    EXPECT_EQ(kx5::StartCount(), 2);
    KXGdiplusShutdown(token);
    // The second start kept the existing brush instead of building another, and the first of two
    // shutdowns only lowers the count from 2 to 1.
    EXPECT_EQ(kx5::DefaultWhiteBrush(), white);  // still usable
    // The same token serves for both shutdowns, though the first start was given nowhere to store
    // one: the count decides when teardown happens.
    KXGdiplusShutdown(token);
    EXPECT_EQ(kx5::StartCount(), 0);
    EXPECT_EQ(kx5::DefaultWhiteBrush(), nullptr);
    EXPECT_EQ(kx5::DefaultBlackBrush(), nullptr);
    // A shutdown without a start is ignored; the next start still builds everything.
    KXGdiplusShutdown(0);
    EXPECT_EQ(kx5::StartCount(), 0);
    ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
    EXPECT_EQ(kx5::StartCount(), 1);
    EXPECT_NE(kx5::DefaultBlackBrush(), nullptr);
    KXGdiplusShutdown(0);
}

TEST(Lifecycle, WithoutTheDefaultsOpaqueColoursGetPrivateBrushes) {
    ASSERT_EQ(kx5::StartCount(), 0);
    GpSolidFill* black = nullptr;
    ASSERT_EQ(KXGdipCreateSolidFill(0xFF000000, &black), Ok);
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(Solid(black)->color, 0xFF000000u);
    EXPECT_EQ(KXGdipDeleteBrush(AsBrush(black)), Ok);
    // A start whose brushes cannot be allocated still succeeds. The glyph cache is the last
    // allocation a start cannot do without, so the smallest allocation budget that starts the
    // library leaves none for the brushes; a start is Ok exactly from that budget on.
    long fails = 0, starts = 1L << 22;
    // Bisects with fails as a budget too small and starts as one that is enough; neither initial
    // bound is tried itself. The first budget is 2097152, and each round halves the gap of
    // 4194304, so after 22 rounds it is 1 and starts is the smallest budget that works.
    while (starts - fails > 1) {
        const long budget = fails + (starts - fails) / 2;
        kx5::SetAllocationFailureCountdown(budget);
        const GpStatus status = KXGdiplusStartup(nullptr, nullptr, nullptr);
        kx5::SetAllocationFailureCountdown(-1);
        if (status == Ok) {
            // Returns the count to zero, so the next round's start has to build everything again
            // rather than just raise the count.
            KXGdiplusShutdown(0);
            starts = budget;
        } else {
            EXPECT_EQ(status, OutOfMemory);
            // A failed start is not counted, so this branch needs no shutdown.
            EXPECT_EQ(kx5::StartCount(), 0);
            fails = budget;
        }
    }
    kx5::SetAllocationFailureCountdown(starts);
    EXPECT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
    kx5::SetAllocationFailureCountdown(-1);
    EXPECT_EQ(kx5::StartCount(), 1);
    EXPECT_EQ(kx5::DefaultWhiteBrush(), nullptr);
    KXGdiplusShutdown(0);
}

}  // namespace
