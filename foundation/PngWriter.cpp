// PngWriter: libpng's writer with the library heap and without its own error output. libpng
// reports errors by longjmp, so the only code between setjmp and the jump is Write's, which
// owns nothing: the caller frees the row and the libpng structures.
#include "foundation/PngWriter.h"

#include "foundation/Memory.h"

#include "foundation/PngHeap.h"

namespace kx5 {

namespace {

// Recognises names ending in .png and turns a described picture into a PNG stream. WritePng checks
// the picture, sets up libpng and a single row buffer, then has Write send header, palette and
// rows in that order, refilling the buffer through the picture's callback. The out-of-memory flag
// lives in WritePng and is set by the allocation hook, so it survives libpng's jump and decides
// the result. Without KX5_HAVE_PNG, WritePng only returns Failed.
template <class C>
bool EndsInPngUnits(const C* name) {
    if (!name) return false;
    const C* end = name;
    while (*end) ++end;
    // A shorter name would put ext before its first character; the bare name ".png" is just long
    // enough and passes.
    if (end - name < 4) return false;
    const C* ext = end - 4;
    auto lower = [](C c) { return c >= 'A' && c <= 'Z' ? C(c + 32) : c; };
    return ext[0] == '.' && lower(ext[1]) == 'p' && lower(ext[2]) == 'n' && lower(ext[3]) == 'g';
}

#ifdef KX5_HAVE_PNG

bool Write(png_structp png, png_infop info, FILE* file, const PngPicture& p, uint8_t* row) {
    // setjmp first returns 0; an error in any later libpng call lands here again with 1, through
    // PngStop.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    const int type = p.colour == PngColour::Rgb    ? PNG_COLOR_TYPE_RGB
                     : p.colour == PngColour::Rgba ? PNG_COLOR_TYPE_RGB_ALPHA
                                                   : PNG_COLOR_TYPE_PALETTE;
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), p.bitDepth, type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (p.colour == PngColour::Palette) {
        png_color colours[256];
        png_byte alpha[256];
        const int entries = 1 << p.bitDepth;
        // tRNS may stop early, since entries beyond it count as opaque. Alphas FF, 80, FF, FF give
        // 1, so two alpha bytes are written; an opaque palette leaves -1 and gets no tRNS.
        int lastTranslucent = -1;
        for (int i = 0; i < entries; ++i) {
            const uint32_t c = p.palette[i];
            colours[i] = {png_byte(c >> 16), png_byte(c >> 8), png_byte(c)};
            alpha[i] = png_byte(c >> 24);
            if (alpha[i] != 0xFF) lastTranslucent = i;
        }
        png_set_PLTE(png, info, colours, entries);
        if (lastTranslucent >= 0) png_set_tRNS(png, info, alpha, lastTranslucent + 1, nullptr);
    }
    // Fixed settings, so that the same pixels give the same file.
    png_set_compression_level(png, 6);
    png_set_filter(png, PNG_FILTER_TYPE_BASE,
                   p.colour == PngColour::Palette ? PNG_FILTER_NONE : PNG_ALL_FILTERS);
    png_write_info(png, info);
    for (int32_t y = 0; y < p.height; ++y) {
        p.row(p.context, y, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

#endif

}  // namespace

bool EndsInPng(const char* name) { return EndsInPngUnits(name); }
bool EndsInPng(const char16_t* name) { return EndsInPngUnits(name); }

#ifdef KX5_HAVE_PNG

PngWritten WritePng(FILE* file, const PngPicture& p) {
    if (!file || p.width <= 0 || p.height <= 0 || !p.row) return PngWritten::Failed;
    const uint64_t channels = p.colour == PngColour::Rgb ? 3 : p.colour == PngColour::Rgba ? 4 : 0;
    // Palette rows round up to whole bytes: 10 pixels at 1 bit give (10 + 7) / 8 = 2.
    const uint64_t rowBytes = channels ? uint64_t(p.width) * channels
                                       : (uint64_t(p.width) * uint64_t(p.bitDepth) + 7) / 8;
    bool outOfMemory = false;
    png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, PngStop,
                                                PngQuiet, &outOfMemory, PngHeapAllocate,
                                                PngHeapFree);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    auto* row = static_cast<uint8_t*>(info ? Allocate(size_t(rowBytes)) : nullptr);
    const bool made = row, written = made && Write(png, info, file, p, row);
    Free(row);
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (written) return PngWritten::Ok;
    // Any failure before Write counts as OutOfMemory; once Write has run, only a refused
    // allocation does.
    return outOfMemory || !made ? PngWritten::OutOfMemory : PngWritten::Failed;
}

#else

PngWritten WritePng(FILE*, const PngPicture&) { return PngWritten::Failed; }

#endif

}  // namespace kx5
