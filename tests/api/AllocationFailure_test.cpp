// An API session (paths, regions, pens, brushes, fills, strokes, images, fonts, text) run once
// for every allocation it makes, with that allocation refused: n = 0, 1, 2, ... until the
// session runs through without reaching the failure. The call that meets the failure returns
// OutOfMemory or the status it names for it (or its usual status, where a failure is silent);
// every later call returns what it returns in a session without failure, so the objects stay
// usable; and deleting everything frees everything (LeakSanitizer checks that in the
// sanitizer build).
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fonts/FontTestSupport.h"
#include "fonts/PostScriptTestSupport.h"
#include "fonts/ResourceFontList.h"
#include "foundation/Memory.h"
#include "foundation/platform/PlatformTesting.h"
#include "graphics/Lifecycle.h"

namespace kx5::test {
namespace {

constexpr long kSkipped = -100;  // a step whose object an earlier failure left unmade
constexpr long kEmptyOutline = -101;  // a glyph outline of 0 bytes
constexpr long kWrittenOnFailure = -102;  // an out-parameter written by a call that failed

Fixed I(int v) { return FixedFromInt(v); }

// Everything the session makes; deleting it is null-safe.
struct Objects {
    GpMatrix* m = nullptr;
    GpPath *path = nullptr, *clone = nullptr;
    GpRegion *rect = nullptr, *shape = nullptr, *copy = nullptr;
    GpSolidFill* solid = nullptr;
    GpHatch* hatch = nullptr;
    GpLineGradient* gradient = nullptr;
    GpBrush* brushCopy = nullptr;
    GpPen *pen = nullptr, *brushPen = nullptr, *plain = nullptr;
    GpBitmap *canvas = nullptr, *dib = nullptr, *file = nullptr;
    GpGraphics* g = nullptr;
    GpFontFamily* family = nullptr;
    GpFont* font = nullptr;

    ~Objects() {
        KXGdipDeleteFont(font);
        KXGdipDeleteFontFamily(family);
        KXGdipDeleteGraphics(g);
        for (GpBitmap* b : {canvas, dib, file}) KXGdipDisposeImage(reinterpret_cast<GpImage*>(b));
        KXGdipDeletePen(pen);
        KXGdipDeletePen(brushPen);
        KXGdipDeletePen(plain);
        for (GpBrush* b : {B(solid), B(hatch), B(gradient), brushCopy}) KXGdipDeleteBrush(b);
        for (GpRegion* r : {rect, shape, copy}) KXGdipDeleteRegion(r);
        KXGdipDeletePath(path);
        KXGdipDeletePath(clone);
        KXGdipDeleteMatrix(m);
    }
    template <class T>
    static GpBrush* B(T* brush) {
        return reinterpret_cast<GpBrush*>(brush);
    }
};

// A creator's status; an image without pixels (Win32Error) is disposed, as a caller does.
long Made(GpStatus status, GpBitmap** image) {
    if (status != Ok) {
        KXGdipDisposeImage(reinterpret_cast<GpImage*>(*image));
        *image = nullptr;
    }
    return status;
}

// A resource font selected for a step; false when its earlier loading failed.
bool Selected(const char16_t* name) { return KXGdipSelectFont(name) != 0; }

struct Step {
    std::string name;
    std::function<long(Objects&)> run;
    std::set<long> onFailure;  // statuses the failing call may give besides OutOfMemory: Ok
                               // where the failure is silent
    std::set<long> afterFailure = {};  // what it may give after an earlier call failed
};

// Runs call when every object is there, else reports the step skipped.
template <class... T>
bool Have(T*... objects) {
    return ((objects != nullptr) && ...);
}

long GlyphOutline(Objects& o) {
    if (!o.font) return kSkipped;
    GLYPHMETRICS gm;
    const UINT size = KXGdipGetGlyphOutline(o.font, 'D', GGO_NATIVE, &gm, 0, nullptr, nullptr);
    return size == GDI_ERROR ? long(GenericError) : size == 0 ? kEmptyOutline : long(Ok);
}

std::vector<Step> Session(const Bytes& caseFont, const Bytes& cff) {
    const FixedPoint zig[5] = {{I(2), I(2)}, {I(30), I(50)}, {I(50), I(4)}, {I(70), I(60)},
                               {I(90), I(10)}};
    const FixedPoint curve[4] = {{I(5), I(60)}, {I(30), I(0)}, {I(60), I(100)}, {I(95), I(40)}};
    const FixedRect box{I(10), I(10), I(60), I(40)};
    using O = Objects;
    std::vector<Step> s = {
        {"CreateMatrix2", [](O& o) { return KXGdipCreateMatrix2(I(1), 0, I(1) / 4, I(1), I(3), I(2), &o.m); }, {}},
        {"CreatePath", [](O& o) { return KXGdipCreatePath(FillModeAlternate, &o.path); }, {}},
        {"AddPathLine2", [=](O& o) { return Have(o.path) ? KXGdipAddPathLine2(o.path, zig, 5) : kSkipped; }, {}},
        {"AddPathBeziers", [=](O& o) { return Have(o.path) ? KXGdipAddPathBeziers(o.path, curve, 4) : kSkipped; }, {}},
        {"AddPathEllipse", [](O& o) { return Have(o.path) ? KXGdipAddPathEllipse(o.path, I(20), I(20), I(50), I(30)) : kSkipped; }, {}},
        {"AddPathArc", [](O& o) { return Have(o.path) ? KXGdipAddPathArc(o.path, I(5), I(5), I(80), I(70), I(20), I(500)) : kSkipped; }, {}},
        {"AddPathPie", [](O& o) { return Have(o.path) ? KXGdipAddPathPie(o.path, I(40), I(10), I(40), I(40), I(-30), I(100)) : kSkipped; }, {}},
        {"ClonePath", [](O& o) { return Have(o.path) ? KXGdipClonePath(o.path, &o.clone) : kSkipped; }, {}},
        {"TransformPath", [](O& o) { return Have(o.clone, o.m) ? KXGdipTransformPath(o.clone, o.m) : kSkipped; }, {}},
        {"AddPathPath", [](O& o) { return Have(o.path, o.clone) ? KXGdipAddPathPath(o.path, o.clone, TRUE) : kSkipped; }, {}},
        {"FlattenPath", [](O& o) { return Have(o.clone, o.m) ? KXGdipFlattenPath(o.clone, o.m, I(1) / 4) : kSkipped; }, {}},
        {"CreateRegionRect", [=](O& o) { return KXGdipCreateRegionRect(&box, &o.rect); }, {}},
        {"CreateRegionPath", [](O& o) { return Have(o.path) ? KXGdipCreateRegionPath(o.path, &o.shape) : kSkipped; }, {}},
        {"CombineRegionRegion", [](O& o) { return Have(o.rect, o.shape) ? KXGdipCombineRegionRegion(o.rect, o.shape, CombineModeXor) : kSkipped; }, {}},
        {"CombineRegionPath", [](O& o) { return Have(o.rect, o.clone) ? KXGdipCombineRegionPath(o.rect, o.clone, CombineModeUnion) : kSkipped; }, {}},
        {"TransformRegion", [](O& o) { return Have(o.shape, o.m) ? KXGdipTransformRegion(o.shape, o.m) : kSkipped; }, {}},
        {"CloneRegion", [](O& o) { return Have(o.rect) ? KXGdipCloneRegion(o.rect, &o.copy) : kSkipped; }, {}},
        {"CombineRegionRect", [=](O& o) { return Have(o.copy) ? KXGdipCombineRegionRect(o.copy, &box, CombineModeExclude) : kSkipped; }, {}},
        {"CreateSolidFill", [](O& o) { return KXGdipCreateSolidFill(0xFF204080, &o.solid); }, {}},
        {"CreateHatchBrush", [](O& o) { return KXGdipCreateHatchBrush(HatchStyleWeave, 0xFF800000, 0xFFFFFFE0, &o.hatch); }, {}},
        {"CreateLineBrush", [](O& o) {
             const FixedPoint a{0, 0}, b{I(40), I(90)};
             return KXGdipCreateLineBrush(&a, &b, 0xFF000000, 0xFF00FF00, WrapModeTile, &o.gradient);
         }, {}},
        {"SetLinePresetBlend", [](O& o) {
             const ARGB colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
             const Fixed positions[3] = {0, I(1) / 2, I(1)};
             return Have(o.gradient) ? KXGdipSetLinePresetBlend(o.gradient, colours, positions, 3) : kSkipped;
         }, {}},
        {"CloneBrush", [](O& o) { return Have(o.hatch) ? KXGdipCloneBrush(O::B(o.hatch), &o.brushCopy) : kSkipped; }, {}},
        {"CreatePen1", [](O& o) { return KXGdipCreatePen1(0xFF000000, I(5), UnitPixel, &o.pen); }, {}},
        {"SetPenDashArray", [](O& o) {
             const Fixed dash[4] = {I(3), I(1), I(1), I(2)};
             return Have(o.pen) ? KXGdipSetPenDashArray(o.pen, dash, 4) : kSkipped;
         }, {}},
        {"SetPenLineCap", [](O& o) { return Have(o.pen) ? KXGdipSetPenLineCap197819(o.pen, LineCapRound, LineCapArrowAnchor, DashCapRound) : kSkipped; }, {}},
        {"CreatePen2", [](O& o) { return Have(o.gradient) ? KXGdipCreatePen2(O::B(o.gradient), I(7), UnitPixel, &o.brushPen) : kSkipped; }, {}},
        {"CreatePen1 plain", [](O& o) { return KXGdipCreatePen1(0xFF103050, I(3), UnitPixel, &o.plain); }, {}},
        {"SetPenLineJoin", [](O& o) { return Have(o.plain) ? KXGdipSetPenLineJoin(o.plain, LineJoinBevel) : kSkipped; }, {}},
        {"SetPenCompoundArray", [](O& o) {
             const Fixed parts[4] = {0, I(1) / 3, I(2) / 3, I(1)};
             return Have(o.brushPen) ? KXGdipSetPenCompoundArray(o.brushPen, parts, 4) : kSkipped;
         }, {}},
        // Images: a 24-bit canvas with a context, an 8-bit DIB and a BMP file.
        {"CreateBitmapFromGdiDib canvas", [](O& o) {
             BITMAPINFO info{};
             info.bmiHeader = {sizeof(BITMAPINFOHEADER), 100, 80, 1, 24, 0, 0, 0, 0, 0, 0};
             return Made(KXGdipCreateBitmapFromGdiDib(&info, nullptr, &o.canvas), &o.canvas);
         }, {Win32Error}},
        {"GetImageGraphicsContext", [](O& o) {
             return Have(o.canvas) ? KXGdipGetImageGraphicsContext(reinterpret_cast<GpImage*>(o.canvas), &o.g) : kSkipped;
         }, {Win32Error, GenericError}},
        {"CreateBitmapFromGdiDib 8-bit", [](O& o) {
             struct {
                 BITMAPINFOHEADER header;
                 RGBQUAD table[4];
             } info = {{sizeof(BITMAPINFOHEADER), 6, 5, 1, 8, 0, 0, 0, 0, 4, 0},
                       {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {9, 9, 9, 0}}};
             uint8_t bits[8 * 5];
             for (int i = 0; i < 40; ++i) bits[i] = uint8_t(i % 4);
             return Made(KXGdipCreateBitmapFromGdiDib(reinterpret_cast<BITMAPINFO*>(&info), bits, &o.dib), &o.dib);
         }, {Win32Error}},
        {"CreateBitmapFromFile", [](O& o) { return Made(KXGdipCreateBitmapFromFile(u"\\picture.bmp", &o.file), &o.file); }, {Win32Error}},
        // Fills, clipped and not.
        {"FillRectangle", [](O& o) { return Have(o.g, o.solid) ? KXGdipFillRectangle(o.g, O::B(o.solid), I(1), I(1), I(98), I(78)) : kSkipped; }, {}},
        {"FillPath", [](O& o) { return Have(o.g, o.gradient, o.path) ? KXGdipFillPath(o.g, O::B(o.gradient), o.path) : kSkipped; }, {}},
        {"FillPolygon", [=](O& o) { return Have(o.g, o.hatch) ? KXGdipFillPolygon(o.g, O::B(o.hatch), zig, 5, FillModeWinding) : kSkipped; }, {}},
        {"FillRegion", [](O& o) { return Have(o.g, o.brushCopy, o.rect) ? KXGdipFillRegion(o.g, o.brushCopy, o.rect) : kSkipped; }, {}},
        {"SetClipRegion", [](O& o) { return Have(o.g, o.shape) ? KXGdipSetClipRegion(o.g, o.shape, CombineModeReplace) : kSkipped; }, {}},
        {"SetClipPath", [](O& o) { return Have(o.g, o.clone) ? KXGdipSetClipPath(o.g, o.clone, CombineModeUnion) : kSkipped; }, {}},
        // The clip's index of its rows' runs is made on first use and only speeds the view up:
        // without it the fill goes on through the mask.
        {"FillEllipse clipped", [](O& o) { return Have(o.g, o.gradient) ? KXGdipFillEllipse(o.g, O::B(o.gradient), I(0), I(0), I(90), I(70)) : kSkipped; }, {Ok}},
        {"FillPie clipped", [](O& o) { return Have(o.g, o.hatch) ? KXGdipFillPie(o.g, O::B(o.hatch), I(10), I(10), I(70), I(60), I(10), I(200)) : kSkipped; }, {Ok}},
        {"ResetClip", [](O& o) { return Have(o.g) ? KXGdipResetClip(o.g) : kSkipped; }, {}},
        // Strokes.
        {"DrawRectangle", [](O& o) { return Have(o.g, o.plain) ? KXGdipDrawRectangle(o.g, o.plain, I(4), I(4), I(80), I(60)) : kSkipped; }, {Ok}},
        {"DrawLine dashed", [](O& o) { return Have(o.g, o.pen) ? KXGdipDrawLine(o.g, o.pen, I(5), I(70), I(30), I(66)) : kSkipped; }, {Ok}},
        // Strokes cost a few allocations a join: short ones keep the sweep quick.
        {"DrawLines compound", [=](O& o) { return Have(o.g, o.brushPen) ? KXGdipDrawLines(o.g, o.brushPen, zig, 3) : kSkipped; }, {Ok}},
        {"DrawBezier", [](O& o) { return Have(o.g, o.plain) ? KXGdipDrawBezier(o.g, o.plain, I(5), I(5), I(15), I(25), I(25), I(-5), I(35), I(10)) : kSkipped; }, {Ok}},
        {"SetPenWidth", [](O& o) { return Have(o.plain) ? KXGdipSetPenWidth(o.plain, I(1)) : kSkipped; }, {}},
        {"DrawEllipse one pixel", [](O& o) { return Have(o.g, o.plain) ? KXGdipDrawEllipse(o.g, o.plain, I(20), I(15), I(30), I(20)) : kSkipped; }, {Ok}},
        {"DrawPath one pixel", [](O& o) { return Have(o.g, o.plain, o.path) ? KXGdipDrawPath(o.g, o.plain, o.path) : kSkipped; }, {Ok}},
        // Images drawn, scaled through the filter weights.
        {"SetInterpolationMode", [](O& o) { return Have(o.g) ? KXGdipSetInterpolationMode(o.g, InterpolationModeHighQualityBicubic) : kSkipped; }, {}},
        {"DrawImageRectI", [](O& o) { return Have(o.g, o.dib) ? KXGdipDrawImageRectI(o.g, reinterpret_cast<GpImage*>(o.dib), 3, 3, 40, 31) : kSkipped; }, {}},
        {"DrawImagePointsI", [](O& o) {
             const GpPoint to[3] = {{50, 5}, {95, 15}, {45, 40}};
             return Have(o.g, o.file) ? KXGdipDrawImagePointsI(o.g, reinterpret_cast<GpImage*>(o.file), to, 3) : kSkipped;
         }, {}},
        // Fonts and text.
        {"AddFontResourceMemory", [=](O&) { return KXGdipAddFontResourceMemory(caseFont.data(), u"case", INT(caseFont.size())); }, {InvalidParameter}},
        {"AddFontResource Type 1", [](O&) { return KXGdipAddFontResource(u"\\Windows\\type1.t1", u"type1"); }, {InvalidParameter}},
        {"AddFontResourceMemory CFF", [=](O&) { return KXGdipAddFontResourceMemory(cff.data(), u"cff", INT(cff.size())); }, {InvalidParameter}},
        {"PlaceGlyph TrueType", [](O& o) {
             if (!Have(o.g, o.solid, o.m) || !Selected(u"case")) return kSkipped;
             return long(KXGdipPlaceGlyph(o.g, 1, o.m, O::B(o.solid), 0));
         }, {Ok}},
        {"PlaceGlyphName Type 1", [](O& o) {
             if (!Have(o.g, o.solid) || !Selected(u"type1")) return kSkipped;
             GpMatrix* em = nullptr;
             if (KXGdipCreateMatrix2(I(30), 0, 0, I(-30), I(10), I(60), &em) != Ok) return long(OutOfMemory);
             const long status = KXGdipPlaceGlyphName(o.g, "A", em, O::B(o.solid));
             KXGdipDeleteMatrix(em);
             return status;
         }, {Ok}},
        {"PlaceGlyph CFF", [](O& o) {
             if (!Have(o.g, o.hatch) || !Selected(u"cff")) return kSkipped;
             GpMatrix* em = nullptr;
             if (KXGdipCreateMatrix2(I(40), 0, 0, I(-40), I(40), I(70), &em) != Ok) return long(OutOfMemory);
             const long status = KXGdipPlaceGlyph(o.g, 1, em, O::B(o.hatch), 1);
             KXGdipDeleteMatrix(em);
             return status;
         }, {Ok}},
        {"CreateFontFamilyFromName", [](O& o) { return KXGdipCreateFontFamilyFromName(u"Kx5 Test", nullptr, &o.family); }, {FontFamilyNotFound}},
        {"CreateFont", [](O& o) { return Have(o.family) ? KXGdipCreateFont(o.family, I(15), FontStyleRegular, UnitPixel, &o.font) : kSkipped; }, {Ok}},
        {"DrawString", [](O& o) {
             const FixedRect layout{I(2), I(2), I(96), I(76)};
             return Have(o.g, o.font, o.gradient)
                        ? KXGdipDrawString(o.g, u"ABCDE\nEDCBA", -1, o.font, &layout, nullptr, O::B(o.gradient))
                        : kSkipped;
         }, {Ok}},
        {"ExtTextOut", [](O& o) {
             const INT rect[4] = {0, 0, 100, 80};
             if (!Have(o.g, o.solid)) return kSkipped;
             const INT drawn = KXGdipExtTextOut(o.g, o.font, 5, 60, 0, rect, u"CAB", 3, nullptr, O::B(o.solid));
             return drawn == 1 ? long(Ok) : long(drawn);  // 1 when it drew
         }, {Ok}},
        // Measuring reports a mask it could not make; a memo or cache entry it could not
        // have costs speed only. Nothing is written on failure. The scaled world makes masks
        // that drawing did not.
        {"MeasureString", [](O& o) {
             if (!Have(o.g, o.font)) return kSkipped;
             const FixedRect layout{I(2), I(2), I(96), I(76)};
             FixedRect box{7, 7, 7, 7};
             INT fitted = -7, lines = -7;
             if (KXGdipScaleWorldTransform(o.g, I(2), I(2), MatrixOrderAppend) != Ok) return long(GenericError);
             const long status = KXGdipMeasureString(o.g, u"ABCDE\nEDCBA", -1, o.font, &layout, nullptr, &box, &fitted, &lines);
             if (KXGdipResetWorldTransform(o.g) != Ok) return long(GenericError);
             const bool written = box.x != 7 || box.width != 7 || fitted != -7 || lines != -7;
             return status != Ok && written ? kWrittenOnFailure : status;
         }, {Ok}},
        {"GetStringAdvances", [](O& o) {
             if (!Have(o.g, o.font)) return kSkipped;
             Fixed advances[4] = {-7, -7, -7, -7};
             const long status = KXGdipGetStringAdvances(o.g, u"AB\nC", 4, o.font, advances);
             return status != Ok && advances[0] != -7 ? kWrittenOnFailure : status;
         }, {Ok}},
        // A composite glyph loses a component whose points were not had. A font whose glyph
        // tables could not be read by KXGdipCreateFont (which still succeeds) has empty
        // outlines until the next KXGdipCreateFont reads them.
        {"GetGlyphOutline", GlyphOutline, {kEmptyOutline, Ok}, {kEmptyOutline}},
        {"CreateFont again", [](O& o) { return Have(o.family) ? KXGdipCreateFont(o.family, I(15), FontStyleRegular, UnitPixel, &o.font) : kSkipped; }, {Ok}},
        {"GetGlyphOutline again", GlyphOutline, {kEmptyOutline, Ok}},
        {"RemoveFontResource", [](O&) { return Selected(u"cff") ? KXGdipRemoveFontResource(u"cff") : kSkipped; }, {}},
    };
    return s;
}

// The sweep is split in kParts interleaved parts (part k takes n = k, k + kParts, ...) that
// run side by side under ctest and in the sanitizer build's shards.
constexpr int kParts = 4;

class AllocationFailure : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        ASSERT_EQ(StartCount(), 0) << "another test left the library started";
        dir_.MakeDir("Windows");
        // Small fonts of each kind keep the session at a few thousand allocations: the case
        // font installed and as a resource, a Type 1 font read from a file, CFF data.
        dir_.Link(CaseFontPath("Basic.ttf"), "Windows/case.ttf");
        Type1Recipe type1;
        type1.subrs = {Cs({{{100, 0}, {5}}, {{}, {11}}}), Cs({{{1}, {10}}, {{}, {11}}})};
        type1.glyphs = {{".notdef", Cs({{{}, {14}}})},
                        {"A", Cs({{{0, 500}, {13}}, {{10, 20}, {21}}, {{0}, {10}}, {{0, 90}, {5}}, {{}, {14}}})}};
        const Bytes t1 = BuildType1(type1);
        dir_.Write("Windows/type1.t1", std::string(t1.begin(), t1.end()));
        CffRecipe cff;
        cff.charstrings = {Cs({{{}, {14}}}), Cs({{{10, 20}, {21}}, {{-107}, {10}}, {{-60, 70}, {5}}, {{}, {14}}})};
        cff.subrs = {Cs({{{80, 0, 0, 50}, {5}}, {{}, {11}}})};
        cff_ = BuildCff(cff);
        dir_.Link(std::string(KX5_TEST_DATA) + "/bmpsuite/g/pal8.bmp", "picture.bmp");
        caseFont_ = ReadBytes(CaseFontPath("Basic.ttf"));
    }
    void TearDown() override {
        SetAllocationFailureCountdown(-1);
        while (StartCount() > 0) KXGdiplusShutdown(0);
        ClearResourceFonts();
    }

    // One session with the countdown at n (-1: no failure): the status of each step, and
    // in *failedAt the step that met the failure (-1 when none did).
    std::vector<long> RunSession(long n, int* failedAt) {
        std::vector<long> statuses;
        *failedAt = -1;
        EXPECT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
        {
            Objects objects;
            SetAllocationFailureCountdown(n);
            const std::vector<Step> steps = Session(caseFont_, cff_);
            for (size_t i = 0; i < steps.size(); ++i) {
                statuses.push_back(steps[i].run(objects));
                if (*failedAt < 0 && AllocationsRefused() > 0) {
                    *failedAt = int(i);
                    SetAllocationFailureCountdown(-1);
                }
            }
            SetAllocationFailureCountdown(-1);
        }  // everything deleted
        KXGdipRemoveFontResource(u"case");
        KXGdipRemoveFontResource(u"type1");
        KXGdipRemoveFontResource(u"cff");
        KXGdiplusShutdown(0);
        return statuses;
    }

    kx5::testing::TempDir dir_;
    kx5::testing::ScopedDeviceRoot root_{dir_.path()};
    Bytes caseFont_, cff_;
};

TEST_P(AllocationFailure, EveryFailurePointFailsCleanlyAndLeavesTheSessionUsable) {
    int failedAt = 0;
    const std::vector<long> reference = RunSession(-1, &failedAt);
    const std::vector<Step> steps = Session(caseFont_, cff_);
    for (size_t i = 0; i < reference.size(); ++i) {
        EXPECT_NE(reference[i], kSkipped) << steps[i].name;
        EXPECT_EQ(reference[i], Ok) << steps[i].name;
    }
    std::vector<int> perStep(steps.size(), 0);
    int outOfMemory = 0, silent = 0;  // failing calls that said OutOfMemory, or their usual status
    std::set<std::string> faults;  // each kind of wrong answer once
    long n = GetParam(), points = 0;
    for (;; n += kParts, ++points) {
        const std::vector<long> got = RunSession(n, &failedAt);
        if (failedAt < 0) break;  // the session makes fewer than n + 1 allocations
        ++perStep[size_t(failedAt)];
        const Step& failing = steps[size_t(failedAt)];
        const long status = got[size_t(failedAt)];
        outOfMemory += status == OutOfMemory;
        silent += status == Ok;
        if (status != OutOfMemory && !failing.onFailure.count(status)) {
            faults.insert(failing.name + " gave " + std::to_string(status) + " (first at n = " +
                          std::to_string(n) + ")");
        }
        for (size_t i = size_t(failedAt) + 1; i < got.size(); ++i) {
            if (got[i] == reference[i] || got[i] == kSkipped || steps[i].afterFailure.count(got[i]))
                continue;
            faults.insert("after " + failing.name + " failed, " + steps[i].name + " gave " +
                          std::to_string(got[i]) + ", not " + std::to_string(reference[i]));
        }
        if (faults.size() > 40 || points > 100000) break;
    }
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
    printf("[ sweep    ] part %d of %d: %ld failure points: %d OutOfMemory, %d with the usual\n"
           "             status (strokes' pieces, glyphs, text), %d with another named status;\n"
           "             per call", GetParam() + 1, kParts, points, outOfMemory, silent,
           int(points) - outOfMemory - silent);
    for (size_t i = 0; i < steps.size(); ++i) {
        if (perStep[i]) printf(", %s %d", steps[i].name.c_str(), perStep[i]);
    }
    printf("\n");
    EXPECT_GT(points, 0);
}

INSTANTIATE_TEST_SUITE_P(Parts, AllocationFailure, ::testing::Range(0, kParts));

}  // namespace
}  // namespace kx5::test
