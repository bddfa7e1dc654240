// Scenes of the kx5demo tool: named pictures drawn through the public API only, rendered on
// the simulated screen (the tool) or into 24-bit memory (the tests).
#pragma once

#include <cstdint>
#include <vector>

#include "kx5gdip.h"

namespace kx5demo {

// Scenes are designed for this size; other sizes scale the design through the world transform.
constexpr int kDesignWidth = 640;
constexpr int kDesignHeight = 480;

// A pixel whose colour the scene fixes at the design size, away from every shape's border.
struct Probe {
    int x, y;
    uint32_t rgb;  // 0xRRGGBB
};

struct Scene {
    const char* name;
    const char* description;
    // Draws on a white context whose world transform maps the design onto the target. A scene
    // changing the transform restores it (KXGdipSaveGraphics). Returns the first failure.
    GpStatus (*draw)(GpGraphics* graphics);
    std::vector<Probe> probes;
};

// The scale from the design to the target of the scene being drawn (1 at the design size).
// Clips and regions are in device pixels, untouched by the world transform: scenes that make
// them scale their shapes by this.
void DesignScale(Fixed* sx, Fixed* sy);

// Every scene, in the order --list shows them. Each scene file adds one entry.
const std::vector<Scene>& AllScenes();
const Scene* FindScene(const char* name);

// Pixels as red, green, blue bytes, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    uint32_t At(int x, int y) const {
        const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

// Both need the library started (KXGdiplusStartup). RenderOnScreen draws on the simulated
// screen as configured by KXCreateDisplay and reads it back; RenderToMemory draws into a
// 24-bit DIB section of the given size.
GpStatus RenderOnScreen(const Scene& scene, Picture* out);
GpStatus RenderToMemory(const Scene& scene, int width, int height, Picture* out);

// A Fixed from a whole number, and from a fraction num / den.
constexpr Fixed FixedInt(int64_t v) { return Fixed(uint64_t(v) << 32); }
constexpr Fixed FixedRatio(int64_t num, int64_t den) { return FixedInt(num) / den; }

// Keeps the first failing status of a sequence of calls.
struct StatusKeeper {
    GpStatus status = Ok;
    void operator=(GpStatus s) {
        if (status == Ok) status = s;
    }
};

}  // namespace kx5demo
