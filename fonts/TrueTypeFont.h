// TrueTypeFont: an sfnt font with TrueType (quadratic) outlines.
//
// Load reads the table directory and the tables in a fixed order; a font read from a file
// leaves cmap, loca and glyf to CompleteDeferredLoad, so that listing the installed fonts reads
// only the small tables. Every field stays 0 until its table is read, and a table the font
// lacks leaves its fields 0.
#pragma once

#include <atomic>

#include "fonts/ByteReader.h"
#include "fonts/Font.h"
#include "fonts/FontFamily.h"
#include "fonts/GlyphRecord.h"

namespace kx5 {

class CmapSubtable;
struct RunMemo;

struct TableDirectoryEntry {
    uint32_t tag, checkSum, offset, length;
};

struct HorizontalMetric {
    uint16_t advanceWidth;
    int16_t leftSideBearing;
};

struct KerningPair {
    uint16_t left, right;
    int16_t value;
};

inline uint32_t KerningKey(const KerningPair& pair) { return uint32_t(pair.left) << 16 | pair.right; }

constexpr uint32_t SfntTag(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 |
           uint8_t(d);
}

class TrueTypeFont : public Font {
public:
    TrueTypeFont() { isTrueType = true; }
    ~TrueTypeFont() override;

    bool Load(const uint8_t* data, size_t size) override;
    int32_t RenderGlyph(uint32_t glyph, Matrix& matrix, bool align, Brush* brush,
                        Graphics* graphics) override;
    uint32_t GetGlyphOutline(uint32_t code, uint32_t format, GLYPHMETRICS* metrics,
                             uint32_t bufferSize, void* buffer) override;
    // A text run (DrawGlyphRun); returns 1.
    int32_t DrawGlyphs(const char16_t* string, int32_t length, const FixedRect* box,
                       const int32_t* advances, Brush* brush, Graphics* graphics,
                       const Matrix* matrix) override;

    // The tables a file font defers (cmap, loca, glyf), read from the whole font data; on
    // failure whatever they had read is dropped again.
    bool LoadDeferredTables(ByteReader font);

    // The directory entry of a table, or null.
    const TableDirectoryEntry* FindTable(uint32_t tag) const;
    // The glyph of a character code, or -1.
    int32_t CharToGlyph(uint32_t code) const;
    uint16_t GetAdvanceWidth(uint32_t glyph) const;
    // The GGO_METRICS answer of a glyph index: black box, origin and advance in font units.
    void GlyphMetrics(uint32_t glyph, GLYPHMETRICS* metrics) const;
    int16_t GetKerning(int32_t left, int32_t right) const;
    // GetKerning's binary search over the pairs [low, high) only.
    int16_t KerningIn(uint32_t low, uint32_t high, int32_t left, int32_t right) const;
    // The pairs a search for the left glyph needs: those of that left glyph when the pairs
    // ascend strictly (the answer is then the same from any range that holds the pair), else
    // all of them, as GetKerning searches.
    void KerningRange(int32_t left, uint32_t* low, uint32_t* high) const;
    // The glyph's record, or null when the index is out of range or glyphs are not loaded.
    const GlyphRecord* Glyph(uint32_t glyph) const;

    TableDirectoryEntry* directory = nullptr;
    uint32_t* glyphOffsets = nullptr;  // numGlyphs + 1
    GlyphRecord* glyphs = nullptr;     // numGlyphs
    CmapSubtable** cmapSubtables = nullptr;
    HorizontalMetric* horizontalMetrics = nullptr;
    KerningPair* kerningPairs = nullptr;
    uint16_t numberOfHMetrics = 0;
    uint16_t indexToLocFormat = 0;
    uint16_t numTables = 0;
    uint16_t numGlyphs = 0;
    uint16_t nPairs = 0;
    bool kerningAscending = false;  // pair keys (left, right) strictly ascending
    uint32_t numCmapSubtables = 0;
    bool isFixedPitch = false;
    bool isSymbol = false;
    uint16_t lineSpacing = 0;
    uint16_t lineGap = 0;
    uint16_t winAscent = 0;
    uint16_t winDescent = 0;
    uint8_t styleNameFit = kStyleNameOther;  // of the subfamily name (FontFamily.h)
    // Owned: text runs' plans and masks, kept between runs. Made once by the first run that
    // wants it; fonts are shared between threads, so a run takes it only while no other does.
    std::atomic<RunMemo*> runMemo{nullptr};

private:
    // The table's bytes, an empty reader (not failed) for a table the font lacks, or a failed
    // reader for one whose record points outside the data.
    ByteReader Table(ByteReader font, uint32_t tag, bool* present) const;
    void FreeDeferredTables();
};

}  // namespace kx5
