// PNG files made with libpng for the tests and the fuzz seeds: every colour type, bit depth and
// interlace method, with and without tRNS; and libpng's own reading of a file as the oracle.
#pragma once
#ifdef KX5_HAVE_PNG

#include <cstdint>
#include <string>
#include <vector>

namespace kx5::test {

// One PNG image. Samples are unpacked values, channels of a pixel in PNG order (grey; grey,
// alpha; red, green, blue; red, green, blue, alpha; or a palette index), rows top first.
struct PngSpec {
    std::string name;
    int width = 1, height = 1;
    int colourType = 0;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint16_t> samples;
    std::vector<uint32_t> palette;  // 0xAARRGGBB; the alpha goes to tRNS when not all 0xFF
    bool key = false;               // tRNS colour key of grey and truecolour images
    uint16_t keyGrey = 0, keyRed = 0, keyGreen = 0, keyBlue = 0;
};

int Channels(int colourType);

// The cases of PngSuiteCases: every legal colour type and depth, each plain and interlaced,
// keyed variants, odd sizes; samples from a fixed-seed generator (palette indices and key
// colours included).
std::vector<PngSpec> PngSuiteCases();

// The file of a spec, written by libpng; empty when libpng refused it.
std::string MakePng(const PngSpec& spec);

// libpng's decoding of a file (png_read_png expanding to 8-bit RGB or RGBA, 16-bit samples
// scaled) as 0xAARRGGBB words, top row first; false when libpng reports an error.
// colourType and bitDepth (optional) receive the file's header values.
bool LibpngPixels(const std::string& file, int* width, int* height, std::vector<uint32_t>* argb,
                  int* colourType = nullptr, int* bitDepth = nullptr);

// The CRC of a PNG chunk (its type and data), as the file stores it.
uint32_t ChunkCrc(const std::string& typeAndData);

// Copies of a file made invalid: truncated at every chunk boundary and inside each chunk, and
// with bytes of each critical chunk changed (some with the CRC kept right).
std::vector<std::string> DamagedCopies(const std::string& file);

}  // namespace kx5::test

#endif
