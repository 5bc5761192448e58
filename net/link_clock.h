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

// Where a machine is in its frames, in sixteenths: it has run `ran` frames,
// the newest of them begun `sinceMs` ago; a frame takes period16 sixteenths
// of a millisecond (the pace the frames keep, which is not quite the period
// asked for).
int64_t framePosition16(uint32_t ran, uint32_t sinceMs, uint32_t period16);
// Frames this machine runs ahead of the other, in sixteenths: it is at
// ownPosition16 now; the other was at peerPosition16 when it sent, half the
// round trip ago.
int32_t leadSample16(int64_t ownPosition16, int64_t peerPosition16, uint32_t roundTripMs, uint32_t period16);

}  // namespace vx
