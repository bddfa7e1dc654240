// The scene table and the two ways of rendering a scene.
#include <cstring>

#include "Scene.h"

namespace kx5demo {

// One line per scene file.
GpStatus DrawFills(GpGraphics* graphics);
// A const object at namespace scope has internal linkage by default, so the definition in the
// scene's file must say extern as well, or this name would not link.
extern const std::vector<Probe> kFillsProbes;
GpStatus DrawClipping(GpGraphics* graphics);
extern const std::vector<Probe> kClippingProbes;
GpStatus DrawStrokes(GpGraphics* graphics);
extern const std::vector<Probe> kStrokesProbes;
GpStatus DrawBrushes(GpGraphics* graphics);
extern const std::vector<Probe> kBrushesProbes;
GpStatus DrawText(GpGraphics* graphics);
extern const std::vector<Probe> kTextProbes;
GpStatus DrawImages(GpGraphics* graphics);
extern const std::vector<Probe> kImagesProbes;
GpStatus DrawPostScript(GpGraphics* graphics);
extern const std::vector<Probe> kPostScriptProbes;

// The table is built on the first call and copies the probe vectors into its entries. Those
// vectors are globals of other source files, whose initialisation order is unspecified, so a first
// call from another global's initialiser could copy them while still empty.
const std::vector<Scene>& AllScenes() {
    static const std::vector<Scene> scenes = {
        {"fills", "rectangles, stars in both fill modes, ellipses, pies, a curved path, "
                  "a rotated and scaled world transform",
         DrawFills, kFillsProbes},
        {"clipping", "an ellipse clipped to a rectangle, stripes to an ellipse path, a union and "
                     "an xor of regions, a moved clip, a region with a hole filled",
         DrawClipping, kClippingProbes},
        {"strokes", "one-pixel lines at many angles, every join and cap, the dash styles, dash "
                    "caps, compound pens, strokes under a rotation",
         DrawStrokes, kStrokesProbes},
        {"brushes", "the 53 hatch styles, linear gradients horizontal, vertical, diagonal and "
                    "reversed, preset blends, gamma off and on, TileFlipX, hatch and gradient pens",
         DrawBrushes, kBrushesProbes},
        {"text", "the DejaVu families at several sizes and styles, kerned pairs, a paragraph cut "
                 "by its layout box, rotated and stretched text, hatch and gradient text",
         DrawText, kTextProbes},
        {"images", "bitmaps at 1, 4, 8, 24 and 32 bits unscaled, enlarged twice by nearest and "
                   "bilinear, reduced with HighQuality, onto a rotated parallelogram, alpha from "
                   "a 32-bit image, clipped to an ellipse",
         DrawImages, kImagesProbes},
        {"postscript", "glyphs of an OpenType CFF font and of a Type 1 font placed by character "
                       "code, by glyph name and through the charset",
         DrawPostScript, kPostScriptProbes},
    };
    return scenes;
}

// Matches the whole name, case included, and gives null for an unknown one. The pointer stays
// valid until program exit, as it points into the static table. The name itself must not be null.
const Scene* FindScene(const char* name) {
    for (const Scene& scene : AllScenes()) {
        if (strcmp(scene.name, name) == 0) return &scene;
    }
    return nullptr;
}

namespace {

// The size being drawn, per thread: threads may render scenes side by side.
thread_local int gDrawWidth = kDesignWidth, gDrawHeight = kDesignHeight;

// Clears to white, maps the design onto width x height and draws.
GpStatus Draw(const Scene& scene, GpGraphics* graphics, int width, int height) {
    // Set before the scene runs, because DesignScale reads these to scale clips and regions. They
    // keep their values after the drawing ends.
    gDrawWidth = width;
    gDrawHeight = height;
    StatusKeeper s;
    s = KXGdipGraphicsClear(graphics, 0xFFFFFFFF);
    // At 1280 x 960 both factors are 2; at the design size the transform is left alone.
    if (width != kDesignWidth || height != kDesignHeight) {
        s = KXGdipScaleWorldTransform(graphics, FixedRatio(width, kDesignWidth),
                                      FixedRatio(height, kDesignHeight), MatrixOrderAppend);
    }
    // After a failed clear or scale the scene is not drawn, and that first failure is returned.
    if (s.status == Ok) s = scene.draw(graphics);
    return s.status;
}

}  // namespace

// Must be called on the thread that draws, since the size is kept per thread. A target 320 wide
// gives 320 / 640 = 0.5, which is 0x80000000 with 32 fraction bits; other ratios are cut off at
// the last bit.
void DesignScale(Fixed* sx, Fixed* sy) {
    *sx = FixedRatio(gDrawWidth, kDesignWidth);
    *sy = FixedRatio(gDrawHeight, kDesignHeight);
}

GpStatus RenderOnScreen(const Scene& scene, Picture* out) {
    HDC screen = KXGetDC(nullptr);
    if (!screen) return GenericError;
    const int width = KXGetDeviceCaps(screen, HORZRES), height = KXGetDeviceCaps(screen, VERTRES);
    GpGraphics* graphics = nullptr;
    GpStatus status = KXGdipCreateFromHDC(screen, nullptr, &graphics);
    if (status == Ok) status = Draw(scene, graphics, width, height);
    KXGdipDeleteGraphics(graphics);
    // On failure the caller's picture is left as it was.
    if (status == Ok) {
        out->width = width;
        out->height = height;
        out->rgb.resize(size_t(width) * size_t(height) * 3);
        uint8_t* p = out->rgb.data();
        for (int y = 0; y < height; ++y) {
            // The pointer runs on from row to row without padding, the layout Picture::At expects.
            for (int x = 0; x < width; ++x, p += 3) {
                const COLORREF c = KXGetPixel(screen, x, y);
                p[0] = GetRValue(c), p[1] = GetGValue(c), p[2] = GetBValue(c);
            }
        }
    }
    KXReleaseDC(nullptr, screen);
    return status;
}

GpStatus RenderToMemory(const Scene& scene, int width, int height, Picture* out) {
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = KXCreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP section = KXCreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // A non-null previous also records that the section was selected, which the status check and
    // the cleanup rely on.
    HGDIOBJ previous = dc && section ? KXSelectObject(dc, section) : nullptr;
    GpStatus status = previous && bits ? Ok : OutOfMemory;
    GpGraphics* graphics = nullptr;
    if (status == Ok) status = KXGdipCreateFromHDC(dc, nullptr, &graphics);
    if (status == Ok) status = Draw(scene, graphics, width, height);
    KXGdipDeleteGraphics(graphics);
    if (status == Ok) {
        // DIB rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
        // The picture's own rows are not padded.
        const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
        out->width = width;
        out->height = height;
        out->rgb.resize(size_t(width) * size_t(height) * 3);
        uint8_t* p = out->rgb.data();
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(bits) + size_t(y) * stride;
            for (int x = 0; x < width; ++x, p += 3) {
                // A 24-bit DIB stores blue, green, red, so the bytes are swapped into the
                // picture's order.
                p[0] = row[3 * x + 2], p[1] = row[3 * x + 1], p[2] = row[3 * x];
            }
        }
    }
    // The old bitmap goes back first, so that the section is no longer selected when it is
    // deleted. The pixels behind bits belong to the section, so the copy above has to be finished
    // by now.
    if (previous) KXSelectObject(dc, previous);
    if (dc) KXDeleteDC(dc);
    if (section) KXDeleteObject(section);
    return status;
}

}  // namespace kx5demo
