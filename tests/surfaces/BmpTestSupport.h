// BMP files built byte by byte for the loader's tests, and ImageMagick as an oracle.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace kx5::test {

inline void Put16(std::string& s, size_t at, uint32_t v) {
    s[at] = char(v), s[at + 1] = char(v >> 8);
}
inline void Put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
}

// A BMP file: 14-byte file header, headerBytes of info header (40 or more), table (4 bytes an
// entry, or the masks), then rows as given, each padded to the stride.
struct BmpSpec {
    int32_t width = 1, height = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t clrUsed = 0;
    uint32_t headerBytes = 40;
    std::vector<uint32_t> table;  // entries as 0xAARRGGBB words, or the masks
    std::vector<std::string> rows;  // file order, unpadded
};

inline uint32_t StrideOf(int32_t width, int bits) { return (uint32_t(width) * bits + 31) / 32 * 4; }

inline std::string MakeBmp(const BmpSpec& b) {
    const uint32_t tableBytes = uint32_t(b.table.size()) * 4;
    const uint32_t offBits = 14 + b.headerBytes + tableBytes;
    const uint32_t stride = StrideOf(b.width, b.bits);
    std::string s(offBits + stride * b.rows.size(), '\0');
    s[0] = 'B', s[1] = 'M';
    Put32(s, 2, uint32_t(s.size()));
    Put32(s, 10, offBits);
    Put32(s, 14, b.headerBytes);
    Put32(s, 18, uint32_t(b.width));
    Put32(s, 22, uint32_t(b.height));
    Put16(s, 26, 1);
    Put16(s, 28, b.bits);
    Put32(s, 30, b.compression);
    Put32(s, 46, b.clrUsed);
    for (size_t i = 0; i < b.table.size(); ++i) Put32(s, 14 + b.headerBytes + 4 * i, b.table[i]);
    for (size_t r = 0; r < b.rows.size(); ++r) {
        memcpy(&s[offBits + r * stride], b.rows[r].data(), b.rows[r].size());
    }
    return s;
}

// Runs a shell command and returns its standard output; ok false when it failed.
inline std::string Run(const std::string& command, bool* ok) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        *ok = false;
        return out;
    }
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    *ok = pclose(p) == 0;
    return out;
}

// Whether the real ImageMagick convert is on the path.
inline bool HaveImageMagick() {
    bool ok = false;
    const std::string v = Run("convert -version 2>/dev/null", &ok);
    return ok && v.find("ImageMagick") != std::string::npos;
}

// ImageMagick's decoding of an image file as 0xAARRGGBB words, top row first.
inline std::vector<uint32_t> MagickPixels(const std::string& path, int* width, int* height) {
    bool ok = false;
    const std::string size = Run("identify -format '%w %h' '" + path + "' 2>/dev/null", &ok);
    std::vector<uint32_t> pixels;
    if (!ok || sscanf(size.c_str(), "%d %d", width, height) != 2) return pixels;
    const std::string raw = Run("convert '" + path + "' -depth 8 rgba:- 2>/dev/null", &ok);
    if (!ok || raw.size() != size_t(*width) * size_t(*height) * 4) return pixels;
    for (size_t i = 0; i < raw.size(); i += 4) {
        const auto* p = reinterpret_cast<const uint8_t*>(raw.data() + i);
        pixels.push_back(uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
    return pixels;
}

}  // namespace kx5::test
