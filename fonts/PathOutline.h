// PathOutline: the sink of the contour walk that appends to a Path: polylines with AddLines,
// splines as cubic Beziers, and each contour closed as a figure.
#pragma once

#include "fonts/ContourWalk.h"
#include "geometry/Path.h"

namespace kx5 {

class PathOutline : public OutlineSink {
public:
    explicit PathOutline(Path& path) : path_(path) {}

    void BeginContour(const FixedPoint&) override {}
    void Polyline(const FixedPoint* points, uint32_t n) override;
    void Spline(const FixedPoint* points, uint32_t n) override;
    void CloseContour(const FixedPoint* points, uint32_t n) override;
    void EndContour() override;

private:
    Path& path_;
};

}  // namespace kx5
