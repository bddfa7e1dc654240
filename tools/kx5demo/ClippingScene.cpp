// The "clipping" scene: shapes clipped to a rectangle, to an ellipse path, to a union and an
// xor of regions, a clip moved by KXGdipTranslateClip, and a region filled with a solid brush.
// Clips and regions are in device pixels: at other sizes than the design they stay where the
// design puts them while the shapes are scaled.
#include "Scene.h"

namespace kx5demo {

namespace {

constexpr Fixed I(int v) { return FixedInt(v); }

template <class Fill>
GpStatus WithBrush(ARGB colour, Fill fill) {
    GpSolidFill* brush = nullptr;
    const GpStatus created = KXGdipCreateSolidFill(colour, &brush);
    if (created != Ok) return created;
    const GpStatus status = fill(reinterpret_cast<GpBrush*>(brush));
    KXGdipDeleteBrush(reinterpret_cast<GpBrush*>(brush));
    return status;
}

GpStatus FillRect(GpGraphics* g, ARGB colour, int x, int y, int w, int h) {
    return WithBrush(colour, [&](GpBrush* b) {
        return KXGdipFillRectangle(g, b, I(x), I(y), I(w), I(h));
    });
}

// The design-to-target scale as a matrix.
GpStatus ScaleMatrix(GpMatrix** out) {
    Fixed sx = 0, sy = 0;
    DesignScale(&sx, &sy);
    return KXGdipCreateMatrix2(sx, 0, 0, sy, 0, 0, out);
}

// A rectangle or ellipse of the design as a path on the target.
GpStatus ShapePath(bool ellipse, int x, int y, int w, int h, GpPath** out) {
    GpStatus status = KXGdipCreatePath(FillModeAlternate, out);
    if (status != Ok) return status;
    status = ellipse ? KXGdipAddPathEllipse(*out, I(x), I(y), I(w), I(h))
                     : KXGdipAddPathRectangle(*out, I(x), I(y), I(w), I(h));
    GpMatrix* scale = nullptr;
    if (status == Ok) status = ScaleMatrix(&scale);
    if (status == Ok) status = KXGdipTransformPath(*out, scale);
    KXGdipDeleteMatrix(scale);
    return status;
}

// Replaces or combines the clip with a shape / makes a region of it.
GpStatus ClipTo(GpGraphics* g, bool ellipse, int x, int y, int w, int h, CombineMode mode) {
    GpPath* path = nullptr;
    GpStatus status = ShapePath(ellipse, x, y, w, h, &path);
    if (status == Ok) status = KXGdipSetClipPath(g, path, mode);
    KXGdipDeletePath(path);
    return status;
}

GpStatus ShapeRegion(bool ellipse, int x, int y, int w, int h, GpRegion** out) {
    GpPath* path = nullptr;
    GpStatus status = ShapePath(ellipse, x, y, w, h, &path);
    if (status == Ok) status = KXGdipCreateRegionPath(path, out);
    KXGdipDeletePath(path);
    return status;
}

GpStatus CombineShape(GpRegion* region, bool ellipse, int x, int y, int w, int h,
                      CombineMode mode) {
    GpPath* path = nullptr;
    GpStatus status = ShapePath(ellipse, x, y, w, h, &path);
    if (status == Ok) status = KXGdipCombineRegionPath(region, path, mode);
    KXGdipDeletePath(path);
    return status;
}

// Moves the clip by a design offset.
GpStatus MoveClip(GpGraphics* g, int dx, int dy) {
    GpMatrix* scale = nullptr;
    GpStatus status = ScaleMatrix(&scale);
    FixedPoint offset{I(dx), I(dy)};
    if (status == Ok) status = KXGdipVectorTransformMatrixPoints(scale, &offset, 1);
    KXGdipDeleteMatrix(scale);
    if (status == Ok) status = KXGdipTranslateClip(g, offset.x, offset.y);
    return status;
}

constexpr bool kRect = false, kEllipse = true;

constexpr ARGB kRed = 0xFFD03030, kBlue = 0xFF3050D0, kGreen = 0xFF30A050;
constexpr ARGB kPurple = 0xFF8040C0, kOrange = 0xFFF09020, kTeal = 0xFF208080;
constexpr ARGB kOlive = 0xFFA0A020, kMagenta = 0xFFC03090, kPale = 0xFFE8E0D0;

}  // namespace

extern const std::vector<Probe> kClippingProbes = {
    {110, 100, kRed & 0xFFFFFF},     {30, 120, 0xFFFFFF},
    {320, 130, kGreen & 0xFFFFFF},   {320, 110, kBlue & 0xFFFFFF},
    {235, 25, 0xFFFFFF},             {500, 90, kPurple & 0xFFFFFF},
    {560, 150, kPurple & 0xFFFFFF},  {600, 40, 0xFFFFFF},
    {50, 280, kOrange & 0xFFFFFF},   {115, 345, 0xFFFFFF},
    {170, 420, kOrange & 0xFFFFFF},  {275, 295, kTeal & 0xFFFFFF},
    {365, 405, kOlive & 0xFFFFFF},   {365, 295, kPale & 0xFFFFFF},
    {460, 270, kMagenta & 0xFFFFFF}, {530, 355, 0xFFFFFF},
};

GpStatus DrawClipping(GpGraphics* g) {
    StatusKeeper s;

    // An ellipse clipped to a rectangle.
    s = ClipTo(g, kRect, 40, 50, 140, 100, CombineModeReplace);
    s = WithBrush(kRed, [&](GpBrush* b) {
        return KXGdipFillEllipse(g, b, I(20), I(20), I(180), I(200));
    });
    s = KXGdipResetClip(g);

    // Stripes clipped to an ellipse.
    s = ClipTo(g, kEllipse, 240, 30, 160, 180, CombineModeReplace);
    for (int i = 0; i < 10; ++i) {
        s = FillRect(g, i % 2 ? kGreen : kBlue, 230, 20 + 20 * i, 180, 20);
    }
    s = KXGdipResetClip(g);

    // A rectangle clipped to the union of two discs.
    GpRegion* discs = nullptr;
    s = ShapeRegion(kEllipse, 450, 40, 100, 100, &discs);
    if (discs) {
        s = CombineShape(discs, kEllipse, 510, 100, 100, 100, CombineModeUnion);
        s = KXGdipSetClipRegion(g, discs, CombineModeReplace);
        KXGdipDeleteRegion(discs);
    }
    s = FillRect(g, kPurple, 440, 20, 180, 200);
    s = KXGdipResetClip(g);

    // A rectangle clipped to the xor of two overlapping rectangles.
    GpRegion* both = nullptr;
    GpRegion* other = nullptr;
    s = ShapeRegion(kRect, 30, 260, 120, 120, &both);
    s = ShapeRegion(kRect, 80, 310, 110, 130, &other);
    if (both && other) {
        s = KXGdipCombineRegionRegion(both, other, CombineModeXor);
        s = KXGdipSetClipRegion(g, both, CombineModeReplace);
    }
    KXGdipDeleteRegion(both);
    KXGdipDeleteRegion(other);
    s = FillRect(g, kOrange, 20, 250, 180, 210);
    s = KXGdipResetClip(g);

    // A pale backdrop, then the same fill through a square clip before and after moving it.
    s = FillRect(g, kPale, 230, 250, 180, 210);
    s = ClipTo(g, kRect, 240, 260, 70, 70, CombineModeReplace);
    s = FillRect(g, kTeal, 230, 250, 180, 210);
    s = MoveClip(g, 90, 110);
    s = FillRect(g, kOlive, 230, 250, 180, 210);
    s = KXGdipResetClip(g);

    // A rectangle with an elliptical hole filled as a region. A region fill does not reach the
    // device by itself: the same shape filled again through the region as the clip copies it.
    GpRegion* frame = nullptr;
    s = ShapeRegion(kRect, 450, 260, 160, 190, &frame);
    if (frame) {
        s = CombineShape(frame, kEllipse, 480, 290, 100, 130, CombineModeExclude);
        s = WithBrush(kMagenta, [&](GpBrush* b) { return KXGdipFillRegion(g, b, frame); });
        s = KXGdipSetClipRegion(g, frame, CombineModeReplace);
        s = FillRect(g, kMagenta, 450, 260, 160, 190);
        s = KXGdipResetClip(g);
        KXGdipDeleteRegion(frame);
    }
    return s.status;
}

}  // namespace kx5demo
