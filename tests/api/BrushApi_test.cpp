#include <gtest/gtest.h>

#include "api/Handles.h"
#include "brushes/SolidBrush.h"
#include "foundation/Memory.h"
#include "foundation/platform/PlatformTestSupport.h"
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

GpBrush* AsBrush(GpSolidFill* h) { return reinterpret_cast<GpBrush*>(h); }
// The brush behind a handle, whatever its type says.
kx5::SolidBrush* Solid(GpSolidFill* h) { return static_cast<kx5::SolidBrush*>(ToObject(AsBrush(h))); }
// What a handle was before handles were numbers: the address of the object.
GpSolidFill* AsAddress(kx5::SolidBrush* b) { return reinterpret_cast<GpSolidFill*>(b); }
GpSolidFill* const kSentinel = reinterpret_cast<GpSolidFill*>(uintptr_t(0x5a5a));
Fixed F(int v) { return kx5::FixedFromInt(v); }

// A grey 24-bit DIB section with a context on it; fills and lines land in its pixels.
struct Paper {
    static constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);
    kx5::test::Section section{24, 16, -8};
    GpGraphics* g = nullptr;
    Paper() {
        section.Fill(kGrey);
        EXPECT_EQ(KXGdipCreateFromHDC(section.dc, nullptr, &g), Ok);
    }
    ~Paper() { KXGdipDeleteGraphics(g); }
    // The colour a 4 x 4 square at column x gets from the brush.
    COLORREF Fill(GpBrush* brush, int x) {
        EXPECT_EQ(KXGdipFillRectangle(g, brush, F(x), 0, F(4), F(4)), Ok);
        return KXGetPixel(section.dc, x + 1, 1);
    }
    // The colour a one-pixel line along row y gets from the pen.
    COLORREF Line(GpPen* pen, int y) {
        EXPECT_EQ(KXGdipDrawLine(g, pen, 0, F(y), F(15), F(y)), Ok);
        return KXGetPixel(section.dc, 3, y);
    }
};

constexpr COLORREF kBlueRef = RGB(0x33, 0x66, 0xCC);

TEST_F(BrushApi, OpaqueBlackAndWhiteAreTheCallersOwnBrushes) {
    const ARGB colours[] = {0xFF000000, 0xFFFFFFFF};
    for (ARGB colour : colours) {
        const COLORREF ref = RGB(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF);
        GpSolidFill *a = nullptr, *b = nullptr;
        ASSERT_EQ(KXGdipCreateSolidFill(colour, &a), Ok);
        ASSERT_EQ(KXGdipCreateSolidFill(colour, &b), Ok);
        EXPECT_NE(a, b);
        EXPECT_FALSE(kx5::IsDefaultBrush(Solid(a)));
        EXPECT_FALSE(kx5::IsDefaultBrush(Solid(b)));
        Paper paper;
        EXPECT_EQ(paper.Fill(AsBrush(a), 0), ref);
        // The caller's to recolour: the next fill shows it, the other brush and the pens of
        // the colour keep theirs.
        EXPECT_EQ(KXGdipSetSolidFillColor(a, 0xFF3366CC), Ok);
        EXPECT_EQ(paper.Fill(AsBrush(a), 4), kBlueRef);
        EXPECT_EQ(paper.Fill(AsBrush(b), 8), ref);
        GpPen* pen = nullptr;
        ASSERT_EQ(KXGdipCreatePen1(colour, F(1), UnitPixel, &pen), Ok);
        EXPECT_EQ(paper.Line(pen, 6), ref);
        EXPECT_EQ(KXGdipDeletePen(pen), Ok);
        EXPECT_EQ(KXGdipDeleteBrush(AsBrush(a)), Ok);
        EXPECT_EQ(KXGdipDeleteBrush(AsBrush(b)), Ok);
    }
}

// Nothing hands the default brushes out, and the address of one passed in is no handle: it is
// refused, and the brush is neither freed nor recoloured.
TEST_F(BrushApi, ADefaultBrushPassedInSurvivesDeleteAndKeepsItsColour) {
    struct Case {
        ARGB colour;
        kx5::SolidBrush* (*shared)();
    } cases[] = {{0xFF000000, kx5::DefaultBlackBrush}, {0xFFFFFFFF, kx5::DefaultWhiteBrush}};
    for (const Case& c : cases) {
        GpSolidFill* shared = AsAddress(c.shared());
        EXPECT_EQ(KXGdipDeleteBrush(AsBrush(shared)), InvalidParameter);
        EXPECT_EQ(KXGdipSetSolidFillColor(shared, 0xFFFF0000), InvalidParameter);
        EXPECT_EQ(c.shared()->color, c.colour);
        GpBrush* clone = nullptr;
        EXPECT_EQ(KXGdipCloneBrush(AsBrush(shared), &clone), InvalidParameter);
        EXPECT_EQ(clone, nullptr);
        // Still the pens' brush, and still painting.
        GpPen* pen = nullptr;
        ASSERT_EQ(KXGdipCreatePen1(c.colour, F(1), UnitPixel, &pen), Ok);
        Paper paper;
        EXPECT_EQ(paper.Line(pen, 6),
                  RGB(c.colour >> 16 & 0xFF, c.colour >> 8 & 0xFF, c.colour & 0xFF));
        EXPECT_EQ(KXGdipDeletePen(pen), Ok);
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
    Solid(brush)->type = BrushTypeSolidColor;
    KXGdipDeleteBrush(AsBrush(brush));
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
    // Opaque black and white too: every colour makes a brush.
    for (ARGB colour : {0xFF112233u, 0xFF000000u, 0xFFFFFFFFu}) {
        GpSolidFill* out = kSentinel;
        kx5::SetAllocationFailureCountdown(0);
        EXPECT_EQ(KXGdipCreateSolidFill(colour, &out), OutOfMemory);
        kx5::SetAllocationFailureCountdown(-1);
        EXPECT_EQ(out, nullptr);
    }
    GpSolidFill* out = nullptr;
    ASSERT_EQ(KXGdipCreateSolidFill(0xFFFFFFFF, &out), Ok);
    GpBrush* clone = reinterpret_cast<GpBrush*>(kSentinel);
    kx5::SetAllocationFailureCountdown(0);
    EXPECT_EQ(KXGdipCloneBrush(AsBrush(out), &clone), OutOfMemory);
    kx5::SetAllocationFailureCountdown(-1);
    EXPECT_EQ(clone, nullptr);
    KXGdipDeleteBrush(AsBrush(out));
}

TEST(Lifecycle, StartsAreCountedAndTheLastShutdownTearsDown) {
    const int32_t before = kx5::StartCount();
    ASSERT_EQ(before, 0) << "another test left the library started";
    EXPECT_EQ(kx5::TheGlyphCache(), nullptr);
    // The default brushes are there before any start and outlive every shutdown.
    kx5::SolidBrush* white = kx5::DefaultWhiteBrush();
    kx5::SolidBrush* black = kx5::DefaultBlackBrush();
    ASSERT_NE(white, nullptr);
    ASSERT_NE(black, nullptr);
    ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
    EXPECT_NE(kx5::TheGlyphCache(), nullptr);
    EXPECT_EQ(kx5::DefaultWhiteBrush(), white);
    EXPECT_EQ(white->color, 0xFFFFFFFFu);
    EXPECT_EQ(kx5::DefaultBlackBrush(), black);
    EXPECT_EQ(black->color, 0xFF000000u);
    uintptr_t token = 0;
    ASSERT_EQ(KXGdiplusStartup(&token, nullptr, nullptr), Ok);
    EXPECT_EQ(kx5::StartCount(), 2);
    KXGdiplusShutdown(token);
    EXPECT_NE(kx5::TheGlyphCache(), nullptr);  // still usable
    KXGdiplusShutdown(token);
    EXPECT_EQ(kx5::StartCount(), 0);
    EXPECT_EQ(kx5::TheGlyphCache(), nullptr);
    EXPECT_EQ(kx5::DefaultWhiteBrush(), white);
    EXPECT_EQ(kx5::DefaultBlackBrush(), black);
    EXPECT_EQ(black->color, 0xFF000000u);
    // A shutdown without a start is ignored; the next start still builds everything.
    KXGdiplusShutdown(0);
    EXPECT_EQ(kx5::StartCount(), 0);
    ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
    EXPECT_EQ(kx5::StartCount(), 1);
    EXPECT_NE(kx5::TheGlyphCache(), nullptr);
    KXGdiplusShutdown(0);
}

// Brushes and pens are the caller's until deleted, also across a shutdown and a new start; a
// pen by opaque black or white holds a default brush, which no shutdown frees (the sanitizer
// run of this test finds any use after free).
TEST(Lifecycle, BrushesAndPensKeptAcrossARestartStillDraw) {
    ASSERT_EQ(kx5::StartCount(), 0);
    ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
    GpSolidFill *black = nullptr, *white = nullptr;
    GpPen *blackPen = nullptr, *whitePen = nullptr;
    ASSERT_EQ(KXGdipCreateSolidFill(0xFF000000, &black), Ok);
    ASSERT_EQ(KXGdipCreateSolidFill(0xFFFFFFFF, &white), Ok);
    ASSERT_EQ(KXGdipCreatePen1(0xFF000000, F(1), UnitPixel, &blackPen), Ok);
    ASSERT_EQ(KXGdipCreatePen1(0xFFFFFFFF, F(1), UnitPixel, &whitePen), Ok);
    {
        // Drawn once before, so that the default brushes hold their cache rows.
        Paper paper;
        EXPECT_EQ(paper.Line(blackPen, 5), RGB(0, 0, 0));
        EXPECT_EQ(paper.Line(whitePen, 6), RGB(255, 255, 255));
    }
    KXGdiplusShutdown(0);
    ASSERT_EQ(kx5::StartCount(), 0);
    ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
    {
        Paper paper;
        EXPECT_EQ(paper.Fill(AsBrush(black), 0), RGB(0, 0, 0));
        EXPECT_EQ(paper.Fill(AsBrush(white), 4), RGB(255, 255, 255));
        EXPECT_EQ(KXGdipSetSolidFillColor(black, 0xFF3366CC), Ok);
        EXPECT_EQ(paper.Fill(AsBrush(black), 8), kBlueRef);
        EXPECT_EQ(paper.Line(blackPen, 5), RGB(0, 0, 0));
        EXPECT_EQ(paper.Line(whitePen, 6), RGB(255, 255, 255));
        // A black pen deleted leaves the default brush for the next one.
        EXPECT_EQ(KXGdipDeletePen(blackPen), Ok);
        ASSERT_EQ(KXGdipCreatePen1(0xFF000000, F(1), UnitPixel, &blackPen), Ok);
        EXPECT_EQ(paper.Line(blackPen, 7), RGB(0, 0, 0));
        EXPECT_EQ(kx5::DefaultBlackBrush()->color, 0xFF000000u);
    }
    EXPECT_EQ(KXGdipDeletePen(blackPen), Ok);
    EXPECT_EQ(KXGdipDeletePen(whitePen), Ok);
    EXPECT_EQ(KXGdipDeleteBrush(AsBrush(black)), Ok);
    EXPECT_EQ(KXGdipDeleteBrush(AsBrush(white)), Ok);
    KXGdiplusShutdown(0);
}

TEST(Lifecycle, AFailedStartLeavesNothingAndTheDefaultsNeedNoAllocation) {
    ASSERT_EQ(kx5::StartCount(), 0);
    // The glyph cache is the last allocation a start cannot do without: a start is Ok exactly
    // from the smallest budget that has room for it on, and fails cleanly below it.
    long fails = 0, starts = 1L << 22;
    while (starts - fails > 1) {
        const long budget = fails + (starts - fails) / 2;
        kx5::SetAllocationFailureCountdown(budget);
        const GpStatus status = KXGdiplusStartup(nullptr, nullptr, nullptr);
        kx5::SetAllocationFailureCountdown(-1);
        if (status == Ok) {
            KXGdiplusShutdown(0);
            starts = budget;
        } else {
            EXPECT_EQ(status, OutOfMemory);
            EXPECT_EQ(kx5::StartCount(), 0);
            EXPECT_EQ(kx5::TheGlyphCache(), nullptr);
            fails = budget;
        }
    }
    kx5::SetAllocationFailureCountdown(starts);
    EXPECT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
    kx5::SetAllocationFailureCountdown(-1);
    EXPECT_EQ(kx5::StartCount(), 1);
    // A pen by opaque black or white costs the pen record alone; another colour its brush too.
    struct Case {
        ARGB colour;
        GpStatus status;
    } cases[] = {{0xFF000000, Ok}, {0xFFFFFFFF, Ok}, {0xFF000001, OutOfMemory}};
    for (const Case& c : cases) {
        GpPen* pen = nullptr;
        kx5::SetAllocationFailureCountdown(1);
        EXPECT_EQ(KXGdipCreatePen1(c.colour, F(1), UnitPixel, &pen), c.status) << c.colour;
        kx5::SetAllocationFailureCountdown(-1);
        if (pen) KXGdipDeletePen(pen);
    }
    KXGdiplusShutdown(0);
}

}  // namespace
