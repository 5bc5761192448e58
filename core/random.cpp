/*
 * Steps a linear congruential generator and scales 15 bits of its state to the range asked for.
 */
#include "core/random.h"

namespace vx {

uint32_t generatorState = 1;

void seedRandom(uint32_t seed) { generatorState = seed; }

int32_t random(int32_t n) {
    generatorState = generatorState * 214013u + 2531011u;
    const uint32_t r = (generatorState >> 16) & 0x7FFF;
    return int32_t(((uint32_t(n) + 1) * r) >> 15);
}

uint32_t randomState() { return generatorState; }

}  // namespace vx
