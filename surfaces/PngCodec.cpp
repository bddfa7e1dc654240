// PngCodec: libpng's reader over the mapped file, with the library heap and no output of its
// own. libpng reports errors by longjmp: Decode, the only code between setjmp and the jump,
// keeps what it makes in a Decoding record that its caller frees, and runs no destructors.
#include "surfaces/PngCodec.h"

#include <cstring>

#include "foundation/Memory.h"
#include "foundation/platform/DeviceObjects.h"
#include "surfaces/Bitmap.h"
#include "surfaces/BmpLoader.h"

#include "foundation/PngHeap.h"

namespace kx5 {

namespace {

Bitmap* Failed(GpStatus status) {
    Bitmap* b = New<Bitmap>(nullptr, nullptr);
    if (b) b->lastStatus = status;
    return b;
}

#ifdef KX5_HAVE_PNG

// What a decode reads and makes; it outlives the jump.
struct Decoding {
    const uint8_t* data;
    size_t size;
    size_t at;
    bool outOfMemory;
    Bitmap* bitmap;
};

void ReadBytes(png_structp png, png_bytep out, size_t bytes) {
    auto* d = static_cast<Decoding*>(png_get_io_ptr(png));
    if (bytes > d->size - d->at) png_error(png, "truncated");
    memcpy(out, d->data + d->at, bytes);
    d->at += bytes;
}

bool Decode(png_structp png, png_infop info, Decoding* d) {
    if (setjmp(png_jmpbuf(png))) return false;
    // The library's own pixel limit is the only one on the image's size.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_read_fn(png, d, ReadBytes);
    png_read_info(png, info);
    const uint64_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (width * 4 * height > kMaxBmpPixelBytes) return false;

    // Every kind of pixel as 8-bit blue, green, red, alpha.
    png_set_expand(png);  // palette and small grey samples to 8 bits, tRNS to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != width * 4) return false;

    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = int32_t(width);
    header.biHeight = -int32_t(height);  // top-down: rows in the file's order
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    d->bitmap = New<Bitmap>(&header, nullptr);
    if (!d->bitmap || d->bitmap->lastStatus == OutOfMemory) {
        d->outOfMemory = true;
        return false;
    }
    if (!d->bitmap->bits) return false;
    for (int pass = 0; pass < passes; ++pass) {
        for (int32_t y = 0; y < int32_t(height); ++y) png_read_row(png, d->bitmap->Row(y), nullptr);
    }
    png_read_end(png, nullptr);  // the chunks after the pixels and their checksums too
    return true;
}

#endif

// ---- Pictures of bitmaps ----

void Row24(const void* context, int32_t y, uint8_t* out) {
    const auto* b = static_cast<const Bitmap*>(context);
    const uint8_t* p = b->Row(y);
    for (int32_t x = 0; x < b->width; ++x, p += 3, out += 3) out[0] = p[2], out[1] = p[1], out[2] = p[0];
}

void Row32(const void* context, int32_t y, uint8_t* out) {
    const auto* b = static_cast<const Bitmap*>(context);
    const uint8_t* p = b->Row(y);
    for (int32_t x = 0; x < b->width; ++x, p += 4, out += 4) {
        out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = p[3];
    }
}

// Indices are packed as PNG packs them, from the high bit down.
void RowIndexed(const void* context, int32_t y, uint8_t* out) {
    const auto* b = static_cast<const Bitmap*>(context);
    memcpy(out, b->Row(y), (size_t(b->width) * size_t(b->bitsPerPixel) + 7) / 8);
}

// 16-bit pixels as the device decodes them (5-5-5 or the section's masks).
void Row16(const void* context, int32_t y, uint8_t* out) {
    const auto* b = static_cast<const Bitmap*>(context);
    const auto* section = platform::Find<platform::BitmapObject>(b->hbitmap);
    for (int32_t x = 0; x < b->width; ++x, out += 3) {
        const COLORREF c = section ? section->surface.Decode(section->surface.Load(x, y)) : 0;
        out[0] = GetRValue(c), out[1] = GetGValue(c), out[2] = GetBValue(c);
    }
}

}  // namespace

Bitmap* DecodePng(const uint8_t* data, size_t size) {
#ifdef KX5_HAVE_PNG
    if (!data) return Failed(Win32Error);
    Decoding d = {data, size, 0, false, nullptr};
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, PngStop, PngQuiet,
                                               &d.outOfMemory, PngHeapAllocate, PngHeapFree);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool made = info, decoded = made && Decode(png, info, &d);
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (decoded) {
        d.bitmap->rawFormat = kImageFormatPNG;
        return d.bitmap;
    }
    Delete(d.bitmap);
    if (d.outOfMemory || !made) return nullptr;
    return Failed(Win32Error);
#else
    (void)data, (void)size;
    return Failed(Win32Error);
#endif
}

bool PngPictureOf(Bitmap* bitmap, uint32_t palette[256], PngPicture* picture) {
    if (!bitmap || !bitmap->bits || bitmap->width <= 0 || bitmap->height <= 0) return false;
    PngPicture& p = *picture;
    p = PngPicture();
    p.width = bitmap->width;
    p.height = bitmap->height;
    p.context = bitmap;
    switch (bitmap->bitsPerPixel) {
        case 1:
        case 4:
        case 8: {
            // The palette is what GetPixel reads for each index.
            p.colour = PngColour::Palette;
            p.bitDepth = bitmap->bitsPerPixel;
            p.palette = palette;
            p.row = RowIndexed;
            const bool blackAndWhite = p.bitDepth == 1 && bitmap->header->biClrUsed == 0;
            const RGBQUAD* table = bitmap->ColourTable();
            for (uint32_t i = 0; i < (1u << p.bitDepth); ++i) {
                if (blackAndWhite) {
                    palette[i] = i ? 0xFFFFFFFF : 0xFF000000;
                } else if (i < bitmap->ColourCount()) {
                    const RGBQUAD& q = table[i];
                    palette[i] = uint32_t(q.rgbReserved) << 24 | uint32_t(q.rgbRed) << 16 |
                                 uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
                } else {
                    palette[i] = 0;  // past the table: an all-zero entry
                }
            }
            return true;
        }
        case 16:
            p.colour = PngColour::Rgb;
            p.row = Row16;
            return true;
        case 24:
            p.colour = PngColour::Rgb;
            p.row = Row24;
            return true;
        case 32:
            p.colour = PngColour::Rgba;
            p.row = Row32;
            return true;
    }
    return false;
}

}  // namespace kx5
