// The link protocol of a session: the phases before play (waiting,
// connecting, the hellos and the start), goodbyes, the time limits, the
// traffic counts, and the timer that keeps packets going on every turn
// whatever the frames do, so that a lost packet is sent again even while
// neither machine may run a frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/packets.h"

namespace vx {

// Frames of the pacing without a packet after which one goes out anyway.
constexpr uint32_t kKeepAliveFrames = 2;

// The packet in the session's room, encoded and sent; false when it could
// not go.
bool sendPacket(bool reliable);
void sendBye(ByeReason reason);
// Every own frame the other does not hold yet, the count of its frames held,
// and the newest hash while it is still to be sent.
void sendInput(bool reliable);

// Takes what the link has, waiting up to waitMs for the first event.
void pumpLink(uint32_t waitMs);
// In a game, sends input when nothing went out for kKeepAliveFrames frame
// periods: it carries again whatever the other does not hold, and tells it we
// are here.
void keepLinkAlive();
// A turn before play: the time limits of waiting, connecting and greeting.
void greetingTurn();

void startCountingTraffic();
void noteLinkTraffic();
// Closes the link, its traffic counted.
void closeLink();

}  // namespace vx
