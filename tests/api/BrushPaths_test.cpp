// Hatch and gradient brushes through every drawing path that takes a brush: wide strokes, pens
// made from the brushes, one-pixel lines and region fills all paint what a fill of the same
// brush paints at that pixel (one-pixel lines: one colour).
#include <gtest/gtest.h>

#include <set>

#include "brushes/BrushTestSupport.h"
#include "kx5gdip.h"

namespace {

using kx5::brushtest::AsBrush;
using kx5::brushtest::Canvas;
using kx5::brushtest::Whole;

constexpr int kW = 120, kH = 60;
constexpr uint32_t kPaper = 0xFFFFFF;

struct Brushes {
    GpHatch* hatch = nullptr;
    GpLineGradient* gradient = nullptr;
    Brushes() {
        EXPECT_EQ(KXGdipCreateHatchBrush(HatchStyleDiagonalBrick, 0xFF000080, 0xFFFFE0C0, &hatch),
                  Ok);
        const GpPoint p1{0, 0}, p2{50, 20};
        EXPECT_EQ(KXGdipCreateLineBrushI(&p1, &p2, 0xFFFF0000, 0xFF00C000, 0, &gradient), Ok);
    }
    ~Brushes() {
        KXGdipDeleteBrush(AsBrush(hatch));
        KXGdipDeleteBrush(AsBrush(gradient));
    }
    std::vector<GpBrush*> all() const { return {AsBrush(hatch), AsBrush(gradient)}; }
};

// The whole canvas filled with the brush, rendering origin (3, 2).
std::vector<uint32_t> Reference(GpBrush* brush) {
    Canvas c(kW, kH);
    EXPECT_EQ(KXGdipSetRenderingOrigin(c.g, 3, 2), Ok);
    EXPECT_EQ(c.FillRect(brush, 0, 0, kW, kH), Ok);
    return c.All();
}

// Every painted pixel of c has the reference colour; returns how many differ from paper.
size_t ExpectMatches(const Canvas& c, const std::vector<uint32_t>& reference) {
    const std::vector<uint32_t> got = c.All();
    size_t painted = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] == kPaper) continue;
        ++painted;
        EXPECT_EQ(got[i], reference[i]) << "pixel " << i % kW << "," << i / kW;
    }
    return painted;
}

TEST(BrushPaths, WideStrokesWithPensMadeFromTheBrushesPaintTheFillsColours) {
    Brushes brushes;
    for (GpBrush* brush : brushes.all()) {
        const std::vector<uint32_t> reference = Reference(brush);
        Canvas c(kW, kH);
        ASSERT_EQ(KXGdipSetRenderingOrigin(c.g, 3, 2), Ok);
        GpPen* pen = nullptr;
        ASSERT_EQ(KXGdipCreatePen2(brush, Whole(7), UnitPixel, &pen), Ok);
        ASSERT_EQ(KXGdipSetPenLineJoin(pen, LineJoinRound), Ok);
        const FixedPoint zigzag[4] = {{Whole(6), Whole(50)},
                                      {Whole(40), Whole(8)},
                                      {Whole(75), Whole(52)},
                                      {Whole(114), Whole(10)}};
        ASSERT_EQ(KXGdipDrawLines(c.g, pen, zigzag, 4), Ok);
        EXPECT_GT(ExpectMatches(c, reference), 600u);
        KXGdipDeletePen(pen);
    }
}

TEST(BrushPaths, SetPenBrushFillSwitchesAPenToTheBrush) {
    Brushes brushes;
    for (GpBrush* brush : brushes.all()) {
        const std::vector<uint32_t> reference = Reference(brush);
        Canvas c(kW, kH);
        ASSERT_EQ(KXGdipSetRenderingOrigin(c.g, 3, 2), Ok);
        GpPen* pen = nullptr;
        ASSERT_EQ(KXGdipCreatePen1(0xFF0000FF, Whole(9), UnitPixel, &pen), Ok);
        ASSERT_EQ(KXGdipSetPenBrushFill(pen, brush), Ok);
        ASSERT_EQ(KXGdipDrawEllipse(c.g, pen, Whole(10), Whole(8), Whole(100), Whole(44)), Ok);
        EXPECT_GT(ExpectMatches(c, reference), 1500u);
        KXGdipDeletePen(pen);
    }
}

TEST(BrushPaths, OnePixelLinesTakeTheFirstCachePixel) {
    // BackwardDiagonal is clear at (0, 0): the background colour; the gradient's first cell
    // is its start colour. Along the whole line, whatever the pattern or ramp there.
    GpHatch* hatch = nullptr;
    ASSERT_EQ(KXGdipCreateHatchBrush(HatchStyleBackwardDiagonal, 0xFF000000, 0xFF20A040, &hatch),
              Ok);
    const GpPoint p1{0, 0}, p2{30, 0};
    GpLineGradient* gradient = nullptr;
    ASSERT_EQ(KXGdipCreateLineBrushI(&p1, &p2, 0xFFFF0000, 0xFF0000FF, 0, &gradient), Ok);
    const std::pair<GpBrush*, uint32_t> cases[] = {{AsBrush(hatch), 0x20A040},
                                                   {AsBrush(gradient), 0xFF0000}};
    for (const auto& k : cases) {
        Canvas c(kW, kH);
        GpPen* pen = nullptr;
        ASSERT_EQ(KXGdipCreatePen2(k.first, Whole(1), UnitPixel, &pen), Ok);
        ASSERT_EQ(KXGdipDrawLine(c.g, pen, Whole(2), Whole(3), Whole(110), Whole(55)), Ok);
        std::set<uint32_t> colours;
        for (uint32_t p : c.All()) colours.insert(p);
        EXPECT_EQ(colours, (std::set<uint32_t>{kPaper, k.second}));
        KXGdipDeletePen(pen);
    }
    KXGdipDeleteBrush(AsBrush(hatch));
    KXGdipDeleteBrush(AsBrush(gradient));
}

TEST(BrushPaths, RegionFillsPaintTheFillsColours) {
    Brushes brushes;
    for (GpBrush* brush : brushes.all()) {
        // The rendering origin stays at (0, 0) here: region fills map every brush from the
        // pixel's offset to it, which for a gradient is the device pixel only at (0, 0).
        Canvas plain(kW, kH), c(kW, kH);
        ASSERT_EQ(plain.FillRect(brush, 0, 0, kW, kH), Ok);
        const std::vector<uint32_t> reference = plain.All();
        const FixedRect rect{Whole(7), Whole(5), Whole(90), Whole(40)};
        GpRegion* region = nullptr;
        ASSERT_EQ(KXGdipCreateRegionRect(&rect, &region), Ok);
        ASSERT_EQ(KXGdipFillRegion(c.g, brush, region), Ok);
        EXPECT_EQ(ExpectMatches(c, reference), 90u * 40u);
        KXGdipDeleteRegion(region);
    }
}

}  // namespace
