// TrueTypeFont: loading, lookups and metrics.
//
// The data are not trusted. The directory must fit the data, and every table that is read
// must lie inside it: a record pointing past the end rejects the font (records of tables that
// are never read are not looked at). What each table reader checks is written beside it.
#include "fonts/TrueTypeFont.h"

#include "foundation/Memory.h"
#include "fonts/CmapSubtable.h"
#include "fonts/GlyphRun.h"
#include "fonts/NativeOutlineWriter.h"
#include "fonts/OutlineBuilder.h"
#include "fonts/PathOutline.h"
#include "fonts/SfntTables.h"
#include "fonts/TextRun.h"
#include "geometry/Matrix.h"
#include "geometry/Path.h"

namespace kx5 {

namespace {

// Turns sfnt data into lookup arrays and answers glyph, metric, kerning and outline queries from
// them. Load copies the table directory and runs one reader per table in a fixed order; for a font
// with a file path it skips cmap, loca and glyf, which LoadDeferredTables reads later or drops
// together on failure. Until then character lookups find no subtable and Glyph returns null.
// RenderGlyph and GetGlyphOutline both feed BuildGlyphOutline, one into a path and the other into
// a native buffer, while DrawGlyphs passes text to DrawGlyphRun.
constexpr uint32_t kDirectoryStart = 12;
constexpr uint32_t kDirectoryEntryBytes = 16;

using TableReader = bool (*)(TrueTypeFont&, ByteReader);

}  // namespace

TrueTypeFont::~TrueTypeFont() {
    Free(kerningPairs);
    Free(horizontalMetrics);
    // Must come before DeleteRunMemo, because it still passes the memo to ForgetRunMemo.
    FreeDeferredTables();
    Free(directory);
    DeleteRunMemo(runMemo.load());
}

void TrueTypeFont::FreeDeferredTables() {
    ForgetRunMemo(runMemo.load());
    Free(glyphOffsets);
    glyphOffsets = nullptr;
    for (uint32_t i = 0; i < numCmapSubtables; ++i) Delete(cmapSubtables[i]);
    Free(cmapSubtables);
    cmapSubtables = nullptr;
    numCmapSubtables = 0;
    // numGlyphs can be set while glyphs is null, as when glyf is still deferred, so the loop needs
    // this check.
    if (glyphs)
        for (uint32_t i = 0; i < numGlyphs; ++i) FreeGlyphRecord(glyphs[i]);
    Free(glyphs);
    glyphs = nullptr;
}

ByteReader TrueTypeFont::Table(ByteReader font, uint32_t tag, bool* present) const {
    const TableDirectoryEntry* entry = FindTable(tag);
    *present = entry != nullptr;
    if (!entry) return ByteReader(nullptr, 0);
    return font.Range(entry->offset, entry->length);
}

bool TrueTypeFont::Load(const uint8_t* data, size_t size) {
    ByteReader font(data, size);
    numTables = font.U16(4);
    if (font.Failed() || !font.Has(kDirectoryStart, uint64_t(numTables) * kDirectoryEntryBytes))
        return false;
    directory = AllocateArray<TableDirectoryEntry>(numTables + 1u);
    if (!directory) return false;
    for (uint32_t i = 0; i < numTables; ++i) {
        const uint32_t at = kDirectoryStart + kDirectoryEntryBytes * i;
        directory[i] = {font.U32(at), font.U32(at + 4), font.U32(at + 8), font.U32(at + 12)};
    }
    // filePath has to be set before Load is called, or the three deferrable tables are read at
    // once.
    const bool deferred = filePath != nullptr;
    // The order matters: loca depends on the glyph count from maxp and the offset format from
    // head, and hmtx on the metric count from hhea.
    const struct {
        uint32_t tag;
        TableReader read;
        bool deferrable;
    } tables[] = {
        {SfntTag('n', 'a', 'm', 'e'), ReadNameTable, false},
        {SfntTag('c', 'm', 'a', 'p'), ReadCmapTable, true},
        {SfntTag('m', 'a', 'x', 'p'), ReadMaxpTable, false},
        {SfntTag('h', 'e', 'a', 'd'), ReadHeadTable, false},
        {SfntTag('l', 'o', 'c', 'a'), ReadLocaTable, true},
        {SfntTag('O', 'S', '/', '2'), ReadOs2Table, false},
        {SfntTag('g', 'l', 'y', 'f'), ReadGlyfTable, true},
        {SfntTag('h', 'h', 'e', 'a'), ReadHheaTable, false},
        {SfntTag('h', 'm', 't', 'x'), ReadHmtxTable, false},
        {SfntTag('k', 'e', 'r', 'n'), ReadKernTable, false},
        {SfntTag('p', 'o', 's', 't'), ReadPostTable, false},
    };
    for (const auto& t : tables) {
        if (deferred && t.deferrable) continue;
        bool present;
        ByteReader bytes = Table(font, t.tag, &present);
        // An absent table is skipped, not an error. After a failure, the arrays already read stay
        // until the destructor frees them.
        if (present && (bytes.Failed() || !t.read(*this, bytes))) return false;
    }
    return true;
}

bool TrueTypeFont::LoadDeferredTables(ByteReader font) {
    const struct {
        uint32_t tag;
        TableReader read;
    } tables[] = {
        {SfntTag('c', 'm', 'a', 'p'), ReadCmapTable},
        {SfntTag('l', 'o', 'c', 'a'), ReadLocaTable},
        {SfntTag('g', 'l', 'y', 'f'), ReadGlyfTable},
    };
    for (const auto& t : tables) {
        bool present;
        ByteReader bytes = Table(font, t.tag, &present);
        if (present && (bytes.Failed() || !t.read(*this, bytes))) {
            FreeDeferredTables();
            // Without this, CharToGlyph would go on adding 0xF000 for a cmap that has been
            // dropped.
            isSymbol = false;
            return false;
        }
    }
    return true;
}

const TableDirectoryEntry* TrueTypeFont::FindTable(uint32_t tag) const {
    // The binary search needs the directory in ascending tag order. The count is tested first
    // because there is no first or last entry to compare when it is 0.
    if (numTables == 0 || tag < directory[0].tag || tag > directory[numTables - 1].tag)
        return nullptr;
    uint32_t low = 0, high = numTables;
    while (low < high) {
        const uint32_t mid = low + (high - low) / 2;
        if (directory[mid].tag == tag) return &directory[mid];
        if (directory[mid].tag < tag)
            low = mid + 1;
        else
            high = mid;
    }
    return nullptr;
}

int32_t TrueTypeFont::CharToGlyph(uint32_t code) const {
    // Symbol fonts keep their characters from 0xF000 up, so 0x41 is looked up as 0xF041.
    if (isSymbol) code |= 0xF000;
    int32_t result = -1;
    for (uint32_t i = 0; i < numCmapSubtables; ++i) {
        const CmapSubtable* table = cmapSubtables[i];
        if (table && table->format == 4 && (result = table->Map(code)) > 0) return result;
    }
    // No format 4 subtable had a glyph, so all are tried in order. With no hit, the result is what
    // the last one tried returned, 0 or below, or -1 when there is none to try.
    for (uint32_t i = 0; i < numCmapSubtables; ++i) {
        const CmapSubtable* table = cmapSubtables[i];
        if (table && (result = table->Map(code)) > 0) return result;
    }
    return result;
}

uint16_t TrueTypeFont::GetAdvanceWidth(uint32_t glyph) const {
    if (!horizontalMetrics || numberOfHMetrics == 0) return 0;
    // Glyphs past the metrics share the last advance: with 3 metrics, glyph 7 uses entry 2. A
    // fixed-pitch font uses that entry for every glyph.
    if (isFixedPitch || glyph >= numberOfHMetrics)
        return horizontalMetrics[numberOfHMetrics - 1].advanceWidth;
    return horizontalMetrics[glyph].advanceWidth;
}

int16_t TrueTypeFont::GetKerning(int32_t left, int32_t right) const {
    return KerningIn(0, nPairs, left, right);
}

int16_t TrueTypeFont::KerningIn(uint32_t low, uint32_t high, int32_t left, int32_t right) const {
    // -1 is CharToGlyph's answer for no glyph; masked to 16 bits it would pass for glyph 0xFFFF.
    if (!kerningPairs || nPairs == 0 || left == -1 || right == -1) return 0;
    const uint32_t key = uint32_t(left & 0xFFFF) << 16 | uint32_t(right & 0xFFFF);
    while (low < high) {
        const uint32_t mid = low + (high - low) / 2;
        const uint32_t pairKey = KerningKey(kerningPairs[mid]);
        if (pairKey == key) return kerningPairs[mid].value;
        if (pairKey < key)
            low = mid + 1;
        else
            high = mid;
    }
    return 0;
}

void TrueTypeFont::KerningRange(int32_t left, uint32_t* low, uint32_t* high) const {
    *low = 0;
    *high = kerningPairs ? nPairs : 0;
    // Pairs out of order keep the full range, so KerningIn makes the same probes as GetKerning and
    // gives the same answer.
    if (!kerningAscending || left == -1) return;
    // The first pair at or above (left, 0) and the first above (left, 0xFFFF).
    auto firstFrom = [&](uint32_t key) {
        uint32_t a = 0, b = *high;
        while (a < b) {
            const uint32_t mid = a + (b - a) / 2;
            if (KerningKey(kerningPairs[mid]) < key)
                a = mid + 1;
            else
                b = mid;
        }
        return a;
    };
    // Left 3 takes the keys from 0x00030000 up to, not including, 0x00040000. For left 0xFFFF the
    // upper key would wrap to 0, so the range runs to the last pair. *low is set first, while
    // *high still holds the pair count that firstFrom reads.
    const uint32_t base = uint32_t(left & 0xFFFF) << 16;
    *low = firstFrom(base);
    *high = base == 0xFFFF0000u ? *high : firstFrom(base + 0x10000);
}

const GlyphRecord* TrueTypeFont::Glyph(uint32_t glyph) const {
    return glyphs && glyph < numGlyphs ? &glyphs[glyph] : nullptr;
}

int32_t TrueTypeFont::RenderGlyph(uint32_t glyph, Matrix& matrix, bool align, Brush*,
                                  Graphics*) {
    if (!outlineTarget) return 1;
    const Fixed dx = matrix.dx, dy = matrix.dy;
    // Moves the glyph so that its (xMin, yMax) corner lands on the given translation. With scale
    // 2, corner (3, 10) and translation (100, 50), the corner maps to (6, 20) and the translation
    // becomes (94, 30).
    if (align) {
        const GlyphRecord* g = Glyph(glyph);
        FixedPoint corner = {FixedFromInt(g ? g->xMin : 0), FixedFromInt(g ? g->yMax : 0)};
        matrix.SetTranslation(0, 0);
        matrix.TransformPoints(&corner, 1);
        matrix.SetTranslation(dx - corner.x, dy - corner.y);
    }
    // Room for a simple glyph's outline at once: a spline of n points makes 4 (n - 2) path
    // points, a contour at most 4 per point and its closing line. Without it the path grows
    // as pieces come.
    const GlyphRecord* record = Glyph(glyph);
    if (record && record->numberOfContours > 0 && outlineTarget->IsValid()) {
        Path& path = *outlineTarget;
        CapacityPlan pointPlan(path.points.Capacity()), figurePlan(path.figures.Capacity());
        pointPlan.Request(uint64_t(path.points.Count()) + 4 * uint64_t(record->numPoints) +
                          4 * uint64_t(record->numberOfContours));
        figurePlan.Request(uint64_t(path.figures.Count()) + uint64_t(record->numberOfContours));
        path.Grow(pointPlan, figurePlan);
    }
    PathOutline sink(*outlineTarget);
    BuildGlyphOutline(*this, glyph, matrix, sink);
    // The matrix is the caller's, so the translation changed for alignment is put back.
    matrix.SetTranslation(dx, dy);
    return 1;
}

void TrueTypeFont::GlyphMetrics(uint32_t glyph, GLYPHMETRICS* metrics) const {
    static const GlyphRecord kEmpty = {};
    const GlyphRecord* g = Glyph(glyph);
    if (!g) g = &kEmpty;
    const uint32_t width = uint32_t(int32_t(g->xMax) - g->xMin);
    const uint32_t height = uint32_t(int32_t(g->yMax) - g->yMin);
    // A glyph without extent, or one with no record, reports a 1 by 1 black box.
    metrics->gmBlackBoxX = width ? width : 1;
    metrics->gmBlackBoxY = height ? height : 1;
    metrics->gmptGlyphOrigin = {g->xMin, g->yMax};
    metrics->gmCellIncX = short(GetAdvanceWidth(glyph));
    metrics->gmCellIncY = 0;
}

// A buffer smaller than the outline gets as many whole structures as fit, and the result is
// GDI_ERROR.
uint32_t TrueTypeFont::GetGlyphOutline(uint32_t code, uint32_t format, GLYPHMETRICS* metrics,
                                       uint32_t bufferSize, void* buffer) {
    int32_t glyph = CharToGlyph(code);
    if (glyph == -1) glyph = 0;
    uint64_t count = 0;
    bool fits = true;
    if (format == GGO_NATIVE) {
        // Without a buffer or with size 0 the writer only counts, so a caller can ask for the size
        // first.
        const bool write = buffer && bufferSize;
        NativeOutlineWriter writer(write ? buffer : nullptr, write ? bufferSize : 0);
        Matrix identity;
        BuildGlyphOutline(*this, uint32_t(glyph), identity, writer);
        writer.Finish();
        count = writer.Bytes();
        fits = !write || writer.Fits();
    } else if (format != GGO_METRICS) {
        return 0;
    }
    if (!metrics) return GDI_ERROR;
    GlyphMetrics(uint32_t(glyph), metrics);
    // 0xFFFFFFFF is GDI_ERROR itself, so 0xFFFFFFFE is the largest count that can be returned. The
    // metrics are already filled when a short buffer fails here.
    if (!fits || count > 0xFFFFFFFEu) return GDI_ERROR;
    return uint32_t(count);
}

int32_t TrueTypeFont::DrawGlyphs(const char16_t* string, int32_t length, const FixedRect* box,
                                 const int32_t* advances, Brush* brush, Graphics* graphics,
                                 const Matrix* matrix) {
    // Without a box or a matrix nothing is drawn, yet the result is still 1.
    if (box && matrix)
        DrawGlyphRun(*this, string, length, *box, advances, brush, graphics, *matrix);
    return 1;
}

}  // namespace kx5
