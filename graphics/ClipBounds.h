// ClipBounds: the rectangle of the pixels a context lets drawing reach, for a caller.
#pragma once

#include "foundation/Fixed.h"

namespace kx5 {

class Graphics;

// The bounds of the clip's pixels within the surface, in device pixels: the surface without a
// clip, (0, 0, 0, 0) for an empty clip, a context without surface, or a clip that keeps no
// pixel of it. A clip's pixels beyond its mask count when its outside flag is set.
IntRect ClipPixelBounds(const Graphics& graphics);

// The same in world coordinates: unchanged under the identity, otherwise the smallest integer
// rectangle holding the four corners mapped by the inverse of the world transform;
// (0, 0, 0, 0) when the transform has no inverse or the device rectangle is empty.
IntRect ClipWorldBounds(const Graphics& graphics);

}  // namespace kx5
