// A heap path for the duration of one export call.
#pragma once

#include "foundation/Memory.h"
#include "geometry/Path.h"

class TempPath {
public:
    explicit TempPath(GpFillMode mode = FillModeAlternate) : path_(kx5::Path::Create(mode)) {}
    ~TempPath() { kx5::Delete(path_); }
    TempPath(const TempPath&) = delete;
    TempPath& operator=(const TempPath&) = delete;

    kx5::Path* get() const { return path_; }

private:
    kx5::Path* path_;
};
