// ImageSampling: compositing, nearest and filtered samples.
#include "surfaces/ImageSampling.h"

#include "surfaces/FilterWeights.h"

namespace kx5 {

// A 24- or 32-bit surface is blended in place, and other depths go through the surface's own pixel
// read and write. CompositeAs must keep the same arithmetic, since the row loops are meant to
// equal this per-pixel form.
void CompositePixel(Bitmap* surface, int32_t x, int32_t y, ARGB c) {
    const uint32_t a = c >> 24;
    if (a == 255) {
        surface->SetPixelValue(x, y, c);
        return;
    }
    if (!surface->Contains(x, y) || !surface->bits) return;
    if (surface->bitsPerPixel == 24 || surface->bitsPerPixel == 32) {
        uint8_t* p = surface->Row(y) + x * surface->bytesPerPixel;
        if (a == 0) return;
        for (int i = 0; i < 3; ++i) {
            const uint32_t s = (c >> (8 * i)) & 0xFF;
            // The product sum is at most 255 * 255, and the division truncates: d = 100, s = 200,
            // a = 128 gives 38300 / 255 = 150. The loop stops before byte 3, so a 32-bit
            // destination keeps its alpha.
            p[i] = uint8_t((p[i] * (255 - a) + s * a) / 255);
        }
        return;
    }
    ARGB d = 0;
    surface->GetPixel(x, y, &d);
    ARGB out = d & 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t dc = (d >> shift) & 0xFF, sc = (c >> shift) & 0xFF;
        out |= ARGB((dc * (255 - a) + sc * a) / 255) << shift;
    }
    surface->SetPixelValue(x, y, out);
}

void FilterForMode(int32_t mode, Fixed stepX, Fixed stepY, int32_t* radius, Fixed* fx,
                   Fixed* fy) {
    *fx = stepX, *fy = stepY;
    // Bilinear and Bicubic replace the caller's steps with one, so their kernel ignores the scale.
    // The HighQuality modes keep the steps, and a smaller step brings more taps: MappedWalk allows
    // ceil(2k / step) + 1 rows, which is 9 for radius 2 and step 0.5.
    switch (mode) {
        case InterpolationModeHighQuality:
            *radius = 4;
            return;
        case InterpolationModeBilinear:
            *radius = 1, *fx = *fy = kFixedOne;
            return;
        case InterpolationModeBicubic:
            *radius = 2, *fx = *fy = kFixedOne;
            return;
        case InterpolationModeHighQualityBilinear:
            *radius = 1;
            return;
        case InterpolationModeHighQualityBicubic:
            *radius = 2;
            return;
    }
    *radius = 0;
}

GpStatus SampleImage(Bitmap* image, Fixed sx, Fixed sy, int32_t mode, Fixed stepX, Fixed stepY,
                     ARGB* c) {
    int32_t k;
    Fixed fx, fy;
    FilterForMode(mode, stepX, stepY, &k, &fx, &fy);
    // Steps too small for a weight table sample the nearest pixel.
    if (k == 0 || !FilterStepUsable(k, fx) || !FilterStepUsable(k, fy) || !Drawable(*image)) {
        image->GetPixel(FixedRound(sx), FixedRound(sy), c);
        return Ok;
    }
    return FilteredSample(image, sx, sy, k, fx, fy, c);
}

void AccumulateTaps(const Bitmap& image, const FilterWeights& wx, int64_t colBase,
                    const Fixed* wy, int32_t count, const uint8_t* const* rows, int64_t* total) {
    const int32_t width = image.width;
    // Tested once so that rows of taps wholly inside the image skip Reflect's division. With width
    // 10, colBase -2 and 4 taps, the columns read are 2, 1, 0, 1.
    const bool inside = colBase >= 0 && colBase + wx.count <= width;
    for (int32_t j = 0; j < count; ++j) {
        const uint8_t* row = rows[j];
        int64_t sum[4] = {0, 0, 0, 0};
        for (int32_t i = 0; i < wx.count; ++i) {
            const int32_t col = inside ? int32_t(colBase + i) : Reflect(colBase + i, width);
            const ARGB p = ReadPixel(image, row, col);
            const int64_t w = wx.weights[i];
            // A whole channel value times a fixed-point weight is already fixed point, so FixedMul
            // is needed only for the vertical weight below.
            sum[0] += int64_t(p >> 24) * w;
            sum[1] += int64_t((p >> 16) & 0xFF) * w;
            sum[2] += int64_t((p >> 8) & 0xFF) * w;
            sum[3] += int64_t(p & 0xFF) * w;
        }
        // Adds to total rather than setting it, so the caller must zero it first and may pass the
        // rows in several blocks.
        for (int ch = 0; ch < 4; ++ch) total[ch] += FixedMul(wy[j], sum[ch]);
    }
}

GpStatus FilteredSample(Bitmap* image, Fixed sx, Fixed sy, int32_t k, Fixed stepX, Fixed stepY,
                        ARGB* c) {
    // Only the low 32 bits of the position select the weights; FixedFloor brings the whole pixels
    // back in rowBase and colBase.
    const FilterWeights* wx = GetFilterWeights(&HorizontalWeights(), uint32_t(sx), k, stepX);
    const FilterWeights* wy = GetFilterWeights(&VerticalWeights(), uint32_t(sy), k, stepY);
    if (!wx || !wy) return OutOfMemory;
    if (!Drawable(*image)) return Ok;
    // Small steps bring many taps: rows are looked up a block at a time.
    constexpr int32_t kBlock = 64;
    const uint8_t* rows[kBlock];
    const int64_t rowBase = int64_t(FixedFloor(sy)) + wy->start;
    const int64_t colBase = int64_t(FixedFloor(sx)) + wx->start;
    int64_t total[4] = {0, 0, 0, 0};
    // 150 taps run as blocks of 64, 64 and 22; offsetting the weights by j0 keeps them in step
    // with rows, which restarts at 0.
    for (int32_t j0 = 0; j0 < wy->count; j0 += kBlock) {
        const int32_t n = wy->count - j0 < kBlock ? wy->count - j0 : kBlock;
        for (int32_t j = 0; j < n; ++j) {
            rows[j] = image->Row(Reflect(rowBase + j0 + j, image->height));
        }
        AccumulateTaps(*image, *wx, colBase, wy->weights + j0, n, rows, total);
    }
    *c = PackTotals(total);
    return Ok;
}

}  // namespace kx5
