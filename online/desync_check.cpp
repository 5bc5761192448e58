/*
 * Finds out whether the two machines' games still agree, and ends the session when they do not.
 * Hashes of confirmed frames go into two small rings in the session, one for this machine and one
 * for the other, and whichever hash of a frame comes second triggers the comparison. A difference
 * leads through desync, which tells the other machine, to stopAt, which writes the session out as
 * a replay and then fails the session. A desync packet from the other machine takes the same last
 * step without an answer.
 */
#include "online/desync_check.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/fnv_hash.h"
#include "online/link_protocol.h"
#include "platform/platform.h"
#include "recordings/game_recorder.h"
#include "replay/replay_format.h"
#include "replay/replay_library.h"

namespace vx {

namespace {

// A hash goes with a few packets in a row, so that a lost one does not matter.
constexpr uint32_t kHashEvery = 64;
constexpr uint32_t kHashSends = 4;

OnlineSession& session() { return onlineSession; }

// Both machines' files hold the same input, so what either plays back alone
// shows which machine's game went its own way.
void keepSessionReplay() {
    OnlineSession& s = session();
    // Cleared first and filled in only after the file is written, so an empty name tells stopAt
    // that nothing was kept.
    s.status.keptReplay[0] = 0;
    Replay replay;
    replay.gameVersion = gameVersion();
    replay.start = s.recording.start;
    replay.frameCount = s.recording.frameCount;
    const std::vector<FrameInput> frames = recordedFrames(s.recording);
    for (uint32_t f = 0; f < replay.frameCount; ++f)
        for (const plat::Message& m : frames[f].messages) replay.messages.push_back({f, m});
    const std::vector<uint8_t> bytes = encodeReplay(replay);
    const plat::DateTime t = plat::localDateTime();
    char name[sizeof s.status.keptReplay];
    std::snprintf(name, sizeof name, "%s/desync-%04d%02d%02d-%02d%02d%02d-%s%s", kReplayDirectory, int(t.year),
                  int(t.month), int(t.day), int(t.hour), int(t.minute), int(t.second),
                  onlineHosting() ? "host" : "guest", kReplaySuffix);
    std::string reason;
    if (bytes.empty() || !plat::makeDirectory(kReplayDirectory) ||
        !plat::replaceFile(name, bytes.data(), bytes.size(), reason))
        return;
    std::snprintf(s.status.keptReplay, sizeof s.status.keptReplay, "%s", name);
}

void stopAt(uint32_t frame, const std::string& what) {
    OnlineSession& s = session();
    s.status.desyncFrame = frame;
    // Has to run before the message is put together, since the message names the file just
    // written.
    keepSessionReplay();
    const std::string kept = s.status.keptReplay[0] ? std::string("; the session is kept in ") + s.status.keptReplay
                                                    : std::string("; the session could not be kept as a replay");
    failOnline(OnlinePhase::Desync, what + kept);
}

std::string reasonText(uint32_t frame, DesyncReason reason, bool ours) {
    const std::string at = std::to_string(frame);
    if (reason == DesyncReason::RerunFailed)
        return std::string(ours ? "this machine" : "the other machine") + " could not run frame " + at +
               " again (desync)";
    return "the two machines' games went apart at frame " + at + " (desync)";
}

// count is how many hashes were ever added, not how many slots there are; min keeps the search off
// slots not yet filled. A frame already overwritten in the ring is not found.
const StateHash* findHash(const StateHash (&table)[kHashesKept], uint32_t count, uint32_t frame) {
    for (uint32_t i = 0; i < std::min(count, kHashesKept); ++i)
        if (table[i].frame == frame) return &table[i];
    return nullptr;
}

// Does nothing until both hashes of the frame are there, so it can be called from either side in
// any order.
void compareHashes(uint32_t frame) {
    OnlineSession& s = session();
    const StateHash* ours = findHash(s.ours, s.oursNext, frame);
    const StateHash* theirs = findHash(s.theirs, s.theirsNext, frame);
    if (ours && theirs && ours->hash != theirs->hash) desync(frame, DesyncReason::HashesDiffer);
}

}  // namespace

void noteConfirmedFrame(uint32_t frame, const std::vector<uint8_t>& snapshot) {
    OnlineSession& s = session();
    // Frames 0, 64, 128 and so on pass; both machines must use the same spacing, or their hashes
    // would seldom meet.
    if (frame % kHashEvery != 0) return;
    s.ours[s.oursNext++ % kHashesKept] = {frame, fnvHash(snapshot.data(), snapshot.size())};
    // A newer hash starts the count afresh, even if the one before it has sends left.
    s.hashSends = kHashSends;
    compareHashes(frame);
}

void notePeerHash(uint32_t frame, uint64_t hash) {
    OnlineSession& s = session();
    // The same hash arrives with several packets; storing each copy would push older frames out of
    // the ring.
    if (findHash(s.theirs, s.theirsNext, frame)) return;
    s.theirs[s.theirsNext++ % kHashesKept] = {frame, hash};
    compareHashes(frame);
}

bool hashToSend(StateHash& out) {
    OnlineSession& s = session();
    if (s.hashSends == 0 || s.oursNext == 0) return false;
    --s.hashSends;
    // oursNext is the slot to be written next, so the newest hash is one behind it: after the
    // first hash oursNext is 1 and this gives slot 0.
    out = s.ours[(s.oursNext + kHashesKept - 1) % kHashesKept];
    return true;
}

void desync(uint32_t frame, DesyncReason reason) {
    OnlineSession& s = session();
    // takePacket decodes into this same packet, so a call made while an input is being handled
    // changes the kind but leaves the input member as it was.
    s.packet.kind = PacketKind::Desync;
    s.packet.desync = {frame, reason};
    sendPacket(true);
    stopAt(frame, reasonText(frame, reason, true));
}

void peerDesync(const DesyncPacket& packet) {
    const OnlineSession& s = session();
    // Hashes are compared only of frames both confirmed; a frame that could
    // not run again was one whose input from here came late, so it is one this
    // machine has made its input for, though it may not have run it yet.
    const bool known = packet.reason == DesyncReason::HashesDiffer
                           ? packet.frame % kHashEvery == 0 && packet.frame < s.status.confirmed
                           : packet.frame < s.exchange.ownCount;
    // Calls stopAt and not desync, so no desync packet goes back. A hash difference reported at
    // frame 65 is ignored, since 65 is no multiple of 64.
    if (known) stopAt(packet.frame, reasonText(packet.frame, packet.reason, false));
}

}  // namespace vx
