// The hatch brush export.
#include "api/Handles.h"
#include "brushes/HatchBrush.h"
#include "foundation/Memory.h"

using kx5::HatchBrush;

extern "C" {

// NewHandle destroys the brush when no handle can be issued, so a null in *brush covers both
// failures and leaves nothing to release.
GpStatus KXGdipCreateHatchBrush(GpHatchStyle hatchstyle, ARGB forecol, ARGB backcol,
                                GpHatch** brush) {
    if (!brush) return InvalidParameter;
    HatchBrush* created = kx5::New<HatchBrush>(hatchstyle, forecol, backcol);
    *brush = NewHandle(created);
    return *brush ? Ok : OutOfMemory;
}

}  // extern "C"
