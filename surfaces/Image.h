// Image: what bitmaps and coverage masks have in common.
#pragma once

#include <cstdint>

#include "kx5gdip.h"

namespace kx5 {

struct ImageFormat {
    uint32_t data1;
    uint16_t data2, data3;
    uint8_t data4[8];
};

// Image format identifiers, in the numbering of the library's flat C interface.
extern const ImageFormat kImageFormatUndefined;
extern const ImageFormat kImageFormatBMP;
extern const ImageFormat kImageFormatPNG;

enum : int32_t { kImageTypeMask = 0, kImageTypeBitmap = 1 };

class Image {
public:
    virtual ~Image() = default;
    virtual int32_t GetWidth() const { return width; }
    virtual int32_t GetHeight() const { return height; }

    int32_t width = 0;
    int32_t height = 0;  // always >= 0
    int32_t imageType = kImageTypeMask;
    int32_t pixelFormat = 0;
    ImageFormat rawFormat = kImageFormatUndefined;
    GpStatus lastStatus = Ok;  // Win32Error when construction could not make the pixels

protected:
    Image() = default;
    Image(const Image&) = default;
};

}  // namespace kx5
