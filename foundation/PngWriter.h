// PngWriter: pictures written as PNG files through libpng, for the image saves and the device's
// picture of a context. Builds without libpng (KX5_HAVE_PNG unset) have no PNG writer.
#pragma once

#include <cstdint>
#include <cstdio>

namespace kx5 {

#ifdef KX5_HAVE_PNG
constexpr bool kHavePng = true;
#else
constexpr bool kHavePng = false;
#endif

enum class PngColour { Rgb, Rgba, Palette };

// What WritePng writes: rows come from a callback in PNG sample order (red, green, blue and
// alpha bytes; palette indices packed from the high bit down at 1, 2 and 4 bits).
struct PngPicture {
    int32_t width = 0, height = 0;
    PngColour colour = PngColour::Rgb;
    int bitDepth = 8;                   // 8 for Rgb and Rgba; 1, 2, 4 or 8 for Palette
    const uint32_t* palette = nullptr;  // Palette: 0xAARRGGBB entries, 2^bitDepth of them
    // Fills the bytes of row y (top row 0) at out.
    void (*row)(const void* context, int32_t y, uint8_t* out) = nullptr;
    const void* context = nullptr;
};

enum class PngWritten { Ok, Failed, OutOfMemory };

// Writes picture to file at its current position. Failed when libpng or the file refuses
// (or when the build has no PNG writer); the file then holds a part of the picture.
PngWritten WritePng(FILE* file, const PngPicture& picture);

// Whether name ends in ".png" in any case.
bool EndsInPng(const char* name);
bool EndsInPng(const char16_t* name);

}  // namespace kx5
