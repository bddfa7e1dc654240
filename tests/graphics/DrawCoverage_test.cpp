#include "graphics/DrawCoverage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "brushes/HatchBrush.h"
#include "brushes/LinearGradientBrush.h"
#include "brushes/SolidBrush.h"
#include "foundation/Memory.h"
#include "geometry/Path.h"
#include "graphics/Clip.h"
#include "graphics/Graphics.h"
#include "raster/RasterTestSupport.h"
#include "region/Region.h"
#include "surfaces/Bitmap.h"
#include "surfaces/MaskBitmap.h"

namespace kx5 {
namespace {

// The general way a mask reaches a DIB-backed surface: RenderCoverage into the surface, or,
// while a clip is set, into a copy of it that is merged back through the clip.
GpStatus ReferenceDraw(Graphics* g, MaskBitmap* mask, int32_t x, int32_t y, Brush* brush) {
    if (ClipIsEmpty(*g)) return Ok;
    if (!g->clip) return mask->RenderCoverage(x, y, g, brush);
    g->target = New<Bitmap>(*g->surface);
    g->targetIsCopy = true;
    const GpStatus status = mask->RenderCoverage(x, y, g, brush);
    MergeCopyThroughClip(g);
    return status;
}

BITMAPINFOHEADER Header(int32_t bits, int32_t width, int32_t height) {
    BITMAPINFOHEADER h = test::Header24(width, height);
    h.biBitCount = WORD(bits);
    return h;
}

struct Surface {
    BITMAPINFOHEADER header;
    Bitmap bitmap;
    Graphics* g = nullptr;
    Surface(int32_t bits, int32_t width, int32_t height, const std::vector<uint8_t>& pixels)
        : header(Header(bits, width, height)), bitmap(&header, pixels.data()) {
        EXPECT_EQ(size_t(bitmap.stride) * bitmap.height, pixels.size());
        EXPECT_EQ(Graphics::CreateOnBitmap(&bitmap, &g), Ok);
    }
    ~Surface() { Delete(g); }
    std::vector<uint8_t> Bytes() const {
        return std::vector<uint8_t>(bitmap.bits, bitmap.bits + size_t(bitmap.stride) * bitmap.height);
    }
};

// Random coverage streams from random polygons (some reaching past the mask), drawn at random
// origins (some off the surface) with solid, hatch and gradient brushes (a vertical gradient's
// cache is a band narrower than many runs), with and without a clip, on 24- and 32-bit
// surfaces: the direct painter gives the general path's bytes.
TEST(DrawCoverage, EqualsRenderCoverageAndTheClipMergeByteForByte) {
    std::mt19937 random(20240611);
    auto uniform = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(random);
    };
    for (int round = 0; round < 3000; ++round) {
        const int32_t bits = uniform(0, 3) == 0 ? 32 : 24;
        const int32_t width = uniform(8, 48), height = uniform(8, 40);
        const int32_t topDown = uniform(0, 1) ? -height : height;
        std::vector<uint8_t> pixels(size_t((width * bits / 8 + 3) & ~3) * height);
        for (uint8_t& p : pixels) p = uint8_t(uniform(0, 255));

        const int32_t mw = uniform(1, 30), mh = uniform(1, 30);
        MaskBitmap mask(mw, mh);
        std::vector<FixedPoint> points;
        std::vector<int32_t> counts;
        for (int p = uniform(1, 3); p > 0; --p) {
            const int32_t n = uniform(3, 7);
            for (int32_t i = 0; i < n; ++i) {
                points.push_back({Fixed(uniform(0, (mw + 1) << 8)) << 24,
                                  Fixed(uniform(0, (mh + 1) << 8)) << 24});
            }
            counts.push_back(n);
        }
        const IntRect area{0, 0, mw, mh};
        const int32_t origin[2] = {0, 0};
        mask.BuildCoverage(points.data(), counts.data(), int32_t(counts.size()), &area, origin, 0);

        const ARGB fore = 0xFF000000u | uint32_t(uniform(0, 0xFFFFFF));
        const ARGB back = 0xFF000000u | uint32_t(uniform(0, 0xFFFFFF));
        const int brushKind = uniform(0, 5);  // 0 hatch, 1 gradient, else solid
        const FixedRect band{0, 0, Fixed(uniform(1, 60)) << 32, Fixed(uniform(1, 60)) << 32};
        const int32_t bandMode = uniform(0, 3);
        const int32_t style = uniform(0, 52);
        const int32_t x = uniform(-mw, width), y = uniform(-mh, height);
        const int clipKind = uniform(0, 2);
        const FixedRect clipRect{Fixed(uniform(-5, width)) << 32, Fixed(uniform(-5, height)) << 32,
                                 Fixed(uniform(1, width)) << 32, Fixed(uniform(1, height)) << 32};

        std::vector<uint8_t> results[2];
        for (int way = 0; way < 2; ++way) {
            Surface s(bits, width, topDown, pixels);
            Brush* brush = nullptr;
            if (brushKind == 0) {
                brush = New<HatchBrush>(style, fore, back);
            } else if (brushKind == 1) {
                brush = LinearGradientBrush::FromRect(band, fore, back, bandMode);
            } else {
                brush = New<SolidBrush>(fore);
            }
            if (clipKind != 0) {
                Region* region = nullptr;
                ASSERT_EQ(Region::FromRect(clipRect, &region), Ok);
                if (clipKind == 2) {
                    // Minus a diagonal band, so that the clip is not one rectangle.
                    Path band;
                    const FixedPoint tri[3] = {{0, 0},
                                               {Fixed(width) << 32, Fixed(height) << 32},
                                               {0, Fixed(height) << 31}};
                    band.AddPolygon(tri, 3);
                    Region* cut = nullptr;
                    ASSERT_EQ(Region::FromPath(band, &cut), Ok);
                    region->Combine(*cut, CombineModeExclude);
                    Delete(cut);
                }
                ASSERT_EQ(CombineClip(s.g, *region, CombineModeReplace), Ok);
                Delete(region);
            }
            const GpStatus status = way == 0 ? ReferenceDraw(s.g, &mask, x, y, brush)
                                             : DrawCoverage(s.g, &mask, x, y, brush);
            EXPECT_EQ(status, Ok);
            EXPECT_FALSE(s.g->targetIsCopy);
            results[way] = s.Bytes();
            Delete(brush);
        }
        ASSERT_EQ(results[0], results[1]) << "round " << round;
    }
}

// Streams the rasterizer does not write: coverage words above 255 (full coverage), unknown
// escapes and a stream cut off by the end of the buffer stop or paint as RenderCoverage does.
TEST(DrawCoverage, UnusualStreamsPaintAsRenderCoverageDoes) {
    const std::vector<std::vector<uint16_t>> streams = {
        {0, 1, 2, 0, 2, 1, 300, 128, 255, 3, 9, 0, 0},
        {0, 1, 1, 0, 2, 0, 0, 3, 4, 2, 77, 0, 9, 40, 40},  // unknown escape ends it
        {0, 1, 0, 0, 2, 3, 255, 5, 60},                    // no end record
        {0, 1, 5, 0, 2, 60, 255, 4, 200},                  // past the right edge
    };
    for (size_t k = 0; k < streams.size(); ++k) {
        std::vector<uint8_t> results[2];
        for (int way = 0; way < 2; ++way) {
            std::vector<uint8_t> pixels(size_t(20 * 3 + 0) * 12, 0xC8);
            Surface s(24, 20, 12, pixels);
            MaskBitmap mask(16, 8);
            const std::vector<uint16_t>& words = streams[k];
            ASSERT_EQ(mask.Reserve(int32_t(words.size() * 2), nullptr), Ok);
            // The capacity may exceed the stream; what follows is an end record.
            memset(mask.buffer, 0, size_t(mask.capacity));
            memcpy(mask.buffer, words.data(), words.size() * 2);
            if (k == 2) mask.capacity = int32_t(words.size() * 2);
            SolidBrush brush(0xFF102030);
            const GpStatus status = way == 0 ? ReferenceDraw(s.g, &mask, 1, 2, &brush)
                                             : DrawCoverage(s.g, &mask, 1, 2, &brush);
            EXPECT_EQ(status, Ok);
            results[way] = s.Bytes();
        }
        EXPECT_EQ(results[0], results[1]) << "stream " << k;
    }
}

}  // namespace
}  // namespace kx5
