// PNG files of pictures, through libpng's simplified interface.
#include "PngFile.h"

#include <png.h>

#include <cstring>

namespace kx5demo {

bool WritePng(const std::string& path, const Picture& picture, std::string* error) {
    png_image image;
    // libpng expects a new png_image to be zeroed, its opaque pointer above all, before the
    // version is set.
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGB;
    // The second 0 is the row stride, which lets libpng assume packed rows of width * 3 bytes, as
    // Picture stores them.
    if (png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr)) {
        return true;
    }
    *error = image.message;
    return false;
}

}  // namespace kx5demo
