// DrawCoverage: the coverage stream painted straight into the surface, and the copy-and-merge
// frame of the fills around RenderCoverage for what that does not serve.
#include "graphics/DrawCoverage.h"

#include <cstring>

#include "brushes/Brush.h"
#include "foundation/Memory.h"
#include "graphics/Clip.h"
#include "graphics/Graphics.h"
#include "region/Region.h"
#include "surfaces/Bitmap.h"
#include "surfaces/MaskBitmap.h"

namespace kx5 {

namespace {

bool Direct(const Bitmap* b) {
    return b && b->bits && (b->bitsPerPixel == 24 || b->bitsPerPixel == 32);
}

// The surface painter of RenderCoverage on pixel memory. Positions outside the target are
// skipped as CopySpan, GetPixel and SetPixelValue skip them.
class DirectPainter {
  public:
    DirectPainter(Bitmap* target, Brush* brush, Bitmap* cache, const Region* clip)
        : target_(target), brush_(brush), cache_(cache), clip_(clip),
          solid_(brush->type == BrushTypeSolidColor), bpp_(target->bytesPerPixel) {
        // A solid brush's cache row holds its colour; runs copy from its start.
        if (solid_) cache->GetPixel(0, 0, &colour_);
        const bool sameFormat = cache->bitsPerPixel == target->bitsPerPixel;
        solidRow_ = solid_ && sameFormat && cache->bits ? cache->Row(0) : nullptr;
    }

    void Block(int32_t x, int32_t y, int32_t w, int32_t h) {
        for (int32_t r = y; r < y + h; ++r) Run(x, r, w);
    }

    void Run(int32_t x, int32_t y, int32_t n) {
        if (clip_) {
            // The stretches of the run that the clip holds, each copied as a run of its own
            // from where the whole run's copy would have taken it.
            for (int32_t i = 0; i < n;) {
                int32_t j = i;
                while (j < n && clip_->Contains(x + j, y)) ++j;
                if (j > i) Copy(x + i, y, j - i, i);
                i = j + 1;
            }
            return;
        }
        Copy(x, y, n, 0);
    }

    // The row that the following pixels lie on; null when it is outside the target.
    void Row(int32_t y) {
        row_ = y >= 0 && y < target_->height ? target_->Row(y) : nullptr;
    }

    void Pixel(int32_t x, int32_t y, int32_t c) {
        if (!row_ || uint32_t(x) >= uint32_t(target_->width) || (clip_ && !clip_->Contains(x, y)))
            return;
        ARGB s = colour_;
        if (!solid_) {
            int32_t sx = x, sy = y;
            brush_->MapToCache(&sx, &sy);
            s = 0;
            cache_->GetPixel(sx, sy, &s);
        }
        uint8_t* p = row_ + ptrdiff_t(x) * bpp_;
        const uint8_t* in = gBlendTable[c];
        const uint8_t* out = gBlendTable[255 - c];
        p[0] = uint8_t(in[s & 0xFF] + out[p[0]]);
        p[1] = uint8_t(in[(s >> 8) & 0xFF] + out[p[1]]);
        p[2] = uint8_t(in[(s >> 16) & 0xFF] + out[p[2]]);
        if (bpp_ == 4) p[3] = 0xFF;
    }

  private:
    // n pixels at (x, y) from the cache, skip pixels into what CopySpan would have read for
    // the run starting at x - skip.
    void Copy(int32_t x, int32_t y, int32_t n, int32_t skip) {
        if (!solidRow_ || int64_t(skip) + n > cache_->width) {
            // The whole run's pieces as RenderCoverage copies them, written where they
            // overlap [x, x + n).
            ForCachePieces(*brush_, cache_->width, cache_->height, x - skip, y, skip + n,
                           [&](int32_t at, int32_t sx, int32_t sy, int32_t k) {
                               const int32_t from = at > x ? at : x;
                               const int32_t to = at + k < x + n ? at + k : x + n;
                               if (from < to) {
                                   target_->CopySpan(from, y, sx + (from - at), sy, to - from,
                                                     cache_);
                               }
                           });
            return;
        }
        if (y < 0 || y >= target_->height || x >= target_->width) return;
        if (x < 0) {
            n += x;
            skip -= x;
            x = 0;
        }
        if (x + n > target_->width) n = target_->width - x;
        if (n <= 0) return;
        memcpy(target_->Row(y) + ptrdiff_t(x) * bpp_, solidRow_ + ptrdiff_t(skip) * bpp_,
               size_t(n) * size_t(bpp_));
    }

    Bitmap* target_;
    Brush* brush_;
    Bitmap* cache_;
    const Region* clip_;
    bool solid_;
    int32_t bpp_;
    ARGB colour_ = 0;
    const uint8_t* solidRow_;
    uint8_t* row_ = nullptr;
};

// The common case of text, a solid brush without clip whose cache row has the target's
// format: the colour is the cache's first pixel, runs copy from the row's start.
template <int32_t kBytes>
class SolidPainter {
  public:
    SolidPainter(Bitmap* target, Bitmap* cache)
        : target_(target), cache_(cache), top_(target->topRow), step_(target->rowStep),
          width_(target->width), height_(target->height), source_(cache->Row(0)),
          sourceWidth_(cache->width), b_(source_[0]), g_(source_[1]), r_(source_[2]) {}

    // Whether the painter serves this target, brush and cache.
    static bool Serves(const Bitmap* target, const Brush* brush, const Bitmap* cache) {
        return target->bytesPerPixel == kBytes && brush->type == BrushTypeSolidColor &&
               cache->bits && cache->bitsPerPixel == target->bitsPerPixel && cache->Contains(0, 0);
    }

    void Row(int32_t y) { row_ = y >= 0 && y < height_ ? top_ + ptrdiff_t(y) * step_ : nullptr; }

    void Block(int32_t x, int32_t y, int32_t w, int32_t h) {
        for (int32_t r = y; r < y + h; ++r) Run(x, r, w);
    }

    void Run(int32_t x, int32_t y, int32_t n) {
        if (n > sourceWidth_) {
            target_->CopySpan(x, y, 0, 0, n, cache_);
            return;
        }
        if (y < 0 || y >= height_ || x >= width_) return;
        int32_t skip = 0;
        if (x < 0) {
            n += x;
            skip = -x;
            x = 0;
        }
        if (x + n > width_) n = width_ - x;
        if (n <= 0) return;
        uint8_t* p = top_ + ptrdiff_t(y) * step_ + ptrdiff_t(x) * kBytes;
        if (n > kShortRun) {
            memcpy(p, source_ + ptrdiff_t(skip) * kBytes, size_t(n) * kBytes);
            return;
        }
        // The row holds the colour in every pixel a run reaches: short runs store it.
        for (const uint8_t* end = p + ptrdiff_t(n) * kBytes; p < end; p += kBytes) {
            p[0] = b_, p[1] = g_, p[2] = r_;
            if (kBytes == 4) p[3] = source_[3];
        }
    }

    void Pixel(int32_t x, int32_t, int32_t c) {
        if (!row_ || uint32_t(x) >= uint32_t(width_)) return;
        uint8_t* p = row_ + ptrdiff_t(x) * kBytes;
        const uint8_t* in = gBlendTable[c];
        const uint8_t* out = gBlendTable[255 - c];
        p[0] = uint8_t(in[b_] + out[p[0]]);
        p[1] = uint8_t(in[g_] + out[p[1]]);
        p[2] = uint8_t(in[r_] + out[p[2]]);
        if (kBytes == 4) p[3] = 0xFF;
    }

  private:
    static constexpr int32_t kShortRun = 4;

    Bitmap* target_;
    Bitmap* cache_;
    uint8_t* top_;
    ptrdiff_t step_;
    int32_t width_, height_;
    const uint8_t* source_;
    int32_t sourceWidth_;
    uint8_t b_, g_, r_;
    uint8_t* row_ = nullptr;
};

// The records of RenderCoverage's stream walk: stops at the end record, at an unknown escape
// and at the end of the buffer. Coverage words above 255 count as 255.
template <class Painter>
void Walk(const uint16_t* words, int32_t wordCount, int32_t originX, int32_t originY,
          Painter& painter) {
    int32_t x = 0, y = 0, i = 0;
    painter.Row(0);
    // While four words remain, any record can be read without checks of its own.
    while (i < wordCount - 3) {
        const uint32_t word = words[i];
        if (word - 1u < 254u) {
            painter.Pixel(x, y, int32_t(word));
            ++x;
            ++i;
        } else if (word == 255) {
            const int32_t n = words[i + 1];
            painter.Run(x, y, n);
            x += n;
            i += 2;
        } else if (word != 0) {
            painter.Pixel(x, y, 255);
            ++x;
            ++i;
        } else {
            const uint32_t kind = words[i + 1];
            if (kind == 1) {
                y = originY + int32_t(words[i + 2]);
                painter.Row(y);
                i += 3;
            } else if (kind == 2) {
                x = originX + int32_t(words[i + 2]);
                i += 3;
            } else if (kind == 3) {
                const int32_t w = words[i + 2], h = words[i + 3];
                painter.Block(x, y, w, h);
                x += w;
                i += 4;
            } else {
                return;
            }
        }
    }
    // The last words, each read checked.
    while (i < wordCount) {
        const uint16_t word = words[i];
        if (word != 0 && word != 255) {
            painter.Pixel(x, y, word > 255 ? 255 : word);
            ++x;
            ++i;
        } else if (i + 1 >= wordCount) {
            return;
        } else if (word == 255) {
            const int32_t n = words[i + 1];
            painter.Run(x, y, n);
            x += n;
            i += 2;
        } else {
            const uint16_t kind = words[i + 1];
            if (kind == 1 && i + 2 < wordCount) {
                y = originY + int32_t(words[i + 2]);
                painter.Row(y);
                i += 3;
            } else if (kind == 2 && i + 2 < wordCount) {
                x = originX + int32_t(words[i + 2]);
                i += 3;
            } else if (kind == 3 && i + 3 < wordCount) {
                const int32_t w = words[i + 2], h = words[i + 3];
                painter.Block(x, y, w, h);
                x += w;
                i += 4;
            } else {
                return;
            }
        }
    }
}

}  // namespace

GpStatus PaintCoverage(MaskBitmap& mask, int32_t x, int32_t y, Graphics* graphics, Brush* brush,
                       bool clipped) {
    if (!graphics || !brush) return InvalidParameter;
    Bitmap* target = graphics->targetIsCopy && graphics->target ? graphics->target
                                                                : graphics->surface;
    if (!graphics->dibBacked || !graphics->surface || !Direct(target))
        return mask.RenderCoverage(x, y, graphics, brush);
    EnsureBlendTable();
    const IntRect area{0, 0, mask.width, mask.height};
    IntRect cacheRect{0, 0, 0, 0};
    Bitmap* cache = nullptr;
    const GpStatus status = brush->Prepare(graphics, &area, &cacheRect, &cache);
    if (status != Ok) return status;
    const int32_t wordCount = mask.buffer ? mask.capacity / 2 : 0;
    const Region* clip = clipped ? graphics->clip : nullptr;
    if (!clip && SolidPainter<3>::Serves(target, brush, cache)) {
        SolidPainter<3> painter(target, cache);
        Walk(mask.buffer, wordCount, x, y, painter);
    } else if (!clip && SolidPainter<4>::Serves(target, brush, cache)) {
        SolidPainter<4> painter(target, cache);
        Walk(mask.buffer, wordCount, x, y, painter);
    } else {
        DirectPainter painter(target, brush, cache, clip);
        Walk(mask.buffer, wordCount, x, y, painter);
    }
    brush->Release(cache);
    return Ok;
}

GpStatus DrawCoverage(Graphics* graphics, MaskBitmap* mask, int32_t x, int32_t y, Brush* brush) {
    if (!graphics || !mask || !brush) return InvalidParameter;
    if (ClipIsEmpty(*graphics)) return Ok;
    if (!graphics->dibBacked || graphics->targetIsCopy || !graphics->surface)
        return PaintCoverage(*mask, x, y, graphics, brush, false);
    // A clip lets only its own pixels change: they are the only ones painted.
    if (Direct(graphics->surface))
        return PaintCoverage(*mask, x, y, graphics, brush, graphics->clip != nullptr);
    if (!graphics->clip) return mask->RenderCoverage(x, y, graphics, brush);

    graphics->target = New<Bitmap>(*graphics->surface);
    if (!graphics->target || graphics->target->lastStatus != Ok) {
        Delete(graphics->target);
        graphics->target = graphics->surface;
        return OutOfMemory;
    }
    graphics->targetIsCopy = true;
    const GpStatus status = mask->RenderCoverage(x, y, graphics, brush);
    MergeCopyThroughClip(graphics);
    return status;
}

}  // namespace kx5
