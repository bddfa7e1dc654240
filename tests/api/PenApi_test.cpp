/*
 * Checks the pen exports by calling them through the handle and then reading the fields of the pen
 * object behind it. The fixture starts the library around each test, because pens of opaque black
 * and opaque white borrow brushes that the library holds, while other pens own theirs. Much of
 * what is checked follows from that: who frees a brush, and what a pen keeps when a call is
 * refused or runs out of memory. Tests that make allocations fail switch this off again before
 * going on, since the setting outlasts the call.
 */
#include <gtest/gtest.h>

#include "api/Handles.h"
#include "brushes/SolidBrush.h"
#include "foundation/Memory.h"
#include "graphics/Lifecycle.h"
#include "kx5gdip.h"
#include "raster/Pen.h"

namespace {

// Takes whole units; fractions are written by dividing the result, as in F(3) / 4 for 0.75.
constexpr Fixed F(int v) { return Fixed(v) * KX5_FIXED_ONE; }
kx5::Pen* Object(GpPen* pen) { return ToObject(pen); }
// A non-null value that points to no pen and is never followed. Output handles start with it so
// that a null found afterwards must have been written by the call.
GpPen* const kSentinel = reinterpret_cast<GpPen*>(uintptr_t(0x5a5a));

// Every test runs with the library started once more, so the default brushes exist.
class PenApi : public ::testing::Test {
  protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs without
    // the library.
    void SetUp() override { ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok); }
    void TearDown() override { KXGdiplusShutdown(0); }
};

// Copies the pattern so that its length and entries are compared together. A solid pen has a null
// array and a count of 0, which gives an empty vector.
std::vector<Fixed> Dashes(GpPen* pen) {
    const kx5::Pen* p = Object(pen);
    return std::vector<Fixed>(p->dashArray, p->dashArray + p->dashCount);
}

TEST_F(PenApi, NewPenDefaults) {
    GpPen* pen = nullptr;
    ASSERT_EQ(KXGdipCreatePen1(0xFF123456, F(3), UnitInch, &pen), Ok);
    const kx5::Pen& p = *Object(pen);
    // The width is stored in the unit given and not converted: 3 inches stays 3.
    EXPECT_EQ(p.width, F(3));
    EXPECT_EQ(p.dashStyle, DashStyleSolid);
    EXPECT_EQ(p.dashCount, 0);
    EXPECT_EQ(p.dashArray, nullptr);
    EXPECT_EQ(p.compoundCount, 0);
    EXPECT_EQ(p.startCap, LineCapFlat);
    EXPECT_EQ(p.endCap, LineCapFlat);
    EXPECT_EQ(p.dashCap, DashCapFlat);
    EXPECT_EQ(p.lineJoin, LineJoinMiter);
    EXPECT_EQ(p.miterLimit, F(10));
    EXPECT_EQ(p.brushType, BrushTypeSolidColor);
    // The cast relies on the brush type checked just before; a pen made from a colour holds a
    // solid brush.
    EXPECT_EQ(static_cast<kx5::SolidBrush*>(p.brush)->color, 0xFF123456u);
    EXPECT_EQ(KXGdipDeletePen(pen), Ok);
}

TEST_F(PenApi, BlackAndWhitePensShareTheDefaultBrushes) {
    struct Case {
        ARGB colour;
        kx5::SolidBrush* (*shared)();
    } cases[] = {{0xFF000000, kx5::DefaultBlackBrush}, {0xFFFFFFFF, kx5::DefaultWhiteBrush}};
    // The cases hold functions, not brushes, so each check asks the library afresh for the brush
    // it holds at that moment.
    for (const Case& c : cases) {
        GpPen* pen = nullptr;
        ASSERT_EQ(KXGdipCreatePen1(c.colour, F(1), UnitPixel, &pen), Ok);
        // Compares addresses: the pen must hold the library's brush itself, not another of the
        // same colour.
        EXPECT_EQ(Object(pen)->brush, c.shared());
        // Switching to the same colour again, then deleting, leaves the shared brush alive.
        ASSERT_EQ(KXGdipSetPenColor(pen, c.colour), Ok);
        EXPECT_EQ(Object(pen)->brush, c.shared());
        ASSERT_EQ(KXGdipDeletePen(pen), Ok);
        // Reads the shared brush after the pen is gone. Had the pen destroyed it like a brush of
        // its own, this would be a read of freed memory.
        EXPECT_EQ(c.shared()->color, c.colour);
        // A solid fill of the colour is the caller's own brush, not the pens' one.
        GpSolidFill* fill = nullptr;
        ASSERT_EQ(KXGdipCreateSolidFill(c.colour, &fill), Ok);
        // Callers delete their own fills, as the next line does, and that must not take away the
        // brush that pens share.
        EXPECT_NE(ToObject(fill), c.shared());
        KXGdipDeleteBrush(reinterpret_cast<GpBrush*>(fill));
    }
}

TEST_F(PenApi, BrushPensOwnAClone) {
    GpSolidFill* fill = nullptr;
    ASSERT_EQ(KXGdipCreateSolidFill(0xFF00FF00, &fill), Ok);
    GpBrush* brush = reinterpret_cast<GpBrush*>(fill);
    GpPen* pen = nullptr;
    ASSERT_EQ(KXGdipCreatePen2(brush, F(2), UnitPixel, &pen), Ok);
    // Compared before the caller's brush is deleted, while both objects exist and their addresses
    // must differ.
    EXPECT_NE(Object(pen)->brush, ToObject(brush));
    KXGdipDeleteBrush(brush);  // the caller's brush may go at once
    // The colour can still be read because the clone carries its own copy of it.
    EXPECT_EQ(static_cast<kx5::SolidBrush*>(Object(pen)->brush)->color, 0xFF00FF00u);
    // A brush of opaque black is cloned too, and the clone is the pen's to destroy.
    GpSolidFill* black = nullptr;
    ASSERT_EQ(KXGdipCreateSolidFill(0xFF000000, &black), Ok);
    ASSERT_EQ(KXGdipSetPenBrushFill(pen, reinterpret_cast<GpBrush*>(black)), Ok);
    // Opaque black given as a colour leads to the shared brush, but given as a brush it does not:
    // this path clones without looking at the colour.
    EXPECT_NE(Object(pen)->brush, kx5::DefaultBlackBrush());
    EXPECT_NE(Object(pen)->brush, ToObject(black));
    KXGdipDeleteBrush(reinterpret_cast<GpBrush*>(black));
    EXPECT_EQ(Object(pen)->brushType, BrushTypeSolidColor);
    // From a private brush back to a default one, and the old brush freed (checked by the
    // leak run).
    ASSERT_EQ(KXGdipSetPenColor(pen, 0xFFFFFFFF), Ok);
    // The pen goes from owning its brush to borrowing one, so deleting it next must leave this
    // brush alone.
    EXPECT_EQ(Object(pen)->brush, kx5::DefaultWhiteBrush());
    EXPECT_EQ(KXGdipDeletePen(pen), Ok);
}

TEST_F(PenApi, ClonePenIsNotSupported) {
    GpPen* pen = nullptr;
    ASSERT_EQ(KXGdipCreatePen1(0xFF000000, F(1), UnitPixel, &pen), Ok);
    GpPen* clone = kSentinel;
    // A valid pen is refused too, and the output handle is set to null rather than left as it was.
    EXPECT_EQ(KXGdipClonePen(pen, &clone), OutOfMemory);
    EXPECT_EQ(clone, nullptr);
    // Null arguments are told apart from the general refusal: they give InvalidParameter, not
    // OutOfMemory.
    EXPECT_EQ(KXGdipClonePen(nullptr, &clone), InvalidParameter);
    EXPECT_EQ(KXGdipClonePen(pen, nullptr), InvalidParameter);
    KXGdipDeletePen(pen);
}

TEST_F(PenApi, NamedDashStylesAndTheOffset) {
    GpPen* pen = nullptr;
    ASSERT_EQ(KXGdipCreatePen1(0xFF000000, F(1), UnitPixel, &pen), Ok);
    const Fixed one = F(1), three = F(3);
    struct Case {
        GpDashStyle style;
        std::vector<Fixed> entries;
    } cases[] = {
        {DashStyleDash, {three, one}},
        {DashStyleDot, {one, one}},
        {DashStyleDashDot, {three, one, one, one}},
        {DashStyleDashDotDot, {three, one, one, one, one, one}},
        {DashStyleSolid, {}},
    };
    // One pen goes through the styles in turn, so each pattern must fully replace the last, also
    // when it is shorter. Solid comes last and must drop the array, which the check after the loop
    // relies on.
    for (const Case& c : cases) {
        ASSERT_EQ(KXGdipSetPenDashStyle(pen, c.style), Ok);
        EXPECT_EQ(Object(pen)->dashStyle, c.style);
        EXPECT_EQ(Dashes(pen), c.entries) << c.style;
    }
    EXPECT_EQ(Object(pen)->dashArray, nullptr);
    // The offset counts when Dash or Dot is set after it, and only then.
    ASSERT_EQ(KXGdipSetPenDashOffset(pen, F(2)), Ok);
    ASSERT_EQ(KXGdipSetPenDashStyle(pen, DashStyleDash), Ok);
    // The offset is added to the first entry: 3 + 2 = 5, with the gap still 1.
    EXPECT_EQ(Dashes(pen), (std::vector<Fixed>{F(5), one}));
    ASSERT_EQ(KXGdipSetPenDashOffset(pen, 0), Ok);
    // Changing the offset does not rebuild a pattern already set, so the 5 stays although the
    // offset is now 0.
    EXPECT_EQ(Dashes(pen), (std::vector<Fixed>{F(5), one}));
    ASSERT_EQ(KXGdipSetPenDashStyle(pen, DashStyleDashDot), Ok);
    // Set while DashDot is in force, this is merely remembered until Dot is chosen.
    ASSERT_EQ(KXGdipSetPenDashOffset(pen, F(4)), Ok);
    ASSERT_EQ(KXGdipSetPenDashStyle(pen, DashStyleDot), Ok);
    // Dot starts with 1, and 1 + 4 = 5. The entries equal those of Dash with offset 2 above, so
    // the style has to be checked to tell the two apart.
    EXPECT_EQ(Dashes(pen), (std::vector<Fixed>{F(5), one}));
    // Custom and unknown styles change nothing.
    for (GpDashStyle style : {5, 7, -1}) {
        // An ignored style still reports Ok, so a caller cannot tell from the status that nothing
        // changed.
        EXPECT_EQ(KXGdipSetPenDashStyle(pen, style), Ok);
        EXPECT_EQ(Object(pen)->dashStyle, DashStyleDot);
        EXPECT_EQ(Dashes(pen), (std::vector<Fixed>{F(5), one}));
    }
    KXGdipDeletePen(pen);
}

TEST_F(PenApi, DashAndCompoundArrays) {
    GpPen* pen = nullptr;
    ASSERT_EQ(KXGdipCreatePen1(0xFF000000, F(1), UnitPixel, &pen), Ok);
    // Three real entries, so that a count of 3 is refused for being odd and not for reaching past
    // the array.
    const Fixed entries[3] = {F(4), F(2), F(9)};
    ASSERT_EQ(KXGdipSetPenDashArray(pen, entries, 2), Ok);
    // Giving an array switches the style to custom without a call to set the style.
    EXPECT_EQ(Object(pen)->dashStyle, DashStyleCustom);
    EXPECT_EQ(Dashes(pen), (std::vector<Fixed>{F(4), F(2)}));
    // Odd counts and null arrays: refused, the pattern kept. Negative counts cannot be had,
    // odd or even.
    EXPECT_EQ(KXGdipSetPenDashArray(pen, entries, 3), InvalidParameter);
    EXPECT_EQ(KXGdipSetPenDashArray(pen, nullptr, 2), InvalidParameter);
    // -1 is odd as well, yet gives OutOfMemory where 3 gives InvalidParameter: the sign decides
    // before the oddness does.
    EXPECT_EQ(KXGdipSetPenDashArray(pen, entries, -1), OutOfMemory);
    EXPECT_EQ(KXGdipSetPenDashArray(pen, entries, -2), OutOfMemory);
    EXPECT_EQ(Dashes(pen), (std::vector<Fixed>{F(4), F(2)}));
    // Entries are not checked: zeros and negatives are kept as given.
    const Fixed odd[2] = {0, -F(1)};
    ASSERT_EQ(KXGdipSetPenDashArray(pen, odd, 2), Ok);
    EXPECT_EQ(Dashes(pen), (std::vector<Fixed>{0, -F(1)}));
    // An allocation failure leaves the pen as it was.
    kx5::SetAllocationFailureCountdown(0);
    // Both setters need memory for the new pattern and must get it before they let go of the old
    // one or change the style.
    EXPECT_EQ(KXGdipSetPenDashArray(pen, entries, 2), OutOfMemory);
    EXPECT_EQ(KXGdipSetPenDashStyle(pen, DashStyleDash), OutOfMemory);
    // Switched off before the checks, because Dashes builds vectors and later calls need memory.
    kx5::SetAllocationFailureCountdown(-1);
    EXPECT_EQ(Dashes(pen), (std::vector<Fixed>{0, -F(1)}));
    EXPECT_EQ(Object(pen)->dashStyle, DashStyleCustom);

    const Fixed stripes[4] = {0, F(1) / 4, F(3) / 4, F(1)};
    // The compound array follows the same rules as the dash array, an even count and no null, but
    // is stored apart and leaves the dash style alone.
    ASSERT_EQ(KXGdipSetPenCompoundArray(pen, stripes, 4), Ok);
    EXPECT_EQ(Object(pen)->compoundCount, 4);
    EXPECT_EQ(Object(pen)->compoundArray[1], F(1) / 4);
    EXPECT_EQ(Object(pen)->dashStyle, DashStyleCustom);
    EXPECT_EQ(KXGdipSetPenCompoundArray(pen, stripes, 3), InvalidParameter);
    EXPECT_EQ(KXGdipSetPenCompoundArray(pen, nullptr, 4), InvalidParameter);
    // Neither refused call cleared the four stripes already stored.
    EXPECT_EQ(Object(pen)->compoundCount, 4);
    // An empty custom pattern is a solid line.
    ASSERT_EQ(KXGdipSetPenDashArray(pen, entries, 0), Ok);
    EXPECT_EQ(Object(pen)->dashCount, 0);
    KXGdipDeletePen(pen);
}

TEST_F(PenApi, SettersStoreWhatTheyAreGiven) {
    GpPen* pen = nullptr;
    ASSERT_EQ(KXGdipCreatePen1(0xFF000000, F(1), UnitPixel, &pen), Ok);
    // Setters change the pen in place, so one reference taken here sees each change.
    const kx5::Pen& p = *Object(pen);
    // A negative width is stored with its sign, neither refused nor made positive.
    ASSERT_EQ(KXGdipSetPenWidth(pen, -F(3)), Ok);
    EXPECT_EQ(p.width, -F(3));
    ASSERT_EQ(KXGdipSetPenLineCap197819(pen, LineCapSquare, LineCapArrowAnchor, DashCapRound), Ok);
    // Three different values in one call, so that caps stored in the wrong field would show.
    EXPECT_EQ(p.startCap, LineCapSquare);
    EXPECT_EQ(p.endCap, LineCapArrowAnchor);
    EXPECT_EQ(p.dashCap, DashCapRound);
    // Matches none of the caps used here and is stored all the same: the setter does not check its
    // range.
    ASSERT_EQ(KXGdipSetPenStartCap(pen, 0x99), Ok);
    ASSERT_EQ(KXGdipSetPenEndCap(pen, LineCapRound), Ok);
    ASSERT_EQ(KXGdipSetPenDashCap197819(pen, DashCapTriangle), Ok);
    ASSERT_EQ(KXGdipSetPenLineJoin(pen, LineJoinMiterClipped), Ok);
    ASSERT_EQ(KXGdipSetPenMiterLimit(pen, F(3) / 2), Ok);
    // Read after all the single setters have run, so one that overwrote another's field would be
    // caught too.
    EXPECT_EQ(p.startCap, 0x99);
    EXPECT_EQ(p.endCap, LineCapRound);
    EXPECT_EQ(p.dashCap, DashCapTriangle);
    EXPECT_EQ(p.lineJoin, LineJoinMiterClipped);
    EXPECT_EQ(p.miterLimit, F(3) / 2);
    // The alignment is accepted and changes nothing.
    const kx5::Pen* before = &p;
    ASSERT_EQ(KXGdipSetPenMode(pen, PenAlignmentInset), Ok);
    EXPECT_EQ(Object(pen), before);
    EXPECT_EQ(p.width, -F(3));
    KXGdipDeletePen(pen);
}

TEST_F(PenApi, NullArgumentsAndFailedCreation) {
    GpPen* pen = kSentinel;
    EXPECT_EQ(KXGdipCreatePen1(0xFF000000, F(1), UnitPixel, nullptr), InvalidParameter);
    EXPECT_EQ(KXGdipCreatePen2(nullptr, F(1), UnitPixel, &pen), InvalidParameter);
    EXPECT_EQ(KXGdipDeletePen(nullptr), InvalidParameter);
    // The setters below get a null pen with harmless other arguments, so the null pen is the
    // reason for the status.
    EXPECT_EQ(KXGdipSetPenWidth(nullptr, 0), InvalidParameter);
    EXPECT_EQ(KXGdipSetPenLineCap197819(nullptr, 0, 0, 0), InvalidParameter);
    EXPECT_EQ(KXGdipSetPenStartCap(nullptr, 0), InvalidParameter);
    EXPECT_EQ(KXGdipSetPenEndCap(nullptr, 0), InvalidParameter);
    EXPECT_EQ(KXGdipSetPenDashCap197819(nullptr, 0), InvalidParameter);
    EXPECT_EQ(KXGdipSetPenLineJoin(nullptr, 0), InvalidParameter);
    EXPECT_EQ(KXGdipSetPenMiterLimit(nullptr, 0), InvalidParameter);
    EXPECT_EQ(KXGdipSetPenMode(nullptr, 0), InvalidParameter);
    EXPECT_EQ(KXGdipSetPenColor(nullptr, 0), InvalidParameter);
    EXPECT_EQ(KXGdipSetPenDashStyle(nullptr, 1), InvalidParameter);
    EXPECT_EQ(KXGdipSetPenDashOffset(nullptr, 0), InvalidParameter);
    const Fixed two[2] = {F(1), F(1)};
    // The array is valid and its count even, which leaves the null pen as the one thing to refuse.
    EXPECT_EQ(KXGdipSetPenDashArray(nullptr, two, 2), InvalidParameter);
    EXPECT_EQ(KXGdipSetPenCompoundArray(nullptr, two, 2), InvalidParameter);
    // Neither opaque black nor opaque white, so this pen owns its brush and the checks below cover
    // a private one.
    ASSERT_EQ(KXGdipCreatePen1(0xFF102030, F(1), UnitPixel, &pen), Ok);
    EXPECT_EQ(KXGdipSetPenBrushFill(pen, nullptr), InvalidParameter);
    EXPECT_EQ(KXGdipSetPenBrushFill(nullptr, nullptr), InvalidParameter);
    // Allocation failures: null written, or the pen left as it was.
    for (long countdown : {0L, 1L}) {
        GpPen* failed = kSentinel;
        kx5::SetAllocationFailureCountdown(countdown);
        // A countdown of 0 fails the first allocation; 1 lets one through and fails the second.
        // This colour has no shared brush, so creation needs at least two allocations and must
        // clear the handle at either point.
        EXPECT_EQ(KXGdipCreatePen1(0xFF102030, F(1), UnitPixel, &failed), OutOfMemory);
        kx5::SetAllocationFailureCountdown(-1);
        EXPECT_EQ(failed, nullptr) << countdown;
    }
    // Remembered so that the failed setters below can be shown to have kept the very same brush,
    // not an equal one.
    kx5::Brush* brush = Object(pen)->brush;
    GpSolidFill* fill = nullptr;
    // Made before allocations start to fail, as the two calls that clone it need a valid brush.
    ASSERT_EQ(KXGdipCreateSolidFill(0xFF102030, &fill), Ok);
    kx5::SetAllocationFailureCountdown(0);
    EXPECT_EQ(KXGdipSetPenColor(pen, 0xFF445566), OutOfMemory);
    EXPECT_EQ(KXGdipSetPenBrushFill(pen, reinterpret_cast<GpBrush*>(fill)), OutOfMemory);
    GpPen* failed = kSentinel;
    EXPECT_EQ(KXGdipCreatePen2(reinterpret_cast<GpBrush*>(fill), F(1), UnitPixel, &failed),
              OutOfMemory);
    kx5::SetAllocationFailureCountdown(-1);
    KXGdipDeleteBrush(reinterpret_cast<GpBrush*>(fill));
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(Object(pen)->brush, brush);
    // Opaque black needs no allocation beyond the pen while the default exists.
    kx5::SetAllocationFailureCountdown(1);
    // One allocation would still succeed and a second would fail, so Ok shows that changing to the
    // shared brush takes one at most.
    EXPECT_EQ(KXGdipSetPenColor(pen, 0xFF000000), Ok);
    kx5::SetAllocationFailureCountdown(-1);
    KXGdipDeletePen(pen);
}

}  // namespace
