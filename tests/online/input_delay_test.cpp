#include "online/input_delay.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// One frame for the first 64 ms of round trip, one more for each 64 ms after,
// up to 8 frames.
TEST(InputDelay, OneFrameMoreForEachBandOfRoundTrip) {
    struct Case {
        uint32_t roundTripMs, delay;
    };
    const Case cases[] = {{0, 1},   {50, 1},  {63, 1},  {64, 2},  {100, 2}, {127, 2},
                          {128, 3}, {200, 4}, {447, 7}, {448, 8}, {10000, 8}};
    for (const Case& c : cases) EXPECT_EQ(inputDelayFor(c.roundTripMs), c.delay) << c.roundTripMs << " ms";
}

// A delay's band, widened by 8 ms each side, is where it stays.
TEST(InputDelay, ARoundTripLeavesItsBandOnlyByMoreThanTheMargin) {
    struct Case {
        uint32_t delay, roundTripMs;
        bool outside;
    };
    const Case cases[] = {
        {2, 64, false},  {2, 56, false}, {2, 55, true},   {2, 127, false}, {2, 135, false},
        {2, 136, true},  {1, 0, false},  {1, 71, false},  {1, 72, true},   {8, 10000, false},
        {8, 440, false}, {8, 439, true}, {0, 20, true},   {9, 20, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outsideDelayBand(c.delay, c.roundTripMs), c.outside) << "delay " << c.delay << ", " << c.roundTripMs << " ms";
}

}  // namespace
}  // namespace vx
