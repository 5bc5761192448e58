// The clocks of two machines compared over the link: each packet stamps the
// sender's clock and echoes the newest stamp it took, with the time it held
// it, so the receiver's clock gives the round trip with neither wait in it
// twice. From it and the frames each had run, the lead of one machine over the
// other; neither clock is set by the other's.
#pragma once

#include <cstdint>

#include "net/packets.h"

namespace vx {

// A round trip longer than this is no measurement (a stamp from before the
// 16-bit clock came round, or made up).
constexpr uint32_t kClockLongestRoundTripMs = 10000;

// The newest stamp taken from the other, to be echoed.
struct ClockEcho {
    bool taken;
    uint16_t stamp;
    uint32_t takenMs;  // this machine's clock when it was taken
};

void takeClockStamp(ClockEcho& echo, const ClockStamp& clock, uint32_t nowMs);
// The clock of a packet sent now; it echoes only when `answers` and a stamp was taken.
ClockStamp clockStampNow(const ClockEcho& echo, uint32_t nowMs, bool answers);
// The round trip an echo measures; false without one, or when it makes no sense.
bool echoRoundTrip(const ClockStamp& clock, uint32_t nowMs, uint32_t& roundTripMs);

// Frames this machine runs ahead of the other, in sixteenths: it has run
// ownRan frames now; the other had run peerRan when it sent, half the round
// trip ago.
int32_t leadSample16(uint32_t ownRan, uint32_t peerRan, uint32_t roundTripMs, uint32_t framePeriodMs);

}  // namespace vx
