/* A scripted session through the public headers that touches every export family: matrices,
 * paths, regions, pens, solid, hatch and gradient brushes, graphics state, clipping, fills,
 * draws, images, the font collection, fonts, resource fonts, text, glyph outlines and the
 * lifecycle. Everything it makes it deletes, so a leak checker (valgrind or LeakSanitizer)
 * run over it finds nothing when the library frees what it should; what the library keeps for
 * the life of the process (the default brushes' cache rows) stays reachable from it. A brush
 * and a pen of opaque black are kept across the restart between the two rounds.
 *   kx5session scratch-folder   (made when missing; the device root comes from KX5_ROOT) */
#include <kx5gdip.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

/* Counts mismatches over both rounds. Expect adds to it, FontsAndText adds to it directly, and
   main turns it into the exit status at the end. */
static int failures;

/* Reports a mismatch and goes on, so one failing call does not hide the results of later ones.
   Both sides are long so that statuses, BOOLs, counts and a null handle can share one comparison. */
static void Expect(long got, long want, const char* what, int line) {
    if (got == want) return;
    fprintf(stderr, "line %d: %s gave %ld, expected %ld\n", line, what, got, want);
    ++failures;
}
/* The call runs once, as the first argument; #call just turns its text into the message. __LINE__
   is taken where the macro is used, so the report points at the failing call and not at Expect. */
#define CHECK(call) Expect((long)(call), Ok, #call, __LINE__)
#define EXPECT(call, want) Expect((long)(call), (long)(want), #call, __LINE__)

/* The result is a fixed-point integer, so dividing after the conversion gives fractions: I(1) / 2
   is one half, whereas I(1 / 2) would be zero. */
#define I(n) KX5_FIXED_FROM_INT(n)
/* C has no conversion from a derived handle to its base, so solid, hatch and gradient brushes need
   this cast before they reach a call that takes any brush. */
#define B(brush) ((GpBrush*)(brush))

static void Matrices(void) {
    GpMatrix *m = NULL, *n = NULL, *c = NULL;
    FixedPoint p[2] = {{I(1), I(2)}, {I(-3), I(4)}};
    GpPoint q[2] = {{1, 2}, {3, 4}};
    Fixed e[6];
    BOOL r = 0;
    CHECK(KXGdipCreateMatrix(&m));
    CHECK(KXGdipCreateMatrix2(I(2), 0, 0, I(3), I(5), I(7), &n));
    CHECK(KXGdipCloneMatrix(n, &c));
    CHECK(KXGdipIsMatrixEqual(n, c, &r));
    EXPECT(r, TRUE);
    CHECK(KXGdipSetMatrixElements(m, I(1), 0, 0, I(1), I(1), I(1)));
    /* Append applies n after m. Here m moves by (1, 1) and n scales by (2, 3) and moves by (5, 7),
       so x becomes 2(x + 1) + 5 = 2x + 7 and y becomes 3(y + 1) + 7 = 3y + 10. */
    CHECK(KXGdipMultiplyMatrix(m, n, MatrixOrderAppend));
    /* Prepend acts before what is already there: x becomes 2(x + 3) + 7 = 2x + 13 and y becomes
       3(y + 4) + 10 = 3y + 22. The appended scale on the next line then doubles the offsets as
       well, giving 4x + 26 and 6y + 44. */
    CHECK(KXGdipTranslateMatrix(m, I(3), I(4), MatrixOrderPrepend));
    CHECK(KXGdipScaleMatrix(m, I(2), I(2), MatrixOrderAppend));
    CHECK(KXGdipRotateMatrix(m, I(30), MatrixOrderPrepend));
    CHECK(KXGdipShearMatrix(m, I(1) / 2, 0, MatrixOrderAppend));
    CHECK(KXGdipTransformMatrixPoints(m, p, 2));
    CHECK(KXGdipTransformMatrixPointsI(m, q, 2));
    /* The points are changed in place, so this call works on the output of the one before. The
       vector form leaves out the matrix's translation. */
    CHECK(KXGdipVectorTransformMatrixPoints(m, p, 2));
    CHECK(KXGdipVectorTransformMatrixPointsI(m, q, 2));
    CHECK(KXGdipGetMatrixElements(m, e));
    CHECK(KXGdipIsMatrixIdentity(m, &r));
    EXPECT(r, FALSE);
    EXPECT(KXGdipCreateMatrix(NULL), InvalidParameter);
    CHECK(KXGdipDeleteMatrix(m));
    CHECK(KXGdipDeleteMatrix(n));
    CHECK(KXGdipDeleteMatrix(c));
}

/* A path with every kind of figure; the caller deletes it. */
static GpPath* Figures(void) {
    GpPath *path = NULL, *other = NULL;
    const FixedPoint zig[4] = {{I(10), I(10)}, {I(30), I(40)}, {I(50), I(10)}, {I(70), I(40)}};
    /* Joined Bezier curves take one start point and three more for each segment, so 7 points make
       1 + 2 * 3, two segments. */
    const FixedPoint curve[7] = {{I(5), I(60)},  {I(20), I(50)}, {I(40), I(90)}, {I(60), I(60)},
                                 {I(70), I(50)}, {I(80), I(70)}, {I(90), I(60)}};
    CHECK(KXGdipCreatePath(FillModeAlternate, &path));
    CHECK(KXGdipAddPathLine(path, I(1), I(1), I(20), I(5)));
    CHECK(KXGdipAddPathLine2(path, zig, 4));
    CHECK(KXGdipClosePathFigure(path));
    /* Ends the closed zigzag's figure, so the Bezier below starts at its own first point and is
       not tied to the lines before it. */
    CHECK(KXGdipStartPathFigure(path));
    CHECK(KXGdipAddPathBezier(path, I(0), I(0), I(10), I(30), I(20), I(-10), I(40), I(20)));
    CHECK(KXGdipAddPathBeziers(path, curve, 7));
    CHECK(KXGdipAddPathPolygon(path, zig, 4));
    CHECK(KXGdipAddPathRectangle(path, I(60), I(60), I(20), I(15)));
    CHECK(KXGdipAddPathEllipse(path, I(10), I(70), I(30), I(20)));
    CHECK(KXGdipAddPathArc(path, I(40), I(40), I(30), I(30), I(10), I(200)));
    CHECK(KXGdipAddPathPie(path, I(70), I(10), I(25), I(25), I(-45), I(120)));
    CHECK(KXGdipCreatePath(FillModeWinding, &other));
    CHECK(KXGdipAddPathEllipse(other, I(30), I(30), I(12), I(12)));
    CHECK(KXGdipAddPathPath(path, other, TRUE));
    CHECK(KXGdipClosePathFigures(path));
    CHECK(KXGdipSetPathFillMode(path, FillModeWinding));
    /* The path goes on being used after this, so it must hold its own copy of the ellipse added
       from other. */
    CHECK(KXGdipDeletePath(other));
    return path;
}

static void Paths(void) {
    GpPath* path = Figures();
    GpPath* clone = NULL;
    GpMatrix* m = NULL;
    CHECK(KXGdipCreateMatrix2(I(1), 0, 0, I(1), I(3), I(4), &m));
    CHECK(KXGdipClonePath(path, &clone));
    CHECK(KXGdipTransformPath(clone, m));
    CHECK(KXGdipFlattenPath(clone, m, I(1) / 4));
    /* This version of the call needs a matrix, and a null one is refused. The path must come
       through the refusal intact, because the next line flattens the same handle. */
    EXPECT(KXGdipFlattenPath(path, NULL, I(1) / 4), InvalidParameter);
    CHECK(KXGdipFlattenPath(path, m, I(1) / 4));
    /* A reset path is empty but still a live handle: it is handed to another call and still has to
       be deleted. */
    CHECK(KXGdipResetPath(clone));
    EXPECT(KXGdipAddPathLine2(clone, NULL, 3), InvalidParameter);
    CHECK(KXGdipDeletePath(clone));
    CHECK(KXGdipDeletePath(path));
    CHECK(KXGdipDeleteMatrix(m));
}

/* The read-back extensions on a path, a pen, a context and the flush to the window. */
static void ReadBack(GpGraphics* g, GpPen* pen) {
    GpPath* path = Figures();
    GpMatrix* m = NULL;
    FixedPoint* points;
    BYTE* types;
    FixedRect bounds;
    GpRect clip;
    Fixed width;
    INT count = 0;
    CHECK(KXGdipGetPointCount(path, &count));
    /* The point count is asked for first and sizes both buffers. The extra element keeps the
       request above zero for an empty path, where malloc(0) may return NULL. */
    points = malloc(sizeof *points * (size_t)(count + 1));
    types = malloc((size_t)(count + 1));
    CHECK(KXGdipGetPathPoints(path, points, count));
    CHECK(KXGdipGetPathTypes(path, types, count));
    /* A buffer one entry too short must be refused, not partly filled. The guard keeps the count
       from becoming -1 when the path is empty. */
    if (count > 0) EXPECT(KXGdipGetPathTypes(path, types, count - 1), InvalidParameter);
    CHECK(KXGdipCreateMatrix(&m));
    CHECK(KXGdipGetWorldTransform(g, m));
    /* The matrix was just filled from the context's world transform, so the bounds are taken as
       the context would place the path, with the pen's outline considered too. */
    CHECK(KXGdipGetPathWorldBounds(path, &bounds, m, pen));
    CHECK(KXGdipGetClipBoundsI(g, &clip));
    CHECK(KXGdipGetPenWidth(pen, &width));
    CHECK(KXGdipFlush(g, FlushIntentionSync));
    free(points);
    free(types);
    CHECK(KXGdipDeleteMatrix(m));
    CHECK(KXGdipDeletePath(path));
}

static void Regions(GpGraphics* g) {
    GpRegion *a = NULL, *b = NULL, *c = NULL, *d = NULL;
    GpPath* path = Figures();
    GpMatrix* m = NULL;
    const FixedRect r = {I(5), I(5), I(40), I(30)}, s = {I(20), I(20), I(50), I(50)};
    FixedRect bounds;
    BOOL v = 0;
    CHECK(KXGdipCreateRegion(&a));
    CHECK(KXGdipCreateRegionRect(&r, &b));
    CHECK(KXGdipCreateRegionPath(path, &c));
    CHECK(KXGdipCloneRegion(c, &d));
    /* A new region is the whole plane, so intersecting it with s leaves exactly s. That makes it a
       well-defined operand for the self-comparison further down. */
    CHECK(KXGdipCombineRegionRect(a, &s, CombineModeIntersect));
    CHECK(KXGdipCombineRegionRegion(b, c, CombineModeXor));
    /* The region d is a copy of the one built from this same path, so the exclusion takes away
       everything it held. The union that follows then leaves just r, and the later doubling takes
       (5, 5, 40, 30) to (10, 10, 80, 60). */
    CHECK(KXGdipCombineRegionPath(d, path, CombineModeExclude));
    CHECK(KXGdipCombineRegionRect(d, &r, CombineModeUnion));
    /* Complement keeps what is in the second region but not in the first. As b is now r xor c, the
       result in c is the part of r outside the old c. */
    CHECK(KXGdipCombineRegionRegion(c, b, CombineModeComplement));
    CHECK(KXGdipTranslateRegion(b, I(3), I(-2)));
    CHECK(KXGdipCreateMatrix2(I(2), 0, 0, I(2), 0, 0, &m));
    CHECK(KXGdipTransformRegion(d, m));
    CHECK(KXGdipIsInfiniteRegion(b, g, &v));
    CHECK(KXGdipIsEmptyRegion(b, g, &v));
    CHECK(KXGdipGetRegionBounds(d, g, &bounds));
    CHECK(KXGdipIsVisibleRegionPoint(b, I(10), I(10), g, &v));
    CHECK(KXGdipIsVisibleRegionRect(b, I(10), I(10), I(5), I(5), g, &v));
    /* The same handle is passed on both sides. The queries above check only the status and
       overwrite v each time; this is the one whose answer is tested. */
    CHECK(KXGdipIsEqualRegion(a, a, g, &v));
    EXPECT(v, TRUE);
    CHECK(KXGdipSetInfinite(a));
    CHECK(KXGdipSetEmpty(c));
    CHECK(KXGdipDeleteRegion(a));
    CHECK(KXGdipDeleteRegion(b));
    CHECK(KXGdipDeleteRegion(c));
    CHECK(KXGdipDeleteRegion(d));
    CHECK(KXGdipDeletePath(path));
    CHECK(KXGdipDeleteMatrix(m));
}

/* Solid, hatch and gradient brushes in every configuration; the caller deletes them. */
static void Brushes(GpBrush** out) {
    GpSolidFill* solid = NULL;
    GpHatch* hatch = NULL;
    GpLineGradient *g1 = NULL, *g2 = NULL, *g3 = NULL, *g4 = NULL;
    GpBrush* clone = NULL;
    const FixedPoint p1 = {I(0), I(0)}, p2 = {I(60), I(30)};
    const GpPoint q1 = {0, 0}, q2 = {0, 50};
    const FixedRect rect = {I(10), I(10), I(80), I(40)};
    const GpRect recti = {5, 5, 30, 60};
    const ARGB blend[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    /* The positions go with the colours one to one and rise from 0 to 1: red at the start, green
       at a third, blue at the end. */
    const Fixed positions[3] = {0, I(1) / 3, I(1)};
    CHECK(KXGdipCreateSolidFill(0xFF102030, &solid));
    CHECK(KXGdipSetSolidFillColor(solid, 0x80FF8000));
    CHECK(KXGdipCreateHatchBrush(HatchStyleDiagonalBrick, 0xFF000080, 0xFFFFFFC0, &hatch));
    CHECK(KXGdipCreateLineBrush(&p1, &p2, 0xFF000000, 0xFFFFFFFF, WrapModeTile, &g1));
    CHECK(KXGdipCreateLineBrushI(&q1, &q2, 0xFFFF0000, 0xFF0000FF, WrapModeTile, &g2));
    CHECK(KXGdipCreateLineBrushFromRect(&rect, 0xFF00FF00, 0xFF800080,
                                        LinearGradientModeForwardDiagonal, WrapModeTile, &g3));
    CHECK(KXGdipCreateLineBrushFromRectI(&recti, 0xFF00FFFF, 0xFFFF00FF,
                                         LinearGradientModeVertical, WrapModeTile, &g4));
    CHECK(KXGdipSetLineColors(g1, 0xFF202020, 0xFFE0E0E0));
    CHECK(KXGdipSetLinePresetBlend(g2, blend, positions, 3));
    /* A negative count is reported as OutOfMemory, not InvalidParameter, and g2 must stay usable
       because it is cloned below. */
    EXPECT(KXGdipSetLinePresetBlend(g2, blend, positions, -1), OutOfMemory);
    CHECK(KXGdipSetLineGammaCorrection(g3, TRUE));
    CHECK(KXGdipSetLineWrapMode(g3, WrapModeTileFlipXY));
    /* Cloned after the preset blend is set, so the copy is taken from a three-colour gradient.
       Clone and source are deleted separately. */
    CHECK(KXGdipCloneBrush(B(g2), &clone));
    out[0] = B(solid), out[1] = B(hatch), out[2] = B(g1), out[3] = B(g2), out[4] = B(g3);
    out[5] = B(g4), out[6] = clone;
}
/* An enum constant can size an array in C, where a const int is not a constant expression. */
enum { kBrushes = 7 };

/* Hands back three pens for the caller to delete. The brush stays the caller's; b is created from
   it and c takes it over later in place of its plain colour. */
static void Pens(GpBrush* brush, GpPen** out) {
    GpPen *a = NULL, *b = NULL, *c = NULL;
    const Fixed dash[4] = {I(3), I(1), I(1), I(1)};
    /* Pairs of positions across the pen's width, each pair one stripe. At width 7 the stripes
       cover 0 to 1.75 and 3.5 to 7, with a gap of 1.75 between them. */
    const Fixed compound[4] = {0, I(1) / 4, I(1) / 2, I(1)};
    CHECK(KXGdipCreatePen1(0xFF000000, I(5), UnitPixel, &a));
    CHECK(KXGdipCreatePen2(brush, I(7), UnitWorld, &b));
    CHECK(KXGdipSetPenWidth(a, I(6)));
    CHECK(KXGdipSetPenLineCap197819(a, LineCapRound, LineCapTriangle, DashCapRound));
    /* The call above set both line caps and the dash cap together; this line and the next two
       replace them one by one, so the separate setters run on values already changed. */
    CHECK(KXGdipSetPenStartCap(a, LineCapSquare));
    CHECK(KXGdipSetPenEndCap(a, LineCapArrowAnchor));
    CHECK(KXGdipSetPenDashCap197819(a, DashCapTriangle));
    CHECK(KXGdipSetPenLineJoin(a, LineJoinRound));
    CHECK(KXGdipSetPenMiterLimit(a, I(3)));
    CHECK(KXGdipSetPenMode(a, PenAlignmentCenter));
    CHECK(KXGdipSetPenColor(a, 0xFF4080C0));
    CHECK(KXGdipSetPenDashStyle(a, DashStyleDashDot));
    CHECK(KXGdipSetPenDashOffset(a, I(2)));
    /* The custom array replaces the preset dash style. Its entries are multiples of the pen width,
       so at width 6 the pattern is 18 on, 6 off, 6 on, 6 off. */
    CHECK(KXGdipSetPenDashArray(a, dash, 4));
    EXPECT(KXGdipClonePen(a, &c), OutOfMemory); /* pens are not cloned */
    /* A refused clone must leave a null handle behind. The variable is then reused for an ordinary
       pen, so nothing is lost by it. */
    EXPECT(c, 0);
    CHECK(KXGdipCreatePen1(0xFF000000, I(1), UnitPixel, &c));
    CHECK(KXGdipSetPenBrushFill(c, brush));
    CHECK(KXGdipSetPenCompoundArray(b, compound, 4));
    CHECK(KXGdipSetPenLineJoin(b, LineJoinMiter));
    out[0] = a, out[1] = b, out[2] = c;
}
enum { kPens = 3 };

static void Fills(GpGraphics* g, GpBrush* brush) {
    const FixedRect rects[2] = {{I(1), I(1), I(10), I(10)}, {I(40), I(5), I(20), I(8)}};
    /* A five-pointed star drawn by crossing lines. Its middle is wound twice in the same
       direction, so winding mode fills it, whereas an even-odd rule would leave it open. */
    const FixedPoint star[5] = {{I(50), I(0)}, {I(80), I(90)}, {I(5), I(35)}, {I(95), I(35)},
                                {I(20), I(90)}};
    GpPath* path = Figures();
    GpRegion* region = NULL;
    CHECK(KXGdipFillRectangle(g, brush, I(2), I(3), I(30), I(20)));
    CHECK(KXGdipFillRectangles(g, brush, rects, 2));
    CHECK(KXGdipFillPolygon(g, brush, star, 5, FillModeWinding));
    CHECK(KXGdipFillPolygon2(g, brush, star, 5));
    CHECK(KXGdipFillEllipse(g, brush, I(10), I(10), I(50), I(30)));
    CHECK(KXGdipFillPie(g, brush, I(20), I(20), I(60), I(60), I(30), I(250)));
    CHECK(KXGdipFillPath(g, brush, path));
    CHECK(KXGdipCreateRegionPath(path, &region));
    /* The path is filled twice, once directly and once through a region made from it, so the same
       shape takes both routes. */
    CHECK(KXGdipFillRegion(g, brush, region));
    CHECK(KXGdipDeleteRegion(region));
    CHECK(KXGdipDeletePath(path));
}

static void Draws(GpGraphics* g, GpPen* pen) {
    const FixedPoint zig[4] = {{I(10), I(10)}, {I(30), I(40)}, {I(50), I(10)}, {I(70), I(40)}};
    const FixedRect rects[2] = {{I(1), I(1), I(10), I(10)}, {I(40), I(5), I(20), I(8)}};
    GpPath* path = Figures();
    CHECK(KXGdipDrawLine(g, pen, I(0), I(0), I(90), I(70)));
    CHECK(KXGdipDrawLines(g, pen, zig, 4));
    CHECK(KXGdipDrawArc(g, pen, I(10), I(10), I(60), I(40), I(20), I(300)));
    CHECK(KXGdipDrawBezier(g, pen, I(0), I(0), I(30), I(90), I(60), I(-20), I(90), I(50)));
    /* Four points make one Bezier segment, a start and three more. The same four serve as an open
       line strip and as a closed polygon elsewhere in this function. */
    CHECK(KXGdipDrawBeziers(g, pen, zig, 4));
    CHECK(KXGdipDrawRectangle(g, pen, I(5), I(5), I(50), I(30)));
    CHECK(KXGdipDrawRectangles(g, pen, rects, 2));
    CHECK(KXGdipDrawEllipse(g, pen, I(20), I(20), I(40), I(50)));
    CHECK(KXGdipDrawPie(g, pen, I(20), I(20), I(40), I(50), I(-30), I(100)));
    CHECK(KXGdipDrawPolygon(g, pen, zig, 4));
    CHECK(KXGdipDrawPath(g, pen, path));
    CHECK(KXGdipDeletePath(path));
}

static void StateAndClip(GpGraphics* g, GpGraphics* other, GpBrush* brush) {
    GraphicsState state = 0;
    GraphicsContainer c1 = 0, c2 = 0, c3 = 0;
    (void)c3;
    GpMatrix* m = NULL;
    GpPath* path = Figures();
    GpRegion* region = NULL;
    const FixedRect dst = {I(10), I(10), I(40), I(40)}, src = {0, 0, I(20), I(20)};
    const GpRect dsti = {0, 0, 50, 50}, srci = {0, 0, 100, 100}, update = {0, 0, 60, 60};
    const FixedRect box = {I(10), I(10), I(30), I(30)};
    Fixed dpi = 0;
    BOOL empty = 0;
    CHECK(KXGdipCreateMatrix2(I(1), 0, 0, I(1), I(2), I(2), &m));
    /* Saves the context before anything is changed. The matching restore near the end lets this
       function alter transform, clip and modes without affecting the drawing that follows. */
    CHECK(KXGdipSaveGraphics(g, &state));
    CHECK(KXGdipSetWorldTransform(g, m));
    /* Multiplying by m again doubles its move to (4, 4), and the prepended (1, 1) makes it (5, 5).
       The appended scale also acts on the offset: x becomes 2x + 10 and y becomes y + 5. */
    CHECK(KXGdipMultiplyWorldTransform(g, m, MatrixOrderAppend));
    CHECK(KXGdipTranslateWorldTransform(g, I(1), I(1), MatrixOrderPrepend));
    CHECK(KXGdipScaleWorldTransform(g, I(2), I(1), MatrixOrderAppend));
    CHECK(KXGdipRotateWorldTransform(g, I(15), MatrixOrderPrepend));
    CHECK(KXGdipBeginContainer2(g, &c1));
    /* The containers with a source and destination rectangle are refused. The variable c2 is then
       filled by the plain form below, so the later EndContainer has a valid value. */
    EXPECT(KXGdipBeginContainer(g, &dst, &src, UnitPixel, &c2), NotImplemented);
    EXPECT(KXGdipBeginContainerI(g, &dsti, &srci, UnitPixel, &c3), NotImplemented);
    CHECK(KXGdipBeginContainer2(g, &c2));
    CHECK(KXGdipSetRenderingOrigin(g, 3, 4));
    CHECK(KXGdipGetDpiX(g, &dpi));
    CHECK(KXGdipGetDpiY(g, &dpi));
    CHECK(KXGdipSetGraphicsUpdateRect(g, &update));
    CHECK(KXGdipSetInterpolationMode(g, InterpolationModeBilinear));
    /* Replace gives the clip a known start whatever it held before. The path, region and other
       context's clip are then combined in turn, so each step depends on the one above it. */
    CHECK(KXGdipSetClipRect(g, I(5), I(5), I(70), I(70), CombineModeReplace));
    CHECK(KXGdipSetClipPath(g, path, CombineModeIntersect));
    CHECK(KXGdipCreateRegionRect(&box, &region));
    CHECK(KXGdipSetClipRegion(g, region, CombineModeUnion));
    CHECK(KXGdipSetClipGraphics(g, other, CombineModeXor));
    CHECK(KXGdipTranslateClip(g, I(2), I(3)));
    CHECK(KXGdipIsClipEmpty(g, &empty));
    CHECK(KXGdipFillRectangle(g, brush, 0, 0, I(100), I(100)));
    /* Containers are closed in the reverse of the order they were opened, the inner c2 before the
       outer c1, and both before the saved state is restored. */
    CHECK(KXGdipEndContainer(g, c2));
    CHECK(KXGdipEndContainer(g, c1));
    CHECK(KXGdipResetClip(g));
    CHECK(KXGdipResetGraphicsUpdateRect(g));
    CHECK(KXGdipResetWorldTransform(g));
    CHECK(KXGdipRestoreGraphics(g, state));
    CHECK(KXGdipGraphicsClear(g, 0xFFFFFFFF));
    CHECK(KXGdipDeleteRegion(region));
    CHECK(KXGdipDeletePath(path));
    CHECK(KXGdipDeleteMatrix(m));
}

/* Images: one made from a context, one from a DIB, one from a BMP file the session writes. */
static void Images(GpGraphics* g, HDC dc, const char* scratch) {
    GpBitmap *made = NULL, *dib = NULL, *file = NULL;
    GpImage* loaded = NULL;
    GpGraphics* inside = NULL;
    GpSolidFill* ink = NULL;
    /* BITMAPINFO declares room for just one colour, but a 1-bit image needs two. This struct has
       the same layout with the longer table and is cast when passed. */
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD table[2];
    } info = {{sizeof(BITMAPINFOHEADER), 8, 8, 1, 1, 0, 0, 0, 0, 2, 0},
              {{0, 0, 0, 0}, {255, 255, 255, 0}}};
    /* DIB rows are padded to 4 bytes. Eight pixels at one bit each need 1 byte, padded to 4, and
       eight rows make 32 bytes. */
    unsigned char bits[8 * 4];
    /* The three points place the image's top-left, top-right and bottom-left corners. The fourth
       follows from them: (50 + 0 - 10, 20 + 40 - 10) = (40, 50), a slanted parallelogram. */
    const GpPoint pts[3] = {{10, 10}, {50, 20}, {0, 40}};
    char host[4096];
    CHECK(KXGdipCreateBitmapFromGraphics(20, 16, g, &made));
    CHECK(KXGdipGetImageGraphicsContext((GpImage*)made, &inside));
    CHECK(KXGdipCreateSolidFill(0xFF00A000, &ink));
    CHECK(KXGdipFillEllipse(inside, B(ink), 0, 0, I(20), I(16)));
    CHECK(KXGdipDeleteGraphics(inside));
    for (int i = 0; i < (int)sizeof bits; ++i) bits[i] = (unsigned char)(0x5A ^ i);
    CHECK(KXGdipCreateBitmapFromGdiDib((const BITMAPINFO*)&info, bits, &dib));
    CHECK(KXGdipDrawImageI(g, (GpImage*)made, 3, 4));
    CHECK(KXGdipDrawImageRectI(g, (GpImage*)dib, 10, 10, 30, 20));
    CHECK(KXGdipDrawImagePointsI(g, (GpImage*)made, pts, 3));
    CHECK(KXGdipDrawImagePointsRectI(g, (GpImage*)made, pts, 3, 2, 2, 10, 10, UnitPixel, NULL,
                                     NULL, NULL));
    CHECK(KXGdipDrawImageRectRectI(g, (GpImage*)dib, 0, 0, 40, 40, 1, 1, 6, 6, UnitPixel, NULL,
                                   NULL, NULL));
    CHECK(KXGdipSetInterpolationMode(g, InterpolationModeHighQualityBicubic));
    CHECK(KXGdipDrawImageRectI(g, (GpImage*)made, 30, 30, 45, 37));
    CHECK(KXGdipDrawImagePointRectI(g, (GpImage*)made, 5, 5, 0, 0, 10, 10, UnitPixel));
    /* The device's picture as a file, read back through the loader. */
    snprintf(host, sizeof host, "%s/session.bmp", scratch);
    EXPECT(KXSaveDCImage(dc, host), TRUE);
    /* Device paths are resolved under this root, so the backslash name finds the file just saved
       in the scratch folder. The setting outlasts this function; main puts the usual root back
       afterwards. */
    KXSetDeviceRoot(scratch);
    CHECK(KXGdipCreateBitmapFromFile(u"\\session.bmp", &file));
    /* The same file under an upper-case name: device file names must match without regard to case,
       even on a host whose own file names are case-sensitive. */
    CHECK(KXGdipLoadImageFromFile(u"\\SESSION.BMP", &loaded));
    CHECK(KXGdipDisposeImage((GpImage*)file));
    /* The handle in file was disposed just above. The failing call must overwrite it with
       something DisposeImage accepts, or the dispose below would release the old image twice. */
    EXPECT(KXGdipCreateBitmapFromFile(u"\\missing.bmp", &file), Win32Error);
    CHECK(KXGdipDisposeImage((GpImage*)file));
    CHECK(KXGdipDrawImageRectI(g, loaded, 0, 0, 50, 50));
    CHECK(KXGdipDisposeImage(loaded));
    CHECK(KXGdipDisposeImage((GpImage*)made));
    CHECK(KXGdipDisposeImage((GpImage*)dib));
    CHECK(KXGdipDeleteBrush(B(ink)));
    remove(host);
}

static void FontsAndText(GpGraphics* g, GpBrush* brush) {
    GpFontCollection* installed = NULL;
    GpFontFamily *family = NULL, *clone = NULL, *of = NULL;
    GpFontFamily* list[64];
    GpFont *font = NULL, *copy = NULL;
    GpMatrix* m = NULL;
    WCHAR name[LF_FACESIZE];
    INT count = 0, found = 0, style = -1;
    UINT16 value = 0;
    BOOL available = 0;
    GpUnit unit = -1;
    Fixed size = 0, height = 0;
    GLYPHMETRICS metrics;
    /* Static, so this 16 KB buffer does not sit on the stack. */
    static unsigned char outline[16384];
    const FixedRect box = {I(2), I(2), I(90), I(60)}, open = {I(2), I(40), 0, 0};
    const INT rect[4] = {0, 0, 90, 30}, advances[3] = {12, 12, 12};
    /* Each entry is a FIXED with the fraction first and the whole part second, so {0, 1} means 1.0
       and the four entries form the identity. */
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    CHECK(KXGdipNewInstalledFontCollection(&installed));
    CHECK(KXGdipGetFontCollectionFamilyCount(installed, &count));
    /* Without fonts the rest could only produce a string of follow-on errors, so one failure is
       counted and the function ends. The matrix, fonts and named families have not been made yet. */
    if (count < 1) {
        fprintf(stderr, "no installed fonts: the device root has no \\Windows fonts\n");
        ++failures;
        return;
    }
    CHECK(KXGdipGetFontCollectionFamilyList(installed, 64, list, &found));
    CHECK(KXGdipGetFamilyName(list[0], name, 0));
    CHECK(KXGdipCreateFontFamilyFromName(u"DejaVu Sans", installed, &family));
    EXPECT(KXGdipCreateFontFamilyFromName(u"No Such Family", NULL, &of), FontFamilyNotFound);
    CHECK(KXGdipCloneFontFamily(family, &clone));
    CHECK(KXGdipGetEmHeight(family, FontStyleRegular, &value));
    CHECK(KXGdipGetCellAscent(family, FontStyleRegular, &value));
    CHECK(KXGdipGetCellDescent(family, FontStyleRegular, &value));
    CHECK(KXGdipGetLineSpacing(family, FontStyleRegular, &value));
    CHECK(KXGdipIsStyleAvailable(family, FontStyleBold, &available));
    CHECK(KXGdipCreateFont(clone, I(14), FontStyleRegular, UnitPixel, &font));
    CHECK(KXGdipCloneFont(font, &copy));
    CHECK(KXGdipGetFontStyle(copy, &style));
    CHECK(KXGdipGetFontUnit(copy, &unit));
    CHECK(KXGdipGetFontSize(copy, &size));
    CHECK(KXGdipGetFamily(copy, &of));
    /* The family fetched from the font is released on its own, while the font, family and clone
       stay in use below. */
    CHECK(KXGdipDeleteFontFamily(of));
    CHECK(KXGdipGetFontHeightGivenDPI(copy, I(96), &height));
    CHECK(KXGdipGetFontHeight(copy, g, &height));
    CHECK(KXGdipDrawString(g, u"Session AVWa\nsecond line", -1, font, &box, NULL, brush));
    /* The box has zero width and height, which means no limit on the layout, not an empty area.
       The count 7 is the length of the text, where the call above passes -1 for a terminated
       string. */
    CHECK(KXGdipDrawString(g, u"unboxed", 7, copy, &open, NULL, brush));
    /* Text output through this call reports success as 1, not as Ok, hence EXPECT. The three
       advances match the three characters; the next call passes NULL for them. */
    EXPECT(KXGdipExtTextOut(g, font, 3, 50, 0, rect, u"Tex", 3, advances, brush), 1);
    EXPECT(KXGdipExtTextOut(g, font, 3, 70, 0, rect, u"t!", -1, NULL, brush), 1);
    EXPECT(KXGdipGetGlyphOutline(font, 'g', GGO_METRICS, &metrics, 0, NULL, &identity), 0);
    /* A successful outline call returns a size, which varies with the font, so the result is
       compared with GDI_ERROR and not with a fixed number. */
    if (KXGdipGetGlyphOutline(font, '&', GGO_NATIVE, &metrics, sizeof outline, outline,
                              &identity) == GDI_ERROR) {
        fprintf(stderr, "no native outline for '&'\n");
        ++failures;
    }

    /* Resource fonts of the three kinds, placed glyph by glyph. */
    CHECK(KXGdipCreateMatrix2(I(40), 0, 0, I(-40), I(20), I(60), &m));
    /* The three fonts are registered under short names that the select and remove calls below use.
       Selecting one makes it the font that later glyph placements draw from. */
    CHECK(KXGdipAddFontResource(u"\\Windows\\DejaVuSans.ttf", u"sans"));
    CHECK(KXGdipAddFontResource(u"\\Windows\\C059-Roman.otf", u"cff"));
    CHECK(KXGdipAddFontResource(u"\\Windows\\C059-Roman.t1", u"type1"));
    EXPECT(KXGdipSelectFont(u"sans"), 1);
    /* The matrix scales by 40, turns the y axis to point up and puts the origin at (20, 60), so
       (0.5, 0.5) lands at (40, 40). */
    CHECK(KXGdipPlaceGlyph(g, 'Q', m, brush, 2));
    CHECK(KXGdipPlaceGlyph(g, 36, m, brush, 0));
    EXPECT(KXGdipSelectFont(u"cff"), 1);
    CHECK(KXGdipPlaceGlyph(g, 'a', m, brush, 2));
    CHECK(KXGdipPlaceGlyphName(g, "ampersand", m, brush));
    EXPECT(KXGdipSelectFont(u"type1"), 1);
    CHECK(KXGdipPlaceGlyph(g, 'R', m, brush, 2));
    CHECK(KXGdipPlaceGlyphName(g, "R", m, brush));
    CHECK(KXGdipRemoveFontResource(u"cff"));
    CHECK(KXGdipRemoveFontResource(u"type1"));
    CHECK(KXGdipRemoveFontResource(u"sans"));
    /* The name was removed just above, so a second removal has to report an error and not succeed
       silently. */
    EXPECT(KXGdipRemoveFontResource(u"sans"), GenericError);

    CHECK(KXGdipDeleteMatrix(m));
    CHECK(KXGdipDeleteFont(copy));
    CHECK(KXGdipDeleteFont(font));
    CHECK(KXGdipDeleteFontFamily(clone));
    CHECK(KXGdipDeleteFontFamily(family));
}

/* Runs the session twice on one display, with a full startup and shutdown each time. The exit
   status is 2 for a missing argument, 1 when there is no display or some result was unexpected,
   and 0 otherwise. */
int main(int argc, char** argv) {
    const char* scratch = argc > 1 ? argv[1] : NULL;
    uintptr_t token = 0;
    GpGraphics *screen = NULL, *window = NULL;
    GpBrush* brushes[kBrushes];
    GpPen* pens[kPens];
    GpSolidFill* kept = NULL; /* opaque black: the caller's own, kept across the restart */
    GpPen* keptPen = NULL;    /* opaque black: holds the default brush */
    HWND hwnd;
    HDC dc;
    int i, round;
    const INT size[2] = {100, 90};
    if (!scratch) {
        fprintf(stderr, "usage: kx5session scratch-folder\n");
        return 2;
    }
    /* The result is ignored because the folder may already exist. If it cannot be made, saving the
       image later shows up as a failure. */
    mkdir(scratch, 0777);
    if (!KXCreateDisplay(160, 120, 24, 96)) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    /* Twice through, so that what the first round leaves in the caches is freed by the
     * second shutdown as well. */
    for (round = 0; round < 2; ++round) {
        CHECK(KXGdiplusStartup(&token, NULL, NULL));
        hwnd = KXCreateWindow(0, 0, 100, 90);
        dc = KXGetDC(hwnd);
        /* Two contexts on the same window, one from its handle and one from its device context.
           StateAndClip needs both, since it takes a clip from the second one. */
        CHECK(KXGdipCreateFromHWND(hwnd, &window));
        CHECK(KXGdipCreateFromHDC(dc, size, &screen));
        Matrices();
        Paths();
        Regions(screen);
        Brushes(brushes);
        Pens(brushes[1], pens);
        for (i = 0; i < kBrushes; ++i) Fills(screen, brushes[i]);
        for (i = 0; i < kPens; ++i) Draws(screen, pens[i]);
        StateAndClip(screen, window, brushes[2]);
        ReadBack(window, pens[0]);
        /* The text is painted with the solid brush in the first round and with the three-colour
           gradient in the second. */
        FontsAndText(screen, brushes[round == 0 ? 0 : 3]);
        Images(screen, dc, scratch);
        /* Undoes the switch to the scratch folder made in Images. Without it the second round
           would look for its fonts there. */
        KXSetDeviceRoot(getenv("KX5_ROOT"));
        if (round == 0) {
            /* Made in round 0 and deleted in round 1, so these two handles live through a shutdown
               and a new startup and must still draw afterwards. */
            CHECK(KXGdipCreateSolidFill(0xFF000000, &kept));
            CHECK(KXGdipCreatePen1(0xFF000000, I(1), UnitPixel, &keptPen));
            Draws(screen, keptPen);
        } else {
            /* Recolours the kept brush after the restart. The kept pen is left as it was and must
               go on drawing in the next lines, whatever the brush now holds. */
            CHECK(KXGdipSetSolidFillColor(kept, 0xFF204060));
            Fills(screen, B(kept));
            Draws(screen, keptPen);
            CHECK(KXGdipDeletePen(keptPen));
            CHECK(KXGdipDeleteBrush(B(kept)));
        }
        /* Pens go before brushes because two of them were built on brushes[1]; in this order it
           does not matter whether a pen holds its own copy. */
        for (i = 0; i < kPens; ++i) CHECK(KXGdipDeletePen(pens[i]));
        for (i = 0; i < kBrushes; ++i) CHECK(KXGdipDeleteBrush(brushes[i]));
        CHECK(KXGdipDeleteGraphics(screen));
        CHECK(KXGdipDeleteGraphics(window));
        /* The contexts drawing on the window are gone by now, so the device context can be
           released, then the window destroyed, and the library shut down last. */
        KXReleaseDC(hwnd, dc);
        KXDestroyWindow(hwnd);
        KXGdiplusShutdown(token);
    }
    if (failures) {
        fprintf(stderr, "%d unexpected results\n", failures);
        return 1;
    }
    printf("session ok\n");
    return 0;
}
