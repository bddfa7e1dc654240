// GlyphCache: the two-level table, its chains and the first-in, first-out eviction.
#include "fonts/GlyphCache.h"

#include <atomic>

#include <cstring>
#include <new>

#include "fonts/Font.h"
#include "foundation/Memory.h"
#include "foundation/platform/WideString.h"
#include "surfaces/MaskBitmap.h"

namespace kx5 {

namespace {

std::atomic<uint64_t> gMaskGeneration{1};

bool SameName(const char16_t* a, const char16_t* b) {
    a = NameOrEmpty(a);
    b = NameOrEmpty(b);
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

bool SameLinearPart(const Matrix& a, const Matrix& b) {
    return a.m11 == b.m11 && a.m12 == b.m12 && a.m21 == b.m21 && a.m22 == b.m22;
}

size_t NameBytes(const char16_t* name) {
    return (platform::WideLength(NameOrEmpty(name)) + 1) * sizeof(char16_t);
}

// The name (or the empty name) copied with its terminator to `to`, which holds bytes.
char16_t* CopyName(void* to, const char16_t* name, size_t bytes) {
    return static_cast<char16_t*>(memcpy(to, NameOrEmpty(name), bytes));
}

size_t MaskBytes(const MaskBitmap* mask) { return sizeof(MaskBitmap) + size_t(mask->capacity); }

}  // namespace

GlyphCacheEntry** GlyphCache::Chain(uint32_t code) const {
    GlyphCacheEntry** heads = buckets_[(code >> 8) & 255];
    return heads ? &heads[code & 255] : nullptr;
}

bool GlyphCache::Lookup(GlyphUse use, const char16_t* name, uint32_t code, Fixed sizeKey,
                        const Matrix& matrix, MaskBitmap** mask, IntRect* rect) const {
    GlyphCacheEntry** head = Chain(code);
    for (GlyphCacheEntry* e = head ? *head : nullptr; e; e = e->next) {
        if (e->use == use && e->sizeKey == sizeKey && SameLinearPart(*e->matrix, matrix) &&
            SameName(e->name, name)) {
            *mask = e->mask;
            *rect = e->rect;
            return true;
        }
    }
    return false;
}

uint64_t GlyphCache::MaskGeneration() { return gMaskGeneration; }

void GlyphCache::DestroyEntry(GlyphCacheEntry* entry) {
    ++gMaskGeneration;
    bytes_ -= MaskBytes(entry->mask) + sizeof(Matrix) + NameBytes(entry->name) + sizeof *entry;
    Delete(entry->mask);
    Free(entry);  // the matrix and the name live in the entry's block
}

void GlyphCache::EvictOldest() {
    EvictionRecord* record = oldest_;
    if (!record) return;
    // The first entry of that use and name in the code's chain is the oldest of them, which
    // is the one the record stands for; the entries before it stay.
    GlyphCacheEntry** link = Chain(record->code);
    while (link && *link && !((*link)->use == record->use && SameName((*link)->name, record->name)))
        link = &(*link)->next;
    if (link && *link) {
        GlyphCacheEntry* entry = *link;
        *link = entry->next;
        DestroyEntry(entry);
        --count_;
    }
    oldest_ = record->next;
    if (!oldest_) newest_ = nullptr;
    bytes_ -= NameBytes(record->name) + sizeof *record;
    Free(record);
}

bool GlyphCache::Insert(GlyphUse use, const char16_t* name, uint32_t code, Fixed sizeKey,
                        const Matrix& matrix, MaskBitmap* mask, const IntRect& rect) {
    code &= 0xFFFF;
    if (count_ >= capacity_ && count_ != 0) EvictOldest();
    GlyphCacheEntry**& heads = buckets_[code >> 8];
    if (!heads) {
        heads = AllocateArray<GlyphCacheEntry*>(256);
        if (!heads) return false;
        for (int i = 0; i < 256; ++i) heads[i] = nullptr;
    }
    // One block for the entry, its matrix and its name; one for the record and its name.
    // Bytes() still counts them as the separate parts they are.
    const size_t nameBytes = NameBytes(name);
    auto* entry = static_cast<GlyphCacheEntry*>(
        Allocate(sizeof(GlyphCacheEntry) + sizeof(Matrix) + nameBytes));
    auto* record = static_cast<EvictionRecord*>(Allocate(sizeof(EvictionRecord) + nameBytes));
    if (!entry || !record) {
        Free(entry);
        Free(record);
        return false;
    }
    Matrix* copy = new (entry + 1) Matrix(matrix);
    char16_t* entryName = CopyName(copy + 1, name, nameBytes);
    char16_t* recordName = CopyName(record + 1, name, nameBytes);
    *entry = GlyphCacheEntry{sizeKey, mask, copy, entryName, rect, nullptr, use};
    GlyphCacheEntry** link = &heads[code & 255];
    while (*link) link = &(*link)->next;
    *link = entry;

    *record = EvictionRecord{code, recordName, nullptr, use};
    if (newest_)
        newest_->next = record;
    else
        oldest_ = record;
    newest_ = record;
    ++count_;
    bytes_ += MaskBytes(mask) + sizeof(Matrix) + 2 * nameBytes + sizeof *entry +
              sizeof *record;
    return true;
}

void GlyphCache::Clear() {
    for (GlyphCacheEntry**& heads : buckets_) {
        if (!heads) continue;
        for (int i = 0; i < 256; ++i) {
            for (GlyphCacheEntry* e = heads[i]; e;) {
                GlyphCacheEntry* next = e->next;
                DestroyEntry(e);
                e = next;
            }
        }
        Free(heads);
        heads = nullptr;
    }
    while (oldest_) {
        EvictionRecord* next = oldest_->next;
        Free(oldest_);
        oldest_ = next;
    }
    newest_ = nullptr;
    count_ = 0;
    bytes_ = 0;
}

}  // namespace kx5
