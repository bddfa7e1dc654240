/* kx5gdip.h - the kx5gdip flat API.
 *
 * The library's flat C interface: a two-dimensional graphics library whose functions carry
 * the prefix KXGdip and in which every real number is a 64-bit fixed-point Fixed (32 integer bits, 32 fraction bits).
 *
 * Plain C11; usable from C++.
 */
#ifndef KX5GDIP_H
#define KX5GDIP_H

#include "kx5platform.h"

/* The version of this header; the library's SONAME carries the major number
 * (libkx5gdip.so.1). */
#define KX5GDIP_VERSION_MAJOR 1
#define KX5GDIP_VERSION_MINOR 1
#define KX5GDIP_VERSION_PATCH 0

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Numbers and geometry ------------------------------------------------------------- */

typedef int64_t Fixed; /* raw / 2^32 */
typedef struct { Fixed x, y; } FixedPoint;
typedef struct { Fixed x, y, width, height; } FixedRect;
typedef struct { INT x, y; } GpPoint;
typedef struct { INT x, y, width, height; } GpRect;

#define KX5_FIXED_ONE ((Fixed)1 << 32)
#define KX5_FIXED_FROM_INT(n) ((Fixed)(int64_t)(n) * KX5_FIXED_ONE)

/* ---- Fixed conveniences --------------------------------------------------------------- *
 *
 * Conversions for the caller's side of the interface: inline code of this header, not
 * exports, and never used by the library, whose own arithmetic is integer only. The two double
 * conversions are the only floating point here; use them where your numbers start or end as
 * doubles, and the integer ones where a value must be exact. Whole numbers follow the
 * library's rules: KXFixedToInt is the floor (-0.5 -> -1), KXFixedRound adds one half and
 * takes the floor (2.5 -> 3, -2.5 -> -2). Right shifts of negative values are arithmetic, as
 * with every compiler the library builds with. */

/* n as a Fixed, exactly. */
static inline Fixed KXFixedFromInt(int32_t n) { return (Fixed)n * KX5_FIXED_ONE; }
/* The whole part: the floor, for negative values too. */
static inline int32_t KXFixedToInt(Fixed x) { return (int32_t)(x >> 32); }
/* The nearest integer, halves rounded up. */
static inline int32_t KXFixedRound(Fixed x) {
    return (int32_t)((Fixed)((uint64_t)x + 0x80000000u) >> 32);
}
/* The smallest integer not below x. */
static inline int32_t KXFixedCeil(Fixed x) {
    return (int32_t)(x >> 32) + ((x & 0xFFFFFFFF) != 0);
}
/* num / den truncated toward zero to the Fixed grid (den not 0): a third without a double. */
static inline Fixed KXFixedFromRatio(int32_t num, int32_t den) {
    return (Fixed)num * KX5_FIXED_ONE / den;
}
/* A 16.16 number (raw / 65536), exactly. */
static inline Fixed KXFixedFromFixed16(int32_t v) { return (Fixed)v * 65536; }
/* As 16.16: the lower 16 fraction bits dropped (toward minus infinity); the whole part must
 * fit in 16 bits. */
static inline int32_t KXFixedToFixed16(Fixed x) { return (int32_t)(x >> 16); }
/* A Windows FIXED, as in glyph outlines: a signed 16-bit whole part and a 16-bit fraction. */
static inline Fixed KXFixedFromFIXED(FIXED f) {
    return (Fixed)f.value * KX5_FIXED_ONE + (Fixed)f.fract * 65536;
}
/* The nearest Fixed to d, halves away from zero; beyond the range the largest or the
 * smallest Fixed; NaN gives 0. */
static inline Fixed KXFixedFromDouble(double d) {
    const double raw = d * 4294967296.0;
    if (raw != raw) return 0;
    if (raw >= 9223372036854775807.0) return INT64_MAX; /* the double is 2^63 */
    if (raw <= -9223372036854775807.0) return INT64_MIN;
    const Fixed whole = (Fixed)raw; /* toward zero; raw - whole is exact */
    const double rest = raw - (double)whole;
    return whole + (rest >= 0.5) - (rest <= -0.5);
}
/* x as a double: exact while |x| < 2^21, the nearest double beyond. */
static inline double KXFixedToDouble(Fixed x) { return (double)x / 4294967296.0; }

/* ---- Status --------------------------------------------------------------------------- */

typedef int32_t GpStatus;
enum {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    NotImplemented = 6,
    Win32Error = 7,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16
};

typedef uint32_t ARGB;
typedef uint32_t GraphicsState;
typedef uint32_t GraphicsContainer;

/* ---- Enumerations --------------------------------------------------------------------- */

typedef int32_t GpMatrixOrder;
enum { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };

typedef int32_t GpFillMode;
enum { FillModeAlternate = 0, FillModeWinding = 1 };

typedef int32_t CombineMode;
enum {
    CombineModeReplace = 0,
    CombineModeIntersect = 1,
    CombineModeUnion = 2,
    CombineModeXor = 3,
    CombineModeExclude = 4,
    CombineModeComplement = 5
};

typedef int32_t GpBrushType;
enum {
    BrushTypeSolidColor = 0,
    BrushTypeHatchFill = 1,
    BrushTypeTextureFill = 2,
    BrushTypePathGradient = 3,
    BrushTypeLinearGradient = 4
};

typedef int32_t GpHatchStyle;
enum {
    HatchStyleHorizontal = 0,
    HatchStyleVertical = 1,
    HatchStyleForwardDiagonal = 2,
    HatchStyleBackwardDiagonal = 3,
    HatchStyleCross = 4,
    HatchStyleDiagonalCross = 5,
    HatchStyle05Percent = 6,
    HatchStyle10Percent = 7,
    HatchStyle20Percent = 8,
    HatchStyle25Percent = 9,
    HatchStyle30Percent = 10,
    HatchStyle40Percent = 11,
    HatchStyle50Percent = 12,
    HatchStyle60Percent = 13,
    HatchStyle70Percent = 14,
    HatchStyle75Percent = 15,
    HatchStyle80Percent = 16,
    HatchStyle90Percent = 17,
    HatchStyleLightDownwardDiagonal = 18,
    HatchStyleLightUpwardDiagonal = 19,
    HatchStyleDarkDownwardDiagonal = 20,
    HatchStyleDarkUpwardDiagonal = 21,
    HatchStyleWideDownwardDiagonal = 22,
    HatchStyleWideUpwardDiagonal = 23,
    HatchStyleLightVertical = 24,
    HatchStyleLightHorizontal = 25,
    HatchStyleNarrowVertical = 26,
    HatchStyleNarrowHorizontal = 27,
    HatchStyleDarkVertical = 28,
    HatchStyleDarkHorizontal = 29,
    HatchStyleDashedDownwardDiagonal = 30,
    HatchStyleDashedUpwardDiagonal = 31,
    HatchStyleDashedHorizontal = 32,
    HatchStyleDashedVertical = 33,
    HatchStyleSmallConfetti = 34,
    HatchStyleLargeConfetti = 35,
    HatchStyleZigZag = 36,
    HatchStyleWave = 37,
    HatchStyleDiagonalBrick = 38,
    HatchStyleHorizontalBrick = 39,
    HatchStyleWeave = 40,
    HatchStylePlaid = 41,
    HatchStyleDivot = 42,
    HatchStyleDottedGrid = 43,
    HatchStyleDottedDiamond = 44,
    HatchStyleShingle = 45,
    HatchStyleTrellis = 46,
    HatchStyleSphere = 47,
    HatchStyleSmallGrid = 48,
    HatchStyleSmallCheckerBoard = 49,
    HatchStyleLargeCheckerBoard = 50,
    HatchStyleOutlinedDiamond = 51,
    HatchStyleSolidDiamond = 52,
    HatchStyleTotal = 53,
    HatchStyleLargeGrid = HatchStyleCross,
    HatchStyleMin = HatchStyleHorizontal,
    HatchStyleMax = HatchStyleTotal - 1
};

typedef int32_t GpDashStyle;
enum {
    DashStyleSolid = 0,
    DashStyleDash = 1,
    DashStyleDot = 2,
    DashStyleDashDot = 3,
    DashStyleDashDotDot = 4,
    DashStyleCustom = 5
};

typedef int32_t GpDashCap;
enum { DashCapFlat = 0, DashCapRound = 2, DashCapTriangle = 3 };

typedef int32_t GpLineCap;
enum {
    LineCapFlat = 0,
    LineCapSquare = 1,
    LineCapRound = 2,
    LineCapTriangle = 3,
    LineCapNoAnchor = 0x10,
    LineCapSquareAnchor = 0x11,
    LineCapRoundAnchor = 0x12,
    LineCapDiamondAnchor = 0x13,
    LineCapArrowAnchor = 0x14,
    LineCapCustom = 0xff,
    LineCapAnchorMask = 0xf0
};

typedef int32_t GpLineJoin;
enum { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2, LineJoinMiterClipped = 3 };

typedef int32_t LinearGradientMode;
enum {
    LinearGradientModeHorizontal = 0,
    LinearGradientModeVertical = 1,
    LinearGradientModeForwardDiagonal = 2,
    LinearGradientModeBackwardDiagonal = 3
};

typedef int32_t GpWrapMode;
enum {
    WrapModeTile = 0,
    WrapModeTileFlipX = 1,
    WrapModeTileFlipY = 2,
    WrapModeTileFlipXY = 3,
    WrapModeClamp = 4
};

typedef int32_t InterpolationMode;
enum {
    InterpolationModeInvalid = -1,
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7
};

typedef int32_t GpUnit;
enum {
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
    UnitPoint = 3,
    UnitInch = 4,
    UnitDocument = 5,
    UnitMillimeter = 6
};

typedef int32_t GpPenAlignment;
enum { PenAlignmentCenter = 0, PenAlignmentInset = 1 };

typedef int32_t FontStyle;
enum {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleBoldItalic = 3,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8
};

/* ---- Handles -------------------------------------------------------------------------- */

typedef struct GpGraphics GpGraphics;
typedef struct GpPen GpPen;
typedef struct GpBrush GpBrush;
typedef struct GpSolidFill GpSolidFill;
typedef struct GpHatch GpHatch;
typedef struct GpLineGradient GpLineGradient;
typedef struct GpPath GpPath;
typedef struct GpMatrix GpMatrix;
typedef struct GpRegion GpRegion;
typedef struct GpImage GpImage;
typedef struct GpBitmap GpBitmap;
typedef struct GpFont GpFont;
typedef struct GpFontFamily GpFontFamily;
typedef struct GpFontCollection GpFontCollection;
typedef struct GpStringFormat GpStringFormat;
typedef struct GpImageAttributes GpImageAttributes;

typedef BOOL (*DrawImageAbort)(void*);

/* ---- Matrix --------------------------------------------------------------------------- */

KX5_API GpStatus KXGdipCreateMatrix(GpMatrix** matrix);
KX5_API GpStatus KXGdipCreateMatrix2(Fixed m11, Fixed m12, Fixed m21, Fixed m22, Fixed dx,
                                     Fixed dy, GpMatrix** matrix);
KX5_API GpStatus KXGdipCloneMatrix(GpMatrix* matrix, GpMatrix** clone);
KX5_API GpStatus KXGdipDeleteMatrix(GpMatrix* matrix);
KX5_API GpStatus KXGdipSetMatrixElements(GpMatrix* matrix, Fixed m11, Fixed m12, Fixed m21,
                                         Fixed m22, Fixed dx, Fixed dy);
KX5_API GpStatus KXGdipGetMatrixElements(const GpMatrix* matrix, Fixed* elements);
KX5_API GpStatus KXGdipMultiplyMatrix(GpMatrix* matrix, const GpMatrix* matrix2,
                                      GpMatrixOrder order);
KX5_API GpStatus KXGdipTranslateMatrix(GpMatrix* matrix, Fixed offsetX, Fixed offsetY,
                                       GpMatrixOrder order);
KX5_API GpStatus KXGdipScaleMatrix(GpMatrix* matrix, Fixed scaleX, Fixed scaleY,
                                   GpMatrixOrder order);
KX5_API GpStatus KXGdipRotateMatrix(GpMatrix* matrix, Fixed angle, GpMatrixOrder order);
KX5_API GpStatus KXGdipShearMatrix(GpMatrix* matrix, Fixed shearX, Fixed shearY,
                                   GpMatrixOrder order);
KX5_API GpStatus KXGdipTransformMatrixPoints(GpMatrix* matrix, FixedPoint* pts, INT count);
KX5_API GpStatus KXGdipTransformMatrixPointsI(GpMatrix* matrix, GpPoint* pts, INT count);
KX5_API GpStatus KXGdipVectorTransformMatrixPoints(GpMatrix* matrix, FixedPoint* pts,
                                                   INT count);
KX5_API GpStatus KXGdipVectorTransformMatrixPointsI(GpMatrix* matrix, GpPoint* pts, INT count);
KX5_API GpStatus KXGdipIsMatrixIdentity(const GpMatrix* matrix, BOOL* result);
KX5_API GpStatus KXGdipIsMatrixEqual(const GpMatrix* matrix, const GpMatrix* matrix2,
                                     BOOL* result);

/* ---- Paths ---------------------------------------------------------------------------- */

KX5_API GpStatus KXGdipCreatePath(GpFillMode fillMode, GpPath** path);
KX5_API GpStatus KXGdipClonePath(GpPath* path, GpPath** clone);
KX5_API GpStatus KXGdipDeletePath(GpPath* path);
KX5_API GpStatus KXGdipResetPath(GpPath* path);
KX5_API GpStatus KXGdipSetPathFillMode(GpPath* path, GpFillMode fillMode);
KX5_API GpStatus KXGdipStartPathFigure(GpPath* path);
KX5_API GpStatus KXGdipClosePathFigure(GpPath* path);
KX5_API GpStatus KXGdipClosePathFigures(GpPath* path);
KX5_API GpStatus KXGdipAddPathLine(GpPath* path, Fixed x1, Fixed y1, Fixed x2, Fixed y2);
KX5_API GpStatus KXGdipAddPathLine2(GpPath* path, const FixedPoint* points, INT count);
KX5_API GpStatus KXGdipAddPathPolygon(GpPath* path, const FixedPoint* points, INT count);
KX5_API GpStatus KXGdipAddPathRectangle(GpPath* path, Fixed x, Fixed y, Fixed width,
                                        Fixed height);
KX5_API GpStatus KXGdipAddPathPath(GpPath* path, const GpPath* addingPath, BOOL connect);
KX5_API GpStatus KXGdipAddPathBezier(GpPath* path, Fixed x1, Fixed y1, Fixed x2, Fixed y2,
                                     Fixed x3, Fixed y3, Fixed x4, Fixed y4);
KX5_API GpStatus KXGdipAddPathBeziers(GpPath* path, const FixedPoint* points, INT count);
KX5_API GpStatus KXGdipAddPathEllipse(GpPath* path, Fixed x, Fixed y, Fixed width,
                                      Fixed height);
KX5_API GpStatus KXGdipAddPathArc(GpPath* path, Fixed x, Fixed y, Fixed width, Fixed height,
                                  Fixed startAngle, Fixed sweepAngle);
KX5_API GpStatus KXGdipAddPathPie(GpPath* path, Fixed x, Fixed y, Fixed width, Fixed height,
                                  Fixed startAngle, Fixed sweepAngle);
KX5_API GpStatus KXGdipFlattenPath(GpPath* path, GpMatrix* matrix, Fixed flatness);
KX5_API GpStatus KXGdipTransformPath(GpPath* path, GpMatrix* matrix);

/* ---- Regions (1-bit masks in device pixels from the origin; CombineMode 0 to 5) -------- */

KX5_API GpStatus KXGdipCreateRegion(GpRegion** region);
KX5_API GpStatus KXGdipCreateRegionRect(const FixedRect* rect, GpRegion** region);
KX5_API GpStatus KXGdipCreateRegionPath(GpPath* path, GpRegion** region);
KX5_API GpStatus KXGdipCloneRegion(GpRegion* region, GpRegion** cloneRegion);
KX5_API GpStatus KXGdipDeleteRegion(GpRegion* region);
KX5_API GpStatus KXGdipSetInfinite(GpRegion* region);
KX5_API GpStatus KXGdipSetEmpty(GpRegion* region);
KX5_API GpStatus KXGdipIsInfiniteRegion(GpRegion* region, GpGraphics* graphics, BOOL* result);
KX5_API GpStatus KXGdipIsEmptyRegion(GpRegion* region, GpGraphics* graphics, BOOL* result);
KX5_API GpStatus KXGdipGetRegionBounds(GpRegion* region, GpGraphics* graphics, FixedRect* rect);
KX5_API GpStatus KXGdipIsVisibleRegionPoint(GpRegion* region, Fixed x, Fixed y,
                                            GpGraphics* graphics, BOOL* result);
KX5_API GpStatus KXGdipIsVisibleRegionRect(GpRegion* region, Fixed x, Fixed y, Fixed width,
                                           Fixed height, GpGraphics* graphics, BOOL* result);
KX5_API GpStatus KXGdipIsEqualRegion(GpRegion* region, GpRegion* region2, GpGraphics* graphics,
                                     BOOL* result);
KX5_API GpStatus KXGdipCombineRegionRegion(GpRegion* region, GpRegion* region2,
                                           CombineMode combineMode);
KX5_API GpStatus KXGdipCombineRegionRect(GpRegion* region, const FixedRect* rect,
                                         CombineMode combineMode);
KX5_API GpStatus KXGdipCombineRegionPath(GpRegion* region, GpPath* path,
                                         CombineMode combineMode);
KX5_API GpStatus KXGdipTranslateRegion(GpRegion* region, Fixed dx, Fixed dy);
KX5_API GpStatus KXGdipTransformRegion(GpRegion* region, GpMatrix* matrix);

/* ---- Graphics contexts ---------------------------------------------------------------- */

KX5_API GpStatus KXGdipCreateFromHDC(HDC hdc, const INT* size, GpGraphics** graphics);
KX5_API GpStatus KXGdipCreateFromHWND(HWND hwnd, GpGraphics** graphics);
KX5_API GpStatus KXGdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
KX5_API GpStatus KXGdipDeleteGraphics(GpGraphics* graphics);
KX5_API GpStatus KXGdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix);
KX5_API GpStatus KXGdipResetWorldTransform(GpGraphics* graphics);
KX5_API GpStatus KXGdipMultiplyWorldTransform(GpGraphics* graphics, const GpMatrix* matrix,
                                              GpMatrixOrder order);
KX5_API GpStatus KXGdipTranslateWorldTransform(GpGraphics* graphics, Fixed dx, Fixed dy,
                                               GpMatrixOrder order);
KX5_API GpStatus KXGdipScaleWorldTransform(GpGraphics* graphics, Fixed sx, Fixed sy,
                                           GpMatrixOrder order);
KX5_API GpStatus KXGdipRotateWorldTransform(GpGraphics* graphics, Fixed angle,
                                            GpMatrixOrder order);
KX5_API GpStatus KXGdipSetRenderingOrigin(GpGraphics* graphics, INT x, INT y);
KX5_API GpStatus KXGdipGetDpiX(GpGraphics* graphics, Fixed* dpi);
KX5_API GpStatus KXGdipGetDpiY(GpGraphics* graphics, Fixed* dpi);
KX5_API GpStatus KXGdipSetGraphicsUpdateRect(GpGraphics* graphics, const GpRect* rect);
KX5_API GpStatus KXGdipResetGraphicsUpdateRect(GpGraphics* graphics);
KX5_API GpStatus KXGdipSetInterpolationMode(GpGraphics* graphics,
                                            InterpolationMode interpolationMode);
KX5_API GpStatus KXGdipSaveGraphics(GpGraphics* graphics, GraphicsState* state);
KX5_API GpStatus KXGdipBeginContainer2(GpGraphics* graphics, GraphicsContainer* state);
KX5_API GpStatus KXGdipRestoreGraphics(GpGraphics* graphics, GraphicsState state);
KX5_API GpStatus KXGdipEndContainer(GpGraphics* graphics, GraphicsContainer state);
KX5_API GpStatus KXGdipBeginContainer(GpGraphics* graphics, const FixedRect* dstrect,
                                      const FixedRect* srcrect, GpUnit unit,
                                      GraphicsContainer* state);
KX5_API GpStatus KXGdipBeginContainerI(GpGraphics* graphics, const GpRect* dstrect,
                                       const GpRect* srcrect, GpUnit unit,
                                       GraphicsContainer* state);
KX5_API GpStatus KXGdipGraphicsClear(GpGraphics* graphics, ARGB color);

/* ---- Bitmaps and images --------------------------------------------------------------- */

/* BMP files (a name whose last '.' is followed by "bmp") of 1, 4, 8, 16, 24 and 32 bits, BI_RGB
 * or BI_BITFIELDS, headers of 40 to 124 bytes, at most 128 MiB of pixels; a refused or short
 * file gives Win32Error and an image without pixels, which the caller disposes. Colour tables
 * and 32-bit pixels whose reserved bytes are all 0 are opaque. Other names give Ok and a 0 x 0
 * image. */
KX5_API GpStatus KXGdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** bitmap);
KX5_API GpStatus KXGdipLoadImageFromFile(const WCHAR* filename, GpImage** image);
KX5_API GpStatus KXGdipCreateBitmapFromGdiDib(const BITMAPINFO* gdiBitmapInfo,
                                              void* gdiBitmapData, GpBitmap** bitmap);
KX5_API GpStatus KXGdipCreateBitmapFromGraphics(INT width, INT height, GpGraphics* target,
                                                GpBitmap** bitmap);
KX5_API GpStatus KXGdipDisposeImage(GpImage* image);
/* Draws blend by alpha, except KXGdipDrawImagePointRectI, which copies raw pixels. On a
 * context that draws into a copy of its device, each copies the area it drew to the device.
 * Points arrays hold three points: the destinations of the source's top-left, top-right and
 * bottom-left pixels; count is not read. */
KX5_API GpStatus KXGdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y);
KX5_API GpStatus KXGdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y,
                                      INT width, INT height);
KX5_API GpStatus KXGdipDrawImagePointsI(GpGraphics* graphics, GpImage* image,
                                        const GpPoint* dstpoints, INT count);
KX5_API GpStatus KXGdipDrawImagePointsRectI(GpGraphics* graphics, GpImage* image,
                                            const GpPoint* points, INT count, INT srcx, INT srcy,
                                            INT srcwidth, INT srcheight, GpUnit srcUnit,
                                            const GpImageAttributes* imageAttributes,
                                            DrawImageAbort callback, void* callbackData);
KX5_API GpStatus KXGdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstx,
                                          INT dsty, INT dstwidth, INT dstheight, INT srcx,
                                          INT srcy, INT srcwidth, INT srcheight, GpUnit srcUnit,
                                          const GpImageAttributes* imageAttributes,
                                          DrawImageAbort callback, void* callbackData);
KX5_API GpStatus KXGdipDrawImagePointRectI(GpGraphics* graphics, GpImage* image, INT x, INT y,
                                           INT srcx, INT srcy, INT srcwidth, INT srcheight,
                                           GpUnit srcUnit);

/* ---- Fills (the inside by the even-odd rule, whatever the fill mode) ------------------ */

KX5_API GpStatus KXGdipFillRectangle(GpGraphics* graphics, GpBrush* brush, Fixed x, Fixed y,
                                     Fixed width, Fixed height);
KX5_API GpStatus KXGdipFillRectangles(GpGraphics* graphics, GpBrush* brush,
                                      const FixedRect* rects, INT count);
KX5_API GpStatus KXGdipFillPolygon(GpGraphics* graphics, GpBrush* brush,
                                   const FixedPoint* points, INT count, GpFillMode fillMode);
KX5_API GpStatus KXGdipFillPolygon2(GpGraphics* graphics, GpBrush* brush,
                                    const FixedPoint* points, INT count);
KX5_API GpStatus KXGdipFillEllipse(GpGraphics* graphics, GpBrush* brush, Fixed x, Fixed y,
                                   Fixed width, Fixed height);
KX5_API GpStatus KXGdipFillPie(GpGraphics* graphics, GpBrush* brush, Fixed x, Fixed y,
                               Fixed width, Fixed height, Fixed startAngle, Fixed sweepAngle);
KX5_API GpStatus KXGdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path);

/* ---- Clipping (regions in device pixels; the world transform does not apply) --------- */

KX5_API GpStatus KXGdipSetClipRect(GpGraphics* graphics, Fixed x, Fixed y, Fixed width,
                                   Fixed height, CombineMode combineMode);
KX5_API GpStatus KXGdipSetClipPath(GpGraphics* graphics, GpPath* path, CombineMode combineMode);
KX5_API GpStatus KXGdipSetClipRegion(GpGraphics* graphics, GpRegion* region,
                                     CombineMode combineMode);
KX5_API GpStatus KXGdipSetClipGraphics(GpGraphics* graphics, GpGraphics* srcgraphics,
                                       CombineMode combineMode);
KX5_API GpStatus KXGdipResetClip(GpGraphics* graphics);
KX5_API GpStatus KXGdipTranslateClip(GpGraphics* graphics, Fixed dx, Fixed dy);
KX5_API GpStatus KXGdipIsClipEmpty(GpGraphics* graphics, BOOL* result);
/* Fills the region's mask (the surface for an infinite region) through the clip; the filled
 * area reaches a device context with the next call that copies it there. */
KX5_API GpStatus KXGdipFillRegion(GpGraphics* graphics, GpBrush* brush, GpRegion* region);

/* ---- Draws (strokes with a pen; pens narrower than 2 draw one-pixel lines) ------------ */

KX5_API GpStatus KXGdipDrawLine(GpGraphics* graphics, GpPen* pen, Fixed x1, Fixed y1, Fixed x2,
                                Fixed y2);
KX5_API GpStatus KXGdipDrawLines(GpGraphics* graphics, GpPen* pen, const FixedPoint* points,
                                 INT count);
KX5_API GpStatus KXGdipDrawArc(GpGraphics* graphics, GpPen* pen, Fixed x, Fixed y, Fixed width,
                               Fixed height, Fixed startAngle, Fixed sweepAngle);
KX5_API GpStatus KXGdipDrawBezier(GpGraphics* graphics, GpPen* pen, Fixed x1, Fixed y1, Fixed x2,
                                  Fixed y2, Fixed x3, Fixed y3, Fixed x4, Fixed y4);
KX5_API GpStatus KXGdipDrawBeziers(GpGraphics* graphics, GpPen* pen, const FixedPoint* points,
                                   INT count);
KX5_API GpStatus KXGdipDrawRectangle(GpGraphics* graphics, GpPen* pen, Fixed x, Fixed y,
                                     Fixed width, Fixed height);
KX5_API GpStatus KXGdipDrawRectangles(GpGraphics* graphics, GpPen* pen, const FixedRect* rects,
                                      INT count);
KX5_API GpStatus KXGdipDrawEllipse(GpGraphics* graphics, GpPen* pen, Fixed x, Fixed y,
                                   Fixed width, Fixed height);
KX5_API GpStatus KXGdipDrawPie(GpGraphics* graphics, GpPen* pen, Fixed x, Fixed y, Fixed width,
                               Fixed height, Fixed startAngle, Fixed sweepAngle);
KX5_API GpStatus KXGdipDrawPolygon(GpGraphics* graphics, GpPen* pen, const FixedPoint* points,
                                   INT count);
KX5_API GpStatus KXGdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path);

/* ---- Pens (widths in device pixels; the unit is accepted and ignored) ----------------- */

KX5_API GpStatus KXGdipCreatePen1(ARGB color, Fixed width, GpUnit unit, GpPen** pen);
KX5_API GpStatus KXGdipCreatePen2(GpBrush* brush, Fixed width, GpUnit unit, GpPen** pen);
KX5_API GpStatus KXGdipClonePen(GpPen* pen, GpPen** clonepen);
KX5_API GpStatus KXGdipDeletePen(GpPen* pen);
KX5_API GpStatus KXGdipSetPenWidth(GpPen* pen, Fixed width);
KX5_API GpStatus KXGdipSetPenLineCap197819(GpPen* pen, GpLineCap startCap, GpLineCap endCap,
                                           GpDashCap dashCap);
KX5_API GpStatus KXGdipSetPenStartCap(GpPen* pen, GpLineCap startCap);
KX5_API GpStatus KXGdipSetPenEndCap(GpPen* pen, GpLineCap endCap);
KX5_API GpStatus KXGdipSetPenDashCap197819(GpPen* pen, GpDashCap dashCap);
KX5_API GpStatus KXGdipSetPenLineJoin(GpPen* pen, GpLineJoin lineJoin);
KX5_API GpStatus KXGdipSetPenMiterLimit(GpPen* pen, Fixed miterLimit);
KX5_API GpStatus KXGdipSetPenMode(GpPen* pen, GpPenAlignment penMode);
KX5_API GpStatus KXGdipSetPenColor(GpPen* pen, ARGB argb);
KX5_API GpStatus KXGdipSetPenBrushFill(GpPen* pen, GpBrush* brush);
KX5_API GpStatus KXGdipSetPenDashStyle(GpPen* pen, GpDashStyle dashstyle);
KX5_API GpStatus KXGdipSetPenDashOffset(GpPen* pen, Fixed offset);
KX5_API GpStatus KXGdipSetPenDashArray(GpPen* pen, const Fixed* dash, INT count);
KX5_API GpStatus KXGdipSetPenCompoundArray(GpPen* pen, const Fixed* dash, INT count);

/* ---- Brushes -------------------------------------------------------------------------- */

/* A new brush for every call, opaque black and white included. */
KX5_API GpStatus KXGdipCreateSolidFill(ARGB color, GpSolidFill** brush);
KX5_API GpStatus KXGdipSetSolidFillColor(GpSolidFill* brush, ARGB color);
KX5_API GpStatus KXGdipCloneBrush(GpBrush* brush, GpBrush** cloneBrush);
KX5_API GpStatus KXGdipDeleteBrush(GpBrush* brush);
/* Styles outside 1 ... 52 paint HatchStyleHorizontal. The pattern is fixed to the rendering
 * origin. */
KX5_API GpStatus KXGdipCreateHatchBrush(GpHatchStyle hatchstyle, ARGB forecol, ARGB backcol,
                                        GpHatch** brush);
/* The wrap-mode argument of the four creators is not used: brushes start with WrapModeTile.
 * End points closer than about one pixel (no period) paint the first stop's colour. */
KX5_API GpStatus KXGdipCreateLineBrush(const FixedPoint* point1, const FixedPoint* point2,
                                       ARGB color1, ARGB color2, GpWrapMode wrapMode,
                                       GpLineGradient** lineGradient);
KX5_API GpStatus KXGdipCreateLineBrushI(const GpPoint* point1, const GpPoint* point2,
                                        ARGB color1, ARGB color2, GpWrapMode wrapMode,
                                        GpLineGradient** lineGradient);
KX5_API GpStatus KXGdipCreateLineBrushFromRect(const FixedRect* rect, ARGB color1, ARGB color2,
                                               LinearGradientMode mode, GpWrapMode wrapMode,
                                               GpLineGradient** lineGradient);
KX5_API GpStatus KXGdipCreateLineBrushFromRectI(const GpRect* rect, ARGB color1, ARGB color2,
                                                LinearGradientMode mode, GpWrapMode wrapMode,
                                                GpLineGradient** lineGradient);
KX5_API GpStatus KXGdipSetLineColors(GpLineGradient* brush, ARGB color1, ARGB color2);
/* OutOfMemory for a negative count or one above 0x0FFFFFFF, before the arrays are read;
 * InvalidParameter unless the positions rise (never fall) from 0 to exactly 1.0 over at least
 * two stops. */
KX5_API GpStatus KXGdipSetLinePresetBlend(GpLineGradient* brush, const ARGB* blend,
                                          const Fixed* positions, INT count);
KX5_API GpStatus KXGdipSetLineGammaCorrection(GpLineGradient* brush, BOOL useGammaCorrection);
/* Stored unchecked; TileFlipX and TileFlipXY mirror brushes made from a rectangle, every other
 * value tiles. */
KX5_API GpStatus KXGdipSetLineWrapMode(GpLineGradient* brush, GpWrapMode wrapmode);

/* ---- Glyph outlines ------------------------------------------------------------------- */

/* GDI_ERROR for a font that is not TrueType, a format other than GGO_METRICS and GGO_NATIVE,
 * a null metrics pointer, or a buffer too small for the outline (it then holds as much of the
 * outline as fits). The matrix is not used. */
KX5_API UINT KXGdipGetGlyphOutline(GpFont* font, UINT code, UINT format, GLYPHMETRICS* metrics,
                                   DWORD bufferSize, void* buffer, const MAT2* matrix);

/* ---- Font collections and families ---------------------------------------------------- */

KX5_API GpStatus KXGdipNewInstalledFontCollection(GpFontCollection** fontCollection);
KX5_API GpStatus KXGdipGetFontCollectionFamilyCount(GpFontCollection* fontCollection,
                                                    INT* numFound);
KX5_API GpStatus KXGdipGetFontCollectionFamilyList(GpFontCollection* fontCollection,
                                                   INT numSought, GpFontFamily** gpfamilies,
                                                   INT* numFound);
KX5_API GpStatus KXGdipCreateFontFamilyFromName(const WCHAR* name,
                                                GpFontCollection* fontCollection,
                                                GpFontFamily** fontFamily);
KX5_API GpStatus KXGdipCloneFontFamily(GpFontFamily* fontFamily,
                                       GpFontFamily** clonedFontFamily);
KX5_API GpStatus KXGdipDeleteFontFamily(GpFontFamily* fontFamily);
/* Writes at most LF_FACESIZE (32) WCHARs, the NUL included: a longer name is cut. */
KX5_API GpStatus KXGdipGetFamilyName(const GpFontFamily* family, WCHAR* name, LANGID language);
KX5_API GpStatus KXGdipGetEmHeight(const GpFontFamily* family, INT style, UINT16* emHeight);
KX5_API GpStatus KXGdipGetCellAscent(const GpFontFamily* family, INT style,
                                     UINT16* cellAscent);
KX5_API GpStatus KXGdipGetCellDescent(const GpFontFamily* family, INT style,
                                      UINT16* cellDescent);
KX5_API GpStatus KXGdipGetLineSpacing(const GpFontFamily* family, INT style,
                                      UINT16* lineSpacing);
KX5_API GpStatus KXGdipIsStyleAvailable(const GpFontFamily* family, INT style,
                                        BOOL* isStyleAvailable);

/* ---- Fonts ---------------------------------------------------------------------------- */

KX5_API GpStatus KXGdipCreateFont(const GpFontFamily* fontFamily, Fixed emSize, INT style,
                                  GpUnit unit, GpFont** font);
KX5_API GpStatus KXGdipDeleteFont(GpFont* font);
KX5_API GpStatus KXGdipCloneFont(GpFont* font, GpFont** cloneFont);
KX5_API GpStatus KXGdipGetFontStyle(GpFont* font, INT* style);
KX5_API GpStatus KXGdipGetFontUnit(GpFont* font, GpUnit* unit);
KX5_API GpStatus KXGdipGetFontSize(GpFont* font, Fixed* size);
KX5_API GpStatus KXGdipGetFamily(GpFont* font, GpFontFamily** family);
KX5_API GpStatus KXGdipGetFontHeightGivenDPI(const GpFont* font, Fixed dpi, Fixed* height);
KX5_API GpStatus KXGdipGetFontHeight(const GpFont* font, const GpGraphics* graphics,
                                     Fixed* height);

/* ---- Resource fonts ------------------------------------------------------------------- */

KX5_API GpStatus KXGdipAddFontResource(const WCHAR* path, const WCHAR* name);
KX5_API GpStatus KXGdipAddFontResourceMemory(const void* data, const WCHAR* name, INT size);
KX5_API GpStatus KXGdipRemoveFontResource(const WCHAR* name);
/* Non-zero when a resource font of that name was selected. */
KX5_API INT KXGdipSelectFont(const WCHAR* name);

/* ---- Glyph placement and text --------------------------------------------------------- */

/* One glyph of the selected resource font; the matrix maps the em square to device pixels,
 * its translation the glyph origin. TrueType fonts: mode 0 takes code as a glyph index, mode 2
 * as a character code, other modes draw nothing. PostScript fonts: mode 1 maps the code
 * through the charset, mode 2 through the encoding. GenericError when no font is selected,
 * InvalidParameter for a null graphics, matrix or brush, otherwise Ok, also when nothing was
 * drawn (a glyph too large to rasterise draws nothing). */
KX5_API GpStatus KXGdipPlaceGlyph(GpGraphics* graphics, UINT16 code, const GpMatrix* matrix,
                                  GpBrush* brush, INT mode);
/* The glyph of a PostScript glyph name; GenericError when no font is selected or it is a
 * TrueType font. */
KX5_API GpStatus KXGdipPlaceGlyphName(GpGraphics* graphics, const char* glyphName,
                                      const GpMatrix* matrix, GpBrush* brush);
/* Lines from the layout box's left edge, a line feed starting the next; no wrapping. A box
 * with a width or a height clips the text to itself for the call, a 0 by 0 box leaves the
 * clip. length -1 draws up to the NUL. The string format is not used. Only TrueType fonts
 * draw. InvalidParameter for a null graphics, string, font, layout box or brush. */
KX5_API GpStatus KXGdipDrawString(GpGraphics* graphics, const WCHAR* string, INT length,
                                  const GpFont* font, const FixedRect* layoutRect,
                                  const GpStringFormat* stringFormat, const GpBrush* brush);
/* As KXGdipDrawString in the box (x, y, rect[2], rect[3]); advances, when given, are the
 * pixels from each glyph's origin to the next. Returns 1, also for a null font (nothing
 * drawn); InvalidParameter (2) for a null graphics, rectangle, string or brush. The options
 * are not used. */
KX5_API INT KXGdipExtTextOut(GpGraphics* graphics, GpFont* font, INT x, INT y, UINT options,
                             const INT* rect, const WCHAR* string, INT count,
                             const INT* advances, GpBrush* brush);

/* ---- Lifecycle (arguments accepted and not read; any may be NULL) --------------------- */

KX5_API GpStatus KXGdiplusStartup(uintptr_t* token, const void* input, void* output);
KX5_API void KXGdiplusShutdown(uintptr_t token);

/* ==== Extensions ======================================================================== *
 *
 * Calls beyond the device's interface, in its conventions: the object first, out-parameters
 * last, Fixed for every real, a GpStatus result, InvalidParameter for a null argument,
 * OutOfMemory with a null handle written. None of them changes what another export draws. */

/* ---- Text measuring ------------------------------------------------------------------- */

/* The box KXGdipDrawString's text covers, with the same layout (advances, kerning, line feeds,
 * whole-pixel metrics), in device pixels as drawn under the world transform: from the layout
 * box's corner to the farthest pen position, the line spacing times the lines high (n line
 * feeds make n + 1 lines, an empty string none), grown to hold every glyph's pixels, and cut
 * to the layout box unless it is 0 by 0 (unbounded), as DrawString's clip cuts the drawing.
 * codepointsFitted: the code units from the start whose advance (pen before to pen after, one
 * line high) lies in the box; linesFilled: the lines from the first whose height lies in it
 * (with a 0 by 0 box, all). Either count may be NULL (not written). length -1 measures up to
 * the NUL. The string format is not used. InvalidParameter for a null graphics, string, font,
 * layout box or bounding box; NotTrueTypeFont for a font that is not TrueType; OutOfMemory
 * with nothing written. Masks made here are kept in the glyph cache for the next draw. */
KX5_API GpStatus KXGdipMeasureString(GpGraphics* graphics, const WCHAR* string, INT length,
                                     const GpFont* font, const FixedRect* layoutRect,
                                     const GpStringFormat* stringFormat, FixedRect* boundingBox,
                                     INT* codepointsFitted, INT* linesFilled);
/* Writes each code unit's pen advance in pixels (length entries, or up to the NUL for -1):
 * the advance width plus the kerning with the next character for a glyph, the advance for a
 * space, 0 for a line feed or a character the font does not map; entries from a NUL on are 0.
 * The pen positions of KXGdipDrawString are the sums from each line's start. For
 * KXGdipExtTextOut, which moves its pen by each advance less the glyph's left bearing in whole
 * pixels: floor each line's running sums, pass their differences plus the left bearings.
 * InvalidParameter for a null graphics, string, font or array; NotTrueTypeFont; OutOfMemory
 * with nothing written. */
KX5_API GpStatus KXGdipGetStringAdvances(GpGraphics* graphics, const WCHAR* string, INT length,
                                         const GpFont* font, Fixed* advances);

/* ---- Image size, pixels and PNG files ------------------------------------------------- */

/* Pixel formats in the library's numbering; 16-bit bitmaps of other channel masks have none. */
typedef int32_t PixelFormat;
enum {
    PixelFormatUndefined = 0,
    PixelFormat1bppIndexed = 0x30101,
    PixelFormat4bppIndexed = 0x30402,
    PixelFormat8bppIndexed = 0x30803,
    PixelFormat16bppRGB555 = 0x21005,
    PixelFormat16bppRGB565 = 0x21006,
    PixelFormat24bppRGB = 0x21808,
    PixelFormat32bppARGB = 0x26200A
};

KX5_API GpStatus KXGdipGetImageWidth(GpImage* image, UINT* width);
KX5_API GpStatus KXGdipGetImageHeight(GpImage* image, UINT* height);
KX5_API GpStatus KXGdipGetImagePixelFormat(GpImage* image, PixelFormat* format);
/* The colour of one pixel: palette entries for 1, 4 and 8 bits (1-bit bitmaps without a table
 * read black and white), 16-bit channels widened to 8 bits, alpha 0xFF but for 32 bits.
 * InvalidParameter outside the bitmap (nothing written). */
KX5_API GpStatus KXGdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color);
/* Stores a colour: 32 bits all four bytes, 24 and 16 bits red, green and blue (16 bits to the
 * nearest value of each channel), 1 bit the second palette entry for a colour with any red,
 * green or blue, the first otherwise. InvalidParameter outside the bitmap, NotImplemented for 4
 * and 8 bits; nothing is changed then. */
KX5_API GpStatus KXGdipBitmapSetPixel(GpBitmap* bitmap, INT x, INT y, ARGB color);

/* Writes a bitmap to a device file, the format chosen by the name: a BMP file of the image's
 * own depth, header and colour table when the three characters after the name's last '.' are
 * "bmp" (any case), a PNG file of its pixels when the name ends in ".png" (any case): 24-bit
 * images as RGB, 32-bit images as RGBA with their alpha, 1-, 4- and 8-bit images as a palette
 * of that depth, 16-bit images as RGB. The encoder arguments may be null and are not read.
 * InvalidParameter for an image without pixels or a name of neither kind, NotImplemented for
 * ".png" in a build without libpng, Win32Error when the file cannot be made or written (a
 * file begun is removed). An existing file of that name, in any case, is replaced. */
KX5_API GpStatus KXGdipSaveImageToFile(GpImage* image, const WCHAR* deviceFileName,
                                       const void* clsidEncoder, const void* encoderParams);

/* ---- Read-back getters and flush ------------------------------------------------------ */

typedef int32_t GpFlushIntention;
enum { FlushIntentionFlush = 0, FlushIntentionSync = 1 };

KX5_API GpStatus KXGdipGetPointCount(GpPath* path, INT* count);
/* Both write the path's count of points or type bytes; InvalidParameter, nothing written, when
 * count is below it. Type bytes: 0 start, 1 line, 3 Bezier, 0x80 added on a closed figure's
 * last point. */
KX5_API GpStatus KXGdipGetPathPoints(GpPath* path, FixedPoint* points, INT count);
KX5_API GpStatus KXGdipGetPathTypes(GpPath* path, BYTE* types, INT count);
KX5_API GpStatus KXGdipGetPathFillMode(GpPath* path, GpFillMode* fillmode);
/* The bounds of the path's points (Bezier control points included) mapped by the matrix (none:
 * the identity); with a pen, widened by as far as its stroke can reach, corners counted as far
 * as a miter within the pen's miter limit reaches. A LineJoinMiter join cut past its limit, or
 * compound stripes mitred at a turn sharper than the limit allows, can reach beyond the
 * rectangle. (0, 0, 0, 0) for a path without points; edges and sizes saturate. */
KX5_API GpStatus KXGdipGetPathWorldBounds(GpPath* path, FixedRect* bounds,
                                          const GpMatrix* matrix, const GpPen* pen);
KX5_API GpStatus KXGdipGetWorldTransform(GpGraphics* graphics, GpMatrix* matrix);
/* The clip's pixels cut to the surface, in world coordinates: exact under the identity
 * transform, otherwise the integer rectangle that holds the device rectangle mapped back
 * through the inverse transform; (0, 0, 0, 0) when nothing can be drawn. */
KX5_API GpStatus KXGdipGetClipBoundsI(GpGraphics* graphics, GpRect* rect);
KX5_API GpStatus KXGdipGetPenWidth(GpPen* pen, Fixed* width);
/* InvalidParameter for a pen that paints with a brush other than a solid one. */
KX5_API GpStatus KXGdipGetPenColor(GpPen* pen, ARGB* argb);
KX5_API GpStatus KXGdipGetPenDashStyle(GpPen* pen, GpDashStyle* dashstyle);
/* InvalidParameter for a brush of another type. */
KX5_API GpStatus KXGdipGetSolidFillColor(GpSolidFill* brush, ARGB* color);
KX5_API GpStatus KXGdipGetInterpolationMode(GpGraphics* graphics,
                                            InterpolationMode* interpolationMode);
/* Copies the update rectangle (the surface unless limited) to the device context of a screen
 * or window context; nothing to do on images and DIB sections. InvalidParameter for an
 * intention other than Flush and Sync, which both return when the copy is done. */
KX5_API GpStatus KXGdipFlush(GpGraphics* graphics, GpFlushIntention intention);

#ifdef __cplusplus
}
#endif

#endif /* KX5GDIP_H */
