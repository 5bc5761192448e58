// FNV-1a 64: the hash of frames' pictures and of whole game states that two
// runs compare.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

constexpr uint64_t kFnvStart = 0xCBF29CE484222325u;

// The hash of the bytes, going on from `hash` (kFnvStart for a first part).
uint64_t fnvHash(const uint8_t* bytes, size_t size, uint64_t hash = kFnvStart);

}  // namespace vx
