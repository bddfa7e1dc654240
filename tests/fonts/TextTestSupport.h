// Helpers for the text tests: white canvases with a graphics context, fonts from bytes as
// font handles at a size in pixels per em, solid brushes, and what a draw changed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/Handles.h"
#include "fonts/FontTestSupport.h"
#include "fonts/GlyphCache.h"
#include "foundation/platform/PlatformTestSupport.h"
#include "graphics/Lifecycle.h"

namespace kx5::test {

constexpr Fixed Px(int64_t v) { return Fixed(uint64_t(v) << 32); }
constexpr COLORREF kPaper = RGB(255, 255, 255);

struct InkBox {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty while right < left
    bool Empty() const { return right < left; }
};

// A white 24-bit top-down DIB section with a graphics context on it.
struct TextCanvas {
    Section section;
    GpGraphics* g = nullptr;
    TextCanvas(int width, int height) : section(24, width, -height) {
        section.Fill(kPaper);
        EXPECT_EQ(KXGdipCreateFromHDC(section.dc, nullptr, &g), Ok);
    }
    ~TextCanvas() { KXGdipDeleteGraphics(g); }
    TextCanvas(const TextCanvas&) = delete;
    TextCanvas& operator=(const TextCanvas&) = delete;

    COLORREF At(int x, int y) const { return KXGetPixel(section.dc, x, y); }
    PixelSet Inked() const { return PixelsNot(section.dc, section.width, section.height, kPaper); }
    // Every pixel, row by row.
    std::vector<COLORREF> Pixels() const {
        std::vector<COLORREF> all;
        for (int y = 0; y < section.height; ++y)
            for (int x = 0; x < section.width; ++x) all.push_back(At(x, y));
        return all;
    }
    InkBox Box() const {
        InkBox box{section.width, section.height, -1, -1};
        for (const auto& p : Inked()) {
            box.left = std::min(box.left, p.first), box.right = std::max(box.right, p.first);
            box.top = std::min(box.top, p.second), box.bottom = std::max(box.bottom, p.second);
        }
        return box;
    }
};

inline PixelSet Shifted(const PixelSet& set, int dx, int dy) {
    PixelSet out;
    for (const auto& p : set) out.insert({p.first + dx, p.second + dy});
    return out;
}

// A solid brush, deleted with the object.
struct Ink {
    GpSolidFill* solid = nullptr;
    explicit Ink(ARGB colour = 0xFF000000) { EXPECT_EQ(KXGdipCreateSolidFill(colour, &solid), Ok); }
    ~Ink() { KXGdipDeleteBrush(reinterpret_cast<GpBrush*>(solid)); }
    GpBrush* brush() const { return reinterpret_cast<GpBrush*>(solid); }
};

// A font read from bytes (kept alive by the object) at pixelsPerEm, given in points at 96
// pixels per inch.
struct TextFont {
    Bytes bytes;
    FontPtr font;
    TextFont(const std::string& path, int pixelsPerEm) : bytes(ReadBytes(path)) {
        if (bytes.empty()) return;
        font = FontFromBytes(bytes);
        if (!font) return;
        font->unit = UnitPoint;
        font->size = Px(pixelsPerEm) * 3 / 4;
    }
    explicit operator bool() const { return font != nullptr; }
    TrueTypeFont& tt() const { return *AsTrueType(font); }
    GpFont* handle() const { return ToHandle(font.get()); }
};

// The library's glyph cache, which tests look into.
inline GlyphCache& Cache() { return *TheGlyphCache(); }

// Draws a string through KXGdipDrawString.
inline GpStatus Draw(GpGraphics* g, const TextFont& font, const std::u16string& text,
                     Fixed x, Fixed y, Fixed w = 0, Fixed h = 0, GpBrush* brush = nullptr,
                     INT length = -1) {
    Ink black;
    const FixedRect box{x, y, w, h};
    return KXGdipDrawString(g, text.c_str(), length, font.handle(), &box, nullptr,
                            brush ? brush : black.brush());
}

}  // namespace kx5::test
