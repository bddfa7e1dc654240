// Fills and strokes under a clip, drawn in place, against the same call drawn into a whole copy
// of the surface and merged back through the clip mask: the same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "api/Handles.h"
#include "brushes/HatchBrush.h"
#include "brushes/LinearGradientBrush.h"
#include "brushes/SolidBrush.h"
#include "foundation/Memory.h"
#include "geometry/Curves.h"
#include "geometry/Path.h"
#include "graphics/Clip.h"
#include "graphics/FillPath.h"
#include "graphics/Graphics.h"
#include "raster/Pen.h"
#include "raster/Stroker.h"
#include "region/MaskBits.h"
#include "region/Region.h"
#include "surfaces/Bitmap.h"

namespace kx5 {
namespace {

Fixed Coord(std::mt19937& rng, int32_t range) {
    // Whole, half and arbitrary positions, some beyond the surface.
    const int64_t whole = int64_t(rng() % uint32_t(range + 20)) - 10;
    // The kinds are whole, half and arbitrary. The third takes one more number from the generator,
    // so results repeat only if calls run in the same order from the same seed.
    const uint32_t kind = rng() % 3;
    const int64_t fraction = kind == 0 ? 0 : kind == 1 ? int64_t(1) << 31 : int64_t(rng());
    return Fixed((whole << 32) + fraction);
}

void AddShape(std::mt19937& rng, Path& path, int32_t w, int32_t h) {
    const Fixed x = Coord(rng, w), y = Coord(rng, h);
    // Coord is never below -10, so adding 12 keeps both sizes at 2 or more, and AddRectangle,
    // which refuses sizes of zero or less, accepts them.
    const Fixed cw = Coord(rng, w) + (int64_t(12) << 32), ch = Coord(rng, h) + (int64_t(12) << 32);
    switch (rng() % 3) {
        case 0:
            ASSERT_EQ(path.AddRectangle(x, y, cw, ch), Ok);
            break;
        case 1:
            ASSERT_EQ(AddEllipse(path, x, y, cw, ch), Ok);
            break;
        default: {
            FixedPoint p[5];
            // Braces fix the order of evaluation from left to right, so x is drawn before y and
            // equal seeds give equal polygons.
            for (FixedPoint& q : p) q = FixedPoint{Coord(rng, w), Coord(rng, h)};
            ASSERT_EQ(path.AddPolygon(p, 5), Ok);
        }
    }
}

// A clip of one or two shapes; sometimes its outside flag set, sometimes no pixel in its mask.
void SetRandomClip(std::mt19937& rng, Graphics* g, int32_t w, int32_t h) {
    for (int k = 0; k < 2; ++k) {
        Path path(FillModeAlternate);
        AddShape(rng, path, w, h);
        Region* r = nullptr;
        ASSERT_EQ(Region::FromPath(path, &r), Ok);
        const CombineMode modes[] = {CombineModeReplace, CombineModeIntersect, CombineModeUnion,
                                     CombineModeXor, CombineModeExclude, CombineModeComplement};
        // The first shape either replaces the clip or is excluded from it, and excluding from an
        // unlimited clip leaves everything outside the shape visible. A second shape may use any
        // of the six modes.
        ASSERT_EQ(CombineClip(g, *r, k == 0 ? CombineMode(rng() % 2 ? 0 : 4) : modes[rng() % 6]),
                  Ok);
        // CombineClip leaves the region with the caller, so it is freed on each pass, before the
        // random exit.
        Delete(r);
        if (rng() % 2) break;
    }
}

struct Surface {
    BITMAPINFOHEADER header;
    Bitmap* bitmap = nullptr;
    Graphics* g = nullptr;
    Surface(int32_t w, int32_t h, int32_t bits, uint32_t seed) {
        memset(&header, 0, sizeof header);
        header.biSize = sizeof header;
        header.biWidth = w;
        // An odd seed gives rows stored bottom up and an even one top down, so both layouts are
        // drawn on.
        header.biHeight = seed % 2 ? h : -h;
        header.biPlanes = 1;
        header.biBitCount = uint16_t(bits);
        header.biCompression = BI_RGB;
        bitmap = New<Bitmap>(&header, nullptr);
        std::mt19937 fill(seed);
        // Fills whole rows including padding. The bytes depend on the seed alone, so two surfaces
        // made with the same arguments start out identical.
        for (int32_t i = 0; i < bitmap->stride * bitmap->height; ++i) bitmap->bits[i] = uint8_t(fill());
        // ASSERT macros return from the function and cannot be used in a constructor, hence
        // EXPECT.
        EXPECT_EQ(Graphics::CreateOnBitmap(bitmap, &g), Ok);
    }
    ~Surface() {
        // The Graphics goes first because it refers to the bitmap.
        Delete(g);
        Delete(bitmap);
    }
    // The call drawn into a whole copy, merged back through the clip.
    template <class Draw>
    void DrawThroughCopy(Draw draw) {
        // The copy is made before drawing, so the draw starts from the pixels already on the
        // surface.
        g->target = New<Bitmap>(*bitmap);
        g->targetIsCopy = true;
        draw(g);
        MergeCopyThroughClip(g);
    }
};

TEST(ClipFrame, InPlaceDrawingEqualsTheCopyMergedThroughTheClip) {
    // The seed is fixed, so a failing round number can be reproduced.
    std::mt19937 rng(2024);
    for (int round = 0; round < 1500; ++round) {
        const int32_t w = 1 + int32_t(rng() % 70), h = 1 + int32_t(rng() % 50);
        const int32_t bits = rng() % 4 ? 24 : 32;
        const uint32_t seed = rng();
        Surface ours(w, h, bits, seed), reference(w, h, bits, seed);
        const uint32_t clipSeed = rng();
        // Two generators from one seed give both surfaces the same clip. Taking both from rng
        // would give two different ones.
        std::mt19937 clipA(clipSeed), clipB(clipSeed);
        SetRandomClip(clipA, ours.g, w, h);
        SetRandomClip(clipB, reference.g, w, h);
        // With no clip, or one that lets nothing through, there is no merge to compare, so the
        // round is skipped.
        if (!ours.g->clip || ours.g->clip->empty) continue;

        Path path(FillModeAlternate);
        AddShape(rng, path, w, h);
        // Under the alternate fill mode, the overlap of two shapes becomes a hole.
        if (rng() % 2) AddShape(rng, path, w, h);
        // The high byte is forced to 0xFF, so all colours are opaque.
        SolidBrush solid(0xFF000000 | rng());
        HatchBrush hatch(int32_t(rng() % 53), 0xFF000000 | rng(), 0xFF000000 | rng());
        Brush* brush = rng() % 2 ? static_cast<Brush*>(&solid) : &hatch;
        ours.g->renderingOrigin[0] = reference.g->renderingOrigin[0] = int32_t(rng() % 9);
        GpPen* pen = nullptr;
        // Widths run from 0 to 5.5 in half steps, since a shift by 31 is one half in fixed point.
        ASSERT_EQ(KXGdipCreatePen1(0xFF000000 | rng(), int64_t(rng() % 12) << 31, UnitPixel, &pen),
                  Ok);
        const bool stroke = rng() % 3 == 0;
        auto draw = [&](Graphics* g) {
            const GpStatus status = stroke ? StrokePath(g, ToObject(pen), &path)
                                           : FillPathOnGraphics(g, brush, &path);
            ASSERT_EQ(status, Ok);
        };
        draw(ours.g);
        reference.DrawThroughCopy(draw);
        KXGdipDeletePen(pen);
        // The flag must still be off, which shows the clipped drawing did not go by way of a copy.
        EXPECT_FALSE(ours.g->targetIsCopy);
        ASSERT_EQ(memcmp(ours.bitmap->bits, reference.bitmap->bits,
                         size_t(ours.bitmap->stride) * ours.bitmap->height),
                  0)
            << "round " << round << (stroke ? " stroke" : " fill");
    }
}

// KXGdipFillRegion as drawn pixel by pixel into a copy and merged through the clip mask with
// its outside flag taken as 0.
void FillRegionThroughCopy(Graphics* g, Brush* brush, const Region& region) {
    if ((g->clip && g->clip->empty) || region.empty) return;
    // A finite region is walked over its mask, which starts at the surface's origin. An infinite
    // one uses the surface's bounds.
    IntRect area{0, 0, region.MaskWidth(), region.MaskHeight()};
    if (region.infinite) g->GetSurfaceBounds(&area);
    if (area.width < 1 || area.height < 1) return;
    IntRect cacheRect;
    Bitmap* cache = nullptr;
    ASSERT_EQ(brush->Prepare(g, &area, &cacheRect, &cache), Ok);
    // Without a clip there is nothing to merge, so the pixels go straight to the surface.
    Bitmap* copy = g->clip ? New<Bitmap>(*g->surface) : g->surface;
    const int32_t ox = g->renderingOrigin[0], oy = g->renderingOrigin[1];
    for (int32_t y = 0; y < area.height; ++y) {
        for (int32_t x = 0; x < area.width; ++x) {
            int32_t sx = x - ox, sy = y - oy;
            if (region.infinite) {
                // Rows are copied from the cache from the mapped column of their first pixel
                // to the cache's end, then from its first column again.
                int32_t s0 = 0;
                // Column 0 is mapped without the horizontal rendering origin, while the row does
                // include the vertical one.
                brush->MapToCache(&s0, &sy);
                // Skips the row before the remainder below could divide by zero.
                if (cache->width < 1) continue;
                if (s0 < 0 || s0 >= cache->width) s0 = 0;
                const int32_t room = cache->width - s0;
                // With a cache 8 wide and s0 = 3, room is 5: x 0 to 4 read columns 3 to 7, x 5
                // reads column 0, and x 13 reads column 0 again.
                sx = x < room ? s0 + x : (x - room) % cache->width;
            } else {
                if (!MaskBit(region.mask, x, y)) continue;
                // Inside a finite region both coordinates are shifted by the origin and mapped for
                // each pixel, unlike the row copy above.
                brush->MapToCache(&sx, &sy);
            }
            ARGB colour = 0;
            cache->GetPixel(sx, sy, &colour);
            copy->SetPixelValue(x, y, colour);
        }
    }
    if (g->clip) {
        // A clip without a mask merges nothing, so the copy is dropped and the surface stays
        // unchanged.
        if (g->clip->mask) MergeThroughMask(g->surface, copy, g->clip->mask, false);
        Delete(copy);
    }
    // Pairs with Prepare, which handed out the cache.
    brush->Release(cache);
}

TEST(ClipFrame, RegionFillsEqualTheCopyMergedThroughTheClip) {
    std::mt19937 rng(99);
    for (int round = 0; round < 1500; ++round) {
        const int32_t w = 1 + int32_t(rng() % 70), h = 1 + int32_t(rng() % 50);
        const int32_t bits = rng() % 4 ? 24 : 32;
        const uint32_t seed = rng();
        Surface ours(w, h, bits, seed), reference(w, h, bits, seed);
        // About a quarter of the rounds have no clip, which covers filling the surface directly.
        if (rng() % 4) {
            const uint32_t clipSeed = rng();
            std::mt19937 clipA(clipSeed), clipB(clipSeed);
            SetRandomClip(clipA, ours.g, w, h);
            SetRandomClip(clipB, reference.g, w, h);
        }
        // A region that may reach past the surface, or the whole plane.
        Region* region = nullptr;
        if (rng() % 8 == 0) {
            // A default region covers the whole plane, so these rounds take the infinite branch of
            // the reference.
            region = New<Region>();
        } else {
            Path path(FillModeAlternate);
            AddShape(rng, path, w + 20, h + 10);
            ASSERT_EQ(Region::FromPath(path, &region), Ok);
        }
        ours.g->renderingOrigin[0] = reference.g->renderingOrigin[0] = int32_t(rng() % 9);
        ours.g->renderingOrigin[1] = reference.g->renderingOrigin[1] = int32_t(rng() % 9);
        SolidBrush solid(0xFF000000 | rng());
        HatchBrush hatch(int32_t(rng() % 53), 0xFF000000 | rng(), 0xFF000000 | rng());
        GpLineGradient* line = nullptr;
        // The second x is at least 31 and the first at most 29, so the gradient line never has
        // zero length.
        const GpPoint p1{int32_t(rng() % 30), 0}, p2{int32_t(rng() % 60) + 31, int32_t(rng() % 9)};
        ASSERT_EQ(KXGdipCreateLineBrushI(&p1, &p2, 0xFF000000 | rng(), 0xFF000000 | rng(),
                                         WrapModeTile, &line),
                  Ok);
        Brush* brushes[3] = {&solid, &hatch, ToObject(line)};
        Brush* brush = brushes[rng() % 3];
        ASSERT_EQ(FillRegion(ours.g, brush, *region), Ok);
        FillRegionThroughCopy(reference.g, brush, *region);
        ASSERT_EQ(memcmp(ours.bitmap->bits, reference.bitmap->bits,
                         size_t(ours.bitmap->stride) * ours.bitmap->height),
                  0)
            << "round " << round << " brush " << brush->type;
        // The gradient brush is created in each round even if another brush is picked, so it is
        // always freed here. The other two live on the stack.
        KXGdipDeleteBrush(reinterpret_cast<GpBrush*>(line));
        Delete(region);
    }
}

}  // namespace
}  // namespace kx5
