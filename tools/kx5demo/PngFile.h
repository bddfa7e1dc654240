// PNG files of pictures, through libpng's simplified interface.
#pragma once

#include <string>

#include "Scene.h"

namespace kx5demo {

// An 8-bit RGB PNG; false (with a message in *error) when it cannot be written.
bool WritePng(const std::string& path, const Picture& picture, std::string* error);

}  // namespace kx5demo
