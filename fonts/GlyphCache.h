// GlyphCache: coverage masks of glyphs kept between draws, found by (use, cache name, code,
// size key, linear part of the matrix).
//
// A two-level table gives the chain of a 16-bit code in two array steps: 256 buckets by the
// code's high byte, each null or an array of 256 chain heads by its low byte. A chain holds
// the entries of one code in insertion order. A list of eviction records, one per entry in
// insertion order, tells which entry to drop when the cache is full: eviction is first in,
// first out, and a hit does not refresh an entry.
//
// The use keeps the two kinds of key apart: glyph placement keys glyph indexes under the bare
// family name, text runs key character codes under the name with a style digit, and a family
// whose name ends in a digit could otherwise make the two equal.
#pragma once

#include "geometry/Matrix.h"

namespace kx5 {

class MaskBitmap;

enum class GlyphUse : uint8_t { Placement, TextRun };

struct GlyphCacheEntry {
    Fixed sizeKey;
    MaskBitmap* mask;  // owned
    Matrix* matrix;    // copy in the entry's own block, translation ignored
    char16_t* name;    // copy in the entry's own block
    IntRect rect;      // the caller's: font-unit bounds, or a pixel offset
    GlyphCacheEntry* next;
    GlyphUse use;
};

struct EvictionRecord {
    uint32_t code;
    char16_t* name;  // copy in the record's own block
    EvictionRecord* next;
    GlyphUse use;
};

class GlyphCache {
  public:
    explicit GlyphCache(uint32_t capacity) : capacity_(capacity) {}
    ~GlyphCache() { Clear(); }
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // The first entry of the code's chain with that use, the exact name, both halves of the
    // size key and the matrix's m11, m12, m21, m22 bit for bit. The mask stays the cache's.
    bool Lookup(GlyphUse use, const char16_t* name, uint32_t code, Fixed sizeKey,
                const Matrix& matrix, MaskBitmap** mask, IntRect* rect) const;
    // Takes the mask and copies the name and the matrix; evicts the oldest entry first when
    // full. Callers insert only after a failed Lookup. False when out of memory: the mask is
    // then still the caller's and nothing changed but a possible eviction.
    bool Insert(GlyphUse use, const char16_t* name, uint32_t code, Fixed sizeKey,
                const Matrix& matrix, MaskBitmap* mask, const IntRect& rect);
    // Destroys every entry, bucket array and record.
    void Clear();

    // Raised whenever any cache destroys a mask, so that a mask found earlier may be used
    // again without a lookup while the number is unchanged. Never 0.
    static uint64_t MaskGeneration();

    uint32_t Count() const { return count_; }
    uint32_t Capacity() const { return capacity_; }
    // Bytes held by masks, entries and records: what the cache keeps alive.
    size_t Bytes() const { return bytes_; }

  private:
    GlyphCacheEntry** Chain(uint32_t code) const;
    void EvictOldest();
    void DestroyEntry(GlyphCacheEntry* entry);

    GlyphCacheEntry** buckets_[256] = {};
    EvictionRecord* oldest_ = nullptr;
    EvictionRecord* newest_ = nullptr;
    uint32_t count_ = 0;
    uint32_t capacity_;
    size_t bytes_ = 0;
};

}  // namespace kx5
