// A session that meets its peer through a meeting server: the host registers
// and gets a code, the guest joins by it; both punch holes to each other from
// the game's own socket, and when no direct path forms the link is relayed by
// the server. Once the game runs, the host sends the server the start and
// every confirmed frame's input for the watchers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/meet_packets.h"
#include "platform/platform.h"

namespace vx {

enum class MeetStep {
    Off,         // the session has no server
    Greeting,    // the first message sent; the server's check and answer to come
    Registered,  // hosting: the code is had; nobody has joined yet
    Punching,    // paired: the guest tries the direct path (the host takes either)
    Linked,      // the session has its link, direct or relayed
};

struct MeetRecord {
    MeetStep step = MeetStep::Off;
    char server[256] = {};  // as the player named it
    uint16_t serverPort = 0;
    char code[kMeetCodeLength + 1] = {};  // joining: the code asked for
    uint64_t token = 0;
    uint32_t pairedMs = 0;  // on the game's clock
    bool relayAllowed = false;
    bool serverGone = false;  // the server is no longer heard: nothing more goes to it
    // The host's copy for watchers: what of the recording has gone.
    bool gameStartedSent = false;
    uint32_t framesSent = 0;
    size_t frameBytesSent = 0;
    bool gameEndedSent = false;
    std::vector<uint8_t> bytes;
};

// Watchers get the confirmed frames in chunks of about this many.
constexpr uint32_t kWatchedChunkFrames = 10;

// The message to the server on the link, reliably; false when it could not go.
bool sendMeetMessage(plat::NetLink* link, const MeetMessage& message, std::vector<uint8_t>& bytes);
// The server acts on a machine's first message only once this answers its check.
void proveToServer(plat::NetLink* link, const MeetMessage& check, std::vector<uint8_t>& bytes);
// "the meeting server SERVER:PORT"
std::string meetServerName(const MeetRecord& meet);
// The session just begun meets through the server; code: joining by it.
void beginMeeting(const char* server, uint16_t serverPort, const char* code);
// One turn of the meeting, whatever the session's phase: the server's
// messages, the punching, the relay, the watchers' copy.
void meetTurn();
// Before the session's link closes: the game's end and goodbye to the server.
void meetLeave();

// The server's relayed packets and its relay's end, for the relayed link.
extern const plat::NetRelayCodec meetRelayCodec;

}  // namespace vx
