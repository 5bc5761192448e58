/*
 * Holds two rings of input frames, this machine's and the other's, and the counts that say which
 * frames are in them. startExchange comes first, since every test rests on its counts. Packets
 * built here repeat the unacknowledged own frames; accepted ones raise peerHolds and peerCount.
 * After the start keepFrom is only read here, yet both rings fill up unless it advances.
 */
#include "net/frame_exchange.h"

#include <algorithm>

namespace vx {

void startExchange(FrameExchange& x, uint32_t inputDelay) {
    x.inputDelay = inputDelay;
    x.ownCount = x.peerHolds = x.peerCount = x.keepFrom = 0;
    for (uint32_t f = 0; f < inputDelay; ++f) addOwnFrame(x, NetFrameInput{});
}

bool ownRoom(const FrameExchange& x) {
    // With peerHolds 10 and keepFrom 7, frame 70 is the last to fit: frame 71 would overwrite
    // frame 7.
    return x.ownCount < std::min(x.peerHolds, x.keepFrom) + kExchangeFrames;
}

bool addOwnFrame(FrameExchange& x, const NetFrameInput& input) {
    if (!ownRoom(x)) return false;
    NetFrameInput& slot = x.own[x.ownCount % kExchangeFrames];
    slot.count = std::min(input.count, kNetMaxFrameMessages);
    std::copy(input.messages, input.messages + slot.count, slot.messages);
    ++x.ownCount;
    return true;
}

const NetFrameInput& ownFrame(const FrameExchange& x, uint32_t frame) { return x.own[frame % kExchangeFrames]; }
const NetFrameInput& peerFrame(const FrameExchange& x, uint32_t frame) { return x.peer[frame % kExchangeFrames]; }

void buildInputPacket(const FrameExchange& x, InputPacket& out, bool hasHash, uint32_t hashFrame, uint64_t hash) {
    out.first = x.peerHolds;
    out.count = x.ownCount - x.peerHolds;
    for (uint32_t i = 0; i < out.count; ++i) out.frames[i] = ownFrame(x, out.first + i);
    out.acked = x.peerCount;
    out.delay = uint8_t(x.inputDelay);
    out.hasHash = hasHash;
    out.hashFrame = hasHash ? hashFrame : 0;
    out.hash = hasHash ? hash : 0;
}

bool acceptInputPacket(FrameExchange& x, const InputPacket& packet) {
    if (packet.acked > x.ownCount) return false;
    // A late packet may carry an older count, which must not lower this one.
    x.peerHolds = std::max(x.peerHolds, packet.acked);
    const uint32_t end = packet.first + packet.count;
    const uint32_t limit = x.keepFrom + kExchangeFrames;
    // With 5 frames held, a packet of frames 3..6 adds 5 and 6; one starting at 8 adds none.
    for (uint32_t f = std::max(packet.first, x.peerCount); f < end && f == x.peerCount && f < limit; ++f) {
        x.peer[f % kExchangeFrames] = packet.frames[f - packet.first];
        ++x.peerCount;
    }
    return true;
}

}  // namespace vx
