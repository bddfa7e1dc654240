// DrawArea: the surface pixels a mapped image draw visits, row by row, as runs of members.
//
// Either a region's members (the parallelogram, the surface and the clip, combined), or, for a
// destination that is an upright rectangle, the rectangle's rows and columns on the surface
// that the clip (when set) holds. Both visit the same pixels in the same order.
#pragma once

#include <algorithm>

#include "region/MaskBits.h"
#include "region/Region.h"

namespace kx5 {

// Calls visit(x0, x1) for each run of region members of row y within [from, to).
template <class Visit>
void MemberRuns(const Region& region, int32_t y, int32_t from, int32_t to, Visit visit) {
    if (region.empty) return;
    if (region.infinite) {
        if (from < to) visit(from, to);
        return;
    }
    const Bitmap* mask = region.mask;
    const int32_t maskWidth = mask && y >= 0 && y < mask->height ? mask->width : 0;
    int32_t x = std::max(from, 0);
    if (from < 0 && region.outside) visit(from, std::min(0, to));
    const int32_t end = std::min(to, maskWidth);
    while (x < end) {
        const uint8_t byte = MaskByte(mask, y, x >> 3);
        if (byte == 0 || byte == 0xFF) {
            const int32_t next = std::min(end, (x | 7) + 1);
            if (byte) visit(x, next);
            x = next;
            continue;
        }
        if (!((byte >> (7 - (x & 7))) & 1)) {
            ++x;
            continue;
        }
        int32_t run = x + 1;
        while (run < end && MaskBit(mask, run, y)) ++run;
        visit(x, run);
        x = run;
    }
    if (region.outside && to > std::max(from, maskWidth)) visit(std::max(from, maskWidth), to);
}

struct DrawArea {
    const Region* members = nullptr;         // the area's region, or null for a rectangle
    const Region* clip = nullptr;            // a rectangle's clip; null when none is set
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // the columns and rows that hold every member

    bool IsEmpty() const { return x1 <= x0 || y1 <= y0; }
    template <class Visit>
    void Runs(int32_t y, Visit visit) const {
        if (members) {
            MemberRuns(*members, y, x0, x1, visit);
        } else if (clip) {
            MemberRuns(*clip, y, x0, x1, visit);
        } else {
            visit(x0, x1);
        }
    }
};

}  // namespace kx5
