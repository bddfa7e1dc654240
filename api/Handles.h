// A handle is the address of the object behind it.
#pragma once

#include "kx5gdip.h"

namespace kx5 {
class Matrix;
}

inline kx5::Matrix* ToObject(GpMatrix* h) { return reinterpret_cast<kx5::Matrix*>(h); }
inline const kx5::Matrix* ToObject(const GpMatrix* h) {
    return reinterpret_cast<const kx5::Matrix*>(h);
}
inline GpMatrix* ToHandle(kx5::Matrix* m) { return reinterpret_cast<GpMatrix*>(m); }
