// The contour walk. The slot after a contour's last point stands for its first point while
// a spline or the closing line reaches past the end; it is put back afterwards (for every
// contour but the last it is the next contour's first point).
#include "fonts/ContourWalk.h"

namespace kx5 {

namespace {

class Contour {
public:
    Contour(const GlyphRecord& g, FixedPoint* points, uint32_t start, uint32_t end)
        : flags_(g.flags), points_(points), start_(start), end_(end), saved_(points[end + 1]) {}

    void Walk(OutlineSink& sink) {
        sink.BeginContour(points_[start_]);
        uint32_t s = start_, i = start_;
        bool curve = false;
        while (i <= end_) {
            if (!curve) {
                if (OnCurve(i)) {
                    ++i;
                    continue;
                }
                if (i - s > 1) sink.Polyline(points_ + s, i - s);
                s = i > start_ ? i - 1 : start_;
                curve = true;
                if (i == end_) {
                    // The last point is off-curve: one spline back to the first point.
                    WithFirstAfterEnd([&] { sink.Spline(points_ + s, s == end_ ? 2 : 3); });
                }
                ++i;
                continue;
            }
            int64_t k = 0;  // off-curve points after the first
            while (i <= end_ && !OnCurve(i)) ++k, ++i;
            // Past the end with an off-curve first point: the spline ends at the last point.
            if (i > end_ && !OnCurve(start_)) k = int64_t(end_) - s - 2;
            WithFirstAfterEnd([&] { sink.Spline(points_ + s, uint32_t(k + 3)); });
            s = uint32_t(s + k + 2);
            curve = false;
            i = s + 1;
        }
        if (!curve) WithFirstAfterEnd([&] { sink.CloseContour(points_ + s, end_ + 1 - s); });
        sink.EndContour();
    }

private:
    bool OnCurve(uint32_t i) const { return flags_[i] & kGlyphOnCurve; }

    template <class F>
    void WithFirstAfterEnd(F draw) {
        points_[end_ + 1] = points_[start_];
        draw();
        points_[end_ + 1] = saved_;
    }

    const uint8_t* flags_;
    FixedPoint* points_;
    uint32_t start_, end_;
    FixedPoint saved_;
};

}  // namespace

void WalkContours(const GlyphRecord& glyph, FixedPoint* points, OutlineSink& sink) {
    if (glyph.numberOfContours <= 0) return;
    uint32_t start = 0;
    for (int32_t c = 0; c < glyph.numberOfContours; ++c) {
        const uint32_t end = glyph.contourEnds[c];
        Contour(glyph, points, start, end).Walk(sink);
        start = end + 1u;
    }
}

}  // namespace kx5
