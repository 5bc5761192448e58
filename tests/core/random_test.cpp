/*
 * Holds random to an exact sequence by stepping nextRaw, a separate copy of the recurrence, beside
 * it and comparing draws and state.
 */
#include <gtest/gtest.h>

#include "core/random.h"

namespace vx {
namespace {

// state := state * 214013 + 2531011, r := (state >> 16) & 0x7FFF.
uint32_t nextRaw(uint32_t& state) {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFF;
}

TEST(Random, FirstValuesOfSeedOne) {
    seedRandom(1);
    // The raw values 41, 18467, 6334, 26500 scaled by random(32767) come back as they are.
    EXPECT_EQ(random(32767), 41);
    EXPECT_EQ(random(32767), 18467);
    EXPECT_EQ(random(32767), 6334);
    EXPECT_EQ(random(32767), 26500);
}

TEST(Random, ScalesEveryDrawByNPlusOne) {
    for (const int32_t n : {0, 1, 2, 4, 9, 99, 255, 1000, 65535}) {
        seedRandom(12345);
        uint32_t state = 12345;
        for (int i = 0; i < 200; ++i) {
            const uint32_t r = nextRaw(state);
            const int32_t v = random(n);
            // For n = 9 and r = 18467, 184670 >> 15 is 5. At n = 65535 the product is at most
            // 65536 * 32767, which still fits in 32 bits.
            ASSERT_EQ(v, int32_t(((uint32_t(n) + 1) * r) >> 15)) << "n " << n;
            ASSERT_GE(v, 0);
            ASSERT_LE(v, n);
        }
        EXPECT_EQ(randomState(), state);
    }
}

TEST(Random, ZeroAlwaysZeroAndOneHasEvenOdds) {
    seedRandom(7);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(random(0), 0);
    int ones = 0;
    // random(1) is 1 when r is 16384 or more, half of the range, so about 5000 ones are expected.
    for (int i = 0; i < 10000; ++i) ones += random(1);
    EXPECT_GT(ones, 4700);
    EXPECT_LT(ones, 5300);
}

TEST(Random, EveryDrawAdvancesTheState) {
    seedRandom(99);
    // The result can only be 0, yet the draw must still use up one step.
    random(0);
    uint32_t state = 99;
    nextRaw(state);
    EXPECT_EQ(randomState(), state);
}

}  // namespace
}  // namespace vx
