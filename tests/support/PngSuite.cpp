/*
 * Builds PNG files from specs with libpng, decodes files with libpng for comparison, and derives
 * damaged files from good ones. PngSuiteCases supplies specs, MakePng turns one into a file
 * through Write and PackRow, and LibpngPixels decodes a file through Read. Both directions use a
 * Memory as libpng's input or output. A libpng error jumps back into Write or Read, which then
 * returns false, so that the caller still destroys the libpng structures. DamagedCopies works on
 * the chunk layout itself, without libpng. The code is compiled only when KX5_HAVE_PNG is defined.
 */
#ifdef KX5_HAVE_PNG
#include "tests/support/PngSuite.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <random>

namespace kx5::test {

namespace {

// The buffer libpng gets as its I/O pointer. Writing appends to bytes and leaves at alone; reading
// moves at forward and keeps it no larger than the size of bytes.
struct Memory {
    std::string bytes;
    size_t at = 0;
};

void Append(png_structp png, png_bytep data, size_t n) {
    static_cast<Memory*>(png_get_io_ptr(png))->bytes.append(reinterpret_cast<char*>(data), n);
}
void NoFlush(png_structp) {}
void ReadMemory(png_structp png, png_bytep out, size_t n) {
    auto* m = static_cast<Memory*>(png_get_io_ptr(png));
    // Because at never exceeds the size, the subtraction cannot wrap. png_error does not return,
    // so a truncated file never reaches the copy below.
    if (n > m->bytes.size() - m->at) png_error(png, "end of file");
    memcpy(out, m->bytes.data() + m->at, n);
    m->at += n;
}
// A warning is dropped and libpng carries on; only errors make a file fail.
void Silent(png_structp, png_const_charp) {}
// libpng requires that an error handler does not return. This one jumps to the setjmp that Write
// or Read has set on the same png structure.
void Jump(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Packs one row of samples into PNG bytes (big-endian 16-bit samples, small ones from the
// high bit down).
std::vector<uint8_t> PackRow(const PngSpec& s, int y) {
    // Counts samples, not pixels: an RGB row 13 wide has 39.
    const int n = Channels(s.colourType) * s.width;
    const uint16_t* in = s.samples.data() + size_t(y) * n;
    // Rounds up to whole bytes, so 13 one-bit samples take (13 + 7) / 8 = 2. The bytes must start
    // at zero because small samples are ORed in, and unused bits at the end stay zero.
    std::vector<uint8_t> out((size_t(n) * s.bitDepth + 7) / 8, 0);
    for (int i = 0; i < n; ++i) {
        if (s.bitDepth == 16) {
            out[2 * i] = uint8_t(in[i] >> 8), out[2 * i + 1] = uint8_t(in[i]);
        } else if (s.bitDepth == 8) {
            out[i] = uint8_t(in[i]);
        } else {
            const int bit = i * s.bitDepth;
            // With 2-bit samples, sample 5 starts at bit 10, which is byte 1, and is shifted left
            // by 8 - 2 - 2 = 4. A sample must be below 2^bitDepth, or it would spill into its
            // neighbour's bits.
            out[bit / 8] |= uint8_t(in[i] << (8 - s.bitDepth - bit % 8));
        }
    }
    return out;
}

bool Write(png_structp png, png_infop info, const PngSpec& s) {
    // Set before the first libpng call on the spec, so that a rejected header also ends here with
    // false.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), s.bitDepth, s.colourType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (s.colourType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> colours;
        std::vector<png_byte> alpha;
        bool translucent = false;
        for (uint32_t c : s.palette) {
            colours.push_back({png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
            alpha.push_back(png_byte(c >> 24));
            translucent |= (c >> 24) != 0xFF;
        }
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
        if (translucent) png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
    } else if (s.key) {
        png_color_16 key = {};
        // libpng uses gray for grey images and the other three for truecolour ones, so filling
        // them all serves both.
        key.gray = s.keyGrey, key.red = s.keyRed, key.green = s.keyGreen, key.blue = s.keyBlue;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    // Writes the chunks that come before the image data, so the palette and tRNS have to be set by
    // now.
    png_write_info(png, info);
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < s.height; ++y) rows.push_back(PackRow(s, y));
    std::vector<png_bytep> pointers;
    // The pointers are taken only after every row is in place. png_write_image needs the whole
    // image at once, since Adam7 goes over the rows in several passes.
    for (auto& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    return true;
}

bool Read(png_structp png, png_infop info, int* width, int* height, std::vector<uint32_t>* argb) {
    if (setjmp(png_jmpbuf(png))) return false;
    // Palette, grey and low-depth images all come out as 8-bit RGB, or as RGBA when the file has
    // alpha or tRNS. The pixel loop can therefore rely on three or four channels.
    png_read_png(png, info,
                 PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_SCALE_16 | PNG_TRANSFORM_GRAY_TO_RGB,
                 nullptr);
    *width = int(png_get_image_width(png, info));
    *height = int(png_get_image_height(png, info));
    const int channels = png_get_channels(png, info);
    png_bytepp rows = png_get_rows(png, info);
    argb->clear();
    for (int y = 0; y < *height; ++y) {
        for (int x = 0; x < *width; ++x) {
            const png_byte* p = rows[y] + x * channels;
            const uint32_t a = channels == 4 ? p[3] : 0xFF;
            argb->push_back(a << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    }
    return true;
}

uint32_t Big32(const std::string& s, size_t at) {
    // Each char goes through uint8_t first; where char is signed, a byte such as 0x9D would
    // otherwise extend its sign over the higher bytes.
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
           uint32_t(uint8_t(s[at + 2])) << 8 | uint8_t(s[at + 3]);
}
void PutBig32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (24 - 8 * i));
}

}  // namespace

int Channels(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    }
    // Grey and palette images have one sample per pixel.
    return 1;
}

// Eleven depths without alpha give four variants each and four depths with alpha give two, 52
// cases in all.
std::vector<PngSpec> PngSuiteCases() {
    struct Kind {
        int type;
        std::vector<int> depths;
    };
    const Kind kinds[] = {{PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}},
                          {PNG_COLOR_TYPE_RGB, {8, 16}},
                          {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},
                          {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
                          {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}}};
    // The raw generator output is used, without a distribution, so the same cases come out with
    // every standard library. One extra draw anywhere changes all the cases after it.
    std::mt19937 random(5);
    std::vector<PngSpec> cases;
    for (const Kind& k : kinds) {
        for (int depth : k.depths) {
            for (int variant = 0; variant < 4; ++variant) {
                // Bit 0 of the variant selects interlacing and bit 1 the key, so variants 2 and 3
                // are the keyed ones.
                const bool interlaced = variant & 1, keyed = variant & 2;
                const bool hasAlpha = k.type & PNG_COLOR_MASK_ALPHA;
                if (keyed && hasAlpha) continue;  // tRNS is for the types without alpha
                PngSpec s;
                s.colourType = k.type, s.bitDepth = depth, s.interlaced = interlaced;
                // Sizes go from 13 by 11 to 16 by 8. A row of 13 one-bit samples ends inside a
                // byte, while one of 16 fills its bytes exactly.
                s.width = 13 + variant, s.height = 11 - variant;
                s.name = "type" + std::to_string(k.type) + "-" + std::to_string(depth) + "bit" +
                         (interlaced ? "-interlaced" : "") + (keyed ? "-trns" : "");
                const uint32_t top = (1u << depth) - 1;
                if (k.type == PNG_COLOR_TYPE_PALETTE) {
                    // Keyed images get a full palette, the others a shorter one: at 4 bits 16
                    // entries against 16 / 2 + 1 = 9.
                    const uint32_t entries = keyed ? top + 1 : (top + 1) / 2 + 1;
                    for (uint32_t i = 0; i < entries && i < 256; ++i) {
                        uint32_t c = random() & 0xFFFFFF;
                        const uint32_t a = keyed ? (i % 3 == 0 ? 0 : i % 3 == 1 ? 0x80 : 0xFF) : 0xFF;
                        s.palette.push_back(a << 24 | c);
                    }
                }
                const int n = Channels(k.type) * s.width * s.height;
                for (int i = 0; i < n; ++i) {
                    uint32_t v = random() & top;
                    // Keeps indices inside a short palette: with 9 entries, 12 becomes 3.
                    if (k.type == PNG_COLOR_TYPE_PALETTE) v %= uint32_t(s.palette.size());
                    s.samples.push_back(uint16_t(v));
                }
                if (keyed && k.type != PNG_COLOR_TYPE_PALETTE) {
                    // The key is the colour of the first pixel, which comes back elsewhere too.
                    s.key = true;
                    const int c = Channels(k.type);
                    // Copies the first pixel over pixel 5, so that at least two pixels match the
                    // key. In RGB that overwrites samples 15 to 17.
                    for (int i = 0; i < c; ++i) s.samples[size_t(c) * 5 + i] = s.samples[i];
                    s.keyGrey = s.keyRed = s.samples[0];
                    if (c == 3) s.keyGreen = s.samples[1], s.keyBlue = s.samples[2];
                }
                cases.push_back(s);
            }
        }
    }
    return cases;
}

std::string MakePng(const PngSpec& spec) {
    Memory out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Jump, Silent);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (info) {
        png_set_write_fn(png, &out, Append, NoFlush);
        ok = Write(png, info, spec);
    }
    // Reached after success and failure alike. libpng accepts null structures here, so a failed
    // creation needs no path of its own.
    png_destroy_write_struct(&png, &info);
    return ok ? out.bytes : std::string();
}

bool LibpngPixels(const std::string& file, int* width, int* height, std::vector<uint32_t>* argb,
                  int* colourType, int* bitDepth) {
    Memory in;
    in.bytes = file;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Jump, Silent);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (info) {
        png_set_read_fn(png, &in, ReadMemory);
        ok = Read(png, info, width, height, argb);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    // The header as the file has it (png_read_png leaves the transformed values).
    if (ok && colourType) *colourType = uint8_t(file[25]);
    // The 8-byte signature, the chunk's length and type, and the width and height take 24 bytes,
    // which puts the depth at 24 and the colour type at 25. A file that libpng has decoded is long
    // enough for both.
    if (ok && bitDepth) *bitDepth = uint8_t(file[24]);
    return ok;
}

uint32_t ChunkCrc(const std::string& typeAndData) {
    // The inner call returns zlib's starting value. The chunk's length field is not part of the
    // CRC.
    return uint32_t(crc32(crc32(0, nullptr, 0),
                          reinterpret_cast<const Bytef*>(typeAndData.data()),
                          uInt(typeAndData.size())));
}

// Expects a well-formed file, since the chunk lengths found in it decide where to cut and change
// bytes.
std::vector<std::string> DamagedCopies(const std::string& file) {
    std::vector<std::string> out;
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = Big32(file, at);
        const std::string type = file.substr(at + 4, 4);
        // Length, type and CRC add 12 bytes to the data. For an IHDR at 8 with 13 data bytes the
        // end is 33, and the cuts fall at 8, 14, 22 and 31.
        const size_t end = at + 12 + length;
        // Cut at the chunk's start, after its type, inside its data and inside its CRC.
        for (size_t cut : {at, at + 6, at + 8 + length / 2, end - 2}) out.push_back(file.substr(0, cut));
        const bool critical = type == "IHDR" || type == "PLTE" || type == "IDAT";
        if (critical && length > 0) {
            // Changes the first, middle and last data byte, each in its own copy; in an IHDR these
            // are bytes 0, 6 and 12.
            for (size_t k : {size_t(0), size_t(length / 2), size_t(length - 1)}) {
                std::string bad = file;
                bad[at + 8 + k] = char(bad[at + 8 + k] ^ 0x5A);  // the CRC now fails
                out.push_back(bad);
                if (type == "IDAT") {
                    // The same change with a right CRC: the compressed data is damaged.
                    PutBig32(bad, at + 8 + length, ChunkCrc(bad.substr(at + 4, 4 + length)));
                    out.push_back(bad);
                }
            }
        }
        at = end;
    }
    return out;
}

}  // namespace kx5::test
#endif
