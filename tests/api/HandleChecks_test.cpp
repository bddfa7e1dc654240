// Every family of exports against handles that are not live: deleted, deleted twice, of
// another kind, values never issued (a stack address, a freed block, small numbers, a forged
// number), and the fonts, families and collection the library freed at its shutdown. Every
// cell is InvalidParameter (GDI_ERROR for the glyph outline), nothing is read through the
// handle (the sanitizer build runs this too), and the caller's own objects stay usable across
// a restart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fonts/FontTestSupport.h"
#include "foundation/platform/PlatformTestSupport.h"
#include "foundation/platform/PlatformTesting.h"
#include "graphics/Lifecycle.h"
#include "kx5gdip.h"

namespace kx5::test {
namespace {

Fixed F(int v) { return FixedFromInt(v); }

// What a handle slot of an export takes. A brush of each type is a Brush; the solid and the
// gradient brush are also the typed handles of their own exports.
enum Kind {
    // The loops below run from kGraphics to kCollection and kKindNames is indexed by these values.
    // A new kind goes between those two ends, with its name at the same position.
    kGraphics,
    kMatrix,
    kPath,
    kPen,
    kBrush,
    kSolid,
    kGradient,
    kRegion,
    kImage,
    kFont,
    kFamily,
    kCollection
};
// In the order of Kind; the failure messages index it directly.
const char* const kKindNames[] = {"graphics", "matrix", "path",  "pen",  "brush",  "solid",
                                  "gradient", "region", "image", "font", "family", "collection"};

// One of each, live, and the context they draw on.
struct Live {
    // 24 bits a pixel, 8 by 8. It is the first member, so its DC is there for as long as the rest
    // of the struct.
    Section section{24, 8, 8};
    GpGraphics* g = nullptr;
    GpMatrix* matrix = nullptr;
    GpPath* path = nullptr;
    GpPen* pen = nullptr;
    GpSolidFill* solid = nullptr;
    GpHatch* hatch = nullptr;
    GpLineGradient* gradient = nullptr;
    GpRegion* region = nullptr;
    GpBitmap* bitmap = nullptr;
    // These three belong to the library. Delete leaves them out, and after the last shutdown the
    // pointers are stale until MakeFonts fills them again.
    GpFontCollection* collection = nullptr;
    GpFontFamily* family = nullptr;
    GpFont* font = nullptr;

    // The same handle value under the general type; the solid brush serves wherever a use needs
    // some valid brush.
    GpBrush* brush() const { return reinterpret_cast<GpBrush*>(solid); }
    GpImage* image() const { return reinterpret_cast<GpImage*>(bitmap); }

    // Runs after the library is started. The order matters where one object is made from another:
    // the bitmap needs the context. A failed ASSERT leaves this function and not its caller, and
    // the handles not yet made stay null.
    void Make() {
        ASSERT_EQ(KXGdipCreateFromHDC(section.dc, nullptr, &g), Ok);
        ASSERT_EQ(KXGdipCreateMatrix(&matrix), Ok);
        ASSERT_EQ(KXGdipCreatePath(FillModeAlternate, &path), Ok);
        // Gives the path one segment, so the uses that draw, fill or measure it have points to
        // work on.
        ASSERT_EQ(KXGdipAddPathLine(path, 0, 0, F(4), F(4)), Ok);
        ASSERT_EQ(KXGdipCreatePen1(0xFF000000, F(1), UnitPixel, &pen), Ok);
        ASSERT_EQ(KXGdipCreateSolidFill(0xFF102030, &solid), Ok);
        ASSERT_EQ(KXGdipCreateHatchBrush(HatchStyleCross, 0xFF000000, 0xFFFFFFFF, &hatch), Ok);
        const FixedPoint p1{0, 0}, p2{F(8), 0};
        ASSERT_EQ(KXGdipCreateLineBrush(&p1, &p2, 0xFF000000, 0xFFFFFFFF, WrapModeTile, &gradient),
                  Ok);
        ASSERT_EQ(KXGdipCreateRegion(&region), Ok);
        ASSERT_EQ(KXGdipCreateBitmapFromGraphics(4, 4, g, &bitmap), Ok);
        MakeFonts();
    }
    // The library's own: they go at the last shutdown.
    void MakeFonts() {
        // Kept apart from Make because a restart needs new fonts while the caller's other objects
        // carry on.
        ASSERT_EQ(KXGdipNewInstalledFontCollection(&collection), Ok);
        INT found = 0;
        // Room for one family is enough: the fixture links a single font file into the font
        // directory.
        ASSERT_EQ(KXGdipGetFontCollectionFamilyList(collection, 1, &family, &found), Ok);
        ASSERT_EQ(found, 1);
        ASSERT_EQ(KXGdipCreateFont(family, F(12), FontStyleRegular, UnitPixel, &font), Ok);
    }
    void Delete() {
        // The statuses are not checked, since TearDown also runs after a SetUp that stopped
        // half-way.
        KXGdipDeleteGraphics(g);
        KXGdipDeleteMatrix(matrix);
        KXGdipDeletePath(path);
        KXGdipDeletePen(pen);
        KXGdipDeleteBrush(brush());
        KXGdipDeleteBrush(reinterpret_cast<GpBrush*>(hatch));
        KXGdipDeleteBrush(reinterpret_cast<GpBrush*>(gradient));
        KXGdipDeleteRegion(region);
        KXGdipDisposeImage(image());
    }
    // Each live handle with the kinds of slot it belongs in.
    std::vector<std::pair<void*, std::vector<Kind>>> All() const {
        // The solid and gradient brushes fit two slots each, the hatch brush just the general one,
        // having no typed export in the table. The first kind in each list is the one named in
        // failure messages.
        return {{g, {kGraphics}},
                {matrix, {kMatrix}},
                {path, {kPath}},
                {pen, {kPen}},
                {solid, {kBrush, kSolid}},
                {hatch, {kBrush}},
                {gradient, {kBrush, kGradient}},
                {region, {kRegion}},
                {bitmap, {kImage}},
                {font, {kFont}},
                {family, {kFamily}},
                {collection, {kCollection}}};
    }
};

struct Use {
    // Shown when a check fails. A name can occur once for each handle the export takes:
    // SetWorldTransform has a row for its context and one for its matrix.
    const char* name;
    Kind kind;  // the slot the handle under test goes in; every other argument is live
    // Takes the handle as an untyped value, so that one of any kind, or a number that is no
    // handle, can be put in the slot.
    std::function<GpStatus(const Live&, void*)> call;
};

template <class H>
H* As(void* h) {
    // Changes the type and nothing else. It neither reads nor checks the value, so whatever is
    // passed reaches the export as it is.
    return static_cast<H*>(h);
}

// The status of a call that made an object, which is deleted again.
GpStatus Made(GpStatus status, GpBitmap* b) {
    KXGdipDisposeImage(reinterpret_cast<GpImage*>(b));
    return status;
}
GpStatus Made(GpStatus status, GpPath* p) {
    if (p) KXGdipDeletePath(p);
    return status;
}
GpStatus Made(GpStatus status, GpRegion* r) {
    KXGdipDeleteRegion(r);
    return status;
}
GpStatus Made(GpStatus status, GpBrush* b) {
    if (b) KXGdipDeleteBrush(b);
    return status;
}
GpStatus Made(GpStatus status, GpPen* p) {
    if (p) KXGdipDeletePen(p);
    return status;
}
GpStatus Made(GpStatus status, GpGraphics* g) {
    if (g) KXGdipDeleteGraphics(g);
    return status;
}

// One or more calls of every export family that takes each kind of handle.
std::vector<Use> Uses() {
    // Static, so the lambdas can use them without a capture and after this function has returned.
    // The text has two characters, the length passed with it below.
    static const WCHAR kText[] = u"Ab";
    static const FixedRect kBox{0, 0, F(8), F(8)};
    static const INT kRect[4] = {0, 0, 8, 8};
    // The control runs the rows from top to bottom on one set of live objects, so what a row
    // changes, such as a clip or a colour, is still there for the rows after it.
    return {
        // Graphics contexts, and the exports that draw on one.
        {"SetWorldTransform", kGraphics,
         [](const Live& l, void* h) {
             // The matrix is live, so a refusal can come from the context alone. The other rows
             // with more than one handle follow the same pattern.
             return KXGdipSetWorldTransform(As<GpGraphics>(h), l.matrix);
         }},
        {"GetWorldTransform", kGraphics,
         [](const Live& l, void* h) {
             return KXGdipGetWorldTransform(As<GpGraphics>(h), l.matrix);
         }},
        {"GetDpiX", kGraphics,
         [](const Live&, void* h) {
             // Left unset on purpose: the row looks at the status and not at the value.
             Fixed d;
             return KXGdipGetDpiX(As<GpGraphics>(h), &d);
         }},
        {"SaveGraphics", kGraphics,
         [](const Live&, void* h) {
             GraphicsState s;
             return KXGdipSaveGraphics(As<GpGraphics>(h), &s);
         }},
        {"GraphicsClear", kGraphics,
         [](const Live&, void* h) { return KXGdipGraphicsClear(As<GpGraphics>(h), 0xFF000000); }},
        {"Flush", kGraphics,
         [](const Live&, void* h) { return KXGdipFlush(As<GpGraphics>(h), FlushIntentionFlush); }},
        {"FillRectangle", kGraphics,
         [](const Live& l, void* h) {
             return KXGdipFillRectangle(As<GpGraphics>(h), l.brush(), 0, 0, F(2), F(2));
         }},
        {"DrawLine", kGraphics,
         [](const Live& l, void* h) {
             return KXGdipDrawLine(As<GpGraphics>(h), l.pen, 0, 0, F(2), F(2));
         }},
        {"SetClipRect", kGraphics,
         [](const Live&, void* h) {
             // In the control this leaves a 2 by 2 clip on the live context, one reason why
             // LiveHandlesStillWork resets the clip before its own fill.
             return KXGdipSetClipRect(As<GpGraphics>(h), 0, 0, F(2), F(2), CombineModeReplace);
         }},
        {"GetClipBoundsI", kGraphics,
         [](const Live&, void* h) {
             GpRect r;
             return KXGdipGetClipBoundsI(As<GpGraphics>(h), &r);
         }},
        {"DrawImageI", kGraphics,
         [](const Live& l, void* h) {
             return KXGdipDrawImageI(As<GpGraphics>(h), l.image(), 0, 0);
         }},
        {"CreateBitmapFromGraphics", kGraphics,
         [](const Live&, void* h) {
             GpBitmap* b = nullptr;
             return Made(KXGdipCreateBitmapFromGraphics(1, 1, As<GpGraphics>(h), &b), b);
         }},
        {"DrawString", kGraphics,
         [](const Live& l, void* h) {
             return KXGdipDrawString(As<GpGraphics>(h), kText, 2, l.font, &kBox, nullptr,
                                     l.brush());
         }},
        {"GetFontHeight", kGraphics,
         [](const Live& l, void* h) {
             // The context is the second handle here, after a live font, so the row shows that a
             // later argument is checked as well as the first.
             Fixed f;
             return KXGdipGetFontHeight(l.font, As<GpGraphics>(h), &f);
         }},
        // Matrices.
        {"SetMatrixElements", kMatrix,
         [](const Live&, void* h) {
             // Writes the identity, so that in the control the live matrix stays harmless for the
             // rows that use it next.
             return KXGdipSetMatrixElements(As<GpMatrix>(h), F(1), 0, 0, F(1), 0, 0);
         }},
        {"MultiplyMatrix", kMatrix,
         [](const Live& l, void* h) {
             // In the control both arguments are the same live matrix, and identity times identity
             // leaves it as it was.
             return KXGdipMultiplyMatrix(l.matrix, As<GpMatrix>(h), MatrixOrderPrepend);
         }},
        {"TransformMatrixPoints", kMatrix,
         [](const Live&, void* h) {
             FixedPoint p{0, 0};
             return KXGdipTransformMatrixPoints(As<GpMatrix>(h), &p, 1);
         }},
        {"SetWorldTransform", kMatrix,
         [](const Live& l, void* h) { return KXGdipSetWorldTransform(l.g, As<GpMatrix>(h)); }},
        {"GetWorldTransform", kMatrix,
         [](const Live& l, void* h) { return KXGdipGetWorldTransform(l.g, As<GpMatrix>(h)); }},
        {"TransformRegion", kMatrix,
         [](const Live& l, void* h) { return KXGdipTransformRegion(l.region, As<GpMatrix>(h)); }},
        {"GetPathWorldBounds", kMatrix,
         [](const Live& l, void* h) {
             FixedRect r;
             // The matrix is optional in this call, as is the pen: the path row passes null for
             // both and the control accepts it. A value that is not null must still be a live
             // handle.
             return KXGdipGetPathWorldBounds(l.path, &r, As<GpMatrix>(h), nullptr);
         }},
        {"PlaceGlyph", kMatrix,
         [](const Live& l, void* h) {
             // The glyph is placed with a live context and brush, so the matrix is what decides
             // the outcome.
             return KXGdipPlaceGlyph(l.g, 'A', As<GpMatrix>(h), l.brush(), 0);
         }},
        // Paths.
        {"AddPathLine", kPath,
         [](const Live&, void* h) { return KXGdipAddPathLine(As<GpPath>(h), 0, 0, F(1), F(1)); }},
        {"GetPointCount", kPath,
         [](const Live&, void* h) {
             INT n;
             return KXGdipGetPointCount(As<GpPath>(h), &n);
         }},
        {"ClonePath", kPath,
         [](const Live&, void* h) {
             GpPath* p = nullptr;
             return Made(KXGdipClonePath(As<GpPath>(h), &p), p);
         }},
        {"GetPathWorldBounds", kPath,
         [](const Live&, void* h) {
             FixedRect r;
             return KXGdipGetPathWorldBounds(As<GpPath>(h), &r, nullptr, nullptr);
         }},
        {"FillPath", kPath,
         [](const Live& l, void* h) { return KXGdipFillPath(l.g, l.brush(), As<GpPath>(h)); }},
        {"DrawPath", kPath,
         [](const Live& l, void* h) { return KXGdipDrawPath(l.g, l.pen, As<GpPath>(h)); }},
        {"SetClipPath", kPath,
         [](const Live& l, void* h) {
             // Replaces the live context's clip in the control, as the rectangle and region rows
             // do.
             return KXGdipSetClipPath(l.g, As<GpPath>(h), CombineModeReplace);
         }},
        {"CreateRegionPath", kPath,
         [](const Live&, void* h) {
             GpRegion* r = nullptr;
             return Made(KXGdipCreateRegionPath(As<GpPath>(h), &r), r);
         }},
        // Pens.
        {"SetPenWidth", kPen,
         [](const Live&, void* h) { return KXGdipSetPenWidth(As<GpPen>(h), F(2)); }},
        {"GetPenWidth", kPen,
         [](const Live&, void* h) {
             Fixed w;
             return KXGdipGetPenWidth(As<GpPen>(h), &w);
         }},
        {"SetPenBrushFill", kPen,
         [](const Live& l, void* h) { return KXGdipSetPenBrushFill(As<GpPen>(h), l.brush()); }},
        {"DrawLine", kPen,
         [](const Live& l, void* h) {
             return KXGdipDrawLine(l.g, As<GpPen>(h), 0, 0, F(2), F(2));
         }},
        {"DrawPath", kPen,
         [](const Live& l, void* h) { return KXGdipDrawPath(l.g, As<GpPen>(h), l.path); }},
        {"GetPathWorldBounds", kPen,
         [](const Live& l, void* h) {
             FixedRect r;
             // The optional pen, with null for the matrix, so that a refusal is due to the pen.
             return KXGdipGetPathWorldBounds(l.path, &r, nullptr, As<GpPen>(h));
         }},
        // Brushes of every type, and the typed brush exports.
        {"FillRectangle", kBrush,
         [](const Live& l, void* h) {
             return KXGdipFillRectangle(l.g, As<GpBrush>(h), 0, 0, F(2), F(2));
         }},
        {"CloneBrush", kBrush,
         [](const Live&, void* h) {
             GpBrush* b = nullptr;
             return Made(KXGdipCloneBrush(As<GpBrush>(h), &b), b);
         }},
        {"CreatePen2", kBrush,
         [](const Live&, void* h) {
             GpPen* p = nullptr;
             return Made(KXGdipCreatePen2(As<GpBrush>(h), F(1), UnitPixel, &p), p);
         }},
        {"SetPenBrushFill", kBrush,
         [](const Live& l, void* h) { return KXGdipSetPenBrushFill(l.pen, As<GpBrush>(h)); }},
        {"FillRegion", kBrush,
         [](const Live& l, void* h) { return KXGdipFillRegion(l.g, As<GpBrush>(h), l.region); }},
        {"DrawString", kBrush,
         [](const Live& l, void* h) {
             return KXGdipDrawString(l.g, kText, 2, l.font, &kBox, nullptr, As<GpBrush>(h));
         }},
        {"SetSolidFillColor", kSolid,
         [](const Live&, void* h) { return KXGdipSetSolidFillColor(As<GpSolidFill>(h), 0); }},
        {"GetSolidFillColor", kSolid,
         [](const Live&, void* h) {
             // A typed slot. HandlesOfAnotherKind expects a hatch or gradient brush to be refused
             // here, although both are accepted in a general brush slot.
             ARGB c;
             return KXGdipGetSolidFillColor(As<GpSolidFill>(h), &c);
         }},
        {"SetLineColors", kGradient,
         [](const Live&, void* h) { return KXGdipSetLineColors(As<GpLineGradient>(h), 0, 0); }},
        // Regions.
        {"CombineRegionRect", kRegion,
         [](const Live&, void* h) {
             // In the control this gives the live region the bounds of kBox, which the region rows
             // after it then work on.
             return KXGdipCombineRegionRect(As<GpRegion>(h), &kBox, CombineModeReplace);
         }},
        {"CloneRegion", kRegion,
         [](const Live&, void* h) {
             GpRegion* r = nullptr;
             return Made(KXGdipCloneRegion(As<GpRegion>(h), &r), r);
         }},
        {"GetRegionBounds", kRegion,
         [](const Live& l, void* h) {
             FixedRect r;
             // Region first, context second; the region is the one under test.
             return KXGdipGetRegionBounds(As<GpRegion>(h), l.g, &r);
         }},
        {"SetClipRegion", kRegion,
         [](const Live& l, void* h) {
             return KXGdipSetClipRegion(l.g, As<GpRegion>(h), CombineModeReplace);
         }},
        {"FillRegion", kRegion,
         [](const Live& l, void* h) { return KXGdipFillRegion(l.g, l.brush(), As<GpRegion>(h)); }},
        // Images.
        {"GetImageWidth", kImage,
         [](const Live&, void* h) {
             UINT w;
             return KXGdipGetImageWidth(As<GpImage>(h), &w);
         }},
        {"BitmapGetPixel", kImage,
         [](const Live&, void* h) {
             // Takes a bitmap handle, which is the same value as the image handle. Pixel (0, 0)
             // lies inside the live 4 by 4 bitmap, so the control is not refused for its
             // coordinates.
             ARGB c;
             return KXGdipBitmapGetPixel(As<GpBitmap>(h), 0, 0, &c);
         }},
        {"DrawImageI", kImage,
         [](const Live& l, void* h) { return KXGdipDrawImageI(l.g, As<GpImage>(h), 0, 0); }},
        {"GetImageGraphicsContext", kImage,
         [](const Live&, void* h) {
             GpGraphics* g = nullptr;
             return Made(KXGdipGetImageGraphicsContext(As<GpImage>(h), &g), g);
         }},
        // Fonts.
        {"GetFontSize", kFont,
         [](const Live&, void* h) {
             Fixed s;
             return KXGdipGetFontSize(As<GpFont>(h), &s);
         }},
        {"GetFamily", kFont,
         [](const Live&, void* h) {
             GpFontFamily* f;
             return KXGdipGetFamily(As<GpFont>(h), &f);
         }},
        {"CloneFont", kFont,
         [](const Live&, void* h) {
             // The result is not deleted, since fonts belong to the library and go at its last
             // shutdown.
             GpFont* f;
             return KXGdipCloneFont(As<GpFont>(h), &f);
         }},
        {"DeleteFont", kFont, [](const Live&, void* h) { return KXGdipDeleteFont(As<GpFont>(h)); }},
        {"GetFontHeightGivenDPI", kFont,
         [](const Live&, void* h) {
             // The control runs this row after DeleteFont on the same font and still expects it to
             // be accepted: deleting a font does not close its handle.
             Fixed f;
             return KXGdipGetFontHeightGivenDPI(As<GpFont>(h), F(96), &f);
         }},
        {"DrawString", kFont,
         [](const Live& l, void* h) {
             return KXGdipDrawString(l.g, kText, 2, As<GpFont>(h), &kBox, nullptr, l.brush());
         }},
        {"MeasureString", kFont,
         [](const Live& l, void* h) {
             FixedRect r;
             return KXGdipMeasureString(l.g, kText, 2, As<GpFont>(h), &kBox, nullptr, &r, nullptr,
                                        nullptr);
         }},
        {"GetStringAdvances", kFont,
         [](const Live& l, void* h) {
             Fixed a[2];
             return KXGdipGetStringAdvances(l.g, kText, 2, As<GpFont>(h), a);
         }},
        {"ExtTextOut", kFont,
         [](const Live& l, void* h) {
             // The cast brings the result to the type the table uses, so it is compared like the
             // others.
             return GpStatus(KXGdipExtTextOut(l.g, As<GpFont>(h), 0, 0, 0, kRect, kText, 2, nullptr,
                                              l.brush()));
         }},
        {"GetGlyphOutline", kFont,
         [](const Live&, void* h) {
             GLYPHMETRICS gm;
             // This export returns a size and not a status, so GDI_ERROR is translated to
             // InvalidParameter and anything else counts as accepted. With a zero length and no
             // buffer the call just asks for the size.
             const UINT size =
                 KXGdipGetGlyphOutline(As<GpFont>(h), 'A', GGO_NATIVE, &gm, 0, nullptr, nullptr);
             return size == GDI_ERROR ? InvalidParameter : Ok;
         }},
        // Font families.
        {"GetFamilyName", kFamily,
         [](const Live&, void* h) {
             WCHAR n[LF_FACESIZE];
             return KXGdipGetFamilyName(As<GpFontFamily>(h), n, 0);
         }},
        {"GetEmHeight", kFamily,
         [](const Live&, void* h) {
             UINT16 e;
             return KXGdipGetEmHeight(As<GpFontFamily>(h), 0, &e);
         }},
        {"IsStyleAvailable", kFamily,
         [](const Live&, void* h) {
             BOOL b;
             return KXGdipIsStyleAvailable(As<GpFontFamily>(h), 0, &b);
         }},
        {"CreateFont", kFamily,
         [](const Live&, void* h) {
             GpFont* f;
             // As with a cloned font, the font made in the control is left for the library to
             // free.
             return KXGdipCreateFont(As<GpFontFamily>(h), F(10), 0, UnitPixel, &f);
         }},
        {"CloneFontFamily", kFamily,
         [](const Live&, void* h) {
             GpFontFamily* f;
             return KXGdipCloneFontFamily(As<GpFontFamily>(h), &f);
         }},
        {"DeleteFontFamily", kFamily,
         [](const Live&, void* h) { return KXGdipDeleteFontFamily(As<GpFontFamily>(h)); }},
        // Font collections.
        {"GetFontCollectionFamilyCount", kCollection,
         [](const Live&, void* h) {
             INT n;
             return KXGdipGetFontCollectionFamilyCount(As<GpFontCollection>(h), &n);
         }},
        {"GetFontCollectionFamilyList", kCollection,
         [](const Live&, void* h) {
             GpFontFamily* f;
             // The list has room for one family, matching the 1 passed as its length.
             INT n = 0;
             return KXGdipGetFontCollectionFamilyList(As<GpFontCollection>(h), 1, &f, &n);
         }},
    };
}

// The deleting export of each kind the caller owns, and a fresh object to delete.
struct Owned {
    Kind kind;
    // Returns null if the creation failed; the caller asserts that it did not.
    std::function<void*()> make;
    std::function<GpStatus(void*)> destroy;
};

std::vector<Owned> OwnedKinds(const Live& live) {
    // The two handles are copied into the lambdas, which therefore hold no reference to live. They
    // work for as long as the live context and image do. Fonts, families and the collection have
    // no entry because the caller does not own them.
    GpGraphics* g = live.g;
    GpImage* image = live.image();
    return {
        {kGraphics,
         [image] {
             GpGraphics* h = nullptr;
             // Made on the live image and not on the section's DC, so the live context keeps that
             // DC to itself.
             KXGdipGetImageGraphicsContext(image, &h);
             return static_cast<void*>(h);
         },
         [](void* h) { return KXGdipDeleteGraphics(As<GpGraphics>(h)); }},
        {kMatrix,
         [] {
             GpMatrix* h = nullptr;
             KXGdipCreateMatrix(&h);
             return static_cast<void*>(h);
         },
         [](void* h) { return KXGdipDeleteMatrix(As<GpMatrix>(h)); }},
        {kPath,
         [] {
             GpPath* h = nullptr;
             KXGdipCreatePath(FillModeAlternate, &h);
             return static_cast<void*>(h);
         },
         [](void* h) { return KXGdipDeletePath(As<GpPath>(h)); }},
        {kPen,
         [] {
             GpPen* h = nullptr;
             KXGdipCreatePen1(0xFF000000, F(1), UnitPixel, &h);
             return static_cast<void*>(h);
         },
         [](void* h) { return KXGdipDeletePen(As<GpPen>(h)); }},
        {kSolid,
         [] {
             GpSolidFill* h = nullptr;
             // Solid and gradient brushes have creators of their own but share KXGdipDeleteBrush,
             // which matters when deletes are tried across kinds.
             KXGdipCreateSolidFill(0xFF000000, &h);
             return static_cast<void*>(h);
         },
         [](void* h) { return KXGdipDeleteBrush(As<GpBrush>(h)); }},
        {kGradient,
         [] {
             GpLineGradient* h = nullptr;
             const FixedPoint a{0, 0}, b{F(4), 0};
             KXGdipCreateLineBrush(&a, &b, 0xFF000000, 0xFFFFFFFF, WrapModeTile, &h);
             return static_cast<void*>(h);
         },
         [](void* h) { return KXGdipDeleteBrush(As<GpBrush>(h)); }},
        {kRegion,
         [] {
             GpRegion* h = nullptr;
             KXGdipCreateRegion(&h);
             return static_cast<void*>(h);
         },
         [](void* h) { return KXGdipDeleteRegion(As<GpRegion>(h)); }},
        {kImage,
         [g] {
             GpBitmap* h = nullptr;
             // Made from the live context, which has to exist when make is called.
             KXGdipCreateBitmapFromGraphics(2, 2, g, &h);
             return static_cast<void*>(h);
         },
         [](void* h) { return KXGdipDisposeImage(As<GpImage>(h)); }},
    };
}

// Not symmetrical: Accepts(kBrush, kSolid) is true and Accepts(kSolid, kBrush) is false.
bool Accepts(Kind slot, Kind kind) {
    // A brush slot takes every brush; the typed slots only their own.
    return slot == kind || (slot == kBrush && (kind == kSolid || kind == kGradient));
}

class HandleChecks : public ::testing::Test {
  protected:
    void SetUp() override {
        // The last shutdown is what frees the fonts, so the count has to begin at 0 for one
        // shutdown to be the last.
        ASSERT_EQ(StartCount(), 0) << "another test left the library started";
        dir_.MakeDir("Windows");
        // In place before the library starts, so that MakeFonts finds a family to list.
        dir_.Link(CaseFontPath("Basic.ttf"), "Windows/Basic.ttf");
        ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
        live_.Make();
    }
    void TearDown() override {
        // The caller's objects go first. The loop then shuts down as many times as the library is
        // still started, whatever point the test reached.
        live_.Delete();
        while (StartCount() > 0) KXGdiplusShutdown(0);
    }
    // Every use whose slot is `slot`, with handle h: each must be refused.
    void ExpectRefused(Kind slot, void* h, const std::string& what) {
        // The name and slot in the message identify the row, and what says which value was tried.
        for (const Use& use : uses_) {
            if (use.kind != slot) continue;
            EXPECT_EQ(use.call(live_, h), InvalidParameter)
                << use.name << " with " << kKindNames[slot] << " slot: " << what;
        }
    }
    // The table's own control: with a live handle of its kind no call is refused, and a fill
    // with the caller's brush paints.
    void LiveHandlesStillWork() {
        for (const Use& use : uses_) {
            for (const auto& [h, kinds] : live_.All()) {
                bool fits = false;
                for (Kind kind : kinds) fits |= Accepts(use.kind, kind);
                if (fits) {
                    // Asks just that the handle is not refused. A row may end with another status
                    // for reasons of its own and still pass.
                    EXPECT_NE(use.call(live_, h), InvalidParameter) << use.name;
                }
            }
        }
        ASSERT_EQ(KXGdipSetSolidFillColor(live_.solid, 0xFF102030), Ok);  // a use recoloured it
        // The clip rows leave a clip behind, and one of 2 by 2 would hide pixel (6, 6), where the
        // fill below goes.
        ASSERT_EQ(KXGdipResetClip(live_.g), Ok);
        ASSERT_EQ(KXGdipResetWorldTransform(live_.g), Ok);
        ASSERT_EQ(KXGdipFillRectangle(live_.g, live_.brush(), F(6), F(6), F(1), F(1)), Ok);
        EXPECT_EQ(KXGetPixel(live_.section.dc, 6, 6), RGB(0x10, 0x20, 0x30));
    }
    void ExpectEveryUseRefuses(void* h, const std::string& what) {
        // For values that belong in no slot at all; a handle that is live has to go through
        // ExpectRefused slot by slot.
        for (int k = kGraphics; k <= kCollection; ++k) ExpectRefused(Kind(k), h, what);
    }

    // The order of these members counts: root_ takes its path from dir_, so dir_ is built first
    // and destroyed last.
    testing::TempDir dir_;
    testing::ScopedDeviceRoot root_{dir_.path()};
    Live live_;
    // Built anew for each test, as gtest makes a new fixture object every time.
    std::vector<Use> uses_ = Uses();
};

// Shows that the rest of the arguments in the table are good. Without it a refusal in the other
// tests could come from a bad rectangle or length and not from the handle.
TEST_F(HandleChecks, LiveHandlesPassTheCheck) { LiveHandlesStillWork(); }

TEST_F(HandleChecks, DeletedAndDoublyDeletedHandles) {
    for (const Owned& owned : OwnedKinds(live_)) {
        void* h = owned.make();
        ASSERT_NE(h, nullptr) << kKindNames[owned.kind];
        ASSERT_EQ(owned.destroy(h), Ok) << kKindNames[owned.kind];
        EXPECT_EQ(owned.destroy(h), InvalidParameter)
            << "deleted twice: " << kKindNames[owned.kind];
        // Covers each slot that would have taken the object while it lived: a deleted solid brush
        // is tried as kBrush and as kSolid.
        for (int k = kGraphics; k <= kCollection; ++k)
            if (Accepts(Kind(k), owned.kind)) ExpectRefused(Kind(k), h, "deleted");
        // A new object of the kind does not revive the old handle.
        void* next = owned.make();
        // Holds even if the new object gets the memory of the old one, so a handle value is not
        // simply reused along with the block.
        EXPECT_NE(next, h);
        // Tried while the new object is live. The Ok from deleting next afterwards shows that the
        // old handle did not delete it.
        EXPECT_EQ(owned.destroy(h), InvalidParameter) << "stale: " << kKindNames[owned.kind];
        EXPECT_EQ(owned.destroy(next), Ok) << kKindNames[owned.kind];
    }
}

TEST_F(HandleChecks, HandlesOfAnotherKind) {
    for (const auto& [h, kinds] : live_.All()) {
        for (int k = kGraphics; k <= kCollection; ++k) {
            bool belongs = false;
            // For the hatch brush, whose one kind is kBrush, this is true for the brush slot and
            // false for the solid and gradient slots, so both typed slots are expected to refuse
            // it.
            for (Kind kind : kinds) belongs |= Accepts(Kind(k), kind) || kind == k;
            if (!belongs) ExpectRefused(Kind(k), h, std::string("a ") + kKindNames[kinds.front()]);
        }
        // A delete of another kind deletes nothing: the handle stays live.
        for (const Owned& owned : OwnedKinds(live_)) {
            // Asked in both directions, because kSolid and kGradient here stand for
            // KXGdipDeleteBrush, which takes every brush. The hatch brush matches through
            // Accepts(kBrush, kSolid) and is skipped; otherwise the call would really delete it.
            bool belongs = false;
            for (Kind kind : kinds)
                belongs |= Accepts(owned.kind, kind) || Accepts(kind, owned.kind);
            if (!belongs) {
                EXPECT_EQ(owned.destroy(h), InvalidParameter) << kKindNames[owned.kind];
            }
        }
    }
    // Had a refused call deleted or damaged one of the handles, it would show here.
    LiveHandlesStillWork();
}

TEST_F(HandleChecks, ValuesNeverIssued) {
    int onStack[16] = {};
    // A freed block's address, kept as a number (the sanitizer build faults on any read of it).
    void* block = std::malloc(64);
    // Volatile, so the compiler has to read the number back and cannot tie it to the block freed
    // on the next line.
    volatile uintptr_t freedAddress = reinterpret_cast<uintptr_t>(block);
    std::free(block);
    void* freed = reinterpret_cast<void*>(freedAddress);
    // Taken as a number to build a near miss: the last value differs from this live handle in a
    // single bit.
    const uintptr_t solid = reinterpret_cast<uintptr_t>(live_.solid);
    const std::pair<void*, const char*> values[] = {
        {onStack, "a stack address"},
        {freed, "a freed block"},
        {reinterpret_cast<void*>(uintptr_t(1)), "1"},
        {reinterpret_cast<void*>(uintptr_t(8)), "8"},
        {reinterpret_cast<void*>(uintptr_t(0x5a5a)), "0x5a5a"},
        {reinterpret_cast<void*>(~uintptr_t(0)), "all ones"},
        {reinterpret_cast<void*>(solid ^ (uintptr_t(1) << 30)), "a handle with a bit changed"},
    };
    for (const auto& [value, what] : values) {
        ExpectEveryUseRefuses(value, what);
        // Most deletes are not in the table of uses, so they are tried here; one that acted on
        // such a value would free memory that was never an object.
        for (const Owned& owned : OwnedKinds(live_))
            EXPECT_EQ(owned.destroy(value), InvalidParameter)
                << what << " " << kKindNames[owned.kind];
    }
    LiveHandlesStillWork();
}

// The fonts, families and the collection go at the last shutdown; their handles are refused
// then and after the next start, whose fonts have handles of their own. The caller's objects
// stay the caller's and keep working.
TEST_F(HandleChecks, FontsFamiliesAndTheCollectionFreedAtShutdown) {
    // Kept aside because MakeFonts overwrites the fields of live_ further down.
    void* const font = live_.font;
    void* const family = live_.family;
    void* const collection = live_.collection;
    // SetUp started the library once, so this single call is the last shutdown.
    KXGdiplusShutdown(0);
    ASSERT_EQ(StartCount(), 0);
    // The context and brush in these calls were made before the shutdown and are still valid,
    // which leaves the font as the reason for the refusal.
    ExpectRefused(kFont, font, "font after shutdown");
    ExpectRefused(kFamily, family, "family after shutdown");
    ExpectRefused(kCollection, collection, "collection after shutdown");
    ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
    // Checked before MakeFonts, while live_ still holds the old fonts. The font, family and
    // collection rows take none of those from live_, so just the handle passed in is stale.
    ExpectRefused(kFont, font, "font of an earlier start");
    ExpectRefused(kFamily, family, "family of an earlier start");
    ExpectRefused(kCollection, collection, "collection of an earlier start");
    live_.MakeFonts();
    EXPECT_NE(static_cast<void*>(live_.font), font);
    // Mixes both sides of the restart: new fonts with the context, brushes and other objects made
    // before it.
    LiveHandlesStillWork();
}

// A context made on an image keeps drawing after the image is disposed: the image's handle is
// closed at once, its pixels go with the last context on it (the sanitizer build shows a read
// of freed pixels or a leak).
TEST_F(HandleChecks, AnImageDisposedUnderItsContextStaysUntilTheContextGoes) {
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(KXGdipCreateBitmapFromGraphics(4, 4, live_.g, &bitmap), Ok);
    GpImage* image = reinterpret_cast<GpImage*>(bitmap);
    // Two contexts, so that the second is still drawing on the image after the first has been
    // deleted.
    GpGraphics* onImage[2] = {nullptr, nullptr};
    for (GpGraphics*& g : onImage) ASSERT_EQ(KXGdipGetImageGraphicsContext(image, &g), Ok);
    // Succeeds with both contexts open; the dispose is accepted at once and not put off until they
    // go.
    ASSERT_EQ(KXGdipDisposeImage(image), Ok);
    UINT width = 0;
    EXPECT_EQ(KXGdipGetImageWidth(image, &width), InvalidParameter);
    // The handle is closed although the pixels are still in use, so a second dispose is refused
    // like any deleted handle.
    EXPECT_EQ(KXGdipDisposeImage(image), InvalidParameter);
    // The first pass deletes one context, the second draws on the same pixels and then deletes the
    // last one, which is when they are freed.
    for (GpGraphics* g : onImage) {
        EXPECT_EQ(KXGdipGraphicsClear(g, 0xFF000000), Ok);
        EXPECT_EQ(KXGdipFillRectangle(g, live_.brush(), 0, 0, F(2), F(2)), Ok);
        EXPECT_EQ(KXGdipDeleteGraphics(g), Ok);
    }
}

}  // namespace
}  // namespace kx5::test
