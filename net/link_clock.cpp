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

int64_t framePosition16(uint32_t ran, uint32_t sinceMs, uint32_t period16) {
    // A machine waiting for its next frame stays at the end of the one it ran.
    const int64_t into16 = std::min<int64_t>(int64_t(sinceMs) * 16, period16);
    return (int64_t(ran) - 1) * 16 + (into16 * 16 + period16 / 2) / period16;
}

int32_t leadSample16(int64_t ownPosition16, int64_t peerPosition16, uint32_t roundTripMs, uint32_t period16) {
    // The other has run on for half the round trip since it sent.
    const int64_t onSince16 = (int64_t(roundTripMs) * 256 + period16) / (2 * int64_t(period16));
    const int64_t lead16 = ownPosition16 - peerPosition16 - onSince16;
    return int32_t(std::clamp<int64_t>(lead16, -16 * 1024, 16 * 1024));
}

}  // namespace vx
