// What every benchmark of kx5bench shares: the two drawing targets (a 24-bit DIB section in a
// memory DC with a graphics context on it, and a Cairo RGB24 image), the device roots the
// library reads its fonts from, exact geometry for both sides, and the table of paired cases.
//
// Our side goes through the public C API only, so the same source builds against any version
// of the library. Benchmarks are named case/side ("fill/rect8/kx5", "fill/rect8/cairo"): the
// run script pairs them by the part before the last '/'.
#pragma once

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kx5gdip.h"

namespace kx5bench {

// The screen every drawing case draws on.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The colours both sides paint with.
constexpr ARGB kInk = 0xFF3366CC;
constexpr ARGB kPaper = 0xFFFFFFFF;

// Geometry is generated in sixteenths of a pixel, which both a Fixed and a double hold exactly.
constexpr Fixed Sixteenths(int64_t v) { return Fixed(uint64_t(v) << 28); }
inline double ToDouble(Fixed v) { return double(v) / 4294967296.0; }
constexpr Fixed Whole(int64_t v) { return Fixed(uint64_t(v) << 32); }

// A small seeded generator: the same shapes in every run and on every machine.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number in [lo, hi].
    int64_t Between(int64_t lo, int64_t hi) { return lo + int64_t(Next() % uint64_t(hi - lo + 1)); }

  private:
    uint64_t state_;
};

// A 24-bit top-down DIB section selected into a memory DC, with a graphics context on it.
class Kx5Target {
  public:
    Kx5Target(int width = kWidth, int height = kHeight);
    ~Kx5Target();
    Kx5Target(const Kx5Target&) = delete;
    Kx5Target& operator=(const Kx5Target&) = delete;

    GpGraphics* graphics() const { return graphics_; }
    bool ok() const { return graphics_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Pixel (x, y) as 0xRRGGBB.
    uint32_t At(int x, int y) const;

  private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP section_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    uint8_t* bits_ = nullptr;
    GpGraphics* graphics_ = nullptr;
};

// A Cairo RGB24 image with a context that fills without anti-aliasing by the even-odd rule.
class CairoTarget {
  public:
    CairoTarget(int width = kWidth, int height = kHeight);
    ~CairoTarget();
    CairoTarget(const CairoTarget&) = delete;
    CairoTarget& operator=(const CairoTarget&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    uint32_t At(int x, int y) const;  // 0xRRGGBB

  private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

void SetSource(cairo_t* cr, ARGB colour);

// The library started (and stopped at the end of the scope) with the device root that holds
// DejaVu Sans only, so that starting is cheap.
class Started {
  public:
    Started();
    ~Started();
    bool ok() const { return ok_; }

  private:
    bool ok_;
};

// Device roots made for this run under a temporary folder and removed at exit: "text" holds
// \Windows\DejaVuSans.ttf, "fonts50" links to the first 50 TrueType files of the system.
const std::string& DeviceRoot(const char* which);
const std::vector<std::string>& Fonts50();
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A drawing case: the same picture drawn by the library and by Cairo. `shift` moves Cairo's
// geometry down half a row: the library samples each row at its top and each column at its
// centre, Cairo both at the centre, so shapes off the pixel grid need the shift to cover the
// same pixels. Rectangles on whole pixels cover the same pixels either way and are drawn
// unshifted, which keeps Cairo on its fastest path.
struct DrawCase {
    std::string name;
    std::function<void(GpGraphics*)> kx5;
    std::function<void(cairo_t*)> cairo;
    // Run once on each new target before the timed calls (a clip, a filter), when given.
    std::function<void(GpGraphics*)> kx5Setup;
    std::function<void(cairo_t*)> cairoSetup;
    bool shift = false;
    bool compare = true;  // print how many pixels differ before the timings
};

// Every drawing case; each benchmark file adds its own from a static initialiser.
std::vector<DrawCase>& DrawCases();
struct AddCases {
    explicit AddCases(std::vector<DrawCase> (*make)());
};

// Registers a benchmark under its full name.
void Register(const std::string& name, std::function<void(benchmark::State&)> run);

// Non-drawing benchmarks (regions, text, start-up) register themselves through this.
std::vector<void (*)()>& Registrars();
struct AddRegistrar {
    explicit AddRegistrar(void (*add)());
};

// Casts between the brush handle types and GpBrush.
template <typename T>
GpBrush* AsBrush(T* brush) {
    return reinterpret_cast<GpBrush*>(brush);
}

}  // namespace kx5bench
