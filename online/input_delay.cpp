/*
 * Turns a measured round trip into a delay in frames and tells when a later measurement no longer
 * fits it.
 */
#include "online/input_delay.h"

#include <algorithm>

#include "net/packets.h"

namespace vx {

uint32_t inputDelayFor(uint32_t roundTripMs) {
    return std::min<uint32_t>(kNetMaxInputDelay, 1 + roundTripMs / kDelayBandMs);
}

bool outsideDelayBand(uint32_t inputDelay, uint32_t roundTripMs) {
    if (inputDelay == 0 || inputDelay > kNetMaxInputDelay) return true;
    // Delay 2 spans 64 to 127 ms and, with the margin, holds from 56 to 135.
    const uint32_t low = (inputDelay - 1) * kDelayBandMs;
    const uint32_t high = inputDelay * kDelayBandMs;
    const bool below = inputDelay > 1 && roundTripMs + kDelayBandMarginMs < low;
    const bool above = inputDelay < kNetMaxInputDelay && roundTripMs >= high + kDelayBandMarginMs;
    return below || above;
}

}  // namespace vx
