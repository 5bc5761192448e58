#include "net/link_clock.h"

#include <algorithm>

namespace vx {

void takeClockStamp(ClockEcho& echo, const ClockStamp& clock, uint32_t nowMs) {
    echo = {true, clock.stamp, nowMs};
}

ClockStamp clockStampNow(const ClockEcho& echo, uint32_t nowMs, bool answers) {
    ClockStamp c{uint16_t(nowMs), false, 0, 0};
    if (!answers || !echo.taken) return c;
    c.hasEcho = true;
    c.echo = echo.stamp;
    c.heldMs = uint16_t(std::min<uint32_t>(nowMs - echo.takenMs, 0xFFFF));
    return c;
}

bool echoRoundTrip(const ClockStamp& clock, uint32_t nowMs, uint32_t& roundTripMs) {
    if (!clock.hasEcho) return false;
    const uint32_t since = uint16_t(uint16_t(nowMs) - clock.echo);
    if (clock.heldMs > since || since - clock.heldMs > kClockLongestRoundTripMs) return false;
    roundTripMs = since - clock.heldMs;
    return true;
}

int32_t leadSample16(uint32_t ownRan, uint32_t peerRan, uint32_t roundTripMs, uint32_t framePeriodMs) {
    // The other has run on for half the round trip since it sent.
    const int64_t onSince16 = (int64_t(roundTripMs) * 16 + framePeriodMs) / (2 * int64_t(framePeriodMs));
    const int64_t lead16 = (int64_t(ownRan) - int64_t(peerRan)) * 16 - onSince16;
    return int32_t(std::clamp<int64_t>(lead16, -16 * 1024, 16 * 1024));
}

}  // namespace vx
