// SHA-256 of a byte block, as 64 lowercase hex digits: fingerprints of rendered pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kx5::test {

std::string Sha256Hex(const void* data, size_t size);

}  // namespace kx5::test
