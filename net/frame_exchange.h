// The frames of input two machines trade in an online game: this machine's
// own, sent again and again until the other holds them, and the other's, taken
// in frame order as they come. Bookkeeping only: no socket, no game.
#pragma once

#include <cstdint>

#include "net/packets.h"

namespace vx {

// Frames of each side kept: far more than the frames in flight at any round
// trip the prediction window allows.
constexpr uint32_t kExchangeFrames = 64;

struct FrameExchange {
    uint32_t inputDelay;      // this machine's now: own frames run that far ahead of the frames run
    uint32_t ownCount;        // own frames 0 .. ownCount - 1 are final
    uint32_t peerHolds;       // of those, the other holds 0 .. peerHolds - 1 (the most it has said)
    uint32_t peerCount;       // the other's frames 0 .. peerCount - 1 are held
    uint32_t keepFrom;        // no frame before it is asked for again: the first not yet confirmed
    NetFrameInput own[kExchangeFrames];   // frame f at f % kExchangeFrames
    NetFrameInput peer[kExchangeFrames];
};

// Own frames 0 .. inputDelay - 1 carry nothing: input goes into the frame
// inputDelay after the one about to run.
void startExchange(FrameExchange& x, uint32_t inputDelay);

// Room for one more own frame: all but the last kExchangeFrames must be held
// by the other and confirmed, so that every packet carries the newest.
bool ownRoom(const FrameExchange& x);
// Appends the next own frame; false when there is no room.
bool addOwnFrame(FrameExchange& x, const NetFrameInput& input);
const NetFrameInput& ownFrame(const FrameExchange& x, uint32_t frame);
const NetFrameInput& peerFrame(const FrameExchange& x, uint32_t frame);

// The input packet for the other: every own frame it does not hold yet, the
// count of its frames held, the delay, and the hash when hasHash; the caller
// sets the clock.
void buildInputPacket(const FrameExchange& x, InputPacket& out, bool hasHash, uint32_t hashFrame, uint64_t hash);

// Takes an input packet from the other; false when it says it holds own frames
// not yet made, and then nothing changed. Frames already held are passed over;
// frames after a gap, or that would not fit beside keepFrom, wait for a later
// packet.
bool acceptInputPacket(FrameExchange& x, const InputPacket& packet);

}  // namespace vx
