// CoverageScratch: the blocks a coverage stream is built in, kept by a caller that builds one
// mask after another (a text run, glyph after glyph), so that a glyph's edge table and active
// list cost no allocation once the blocks have grown.
#pragma once

#include "raster/EdgeTable.h"

namespace kx5 {

class MaskBitmap;

struct CoverageScratch {
    EdgeStorage edges;
    GrowableArray<Edge*> active;
};

// MaskBitmap::BuildCoverage's stream into mask, word for word, built in scratch: the edge table
// from BuildEdgeTableIn, and the few new edges of a row inserted one by one into the active
// list (ActiveEdgeList::Insert).
GpStatus BuildCoverageIn(MaskBitmap& mask, const FixedPoint* points, const int32_t* counts,
                         int32_t polygonCount, int32_t roundingMode, CoverageScratch& scratch);

}  // namespace kx5
