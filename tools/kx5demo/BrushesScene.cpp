// The "brushes" scene: the 53 hatch styles in a grid, linear gradients of every form, and
// pens made from both kinds of brush.
#include "Scene.h"

namespace kx5demo {

namespace {

constexpr Fixed I(int v) { return FixedInt(v); }

constexpr ARGB kInk = 0xFF203070, kPaper = 0xFFF4ECD8;
constexpr ARGB kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00A040;
constexpr ARGB kPurple = 0xFF8020A0, kOrange = 0xFFF08020, kTeal = 0xFF108080;
constexpr ARGB kGold = 0xFFE0A000, kNavy = 0xFF2040A0;

// The hatch grid: 14 cells of 40 x 26 a row, 44 and 32 pixels apart.
constexpr int kCellsPerRow = 14, kCellWidth = 40, kCellHeight = 26;
constexpr int kCellLeft = 12, kCellTop = 12, kCellStepX = 44, kCellStepY = 32;

GpBrush* AsBrush(GpLineGradient* brush) { return reinterpret_cast<GpBrush*>(brush); }
GpBrush* AsBrush(GpHatch* brush) { return reinterpret_cast<GpBrush*>(brush); }

GpStatus FillWith(GpGraphics* g, GpLineGradient* brush, int x, int y, int w, int h) {
    if (!brush) return OutOfMemory;
    const GpStatus status = KXGdipFillRectangle(g, AsBrush(brush), I(x), I(y), I(w), I(h));
    KXGdipDeleteBrush(AsBrush(brush));
    return status;
}

GpLineGradient* PointBrush(int x1, int y1, int x2, int y2, ARGB c1, ARGB c2) {
    const GpPoint p1{x1, y1}, p2{x2, y2};
    GpLineGradient* brush = nullptr;
    KXGdipCreateLineBrushI(&p1, &p2, c1, c2, WrapModeTile, &brush);
    return brush;
}

GpLineGradient* RectBrush(int x, int y, int w, int h, ARGB c1, ARGB c2, LinearGradientMode mode) {
    const GpRect rect{x, y, w, h};
    GpLineGradient* brush = nullptr;
    KXGdipCreateLineBrushFromRectI(&rect, c1, c2, mode, WrapModeTile, &brush);
    return brush;
}

GpStatus HatchGrid(GpGraphics* g) {
    StatusKeeper s;
    for (int style = HatchStyleMin; style <= HatchStyleMax; ++style) {
        GpHatch* hatch = nullptr;
        s = KXGdipCreateHatchBrush(style, kInk, kPaper, &hatch);
        if (!hatch) return s.status;
        const int x = kCellLeft + style % kCellsPerRow * kCellStepX;
        const int y = kCellTop + style / kCellsPerRow * kCellStepY;
        s = KXGdipFillRectangle(g, AsBrush(hatch), I(x), I(y), I(kCellWidth), I(kCellHeight));
        KXGdipDeleteBrush(AsBrush(hatch));
    }
    return s.status;
}

GpStatus Gradients(GpGraphics* g) {
    StatusKeeper s;
    // Fills prepare brushes on the surface itself, so gradient end points are device pixels
    // whatever the world transform: it moves the shapes, not the ramps.
    // Horizontal, vertical and the two diagonals of their own rectangles, and a reversed ramp.
    s = FillWith(g, PointBrush(0, 0, 100, 0, kRed, kBlue), 12, 150, 200, 60);
    s = FillWith(g, PointBrush(0, 150, 0, 180, kGreen, kPurple), 224, 150, 200, 60);
    s = FillWith(g, RectBrush(436, 150, 192, 60, kOrange, kTeal, LinearGradientModeForwardDiagonal),
                 436, 150, 192, 60);
    s = FillWith(g, PointBrush(100, 0, 0, 0, kRed, kBlue), 12, 222, 200, 60);
    s = FillWith(g,
                 RectBrush(436, 222, 192, 60, kOrange, kTeal, LinearGradientModeBackwardDiagonal),
                 436, 222, 192, 60);

    // Five stops across one rectangle.
    GpLineGradient* preset =
        RectBrush(224, 222, 200, 60, kRed, kBlue, LinearGradientModeHorizontal);
    const ARGB colours[5] = {kRed, kGold, kGreen, kBlue, kPurple};
    const Fixed positions[5] = {0, FixedRatio(1, 5), FixedRatio(1, 2), FixedRatio(4, 5), I(1)};
    if (preset) s = KXGdipSetLinePresetBlend(preset, colours, positions, 5);
    s = FillWith(g, preset, 224, 222, 200, 60);

    // Black to white without and with gamma correction.
    s = FillWith(g, PointBrush(12, 0, 212, 0, 0xFF000000, 0xFFFFFFFF), 12, 294, 200, 28);
    GpLineGradient* gamma = PointBrush(12, 0, 212, 0, 0xFF000000, 0xFFFFFFFF);
    if (gamma) s = KXGdipSetLineGammaCorrection(gamma, TRUE);
    s = FillWith(g, gamma, 12, 326, 200, 28);

    // A rectangle brush mirrored on every other period, on both sides of its rectangle.
    GpLineGradient* flip = RectBrush(250, 294, 50, 60, kGold, kNavy, LinearGradientModeHorizontal);
    if (flip) s = KXGdipSetLineWrapMode(flip, WrapModeTileFlipX);
    s = FillWith(g, flip, 224, 294, 404, 60);
    return s.status;
}

// A wide hatch stroke, a wide gradient stroke and a rotated shape filled with a gradient.
GpStatus Pens(GpGraphics* g) {
    StatusKeeper s;
    GpHatch* hatch = nullptr;
    s = KXGdipCreateHatchBrush(HatchStyleDiagonalBrick, kNavy, kGold, &hatch);
    GpPen* pen = nullptr;
    if (hatch) s = KXGdipCreatePen2(AsBrush(hatch), I(10), UnitPixel, &pen);
    if (pen) s = KXGdipDrawEllipse(g, pen, I(20), I(372), I(190), I(90));
    KXGdipDeletePen(pen);
    KXGdipDeleteBrush(AsBrush(hatch));

    GpLineGradient* ramp = PointBrush(224, 0, 324, 40, kRed, kTeal);
    pen = nullptr;
    if (ramp) s = KXGdipCreatePen1(0xFF000000, I(12), UnitPixel, &pen);
    if (pen) s = KXGdipSetPenBrushFill(pen, AsBrush(ramp));
    const FixedPoint zigzag[4] = {
        {I(236), I(456)}, {I(290), I(378)}, {I(344), I(456)}, {I(398), I(378)}};
    if (pen) s = KXGdipDrawLines(g, pen, zigzag, 4);
    KXGdipDeletePen(pen);
    KXGdipDeleteBrush(AsBrush(ramp));

    GraphicsState state = 0;
    s = KXGdipSaveGraphics(g, &state);
    s = KXGdipTranslateWorldTransform(g, I(520), I(418), MatrixOrderPrepend);
    s = KXGdipRotateWorldTransform(g, I(25), MatrixOrderPrepend);
    s = FillWith(g, PointBrush(480, 0, 560, 0, kPurple, kGold), -90, -36, 180, 72);
    s = KXGdipRestoreGraphics(g, state);
    return s.status;
}

}  // namespace

extern const std::vector<Probe> kBrushesProbes = {
    {30, 17, kPaper & 0xFFFFFF},   {195, 19, kPaper & 0xFFFFFF}, {100, 180, kRed & 0xFFFFFF},
    {300, 180, kGreen & 0xFFFFFF}, {100, 250, kBlue & 0xFFFFFF}, {300, 320, kNavy & 0xFFFFFF},
};

GpStatus DrawBrushes(GpGraphics* g) {
    StatusKeeper s;
    s = HatchGrid(g);
    s = Gradients(g);
    s = Pens(g);
    return s.status;
}

}  // namespace kx5demo
