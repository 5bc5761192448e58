/*
 * Folds the bytes into a running 64-bit hash, xor before multiply.
 */
#include "core/fnv_hash.h"

namespace vx {

uint64_t fnvHash(const uint8_t* bytes, size_t size, uint64_t hash) {
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3u;
    return hash;
}

}  // namespace vx
