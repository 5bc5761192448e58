// The game's own 15-bit generator, so that a seed and an input script replay
// the same game on every system.
#pragma once

#include <cstdint>

namespace vx {

// The last value of the congruence: all the generator holds.
extern uint32_t generatorState;

void seedRandom(uint32_t seed);
// 0..n inclusive: ((n + 1) * r) >> 15 in unsigned 32-bit arithmetic.
int32_t random(int32_t n);
uint32_t randomState();

}  // namespace vx
