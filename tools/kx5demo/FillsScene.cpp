// The "fills" scene: every fill export, both fill modes, and a rotated and scaled transform.
#include "Scene.h"

namespace kx5demo {

namespace {

// A regular figure of n points on a circle of radius r about (cx, cy), starting straight up
// and turning by step degrees per point, computed by the library's own matrices.
GpStatus RingPoints(int cx, int cy, int r, int n, int step, FixedPoint* out) {
    StatusKeeper s;
    for (int i = 0; i < n; ++i) {
        GpMatrix* m = nullptr;
        s = KXGdipCreateMatrix(&m);
        if (!m) return s.status;
        s = KXGdipRotateMatrix(m, FixedInt(i * step), MatrixOrderAppend);
        s = KXGdipTranslateMatrix(m, FixedInt(cx), FixedInt(cy), MatrixOrderAppend);
        out[i] = FixedPoint{0, FixedInt(-r)};
        s = KXGdipTransformMatrixPoints(m, &out[i], 1);
        KXGdipDeleteMatrix(m);
    }
    return s.status;
}

// Fills with a fresh solid brush of the colour.
template <class Fill>
GpStatus WithBrush(ARGB colour, Fill fill) {
    GpSolidFill* brush = nullptr;
    const GpStatus created = KXGdipCreateSolidFill(colour, &brush);
    if (created != Ok) return created;
    const GpStatus status = fill(reinterpret_cast<GpBrush*>(brush));
    KXGdipDeleteBrush(reinterpret_cast<GpBrush*>(brush));
    return status;
}

constexpr ARGB kRed = 0xFFD03030, kBlue = 0xFF3050D0, kGreen = 0xFF30A050, kTeal = 0xFF208080;
constexpr ARGB kPurple = 0xFF8040C0, kOrange = 0xFFF09020, kOlive = 0xFFA0A020;
constexpr ARGB kSlices[4] = {0xFFE04040, 0xFF4060E0, 0xFF40B040, 0xFF909090};
constexpr ARGB kYellow = 0xFFE0C000, kMagenta = 0xFFC03090, kDeepCyan = 0xFF006080;
constexpr ARGB kPale = 0xFFF0E060;

constexpr Fixed I(int v) { return FixedInt(v); }

}  // namespace

extern const std::vector<Probe> kFillsProbes = {
    {75, 55, kRed & 0xFFFFFF},        {165, 35, kBlue & 0xFFFFFF},
    {100, 115, kBlue & 0xFFFFFF},     {290, 45, kGreen & 0xFFFFFF},
    {290, 85, 0xFFFFFF},              {440, 45, kTeal & 0xFFFFFF},
    {440, 85, 0xFFFFFF},              {580, 85, kPurple & 0xFFFFFF},
    {105, 225, kOrange & 0xFFFFFF},   {270, 230, kOlive & 0xFFFFFF},
    {466, 261, kSlices[0] & 0xFFFFFF}, {404, 247, kSlices[1] & 0xFFFFFF},
    {426, 192, kSlices[2] & 0xFFFFFF}, {473, 207, kSlices[3] & 0xFFFFFF},
    {560, 225, kYellow & 0xFFFFFF},   {612, 225, 0xFFFFFF},
    {120, 355, kMagenta & 0xFFFFFF},  {120, 400, 0xFFFFFF},
    {420, 400, kPale & 0xFFFFFF},     {461, 449, kDeepCyan & 0xFFFFFF},
};

GpStatus DrawFills(GpGraphics* g) {
    StatusKeeper s;

    // Rectangles: one, and three at once.
    s = WithBrush(kRed, [&](GpBrush* b) { return KXGdipFillRectangle(g, b, I(20), I(20), I(110),
                                                                      I(70)); });
    const FixedRect rects[3] = {{I(140), I(20), I(50), I(30)}, {I(140), I(60), I(50), I(30)},
                                {I(20), I(100), I(170), I(30)}};
    s = WithBrush(kBlue, [&](GpBrush* b) { return KXGdipFillRectangles(g, b, rects, 3); });

    // A five-pointed star drawn in one stroke, in both fill modes: the centre stays empty in
    // both, since fills follow the even-odd rule.
    FixedPoint star[5], hexagon[6];
    s = RingPoints(290, 85, 65, 5, 144, star);
    s = WithBrush(kGreen, [&](GpBrush* b) {
        return KXGdipFillPolygon(g, b, star, 5, FillModeAlternate);
    });
    s = RingPoints(440, 85, 65, 5, 144, star);
    s = WithBrush(kTeal, [&](GpBrush* b) { return KXGdipFillPolygon(g, b, star, 5,
                                                                     FillModeWinding); });
    s = RingPoints(580, 85, 45, 6, 60, hexagon);
    s = WithBrush(kPurple, [&](GpBrush* b) { return KXGdipFillPolygon2(g, b, hexagon, 6); });

    // Ellipses, a pie chart and a pie with a mouth.
    s = WithBrush(kOrange, [&](GpBrush* b) {
        return KXGdipFillEllipse(g, b, I(20), I(170), I(170), I(110));
    });
    s = WithBrush(kOlive, [&](GpBrush* b) {
        return KXGdipFillEllipse(g, b, I(210), I(170), I(120), I(120));
    });
    const int cuts[5] = {0, 100, 210, 290, 360};
    for (int i = 0; i < 4; ++i) {
        s = WithBrush(kSlices[i], [&](GpBrush* b) {
            return KXGdipFillPie(g, b, I(375), I(165), I(130), I(130), I(cuts[i]),
                                 I(cuts[i + 1] - cuts[i]));
        });
    }
    s = WithBrush(kYellow, [&](GpBrush* b) {
        return KXGdipFillPie(g, b, I(540), I(180), I(90), I(90), I(30), I(300));
    });

    // A lens of two Bezier curves with an elliptical hole: a path filled as given.
    GpPath* path = nullptr;
    s = KXGdipCreatePath(FillModeAlternate, &path);
    if (path) {
        s = KXGdipAddPathBezier(path, I(40), I(400), I(80), I(320), I(160), I(320), I(200),
                                I(400));
        s = KXGdipAddPathBezier(path, I(200), I(400), I(160), I(480), I(80), I(480), I(40),
                                I(400));
        s = KXGdipClosePathFigure(path);
        s = KXGdipAddPathEllipse(path, I(95), I(385), I(50), I(30));
        s = WithBrush(kMagenta, [&](GpBrush* b) { return KXGdipFillPath(g, b, path); });
        KXGdipDeletePath(path);
    }

    // A rectangle and an ellipse scaled by (1.5, 0.75), rotated by 30 degrees and moved to
    // (420, 400), in front of whatever the context's transform already does.
    GraphicsState state = 0;
    s = KXGdipSaveGraphics(g, &state);
    s = KXGdipTranslateWorldTransform(g, I(420), I(400), MatrixOrderPrepend);
    s = KXGdipRotateWorldTransform(g, I(30), MatrixOrderPrepend);
    s = KXGdipScaleWorldTransform(g, FixedRatio(3, 2), FixedRatio(3, 4), MatrixOrderPrepend);
    s = WithBrush(kDeepCyan, [&](GpBrush* b) {
        return KXGdipFillRectangle(g, b, I(-50), I(-40), I(100), I(80));
    });
    s = WithBrush(kPale, [&](GpBrush* b) {
        return KXGdipFillEllipse(g, b, I(-30), I(-25), I(60), I(50));
    });
    s = KXGdipRestoreGraphics(g, state);
    return s.status;
}

}  // namespace kx5demo
