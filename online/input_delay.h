// The input delay a machine chooses from the round trip: enough frames that
// its input reaches the other before that frame runs there for about half the
// way, the rest left to rollback. Each band of kDelayBandMs of round trip is
// one frame more, from 1 frame below the first band to kNetMaxInputDelay.
#pragma once

#include <cstdint>

namespace vx {

constexpr uint32_t kDelayBandMs = 64;
// A round trip must leave its band by this much to count as out of it.
constexpr uint32_t kDelayBandMarginMs = 8;
// And stay out of it this long before the delay moves by a frame.
constexpr uint32_t kDelayChangeAfterMs = 3000;

uint32_t inputDelayFor(uint32_t roundTripMs);
// Whether a round trip is clearly outside the band of this delay.
bool outsideDelayBand(uint32_t inputDelay, uint32_t roundTripMs);

}  // namespace vx
