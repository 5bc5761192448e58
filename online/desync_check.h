// The desync check of a session: every 64th confirmed frame each machine
// hashes its whole state and sends the hash along with its input; two hashes
// of one frame that differ stop both machines there, and each keeps the
// session so far as a replay for the diagnosis.
#pragma once

#include <cstdint>
#include <vector>

#include "net/packets.h"
#include "online/session_record.h"

namespace vx {

// Frame `frame` is confirmed and started from `snapshot`: every 64th is
// hashed, sent in the next few packets and compared.
void noteConfirmedFrame(uint32_t frame, const std::vector<uint8_t>& snapshot);
// The other's hash of a confirmed frame, from its input.
void notePeerHash(uint32_t frame, uint64_t hash);
// Our newest hash while packets are still to carry it.
bool hashToSend(StateHash& out);
// Stops the session at `frame` for the reason, keeps its replay and tells the other.
void desync(uint32_t frame, DesyncReason reason);
// The other stopped at a frame and said why; a frame it cannot have stopped
// at is passed over as a bad packet.
void peerDesync(const DesyncPacket& packet);

}  // namespace vx
