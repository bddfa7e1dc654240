// kx5bench: the library beside Cairo, pixman and FreeType on the same work, in one run.
//
//   kx5bench [--kx5_check=0] [Google Benchmark flags]
//
// Before the timings it prints, for each drawing case, how many pixels differ between the
// library's picture and Cairo's (a sanity check that both draw the same shapes; set
// --kx5_check=0 to skip it). bench/run.py runs this and prints the table of ratios.
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>

#include "Harness.h"

namespace {

using namespace kx5bench;

void RegisterDrawCase(const DrawCase& c) {
    Register(c.name + "/kx5", [c](benchmark::State& state) {
        Started started;
        Kx5Target target;
        if (!started.ok() || !target.ok()) return state.SkipWithError("no graphics context");
        if (c.kx5Setup) c.kx5Setup(target.graphics());
        for (auto _ : state) {
            c.kx5(target.graphics());
            benchmark::ClobberMemory();
        }
    });
    Register(c.name + "/cairo", [c](benchmark::State& state) {
        CairoTarget target;
        if (c.shift) cairo_translate(target.cr(), 0, 0.5);
        if (c.cairoSetup) c.cairoSetup(target.cr());
        for (auto _ : state) {
            c.cairo(target.cr());
            cairo_surface_flush(target.surface());
            benchmark::ClobberMemory();
        }
    });
}

// Pixels whose colour differs between one call of each side on a white screen: all of them,
// and those that differ by more than a rounding step of a gradient or a filter.
void Compare(const DrawCase& c) {
    Started started;
    Kx5Target ours;
    CairoTarget theirs;
    if (!started.ok() || !ours.ok()) return;
    if (c.shift) cairo_translate(theirs.cr(), 0, 0.5);
    if (c.kx5Setup) c.kx5Setup(ours.graphics());
    if (c.cairoSetup) c.cairoSetup(theirs.cr());
    c.kx5(ours.graphics());
    c.cairo(theirs.cr());
    cairo_surface_flush(theirs.surface());
    long differ = 0, far = 0, painted = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t a = ours.At(x, y), b = theirs.At(x, y);
            painted += a != 0xFFFFFF;
            differ += a != b;
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
                if (d > 16 || d < -16) {
                    ++far;
                    break;
                }
            }
        }
    }
    std::printf("pixels %-24s differ %7ld, by more than 16 in a channel %7ld, of %7ld painted"
                " by kx5 (%.3f%% of the screen)\n",
                c.name.c_str(), differ, far, painted, 100.0 * double(differ) / (kWidth * kHeight));
}

}  // namespace

int main(int argc, char** argv) {
    bool check = true;
    std::string filter = ".";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--kx5_check=0")) {
            check = false;
            continue;
        }
        if (!strncmp(argv[i], "--benchmark_filter=", 19)) filter = argv[i] + 19;
        argv[kept++] = argv[i];
    }
    argc = kept;
    for (const DrawCase& c : DrawCases()) RegisterDrawCase(c);
    for (void (*add)() : Registrars()) add();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (check) {
        const std::regex wanted(filter);
        for (const DrawCase& c : DrawCases()) {
            if (c.compare && std::regex_search(c.name + "/kx5", wanted)) Compare(c);
        }
        std::fflush(stdout);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
