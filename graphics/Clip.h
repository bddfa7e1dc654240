// The clip of a graphics context: combining it, and the steps by which fills, strokes and
// region fills honour it.
//
// `clip` null means no clipping; a clip that becomes infinite is destroyed, so a set clip is
// masked or empty. A drawing call that finds ClipIsEmpty returns Ok before building anything.
// While a clip is set it draws into a copy of the surface (target, targetIsCopy), then
// MergeCopyThroughClip keeps the copy's pixels that the clip allows and drops the copy.
//
// On a 24- or 32-bit surface the copy is usually not made: the target is then a view of the
// surface that drops every pixel written where the clip does not let it through, which leaves
// the surface as the merge of a copy would.
#pragma once

#include "kx5gdip.h"

namespace kx5 {

class Brush;
class Graphics;
class Region;

// The context's clip combined with region by mode (a context without clip counts as
// infinite); the clip keeps its previous value on failure. region may be the clip itself.
GpStatus CombineClip(Graphics* graphics, const Region& region, CombineMode mode);

// Whether a clip is set and it is empty.
bool ClipIsEmpty(const Graphics& graphics);

// Chooses the target of a drawing call: a copy already in progress (a stroke's pieces), a new
// copy of the surface or a view of it through the clip while a clip is set (then *madeCopy is
// true and the call ends with MergeCopyThroughClip), or the surface. A piecewise call (a
// stroke, whose pieces reach the device context as they are filled) on a context with a
// device context always gets a copy, so that one failing half-way leaves the device as it
// was. OutOfMemory, with the surface as target, when the copy cannot be made.
GpStatus BeginClipCopy(Graphics* graphics, bool* madeCopy, bool piecewise = true);

// Copies graphics->target into graphics->surface where the clip allows (the clip mask's set
// pixels, and beyond the mask's area everything when its outside flag is set), destroys the
// copy (or the view) and makes the surface the target again, targetIsCopy false. Only for a
// copy made while a clip is set.
void MergeCopyThroughClip(Graphics* graphics);

// Paints the region's mask (the surface's bounds for an infinite region) with the brush in
// surface pixels, through the clip with its outside flag taken as 0; the world transform and
// the update rectangle do not apply, and nothing is copied to the device context.
GpStatus FillRegion(Graphics* graphics, Brush* brush, const Region& region);

}  // namespace kx5
