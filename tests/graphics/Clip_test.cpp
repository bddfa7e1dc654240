/*
 * Fills paths through a clip on a white bitmap and counts the changed pixels, to check where ink
 * may land, when a copied target reaches the surface and what a failed allocation leaves behind.
 * The tests combine a region into the context's clip, fill a square or force an error, then look
 * at the pixels and the context's fields. Allocation failures are armed by a countdown that must
 * go back to -1 before later code allocates.
 */
#include <gtest/gtest.h>

#include "brushes/SolidBrush.h"
#include "foundation/Memory.h"
#include "geometry/Path.h"
#include "graphics/Clip.h"
#include "graphics/FillPath.h"
#include "graphics/Graphics.h"
#include "graphics/GraphicsTestSupport.h"
#include "raster/RasterTestSupport.h"
#include "region/Region.h"
#include "surfaces/Bitmap.h"

namespace kx5 {
namespace {

constexpr ARGB kWhite = 0xFFFFFFFF, kInk = 0xFF3060C0;
constexpr Fixed I(int64_t v) { return Fixed(uint64_t(v) << 32); }

using Target = test::WhiteTarget;

// The caller must Delete the region. The last two values are a size, not a corner: (2, 2, 4, 4)
// covers pixels 2 to 5 each way.
Region* RectRegion(int x, int y, int w, int h) {
    Region* r = nullptr;
    EXPECT_EQ(Region::FromRect(FixedRect{I(x), I(y), I(w), I(h)}, &r), Ok);
    return r;
}

Path* Square(int x, int y, int size) {
    Path* p = Path::Create(FillModeAlternate);
    EXPECT_EQ(p->AddRectangle(I(x), I(y), I(size), I(size)), Ok);
    return p;
}

TEST(Clip, PiecesDrawnIntoACopyReachTheSurfaceOnlyThroughTheMerge) {
    // What a stroke does: one copy for all its pieces, merged once at the end.
    Target t(30, 10);
    Region* left = RectRegion(0, 0, 10, 10);
    ASSERT_EQ(CombineClip(t.g, *left, CombineModeReplace), Ok);
    t.g->target = New<Bitmap>(*t.g->surface);
    t.g->targetIsCopy = true;
    SolidBrush brush(kInk);
    Path* a = Square(0, 0, 10);
    Path* b = Square(15, 0, 10);
    ASSERT_EQ(FillPathOnGraphics(t.g, &brush, a), Ok);
    ASSERT_EQ(FillPathOnGraphics(t.g, &brush, b), Ok);
    EXPECT_TRUE(t.g->targetIsCopy);
    EXPECT_EQ(t.Inked(0, 0, 30, 10), 0);
    MergeCopyThroughClip(t.g);
    EXPECT_FALSE(t.g->targetIsCopy);
    EXPECT_EQ(t.g->target, t.g->surface);
    EXPECT_EQ(t.Inked(0, 0, 10, 10), 100);
    // The second square spans x 15 to 24, wholly beyond the clip's edge at 10, so the merge drops
    // it.
    EXPECT_EQ(t.Inked(10, 0, 30, 10), 0);
    Delete(a), Delete(b), Delete(left);
}

TEST(Clip, BeyondTheMaskTheOutsideFlagDecides) {
    Target t(40, 10);
    Region* hole = RectRegion(2, 2, 4, 4);  // the clip's mask is 7 x 7
    ASSERT_EQ(CombineClip(t.g, *hole, CombineModeExclude), Ok);
    ASSERT_NE(t.g->clip, nullptr);
    EXPECT_TRUE(t.g->clip->outside);
    SolidBrush brush(kInk);
    Path* all = Square(0, 0, 40);
    ASSERT_EQ(FillPathOnGraphics(t.g, &brush, all), Ok);
    EXPECT_EQ(t.Inked(0, 0, 40, 10), 400 - 16);
    EXPECT_EQ(t.Inked(2, 2, 6, 6), 0);
    EXPECT_FALSE(ClipIsEmpty(*t.g));
    Delete(all), Delete(hole);
}

TEST(Clip, FailuresKeepThePreviousClip) {
    Target t(20, 20);
    Region* square = RectRegion(0, 0, 8, 8);
    Region* other = RectRegion(4, 4, 12, 12);
    ASSERT_EQ(CombineClip(t.g, *square, CombineModeReplace), Ok);
    // Zero fails the next allocation and the ones after it: Save below runs out too without a new
    // countdown.
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(CombineClip(t.g, *other, CombineModeUnion), OutOfMemory);
    GraphicsState state = 0;
    EXPECT_EQ(t.g->Save(&state), OutOfMemory);  // the record, or its copy of the clip
    // One allocation now succeeds before the failure, so Save has to undo a half-made record;
    // savedStates stays null.
    SetAllocationFailureCountdown(1);
    EXPECT_EQ(t.g->Save(&state), OutOfMemory);
    SetAllocationFailureCountdown(-1);
    EXPECT_TRUE(t.g->clip->Equals(*square));
    EXPECT_EQ(t.g->savedStates, nullptr);
    // A context without clip that fails to make one stays without.
    Target fresh(4, 4);
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(CombineClip(fresh.g, *square, CombineModeIntersect), OutOfMemory);
    SetAllocationFailureCountdown(-1);
    EXPECT_EQ(fresh.g->clip, nullptr);
    Delete(square), Delete(other);
}

}  // namespace
}  // namespace kx5
