#include "core/random.h"

namespace vx {

namespace {

uint32_t state = 1;

}  // namespace

void seedRandom(uint32_t seed) { state = seed; }

int32_t random(int32_t n) {
    state = state * 214013u + 2531011u;
    const uint32_t r = (state >> 16) & 0x7FFF;
    return int32_t(((uint32_t(n) + 1) * r) >> 15);
}

uint32_t randomState() { return state; }

}  // namespace vx
