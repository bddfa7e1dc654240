// The "strokes" scene: one-pixel lines, wide lines with every join and cap, dash styles and dash
// caps, compound pens, and strokes under a rotated world transform.
#include "Scene.h"

namespace kx5demo {

namespace {

constexpr Fixed I(int v) { return FixedInt(v); }

// The colours are opaque, so on the white background the probes can expect them unchanged once the
// alpha byte is masked off.
constexpr ARGB kInk = 0xFF202060, kRed = 0xFFC02828, kGreen = 0xFF208040, kBlue = 0xFF2850C0;
constexpr ARGB kOrange = 0xFFE08020, kPurple = 0xFF8030A0, kTeal = 0xFF107878;
constexpr ARGB kBrown = 0xFF805020;

// Draws with a fresh pen of the colour and width, set up by style.
template <class Style, class Draw>
GpStatus WithPen(ARGB colour, Fixed width, Style style, Draw draw) {
    // The pen lives only for this call: a failing style skips the draw, but the pen is deleted on
    // both ways out. Style and draw must therefore not keep the pointer.
    GpPen* pen = nullptr;
    const GpStatus created = KXGdipCreatePen1(colour, width, UnitPixel, &pen);
    if (created != Ok) return created;
    StatusKeeper s;
    s = style(pen);
    if (s.status == Ok) s = draw(pen);
    KXGdipDeletePen(pen);
    return s.status;
}

// The style for a pen used as created.
GpStatus Plain(GpPen*) { return Ok; }

// The point at distance r from (cx, cy) in the direction degrees from +x, by the library's
// matrices.
FixedPoint Polar(int cx, int cy, int r, int degrees) {
    // Starts on the x axis and appends the rotation before the translation, so the point turns
    // about the origin and is then moved to the centre; the other order would swing the centre
    // round as well. With y running down, Polar(75, 70, 12, 90) is (75, 82), below the centre.
    FixedPoint p = {I(r), 0};
    GpMatrix* m = nullptr;
    // There is no status to return here, so the centre stands in for the point.
    if (KXGdipCreateMatrix(&m) != Ok) return FixedPoint{I(cx), I(cy)};
    KXGdipRotateMatrix(m, I(degrees), MatrixOrderAppend);
    KXGdipTranslateMatrix(m, I(cx), I(cy), MatrixOrderAppend);
    KXGdipTransformMatrixPoints(m, &p, 1);
    KXGdipDeleteMatrix(m);
    return p;
}

GpStatus Hairlines(GpGraphics* g) {
    StatusKeeper s;
    // 24 spokes from radius 12 to 55. The gap in the middle keeps (75, 70) white for the first
    // probe.
    for (int a = 0; a < 360; a += 15) {
        const FixedPoint from = Polar(75, 70, 12, a), to = Polar(75, 70, 55, a);
        s = WithPen(kInk, I(1), Plain,
                    [&](GpPen* p) { return KXGdipDrawLine(g, p, from.x, from.y, to.x, to.y); });
    }
    return s.status;
}

GpStatus Joins(GpGraphics* g) {
    StatusKeeper s;
    const GpLineJoin joins[4] = {LineJoinMiter, LineJoinBevel, LineJoinRound, LineJoinMiterClipped};
    const ARGB colours[4] = {kRed, kGreen, kBlue, kOrange};
    for (int i = 0; i < 4; ++i) {
        // Each zigzag is 45 wide and they start 62 apart, at 160, 222, 284 and 346.
        const int x = 160 + 62 * i;
        const FixedPoint zigzag[4] = {
            {I(x), I(100)}, {I(x + 15), I(30)}, {I(x + 30), I(100)}, {I(x + 45), I(40)}};
        s = WithPen(
            colours[i], I(12),
            [&](GpPen* p) {
                StatusKeeper k;
                k = KXGdipSetPenLineJoin(p, joins[i]);
                // The first tip has legs 15 across and 70 down, a miter about 4.8 times the pen
                // width. That is well past this limit of 1.5, so the miter joins show how they
                // behave beyond it.
                k = KXGdipSetPenMiterLimit(p, FixedRatio(3, 2));
                return k.status;
            },
            [&](GpPen* p) { return KXGdipDrawLines(g, p, zigzag, 4); });
    }
    return s.status;
}

GpStatus Caps(GpGraphics* g) {
    StatusKeeper s;
    const GpLineCap caps[8] = {LineCapFlat,          LineCapSquare,       LineCapRound,
                               LineCapTriangle,      LineCapSquareAnchor, LineCapRoundAnchor,
                               LineCapDiamondAnchor, LineCapArrowAnchor};
    // Rows are 28 apart. The last four caps are anchors, which reach out wider than their line, so
    // those pens are 6 wide instead of 12. The probe at (462, 170) lies in the row of i = 5, the
    // round anchor.
    for (int i = 0; i < 8; ++i) {
        const int y = 30 + 28 * i;
        s = WithPen(
            kPurple, I(i < 4 ? 12 : 6),
            [&](GpPen* p) { return KXGdipSetPenLineCap197819(p, caps[i], caps[i], DashCapFlat); },
            [&](GpPen* p) { return KXGdipDrawLine(g, p, I(460), I(y), I(600), I(y)); });
    }
    return s.status;
}

GpStatus Dashes(GpGraphics* g) {
    StatusKeeper s;
    // Relies on the dash styles being consecutive values from 1, which puts the rows at y = 150,
    // 168, 186 and 204. In the last, dash-dot-dot repeats every 8 pen widths, 48 pixels; the probe
    // at x = 160 is 140 along, 44 into a repeat and so in its final gap.
    for (int style = DashStyleDash; style <= DashStyleDashDotDot; ++style) {
        const int y = 150 + 18 * (style - 1);
        s = WithPen(
            kInk, I(6), [&](GpPen* p) { return KXGdipSetPenDashStyle(p, style); },
            [&](GpPen* p) { return KXGdipDrawLine(g, p, I(20), I(y), I(420), I(y)); });
    }
    // Dashes and gaps in turn, in pen widths: at width 6 they are 24, 6, 3, 6, 12 and 9 pixels,
    // repeating every 60. The probe at x = 40 is 20 pixels along, inside the first dash.
    const Fixed custom[6] = {I(4), I(1), FixedRatio(1, 2), I(1), I(2), FixedRatio(3, 2)};
    s = WithPen(
        kTeal, I(6), [&](GpPen* p) { return KXGdipSetPenDashArray(p, custom, 6); },
        [&](GpPen* p) { return KXGdipDrawLine(g, p, I(20), I(222), I(420), I(222)); });
    // Round and triangle dash caps, the second dashed round a corner.
    s = WithPen(
        kRed, I(10),
        [&](GpPen* p) {
            StatusKeeper k;
            k = KXGdipSetPenDashStyle(p, DashStyleDash);
            k = KXGdipSetPenDashCap197819(p, DashCapRound);
            return k.status;
        },
        [&](GpPen* p) { return KXGdipDrawLine(g, p, I(20), I(250), I(420), I(250)); });
    const FixedPoint corner[3] = {{I(20), I(278)}, {I(300), I(278)}, {I(420), I(300)}};
    s = WithPen(
        kBrown, I(10),
        [&](GpPen* p) {
            StatusKeeper k;
            k = KXGdipSetPenDashStyle(p, DashStyleDashDot);
            k = KXGdipSetPenDashCap197819(p, DashCapTriangle);
            return k.status;
        },
        [&](GpPen* p) { return KXGdipDrawLines(g, p, corner, 3); });
    return s.status;
}

GpStatus Compounds(GpGraphics* g) {
    StatusKeeper s;
    // Pairs of start and end as fractions of the pen width, in rising order from 0 to 1: three
    // stripes with two equal gaps. At width 25 each is 5 pixels, so the rectangle's top edge at y
    // = 340 is painted from 327.5 to 332.5, 337.5 to 342.5 and 347.5 to 352.5, which the probes at
    // y = 330 to 345 check.
    const Fixed stripes[6] = {
        0, FixedRatio(1, 5), FixedRatio(2, 5), FixedRatio(3, 5), FixedRatio(4, 5), I(1)};
    s = WithPen(
        kBlue, I(25), [&](GpPen* p) { return KXGdipSetPenCompoundArray(p, stripes, 6); },
        [&](GpPen* p) { return KXGdipDrawRectangle(g, p, I(40), I(340), I(120), I(100)); });
    const FixedPoint bend[4] = {
        {I(200), I(450)}, {I(240), I(340)}, {I(300), I(420)}, {I(400), I(350)}};
    s = WithPen(
        kGreen, I(24),
        [&](GpPen* p) {
            StatusKeeper k;
            k = KXGdipSetPenCompoundArray(p, stripes, 6);
            k = KXGdipSetPenLineJoin(p, LineJoinRound);
            k = KXGdipSetPenLineCap197819(p, LineCapRound, LineCapRound, DashCapFlat);
            return k.status;
        },
        [&](GpPen* p) { return KXGdipDrawLines(g, p, bend, 4); });
    return s.status;
}

// A square and a dashed ellipse, turned by 30 degrees about (540, 390).
GpStatus Rotated(GpGraphics* g) {
    StatusKeeper s;
    GraphicsState state = 0;
    // The world transform may already hold the scale from the design to the target, so it is saved
    // and added to, not reset.
    s = KXGdipSaveGraphics(g, &state);
    // With Prepend the later call acts on the shape first: it is turned about the origin, then
    // moved to (540, 390). That is why the shapes below are centred on (0, 0). The middle of the
    // square's left edge, (-50, 0), lands near (497, 365), by the probe at (495, 365).
    s = KXGdipTranslateWorldTransform(g, I(540), I(390), MatrixOrderPrepend);
    s = KXGdipRotateWorldTransform(g, I(30), MatrixOrderPrepend);
    s = WithPen(
        kOrange, I(10), [&](GpPen* p) { return KXGdipSetPenLineJoin(p, LineJoinMiter); },
        [&](GpPen* p) { return KXGdipDrawRectangle(g, p, I(-50), I(-50), I(100), I(100)); });
    s = WithPen(
        kPurple, I(6), [&](GpPen* p) { return KXGdipSetPenDashStyle(p, DashStyleDot); },
        [&](GpPen* p) { return KXGdipDrawEllipse(g, p, I(-35), I(-20), I(70), I(40)); });
    // Runs even after a failed draw, since StatusKeeper ignores later results but the calls
    // themselves are still made; the next drawing thus finds the old transform.
    s = KXGdipRestoreGraphics(g, state);
    return s.status;
}

}  // namespace

// Tied to the coordinates, widths and colours above: moving a shape or changing a pen means
// working out its probes again.
extern const std::vector<Probe> kStrokesProbes = {
    {75, 70, 0xFFFFFF},
    {230, 60, kGreen & 0xFFFFFF},
    {295, 60, kBlue & 0xFFFFFF},
    {355, 60, kOrange & 0xFFFFFF},
    {530, 30, kPurple & 0xFFFFFF},
    {462, 170, kPurple & 0xFFFFFF},
    {30, 250, kRed & 0xFFFFFF},
    {40, 222, kTeal & 0xFFFFFF},
    {100, 330, kBlue & 0xFFFFFF},
    {100, 335, 0xFFFFFF},
    {100, 340, kBlue & 0xFFFFFF},
    {100, 345, 0xFFFFFF},
    {100, 390, 0xFFFFFF},
    {495, 365, kOrange & 0xFFFFFF},
    {540, 390, 0xFFFFFF},
    {160, 204, 0xFFFFFF},
};

GpStatus DrawStrokes(GpGraphics* g) {
    StatusKeeper s;
    // Each part is drawn even if an earlier one failed, and the first failure is what gets
    // returned. The parts make their own pens and Rotated restores the transform, so none depends
    // on another.
    s = Hairlines(g);
    s = Joins(g);
    s = Caps(g);
    s = Dashes(g);
    s = Compounds(g);
    s = Rotated(g);
    return s.status;
}

}  // namespace kx5demo
