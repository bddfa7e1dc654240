// What the Cairo comparisons share: the painted pixels of a Cairo surface and the tally of
// agreement between two pixel maps.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace kx5::test {

// One byte per pixel of a size x size RGB24 surface, 1 where it is not white. Destroys the
// context and the surface.
inline std::vector<uint8_t> PaintedPixels(cairo_t* cr, cairo_surface_t* surface, int size) {
    cairo_surface_flush(surface);
    std::vector<uint8_t> map(size_t(size) * size_t(size));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < size; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < size; ++x) map[size_t(y) * size + x] = (row[x] & 0xFFFFFF) != 0xFFFFFF;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return map;
}

// Agreement of painted pixels: 1 - differing / painted in either.
struct Tally {
    long differing = 0, either = 0;
    void Add(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        for (size_t i = 0; i < a.size(); ++i) {
            differing += a[i] != b[i];
            either += a[i] || b[i];
        }
    }
    double Agreement() const { return either ? 1.0 - double(differing) / double(either) : 1.0; }
};

}  // namespace kx5::test
