// Drawing from several threads at once: each thread draws with objects of its own (contexts,
// device contexts, DIB sections, paths, pens, brushes, regions, images) and gets, pixel for
// pixel, what one thread alone gets for the same work. A font is its face's one object (every
// handle of a face is the same font, with one size): all threads draw text with one shared
// font, each also with a face of its own at a size of its own, and all place glyphs of the one
// selected resource font. The work is bounded and nothing depends on timing; the tsan test
// runs this file under ThreadSanitizer, which must report nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Scene.h"
#include "kx5gdip.h"
#include "kx5platform.h"

namespace {

Fixed I(int v) { return KXFixedFromInt(v); }
Fixed R(int num, int den) { return KXFixedFromRatio(num, den); }
GpBrush* B(GpSolidFill* brush) { return reinterpret_cast<GpBrush*>(brush); }

constexpr WCHAR kResourceFont[] = u"ThreadsResourceSans";

// A 24-bit top-down DIB section in a memory context of its own, with a graphics context on it;
// all of it made here and deleted by the destructor.
class Canvas {
  public:
    Canvas(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info;
        memset(&info, 0, sizeof info);
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = KXCreateCompatibleDC(nullptr);
        section_ = KXCreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        previous_ = dc_ && section_ ? KXSelectObject(dc_, section_) : nullptr;
        if (previous_ && KXGdipCreateFromHDC(dc_, nullptr, &g) == Ok)
            KXGdipGraphicsClear(g, 0xFFFFFFFF);
    }
    ~Canvas() {
        KXGdipDeleteGraphics(g);
        if (previous_) KXSelectObject(dc_, previous_);
        if (dc_) KXDeleteDC(dc_);
        if (section_) KXDeleteObject(section_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool Ready() const { return g != nullptr && bits_ != nullptr; }
    // The pixels, row by row (rows padded to 4 bytes, as the section keeps them).
    std::vector<uint8_t> Pixels() const {
        const size_t stride = (size_t(width_) * 3 + 3) & ~size_t(3);
        const auto* p = static_cast<const uint8_t*>(bits_);
        return bits_ ? std::vector<uint8_t>(p, p + stride * size_t(height_))
                     : std::vector<uint8_t>();
    }

    GpGraphics* g = nullptr;

  private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP section_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
};

// A 24-bit source image with a pattern that shows every filter's taps: stripes and a ramp.
// Each thread makes its own (and its own pixels, which outlive the bitmap).
class PatternImage {
  public:
    PatternImage() : pixels_(size_t(kStride) * kH) {
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                uint8_t* p = &pixels_[size_t(y) * kStride + size_t(x) * 3];
                p[0] = uint8_t((x * 11 + y * 3) & 0xFF);
                p[1] = uint8_t(((x / 3 + y / 2) & 1) ? 0xF0 : 0x20);
                p[2] = uint8_t(y * 15);
            }
        }
        BITMAPINFO info;
        memset(&info, 0, sizeof info);
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kW;
        info.bmiHeader.biHeight = -kH;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        if (KXGdipCreateBitmapFromGdiDib(&info, pixels_.data(), &bitmap_) != Ok) bitmap_ = nullptr;
    }
    ~PatternImage() { KXGdipDisposeImage(image()); }
    PatternImage(const PatternImage&) = delete;
    PatternImage& operator=(const PatternImage&) = delete;
    GpImage* image() const { return reinterpret_cast<GpImage*>(bitmap_); }

  private:
    static constexpr int kW = 23, kH = 17, kStride = (kW * 3 + 3) & ~3;
    std::vector<uint8_t> pixels_;
    GpBitmap* bitmap_ = nullptr;
};

// What the work records: one picture per part, or the first failure.
struct Outcome {
    std::vector<std::vector<uint8_t>> pictures;
    std::string failure;
    void Fail(const std::string& what) {
        if (failure.empty()) failure = what;
    }
};

// The demo's scenes (fills in both modes, clipping and regions, strokes with every join, cap,
// dash style and compound pen, hatch and gradient brushes, images at 1 to 32 bits), each in a
// device context and DIB section made and deleted for it. The text scene sets the sizes of
// shared faces and the postscript scene adds and removes resource fonts: both are global
// changes, left to DrawText and PlaceGlyphs.
void DrawScenes(Outcome* out) {
    for (const kx5demo::Scene& scene : kx5demo::AllScenes()) {
        const std::string name = scene.name;
        if (name == "text" || name == "postscript") continue;
        kx5demo::Picture picture;
        if (kx5demo::RenderToMemory(scene, 160, 120, &picture) != Ok) {
            out->Fail(std::string("scene ") + scene.name);
            continue;
        }
        out->pictures.push_back(picture.rgb);
    }
}

// One image enlarged, reduced and sheared at every interpolation mode.
void DrawImages(Outcome* out) {
    const PatternImage pattern;
    GpImage* image = pattern.image();
    if (!image) {
        out->Fail("image");
        return;
    }
    for (InterpolationMode mode = InterpolationModeDefault;
         mode <= InterpolationModeHighQualityBicubic; ++mode) {
        Canvas c(96, 64);
        if (!c.Ready() || KXGdipSetInterpolationMode(c.g, mode) != Ok) {
            out->Fail("image canvas");
            continue;
        }
        const GpPoint sheared[3] = {{50, 4}, {92, 14}, {44, 60}};
        if (KXGdipDrawImageRectI(c.g, image, 1, 1, 45, 40) != Ok ||
            KXGdipDrawImageRectI(c.g, image, 2, 44, 11, 9) != Ok ||
            KXGdipDrawImagePointsI(c.g, image, sheared, 3) != Ok) {
            out->Fail("image mode " + std::to_string(mode));
        }
        out->pictures.push_back(c.Pixels());
    }
}

// Opaque black and white pens (which draw through the library's own default brushes), a
// region mask (made with the default white brush), clips from a region and a path, dashes,
// a hatch and a gradient.
void DrawShapes(int round, Outcome* out) {
    Canvas c(120, 90);
    GpPen* black = nullptr;
    GpPen* white = nullptr;
    GpPen* dashed = nullptr;
    GpSolidFill* fill = nullptr;
    GpHatch* hatch = nullptr;
    GpLineGradient* gradient = nullptr;
    GpPath* path = nullptr;
    GpRegion* region = nullptr;
    bool ok = c.Ready() && KXGdipCreatePen1(0xFF000000, R(7, 2), UnitPixel, &black) == Ok &&
              KXGdipCreatePen1(0xFFFFFFFF, I(3), UnitPixel, &white) == Ok &&
              KXGdipCreatePen1(0xFF2050A0, I(2), UnitPixel, &dashed) == Ok &&
              KXGdipSetPenDashStyle(dashed, DashStyleDashDot) == Ok &&
              KXGdipCreateSolidFill(0xC0E04010, &fill) == Ok &&
              KXGdipCreateHatchBrush(HatchStyleDiagonalCross, 0xFF006000, 0xFFF0F0A0, &hatch) ==
                  Ok;
    const GpRect rect{5, 5, 50, 30};
    ok = ok && KXGdipCreateLineBrushFromRectI(&rect, 0xFFFF0000, 0xFF0000FF,
                                               LinearGradientModeForwardDiagonal, WrapModeTile,
                                               &gradient) == Ok;
    ok = ok && KXGdipCreatePath(FillModeAlternate, &path) == Ok &&
         KXGdipAddPathEllipse(path, I(10 + round % 3), I(8), I(70), I(50)) == Ok &&
         KXGdipAddPathRectangle(path, I(40), I(30), I(60), I(45)) == Ok &&
         KXGdipCreateRegionPath(path, &region) == Ok;
    ok = ok && KXGdipFillRectangle(c.g, reinterpret_cast<GpBrush*>(gradient), I(0), I(0), I(120),
                                   I(90)) == Ok &&
         KXGdipFillRegion(c.g, reinterpret_cast<GpBrush*>(hatch), region) == Ok &&
         KXGdipDrawEllipse(c.g, black, I(6), I(6), I(100), I(70)) == Ok &&
         KXGdipDrawLine(c.g, white, I(3), I(85), I(115), I(4)) == Ok &&
         KXGdipDrawRectangle(c.g, dashed, I(12), I(14), I(90), I(60)) == Ok &&
         KXGdipSetClipRegion(c.g, region, CombineModeReplace) == Ok &&
         KXGdipFillEllipse(c.g, B(fill), I(20), I(20), I(90), I(60)) == Ok &&
         KXGdipSetClipPath(c.g, path, CombineModeXor) == Ok &&
         KXGdipDrawBezier(c.g, black, I(0), I(0), I(40), I(90), I(80), I(0), I(120), I(90)) ==
             Ok &&
         KXGdipResetClip(c.g) == Ok;
    if (!ok) out->Fail("shapes");
    KXGdipDeleteRegion(region);
    KXGdipDeletePath(path);
    KXGdipDeleteBrush(reinterpret_cast<GpBrush*>(gradient));
    KXGdipDeleteBrush(reinterpret_cast<GpBrush*>(hatch));
    KXGdipDeleteBrush(B(fill));
    KXGdipDeletePen(dashed);
    KXGdipDeletePen(white);
    KXGdipDeletePen(black);
    out->pictures.push_back(c.Pixels());
}

// Glyphs of the selected resource font (shared by every thread), at two sizes and a rotation.
void PlaceGlyphs(Outcome* out) {
    Canvas c(140, 60);
    GpSolidFill* ink = nullptr;
    if (!c.Ready() || KXGdipCreateSolidFill(0xFF102040, &ink) != Ok) {
        out->Fail("glyph canvas");
        return;
    }
    const char* text = "Threads&42";
    for (int i = 0; text[i]; ++i) {
        GpMatrix* em = nullptr;
        const int size = i % 2 ? 18 : 25;
        if (KXGdipCreateMatrix2(I(size), R(i, 4), 0, -I(size), I(4 + 13 * i), I(40), &em) != Ok ||
            KXGdipPlaceGlyph(c.g, UINT16(uint8_t(text[i])), em, B(ink), 2) != Ok) {
            out->Fail("glyph placement");
        }
        KXGdipDeleteMatrix(em);
    }
    KXGdipDeleteBrush(B(ink));
    out->pictures.push_back(c.Pixels());
}

// The faces the threads draw with alone, one each: DejaVu Serif in its four styles, DejaVu
// Sans Mono in two, the bold of the shared face's family and DejaVu Sans Condensed.
struct Face {
    const WCHAR* family;
    INT style;
};
constexpr Face kOwnFaces[8] = {
    {u"DejaVu Serif", FontStyleRegular},   {u"DejaVu Serif", FontStyleBold},
    {u"DejaVu Serif", FontStyleItalic},    {u"DejaVu Serif", FontStyleBoldItalic},
    {u"DejaVu Sans Mono", FontStyleRegular}, {u"DejaVu Sans Mono", FontStyleBold},
    {u"DejaVu Sans", FontStyleBold},         {u"DejaVu Sans Condensed", FontStyleRegular},
};

// Text with the shared font (made before the threads start) in a solid and a hatch brush, and
// with this thread's own face at a size of its own, rotated, clipped by its layout box.
void DrawText(GpFont* shared, int thread, int round, Outcome* out) {
    Canvas c(200, 90);
    GpSolidFill* ink = nullptr;
    GpHatch* hatch = nullptr;
    GpFontFamily* family = nullptr;
    GpFont* own = nullptr;
    const Face& face = kOwnFaces[thread % 8];
    bool ok = c.Ready() && KXGdipCreateSolidFill(0xFF203050, &ink) == Ok &&
              KXGdipCreateHatchBrush(HatchStyleSmallCheckerBoard, 0xFF800000, 0xFFFFFFFF,
                                     &hatch) == Ok &&
              KXGdipCreateFontFamilyFromName(face.family, nullptr, &family) == Ok &&
              KXGdipCreateFont(family, I(11 + thread), face.style, UnitPixel, &own) == Ok;
    const FixedRect line{I(2), I(2), 0, 0}, boxed{I(4), I(30), I(150), I(26)};
    const FixedRect turned{I(0), I(0), 0, 0};
    ok = ok &&
         KXGdipDrawString(c.g, u"Shared face, AVAWA 0123", -1, shared, &line, nullptr, B(ink)) ==
             Ok &&
         KXGdipDrawString(c.g, u"Hatched\nand cut off", -1, shared, &boxed, nullptr,
                          reinterpret_cast<GpBrush*>(hatch)) == Ok &&
         KXGdipTranslateWorldTransform(c.g, I(120), I(60), MatrixOrderAppend) == Ok &&
         KXGdipRotateWorldTransform(c.g, I(-20 - 5 * round), MatrixOrderPrepend) == Ok &&
         KXGdipDrawString(c.g, u"Own: fiffle", -1, own, &turned, nullptr, B(ink)) == Ok;
    if (!ok) out->Fail("text, face " + std::to_string(thread % 8));
    KXGdipDeleteFont(own);
    KXGdipDeleteFontFamily(family);
    KXGdipDeleteBrush(reinterpret_cast<GpBrush*>(hatch));
    KXGdipDeleteBrush(B(ink));
    out->pictures.push_back(c.Pixels());
}

// Everything once, as thread `thread` does it; round varies the work from one round to the
// next.
Outcome Work(GpFont* shared, int thread, int round) {
    Outcome out;
    DrawScenes(&out);
    DrawImages(&out);
    DrawShapes(round, &out);
    DrawText(shared, thread, round, &out);
    PlaceGlyphs(&out);
    return out;
}

class Threads : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
        started_ = true;
        // The installed families the text scene draws with; without them it fails everywhere.
        for (const WCHAR* name :
             {u"DejaVu Sans", u"DejaVu Serif", u"DejaVu Sans Mono", u"DejaVu Sans Condensed"}) {
            GpFontFamily* family = nullptr;
            if (KXGdipCreateFontFamilyFromName(name, nullptr, &family) != Ok)
                GTEST_SKIP() << "the DejaVu fonts are not installed";
            KXGdipDeleteFontFamily(family);
        }
        GpFontFamily* sans = nullptr;
        ASSERT_EQ(KXGdipCreateFontFamilyFromName(u"DejaVu Sans", nullptr, &sans), Ok);
        ASSERT_EQ(KXGdipCreateFont(sans, I(13), FontStyleRegular, UnitPixel, &shared_), Ok);
        KXGdipDeleteFontFamily(sans);
        if (KXGdipAddFontResource(u"\\Windows\\NimbusSans-Regular.otf", kResourceFont) != Ok)
            GTEST_SKIP() << "NimbusSans-Regular.otf is not installed";
        added_ = true;
        ASSERT_NE(KXGdipSelectFont(kResourceFont), 0);
    }
    void TearDown() override {
        KXGdipDeleteFont(shared_);
        if (added_) KXGdipRemoveFontResource(kResourceFont);
        if (started_) KXGdiplusShutdown(0);
    }

    GpFont* shared_ = nullptr;

  private:
    bool started_ = false, added_ = false;
};

constexpr int kRounds = 2;

TEST_F(Threads, EveryThreadDrawsWhatOneThreadAloneDraws) {
    constexpr int kMostThreads = 8;
    // The reference: every thread's rounds on this thread alone, the first round twice, so
    // that what warm caches draw is known to equal what cold ones draw.
    std::vector<std::vector<Outcome>> reference(kMostThreads);
    for (int t = 0; t < kMostThreads; ++t) {
        for (int round = 0; round < kRounds; ++round) {
            reference[size_t(t)].push_back(Work(shared_, t, round));
            ASSERT_EQ(reference[size_t(t)].back().failure, "");
        }
        ASSERT_EQ(Work(shared_, t, 0).pictures, reference[size_t(t)][0].pictures);
    }
    for (const int threads : {2, 4, kMostThreads}) {
        std::vector<std::vector<Outcome>> results{static_cast<size_t>(threads)};
        for (std::vector<Outcome>& r : results) r.resize(kRounds);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                for (int round = 0; round < kRounds; ++round)
                    results[size_t(t)][size_t(round)] = Work(shared_, t, round);
            });
        }
        for (std::thread& w : workers) w.join();
        for (int t = 0; t < threads; ++t) {
            for (int round = 0; round < kRounds; ++round) {
                const Outcome& got = results[size_t(t)][size_t(round)];
                const Outcome& want = reference[size_t(t)][size_t(round)];
                EXPECT_EQ(got.failure, "") << threads << " threads, thread " << t;
                ASSERT_EQ(got.pictures.size(), want.pictures.size());
                for (size_t p = 0; p < want.pictures.size(); ++p) {
                    EXPECT_TRUE(got.pictures[p] == want.pictures[p])
                        << threads << " threads: thread " << t << ", round " << round
                        << ", picture " << p << " differs";
                }
            }
        }
    }
}

// Starts and shutdowns counted from several threads at once leave the count where it was,
// and the library usable.
TEST_F(Threads, StartsAndShutdownsFromManyThreadsKeepTheCount) {
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t) {
        workers.emplace_back([] {
            for (int i = 0; i < 50; ++i) {
                if (KXGdiplusStartup(nullptr, nullptr, nullptr) == Ok) KXGdiplusShutdown(0);
            }
        });
    }
    for (std::thread& w : workers) w.join();
    const Outcome after = Work(shared_, 0, 0);
    EXPECT_EQ(after.failure, "");
}

// Threads that each hold a start of their own while they draw may start and stop the library
// from nothing, in any order: the first start builds the installed collection, the last
// shutdown destroys it and every glyph cache, and every thread's text is the same each time.
TEST(ThreadStarts, ThreadsEachHoldingAStartDrawTheSameText) {
    ASSERT_EQ(KXGdiplusStartup(nullptr, nullptr, nullptr), Ok);
    GpFontFamily* family = nullptr;
    const bool fonts = KXGdipCreateFontFamilyFromName(u"DejaVu Serif", nullptr, &family) == Ok;
    KXGdipDeleteFontFamily(family);
    KXGdiplusShutdown(0);
    if (!fonts) GTEST_SKIP() << "DejaVu Serif is not installed";
    // Text in a face and size every thread shares, started and stopped around each picture.
    const auto picture = [](std::vector<uint8_t>* pixels) {
        if (KXGdiplusStartup(nullptr, nullptr, nullptr) != Ok) return false;
        bool ok = false;
        {
            Canvas c(120, 30);
            GpFontFamily* serif = nullptr;
            GpFont* font = nullptr;
            GpSolidFill* ink = nullptr;
            const FixedRect at{I(2), I(2), 0, 0};
            ok = c.Ready() &&
                 KXGdipCreateFontFamilyFromName(u"DejaVu Serif", nullptr, &serif) == Ok &&
                 KXGdipCreateFont(serif, I(15), FontStyleRegular, UnitPixel, &font) == Ok &&
                 KXGdipCreateSolidFill(0xFF000000, &ink) == Ok &&
                 KXGdipDrawString(c.g, u"Started: Qwfy", -1, font, &at, nullptr, B(ink)) == Ok;
            KXGdipDeleteBrush(B(ink));
            KXGdipDeleteFont(font);
            KXGdipDeleteFontFamily(serif);
            *pixels = c.Pixels();
        }
        KXGdiplusShutdown(0);
        return ok;
    };
    std::vector<uint8_t> want;
    ASSERT_TRUE(picture(&want));
    constexpr int kThreads = 8, kTimes = 4;
    std::vector<std::vector<std::vector<uint8_t>>> got(kThreads);
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            got[size_t(t)].resize(kTimes);
            for (int i = 0; i < kTimes; ++i)
                if (!picture(&got[size_t(t)][size_t(i)])) ++failures[size_t(t)];
        });
    }
    for (std::thread& w : workers) w.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[size_t(t)], 0) << "thread " << t;
        for (int i = 0; i < kTimes; ++i)
            EXPECT_TRUE(got[size_t(t)][size_t(i)] == want) << "thread " << t << ", time " << i;
    }
    EXPECT_EQ(KXGdipCreateFontFamilyFromName(u"DejaVu Serif", nullptr, &family), GenericError);
}

}  // namespace
