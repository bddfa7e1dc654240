// The same drawing on N distinct surfaces from N threads at once (N = 1, 2, 4, 8): each thread
// has its own DIB section, graphics context, brushes, pen and image, and all of them draw text
// with the one shared DejaVu Sans font at one size.
//   threads/scene/kx5/real_time/threads:N: one scene per iteration: 40 small rectangles, 10
//     ellipses, a polyline with an opaque black pen 3 pixels wide (the library's own default
//     brush), a line of warm text and a 48-pixel image enlarged to 96 pixels by bilinear
//     filtering. items_per_second is scenes per second over all threads; the ratio of N threads
//     to one is the scaling. Times are wall-clock times (UseRealTime), so that threads waiting
//     for one another would show.
// No peer runs: the run script's table leaves these out.
#include <cstring>
#include <vector>

#include "Shapes.h"

namespace kx5bench {

namespace {

constexpr int kSceneWidth = 480, kSceneHeight = 360;
constexpr int kImageSize = 48;

// A 24-bit image of stripes and a ramp, its pixels owned by the caller's vector.
GpBitmap* MakeImage(std::vector<uint8_t>& pixels) {
    const int stride = (kImageSize * 3 + 3) & ~3;
    pixels.assign(size_t(stride) * kImageSize, 0);
    for (int y = 0; y < kImageSize; ++y) {
        for (int x = 0; x < kImageSize; ++x) {
            uint8_t* p = &pixels[size_t(y) * stride + size_t(x) * 3];
            p[0] = uint8_t(x * 5), p[1] = uint8_t((x / 4 + y / 4) & 1 ? 0xE0 : 0x30);
            p[2] = uint8_t(y * 5);
        }
    }
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kImageSize;
    info.bmiHeader.biHeight = -kImageSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    GpBitmap* bitmap = nullptr;
    return KXGdipCreateBitmapFromGdiDib(&info, pixels.data(), &bitmap) == Ok ? bitmap : nullptr;
}

// Everything one thread draws with, made by that thread.
struct ThreadScene {
    Kx5Target target{kSceneWidth, kSceneHeight};
    GpSolidFill* fill = nullptr;
    GpPen* pen = nullptr;
    GpFontFamily* family = nullptr;
    GpFont* font = nullptr;
    std::vector<uint8_t> pixels;
    GpBitmap* image = nullptr;
    std::vector<FixedRect> rects, ellipses;
    std::vector<FixedPoint> line;

    explicit ThreadScene(uint64_t seed) {
        KXGdipCreateSolidFill(kInk, &fill);
        KXGdipCreatePen1(0xFF000000, Whole(3), UnitPixel, &pen);
        if (KXGdipCreateFontFamilyFromName(u"DejaVu Sans", nullptr, &family) == Ok)
            KXGdipCreateFont(family, Whole(9), FontStyleRegular, UnitPoint, &font);
        image = MakeImage(pixels);
        Random random(seed);
        for (int i = 0; i < 40; ++i) {
            rects.push_back({Whole(random.Between(0, kSceneWidth - 8)),
                             Whole(random.Between(0, kSceneHeight - 8)), Whole(8), Whole(8)});
        }
        for (int i = 0; i < 10; ++i) {
            const int64_t w = random.Between(20, 60), h = random.Between(20, 60);
            ellipses.push_back({Whole(random.Between(0, kSceneWidth - w)),
                                Whole(random.Between(0, kSceneHeight - h)), Whole(w), Whole(h)});
        }
        for (int i = 0; i < 12; ++i) {
            line.push_back({Whole(random.Between(0, kSceneWidth - 1)),
                            Whole(random.Between(0, kSceneHeight - 1))});
        }
    }
    ~ThreadScene() {
        KXGdipDisposeImage(reinterpret_cast<GpImage*>(image));
        if (font) KXGdipDeleteFont(font);
        if (family) KXGdipDeleteFontFamily(family);
        KXGdipDeletePen(pen);
        KXGdipDeleteBrush(AsBrush(fill));
    }
    bool ok() const { return target.ok() && fill && pen && font && image; }

    GpStatus Draw() const {
        GpGraphics* g = target.graphics();
        GpStatus s = Ok;
        for (const FixedRect& r : rects)
            s = s != Ok ? s : KXGdipFillRectangle(g, AsBrush(fill), r.x, r.y, r.width, r.height);
        for (const FixedRect& r : ellipses)
            s = s != Ok ? s : KXGdipFillEllipse(g, AsBrush(fill), r.x, r.y, r.width, r.height);
        if (s == Ok) s = KXGdipDrawLines(g, pen, line.data(), INT(line.size()));
        const FixedRect box{Whole(6), Whole(6), 0, 0};
        static const char16_t kLine[] = u"Sphinx of black quartz, judge my vow! 0123456789";
        if (s == Ok) s = KXGdipDrawString(g, kLine, -1, font, &box, nullptr, AsBrush(fill));
        if (s == Ok) {
            s = KXGdipDrawImageRectI(g, reinterpret_cast<GpImage*>(image), 300, 200,
                                     2 * kImageSize, 2 * kImageSize);
        }
        return s;
    }
};

void Kx5ThreadScene(benchmark::State& state) {
    // Every thread starts the library (the start count is shared) and makes its own objects.
    uintptr_t token = 0;
    if (KXGdiplusStartup(&token, nullptr, nullptr) != Ok)
        return state.SkipWithError("the library did not start");
    {
        ThreadScene scene(1 + uint64_t(state.thread_index()));
        if (!scene.ok() || KXGdipSetInterpolationMode(scene.target.graphics(),
                                                      InterpolationModeBilinear) != Ok) {
            state.SkipWithError("no scene (DejaVu Sans missing?)");
        } else if (scene.Draw() != Ok) {
            state.SkipWithError("drawing failed");
        } else {
            for (auto _ : state) scene.Draw();
            state.SetItemsProcessed(state.iterations());
        }
    }
    KXGdiplusShutdown(token);
}

// Before the threads of a run start and after they end: the device root with DejaVu Sans
// alone, and a start that keeps the installed collection across the threads' own starts.
uintptr_t gRunToken = 0;
void StartRun(const benchmark::State&) {
    KXSetDeviceRoot(DeviceRoot("text").c_str());
    KXGdiplusStartup(&gRunToken, nullptr, nullptr);
}
void StopRun(const benchmark::State&) { KXGdiplusShutdown(gRunToken); }

void RegisterThreads() {
    benchmark::RegisterBenchmark("threads/scene/kx5", Kx5ThreadScene)
        ->Setup(StartRun)
        ->Teardown(StopRun)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->Threads(1)
        ->Threads(2)
        ->Threads(4)
        ->Threads(8);
}

const AddRegistrar registered(RegisterThreads);

}  // namespace

}  // namespace kx5bench
