/*
 * Tests regions as sets of pixels: they are built from rectangles, ellipses, the whole plane or
 * nothing, changed in place by Combine, Translate or Transform, and read back through Contains,
 * Equals or their fields. A region here is infinite, empty or masked; a masked one keeps its
 * pixels in a one-bit mask, and its outside flag answers for what lies beyond. The helpers return
 * regions that the caller owns and must pass to Delete. The closing test combines twin random
 * regions by two methods and compares the results down to the mask bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "foundation/Memory.h"
#include "geometry/Curves.h"
#include "geometry/Matrix.h"
#include "geometry/Path.h"
#include "region/MaskBits.h"
#include "region/Region.h"
#include "surfaces/Bitmap.h"

namespace kx5 {
namespace {

constexpr Fixed I(int64_t v) { return Fixed(uint64_t(v) << 32); }

// A failure is reported but not stopped here, and the null pointer would go back to the caller.
Region* RectRegion(int64_t x, int64_t y, int64_t w, int64_t h) {
    Region* r = nullptr;
    EXPECT_EQ(Region::FromRect(FixedRect{I(x), I(y), I(w), I(h)}, &r), Ok);
    return r;
}

Region* EllipseRegion(int x, int y, int w, int h) {
    Path path(FillModeAlternate);
    EXPECT_EQ(AddEllipse(path, I(x), I(y), I(w), I(h)), Ok);
    Region* r = nullptr;
    EXPECT_EQ(Region::FromPath(path, &r), Ok);
    return r;
}

// A default-constructed region is the whole plane, not an empty one.
Region* Infinite() { return New<Region>(); }

Region* Empty() {
    Region* r = New<Region>();
    r->SetEmpty();
    return r;
}

// The truth table the tests trust, written per pixel: a is the region being changed, b the
// operand. Modes 0 to 5 are replace, intersect, union, xor, exclude and complement; exclude keeps
// a without b, complement keeps b without a.
bool Apply(CombineMode mode, bool a, bool b) {
    switch (mode) {
        case 0: return b;
        case 1: return a && b;
        case 2: return a || b;
        case 3: return a != b;
        case 4: return a && !b;
        default: return b && !a;
    }
}

// Membership of every pixel of a window reaching past both masks, and the box of the members
// inside it.
struct Snapshot {
    std::vector<bool> in;
    // These starting values make the first member set all four sides. With no member, x1 and y1
    // stay at -1.
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
};
// Must stay larger than the far edge of each shape in the first test, the largest being 131, so
// that pixels past the masks are sampled as well.
constexpr int32_t kWindow = 160;

Snapshot Take(const Region& r) {
    Snapshot s;
    for (int32_t y = -2; y < kWindow; ++y) {
        for (int32_t x = -2; x < kWindow; ++x) {
            const bool in = r.Contains(x, y);
            s.in.push_back(in);
            // Pixels at -1 and -2 are recorded as members but kept out of the box, because an
            // infinite or outside part reaches there while a mask starts at 0.
            if (in && x >= 0 && y >= 0) {
                s.x0 = std::min(s.x0, x), s.y0 = std::min(s.y0, y);
                s.x1 = std::max(s.x1, x), s.y1 = std::max(s.y1, y);
            }
        }
    }
    return s;
}

using Maker = std::function<Region*()>;

TEST(Region, EveryModeGivesTheSetOperationOfTheTwoRegionsPixels) {
    // Masks of different widths (not multiples of 8 or 64), shapes touching the mask edges,
    // infinite sides and a region with its outside flag set (the plane minus a rectangle).
    const std::vector<std::pair<const char*, Maker>> shapes = {
        {"rect", [] { return RectRegion(3, 5, 61, 40); }},
        {"wide", [] { return RectRegion(0, 0, 131, 9); }},
        {"ellipse", [] { return EllipseRegion(20, 10, 97, 77); }},
        {"small ellipse", [] { return EllipseRegion(50, 60, 9, 13); }},
        {"infinite", [] { return Infinite(); }},
        {"not a rect",
         [] {
             Region* r = Infinite();
             Region* hole = RectRegion(30, 30, 45, 20);
             // Taking a rectangle out of the plane cannot be held as a plain mask, so the result
             // is a mask with a hole and the outside flag set.
             EXPECT_EQ(r->Combine(*hole, CombineModeExclude), Ok);
             Delete(hole);
             return r;
         }},
    };
    for (const auto& a : shapes) {
        for (const auto& b : shapes) {
            for (CombineMode mode = 0; mode <= 5; ++mode) {
                Region* r = a.second();
                Region* o = b.second();
                // Both snapshots are taken before Combine, which overwrites r.
                const Snapshot sa = Take(*r), sb = Take(*o);
                ASSERT_EQ(r->Combine(*o, mode), Ok);
                const Snapshot got = Take(*r);
                const auto where = ::testing::Message()
                                   << a.first << " mode " << mode << " " << b.first;
                bool any = false;
                for (size_t i = 0; i < got.in.size(); ++i) {
                    // Pixels are stored row by row from (-2, -2), 162 to a row, so index 164 is x
                    // = 164 % 162 - 2 = 0 and y = 1 - 2 = -1.
                    ASSERT_EQ(got.in[i], Apply(mode, sa.in[i], sb.in[i]))
                        << where << " at " << int(i % (kWindow + 2)) - 2 << ","
                        << int(i / (kWindow + 2)) - 2;
                    any = any || got.in[i];
                }
                // A result without pixels must switch to the empty state and not stay behind as a
                // mask of zeros.
                if (!any) {
                    EXPECT_TRUE(r->empty) << where;
                } else if (r->IsMasked() && !r->outside) {
                    // The stored bounds are the box of the members.
                    EXPECT_EQ(r->bounds.x, I(got.x0)) << where;
                    EXPECT_EQ(r->bounds.y, I(got.y0)) << where;
                    // Both ends are members, hence the plus one: the rectangle at 3 with width 61
                    // has members from 3 to 63, and 63 - 3 + 1 = 61.
                    EXPECT_EQ(r->bounds.width, I(got.x1 - got.x0 + 1)) << where;
                    EXPECT_EQ(r->bounds.height, I(got.y1 - got.y0 + 1)) << where;
                }
                Delete(r);
                Delete(o);
            }
        }
    }
}

TEST(Region, WholePlanesAndNothingFollowTheStateTable) {
    // Per mode 0..5: I = infinite, E = empty.
    const struct {
        // true stands for an infinite region and false for an empty one. The string is indexed by
        // mode: for an infinite r and an empty o, "EEIIIE" says that replace and intersect give
        // nothing, union, xor and exclude keep the plane, and complement gives nothing.
        bool r, o;
        const char* result;
    } table[] = {{true, true, "IIIEEE"}, {true, false, "EEIIIE"}, {false, true, "IEIIEI"},
                 {false, false, "EEEEEE"}};
    for (const auto& row : table) {
        for (CombineMode mode = 0; mode <= 5; ++mode) {
            Region* r = row.r ? Infinite() : Empty();
            Region* o = row.o ? Infinite() : Empty();
            const FixedRect before = r->bounds;
            ASSERT_EQ(r->Combine(*o, mode), Ok);
            EXPECT_EQ(r->infinite, row.result[mode] == 'I') << row.r << row.o << mode;
            EXPECT_EQ(r->empty, row.result[mode] == 'E') << row.r << row.o << mode;
            EXPECT_EQ(r->bounds.x, before.x);  // the bounds are left as they were
            Delete(r);
            Delete(o);
        }
    }
}

TEST(Region, AMaskSetEverywhereWithItsOutsideSetIsTheWholePlane) {
    Region* r = Infinite();
    Region* hole = RectRegion(10, 10, 20, 20);
    ASSERT_EQ(r->Combine(*hole, CombineModeExclude), Ok);
    EXPECT_TRUE(r->IsMasked());
    EXPECT_TRUE(r->outside);
    EXPECT_FALSE(r->Contains(15, 15));
    // (500, 500) lies far beyond the mask, so the outside flag answers.
    EXPECT_TRUE(r->Contains(500, 500));
    // Putting the hole back sets the last clear bits of the mask. With the outside set too, the
    // region must turn into the infinite state and let go of its mask, or later checks of the
    // infinite flag would miss it.
    ASSERT_EQ(r->Combine(*hole, CombineModeUnion), Ok);
    EXPECT_TRUE(r->infinite);
    EXPECT_EQ(r->mask, nullptr);
    Delete(r);
    Delete(hole);
}

TEST(Region, CombiningWithItselfReadsItsOwnMaskBeforeReplacingIt) {
    const struct {
        CombineMode mode;
        bool same, empty;
    } cases[] = {{CombineModeReplace, true, false}, {CombineModeIntersect, true, false},
                 {CombineModeUnion, true, false},   {CombineModeXor, false, true},
                 {CombineModeExclude, false, true}, {CombineModeComplement, false, true}};
    for (const auto& c : cases) {
        Region* r = EllipseRegion(5, 5, 50, 30);
        Region* reference = EllipseRegion(5, 5, 50, 30);
        // Target and operand are the same object, so the old mask is still being read while the
        // new one is made. Freeing or overwriting it early would spoil the result.
        ASSERT_EQ(r->Combine(*r, c.mode), Ok);
        // A set combined with itself stays the same under replace, intersect and union and
        // vanishes under xor, exclude and complement.
        EXPECT_EQ(r->Equals(*reference), c.same) << c.mode;
        EXPECT_EQ(r->empty, c.empty) << c.mode;
        Delete(r);
        Delete(reference);
    }
}

TEST(Region, ModesOutsideTheSixAreRejectedAndChangeNothing) {
    for (CombineMode mode : {-1, 6, 1000}) {
        Region* r = RectRegion(2, 2, 5, 5);
        Region* o = RectRegion(4, 4, 9, 9);
        Region* reference = RectRegion(2, 2, 5, 5);
        EXPECT_EQ(r->Combine(*o, mode), InvalidParameter);
        EXPECT_TRUE(r->Equals(*reference));
        Region* inf = Infinite();
        // Two whole planes have no mask to work on, yet the mode must still be checked before the
        // infinite state is settled.
        EXPECT_EQ(inf->Combine(*inf, mode), InvalidParameter);
        EXPECT_TRUE(inf->infinite);
        Delete(r), Delete(o), Delete(reference), Delete(inf);
    }
}

TEST(Region, TranslationMovesThePixelsAndDropsWhatLeavesThePositiveQuarter) {
    const struct {
        int dx, dy;
        FixedRect bounds;
    } cases[] = {
        {5, 0, {I(15), I(20), I(30), I(40)}},
        {0, 7, {I(10), I(27), I(30), I(40)}},
        {-15, 0, {I(0), I(20), I(25), I(40)}},   // five columns fall left of x = 0
        {-12, -30, {I(0), I(0), I(28), I(30)}},
    };
    for (const auto& c : cases) {
        Region* r = RectRegion(10, 20, 30, 40);
        // Masks hold no negative coordinates, so pixels moved there are lost. Moving by (-12, -30)
        // takes columns 10 to 39 to -2 to 27, of which 28 remain, and rows 20 to 59 to -10 to 29,
        // of which 30 remain.
        ASSERT_EQ(r->Translate(I(c.dx), I(c.dy)), Ok);
        EXPECT_EQ(r->bounds.x, c.bounds.x) << c.dx << "," << c.dy;
        EXPECT_EQ(r->bounds.y, c.bounds.y) << c.dx << "," << c.dy;
        EXPECT_EQ(r->bounds.width, c.bounds.width) << c.dx << "," << c.dy;
        EXPECT_EQ(r->bounds.height, c.bounds.height) << c.dx << "," << c.dy;
        // A rectangle built at the moved place is cut off at zero in the same way, so it serves as
        // the expected result even for negative positions.
        Region* moved = RectRegion(10 + c.dx, 20 + c.dy, 30, 40);
        EXPECT_TRUE(r->Equals(*moved)) << c.dx << "," << c.dy;
        Delete(r);
        Delete(moved);
    }
    Region* gone = RectRegion(10, 20, 30, 40);
    ASSERT_EQ(gone->Translate(I(-100), 0), Ok);
    // When all pixels have left, the region must report itself empty.
    EXPECT_TRUE(gone->empty);
    Delete(gone);
}

TEST(Region, ATransformMapsEveryNewPixelBackThroughTheInverse) {
    // A quarter turn about the origin followed by a move right: (x, y) -> (60 - y, x).
    Region* r = RectRegion(10, 20, 30, 8);
    // The elements mean x' = 0x - 1y + 60 and y' = 1x + 0y. Corner (10, 20) goes to (40, 10) and
    // corner (40, 28) to (32, 40). Sampling back through the inverse gives columns 33 to 39:
    // column 32 reads row 28, just past the rectangle, and column 40 is cut.
    Matrix turn(0, kFixedOne, -kFixedOne, 0, I(60), 0);
    ASSERT_EQ(r->Transform(turn), Ok);
    for (int32_t y = 0; y < 50; ++y) {
        for (int32_t x = 0; x < 70; ++x) {
            // Pixel (x, y) comes from (y, 60 - x); the new mask ends at the largest whole
            // transformed x, 40, so the column the corner (10, 20) lands on is left out.
            const bool want = x < 40 && y >= 10 && y < 40 && 60 - x >= 20 && 60 - x < 28;
            ASSERT_EQ(r->Contains(x, y), want) << x << "," << y;
        }
    }
    Delete(r);
}

TEST(Region, SingularMatricesLeaveAnEmptyRegionAndTheIdentityNothingChanged) {
    // The first determinant is zero because all four factors are, the second because 1 * 1 - 1 * 1
    // = 0. Neither has an inverse to sample through, and the result is an empty region with status
    // Ok.
    const Matrix singular[] = {Matrix(0, 0, 0, 0, I(3), I(3)),
                               Matrix(kFixedOne, kFixedOne, kFixedOne, kFixedOne, 0, 0),
                               Matrix(1, 0, 0, 1, 0, 0)};  // determinant below 2^-16
    for (const Matrix& m : singular) {
        Region* r = RectRegion(1, 1, 9, 9);
        EXPECT_EQ(r->Transform(m), Ok);
        EXPECT_TRUE(r->empty);
        Delete(r);
    }
    Region* r = RectRegion(1, 1, 9, 9);
    Region* reference = RectRegion(1, 1, 9, 9);
    EXPECT_EQ(r->Transform(Matrix()), Ok);
    EXPECT_TRUE(r->Equals(*reference));
    Region* inf = Infinite();
    // The whole plane stays whole even under a singular matrix, so the infinite state has to be
    // looked at before the determinant.
    EXPECT_EQ(inf->Transform(singular[0]), Ok);
    EXPECT_TRUE(inf->infinite);
    Delete(r), Delete(reference), Delete(inf);
}

TEST(Region, MasksBeyondTheSizeLimitAreOutOfMemoryWithoutAskingForTheMemory) {
    const FixedRect huge[] = {
        {I(2147483000), I(0), I(500), I(10)},   // bounds near 2^31
        {I(0), I(2147483000), I(10), I(500)},
        {I(0), I(0), I(kMaxMaskSide), I(4)},     // one column over the limit
        {I(0), I(0), I(1 << 20), I(1 << 20)},
    };
    for (const FixedRect& rect : huge) {
        // The pointer starts with a value that is not null, so the check below proves that a
        // failing FromRect stores null and does not just leave the variable alone.
        Region* r = reinterpret_cast<Region*>(uintptr_t(1));
        EXPECT_EQ(Region::FromRect(rect, &r), OutOfMemory);
        EXPECT_EQ(r, nullptr);
    }
    Region* edge = nullptr;  // the largest side allowed
    // A mask is one column wider than the shape reaches, so a width of kMaxMaskSide - 1 gives a
    // mask of exactly kMaxMaskSide columns. The last column with a pixel is then kMaxMaskSide - 2.
    ASSERT_EQ(Region::FromRect(FixedRect{0, 0, I(kMaxMaskSide - 1), I(2)}, &edge), Ok);
    EXPECT_EQ(edge->MaskWidth(), kMaxMaskSide);
    EXPECT_TRUE(edge->Contains(kMaxMaskSide - 2, 1));
    // A scale that would make the mask too large keeps the region as it was.
    Region* reference = nullptr;
    ASSERT_EQ(edge->Clone(&reference), Ok);
    // The scaled mask would need about four times the largest side. The size has to be checked
    // before the old mask is given up.
    EXPECT_EQ(edge->Transform(Matrix(I(4), 0, 0, I(4), 0, 0)), OutOfMemory);
    EXPECT_TRUE(edge->Equals(*reference));
    Delete(edge), Delete(reference);
}

TEST(Region, AFailedAllocationKeepsThePreviousState) {
    Region* r = EllipseRegion(3, 3, 40, 20);
    Region* o = RectRegion(10, 0, 60, 10);
    Region* reference = EllipseRegion(3, 3, 40, 20);
    // The lambdas capture r by reference, so they work on whatever region it points to when
    // called, including the one put in place after each operation.
    const std::vector<std::function<GpStatus()>> operations = {
        [&] { return r->Combine(*o, CombineModeUnion); },
        [&] { return r->Translate(I(3), I(1)); },
        [&] { return r->Transform(Matrix(I(2), 0, 0, I(2), 0, 0)); },
    };
    for (size_t i = 0; i < operations.size(); ++i) {
        // Fails the first, second and third allocation in turn. The same r serves for all three
        // because a failed operation must leave it unchanged, which is the very thing being
        // checked.
        for (long countdown = 0; countdown < 3; ++countdown) {
            SetAllocationFailureCountdown(countdown);
            const GpStatus status = operations[i]();
            SetAllocationFailureCountdown(-1);
            if (status == Ok) break;  // the countdown outlasted the operation
            EXPECT_EQ(status, OutOfMemory) << i;
            EXPECT_TRUE(r->Equals(*reference)) << i << " countdown " << countdown;
        }
        // An operation that succeeded has changed r, so the next one starts from a fresh ellipse.
        Delete(r);
        r = EllipseRegion(3, 3, 40, 20);
    }
    Region* clone = reinterpret_cast<Region*>(uintptr_t(1));
    SetAllocationFailureCountdown(1);  // the record, not the mask
    EXPECT_EQ(r->Clone(&clone), OutOfMemory);
    SetAllocationFailureCountdown(-1);
    // The output was set to a non-null value beforehand, so null here means that Clone cleared it
    // on failure.
    EXPECT_EQ(clone, nullptr);
    Delete(r), Delete(o), Delete(reference);
}

TEST(Region, EqualityComparesStateBoundsAndThePixelsInsideTheBounds) {
    Region* a = EllipseRegion(10, 10, 41, 23);
    Region* b = EllipseRegion(10, 10, 41, 23);
    EXPECT_TRUE(a->Equals(*b));
    // One pixel more, the corner of the box of the ellipse: the same bounds, another mask.
    Region* dot = RectRegion(FixedFloor(a->bounds.x), FixedFloor(a->bounds.y), 1, 1);
    ASSERT_FALSE(a->Contains(FixedFloor(a->bounds.x), FixedFloor(a->bounds.y)));
    // The dot sits in the corner of the ellipse's box, where the ellipse has no pixel. The box
    // therefore does not grow and the mask alone tells the two apart.
    ASSERT_EQ(b->Combine(*dot, CombineModeUnion), Ok);
    EXPECT_EQ(std::memcmp(&a->bounds, &b->bounds, sizeof a->bounds), 0);
    EXPECT_FALSE(a->Equals(*b));
    Region* inf = Infinite();
    Region* none = Empty();
    EXPECT_FALSE(a->Equals(*inf));
    EXPECT_FALSE(inf->Equals(*a));
    EXPECT_TRUE(inf->Equals(*inf));
    EXPECT_FALSE(none->Equals(*inf));
    // A same-shaped mask that is wider than the other's still compares equal.
    Region* wide = EllipseRegion(10, 10, 41, 23);
    Region* far = RectRegion(300, 0, 2, 2);
    // Adding a square at x = 300 stretches the mask to reach it. Excluding the square brings the
    // pixels and bounds back, while the mask keeps its larger width.
    ASSERT_EQ(wide->Combine(*far, CombineModeUnion), Ok);
    ASSERT_EQ(wide->Combine(*far, CombineModeExclude), Ok);
    EXPECT_GT(wide->MaskWidth(), a->MaskWidth());
    EXPECT_TRUE(wide->Equals(*a));
    Delete(a), Delete(b), Delete(dot), Delete(inf), Delete(none), Delete(wide), Delete(far);
}

TEST(Region, AShapeWithoutPixelsStaysMaskedUntilNormalised) {
    // A rectangle of zero width gives a mask without set pixels, and the empty flag is not raised
    // yet. Code that tests only empty can therefore meet a masked region with nothing in it.
    Region* r = RectRegion(20, 10, 0, 5);  // adds nothing to the path
    EXPECT_TRUE(r->IsMasked());
    EXPECT_FALSE(r->Contains(20, 10));
    Region* thin = RectRegion(4, 4, 10, 0);
    EXPECT_TRUE(thin->IsMasked());
    Region* clone = nullptr;
    // Cloning must also work in this in-between state, where the mask has no pixels.
    ASSERT_EQ(thin->Clone(&clone), Ok);
    Region* left = RectRegion(-50, -50, 20, 20);  // wholly above and left of the origin
    EXPECT_TRUE(left->IsMasked());
    // Union with itself changes no pixel, but Combine looks for set pixels in its result, finds
    // none and moves the region to the empty state.
    ASSERT_EQ(left->Combine(*left, CombineModeUnion), Ok);
    EXPECT_TRUE(left->empty);
    Delete(r), Delete(thin), Delete(clone), Delete(left);
}

}  // namespace
}  // namespace kx5

namespace kx5 {
namespace {

// A region from a chain of random shapes and modes: masks of random sizes, outside flags,
// rows of one run and of several, sometimes the whole plane or nothing.
Region* RandomRegion(std::mt19937& rng) {
    // One region in three starts as the whole plane. Otherwise null marks that the first shape
    // drawn becomes the region.
    Region* r = rng() % 3 ? nullptr : New<Region>();
    const int steps = 1 + int(rng() % 3);
    for (int k = 0; k < steps; ++k) {
        const int x = int(rng() % 150), y = int(rng() % 90);
        const int w = 1 + int(rng() % 140), h = 1 + int(rng() % 80);
        Region* shape = rng() % 2 ? RectRegion(x, y, w, h) : EllipseRegion(x, y, w, h);
        if (!r) {
            // The shape is handed over as the result here, so it must not be deleted; in the other
            // branch it is an operand and is freed after use.
            r = shape;
            continue;
        }
        EXPECT_EQ(r->Combine(*shape, CombineMode(rng() % 6)), Ok);
        Delete(shape);
    }
    if (rng() % 2) {
        // A dot at the far corner: every region with one has a mask of one size.
        Region* dot = RectRegion(300, 180, 1, 1);
        EXPECT_EQ(r->Combine(*dot, CombineMode(rng() % 2 ? CombineModeUnion : CombineModeXor)),
                  Ok);
        Delete(dot);
    }
    if (rng() % 10 == 0) r->SetEmpty();
    // Has the row summaries computed ahead of time in some regions, so a combination that kept
    // using stale ones would be caught.
    if (r->IsMasked() && rng() % 4 == 0) r->Rows();  // rows found before the combination
    return r;
}

// Stricter than Equals: the masks must have the same size and the same bytes, padding included. A
// failed ASSERT leaves this function only, and the calling test carries on.
void ExpectSame(const Region& a, const Region& b, const char* what) {
    ASSERT_EQ(a.infinite, b.infinite) << what;
    ASSERT_EQ(a.empty, b.empty) << what;
    ASSERT_EQ(a.outside, b.outside) << what;
    ASSERT_EQ(memcmp(&a.bounds, &b.bounds, sizeof a.bounds), 0) << what;
    ASSERT_EQ(a.mask != nullptr, b.mask != nullptr) << what;
    // Infinite and empty regions may have no mask; by now both are known to lack one, so there is
    // nothing left to compare.
    if (!a.mask) return;
    ASSERT_EQ(a.mask->width, b.mask->width) << what;
    ASSERT_EQ(a.mask->height, b.mask->height) << what;
    ASSERT_EQ(memcmp(a.mask->bits, b.mask->bits, size_t(a.mask->stride) * a.mask->height), 0)
        << what;
}

TEST(Region, CombiningWithinTheBoundsEqualsCombiningEveryRow) {
    std::mt19937 rng(5);
    for (int round = 0; round < 3000; ++round) {
        const uint32_t seed = rng();
        // Two generators with one seed draw the same numbers, so fast and plain start as identical
        // twins. Two objects are needed because both combinations change their region in place.
        std::mt19937 ra(seed), rb(seed);
        Region* fast = RandomRegion(ra);
        Region* plain = RandomRegion(rb);
        Region* other = RandomRegion(rng);
        const bool self = rng() % 10 == 0;
        const CombineMode mode = CombineMode(rng() % 6);
        // In about one round of ten the region is its own operand. The other region is still built
        // then, and freed at the end.
        ASSERT_EQ(fast->Combine(self ? *fast : *other, mode), Ok);
        // The plain method goes over all rows and serves as the reference for the one that keeps
        // within the bounds.
        ASSERT_EQ(plain->CombineEveryRow(self ? *plain : *other, mode), Ok);
        const std::string what = "round " + std::to_string(round) + " mode " +
                                 std::to_string(mode) + (self ? " self" : "");
        ExpectSame(*fast, *plain, what.c_str());
        // The rows the fast combination leaves behind are those of its mask.
        if (fast->mask) {
            std::vector<MaskRow> rows(size_t(fast->mask->height));
            FindMaskRows(*fast->mask, rows.data());
            // Rows() may hand back summaries kept from the combination, so they are compared with
            // ones worked out anew from the finished mask.
            const MaskRow* kept = fast->Rows();
            for (int32_t y = 0; y < fast->mask->height; ++y) {
                ASSERT_EQ(kept[y].first, rows[size_t(y)].first) << what << " row " << y;
                ASSERT_EQ(kept[y].end, rows[size_t(y)].end) << what << " row " << y;
                ASSERT_EQ(kept[y].runs, rows[size_t(y)].runs) << what << " row " << y;
                // The gap fields are compared for two runs only, the one case in which they
                // describe the row.
                if (kept[y].runs == 2) {
                    ASSERT_EQ(kept[y].gapFirst, rows[size_t(y)].gapFirst) << what << " row " << y;
                    ASSERT_EQ(kept[y].gapEnd, rows[size_t(y)].gapEnd) << what << " row " << y;
                }
            }
        }
        Delete(fast), Delete(plain), Delete(other);
    }
}

}  // namespace
}  // namespace kx5
