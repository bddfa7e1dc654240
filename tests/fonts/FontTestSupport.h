// Helpers for the font tests: font files (the small ones made for a case by
// tests/data/fonts/make_fonts.py, and the system's through the build tree's device root),
// fonts loaded from bytes, and the library started for a test.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fonts/FontFile.h"
#include "fonts/TrueTypeFont.h"
#include "foundation/Memory.h"
#include "kx5gdip.h"

namespace kx5::test {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A font of tests/data/fonts.
inline std::string CaseFontPath(const std::string& name) {
    return std::string(KX5_TEST_DATA) + "/fonts/" + name;
}

// A system font by file name: through the device root the tests run with ($KX5_ROOT/Windows
// links every installed .ttf), else under /usr/share/fonts/truetype. Empty when missing.
inline std::string SystemFontPath(const std::string& name) {
    std::vector<std::string> candidates;
    if (const char* root = getenv("KX5_ROOT"))
        candidates.push_back(std::string(root) + "/Windows/" + name);
    for (const char* dir : {"dejavu", "liberation2", "freefont"})
        candidates.push_back(std::string("/usr/share/fonts/truetype/") + dir + "/" + name);
    for (const std::string& path : candidates)
        if (std::ifstream(path).good()) return path;
    return std::string();
}

struct FontDeleter {
    void operator()(Font* font) const { Delete(font); }
};
using FontPtr = std::unique_ptr<Font, FontDeleter>;

inline FontPtr FontFromBytes(const Bytes& bytes) {
    return FontPtr(CreateFontFromData(nullptr, bytes.data(), bytes.size()));
}

inline TrueTypeFont* AsTrueType(const FontPtr& font) {
    return font && font->isTrueType ? static_cast<TrueTypeFont*>(font.get()) : nullptr;
}

inline std::u16string Wide(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

inline std::u16string WidePath(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// The library started for the scope of a test and stopped after it.
class StartedLibrary {
  public:
    StartedLibrary() { status = KXGdiplusStartup(nullptr, nullptr, nullptr); }
    ~StartedLibrary() {
        if (status == Ok) KXGdiplusShutdown(0);
    }
    GpStatus status;
};

}  // namespace kx5::test

#define KX5_REQUIRE_FONT(path)                                            \
    do {                                                                  \
        if ((path).empty()) GTEST_SKIP() << "font package not installed"; \
    } while (0)
