// Online play: two machines run one game, each driving its own player over
// the network link. Each machine runs every frame at once with the other's
// input predicted (its keys stay as they were); when that input comes and is
// otherwise, the game goes back to the snapshot of the frame it changes and
// runs the frames since again, and only the newest is shown.
//
// The main loop hands the session every local message and, whenever no
// message waits, a turn; the session runs the game's frames in its turns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/meet_packets.h"
#include "net/packets.h"
#include "platform/platform.h"
#include "frames/frame_input.h"
#include "online/session_recording.h"

namespace vx {

// Frames run before the other's input for the first of them has come; past
// it a machine holds its frame until input comes.
constexpr uint32_t kPredictionWindow = 8;
// Frames by which this machine's own input is held back, so that it reaches
// the other before that frame runs there: chosen from the round trip unless
// given (online/input_delay.h), and this when the greeting measured none.
constexpr uint32_t kDefaultInputDelay = 2;
constexpr int32_t kChosenInputDelay = -1;
// A session that waits on the other is lost when nothing it waits for has
// come for this long.
constexpr uint32_t kLostAfterMs = 3000;
// Joining gives up when the game has not started by then.
constexpr uint32_t kJoinLimitMs = 10000;
// From the connect: a peer that has not greeted by then is dropped.
constexpr uint32_t kGreetingLimitMs = 5000;

enum class OnlinePhase {
    Off,         // no session: the game is the local one
    Waiting,     // hosting, nobody has joined yet
    Connecting,  // joining, the host has not answered yet
    Greeting,    // connected; the hellos and the start are on their way
    Playing,
    Ending,      // the end is confirmed here (F6, or the frame limit); the other is told
    Ended,       // ended as both agreed; after F6 the program is quitting
    // The session failed: the game stands still until endOnlineNotice.
    NoPeer,       // hosting: nobody joined within the wait given, or the port could not be had again
    Unreachable,  // joining: no answer, or no start, within the time
    Refused,      // joining: the host has its other player already
    Mismatch,     // the two run different versions
    BadStart,     // the host's start is no game's start
    Lost,         // "connection lost": nothing waited for came in 3 s, or the other left
    Desync,       // the two machines' states of one frame differ
};

struct OnlineStats {
    uint32_t rollbacks;       // times the game went back
    uint32_t framesReplayed;  // frames run again in all
    uint32_t longestRollback; // frames
    uint32_t stalls;          // times a frame was held waiting for input
    uint32_t stalledMs;
    uint32_t holdMs;          // waits added because this machine ran ahead
    // From frame 0 on the guest, from the guest's first input on the host: the
    // start, which the guest waits for, is not counted.
    uint64_t bytesSent, bytesReceived;
    uint32_t trafficMs;       // the time they were counted over
    uint32_t playedMs;        // on the game's clock, from frame 0
    uint32_t roundTripMs;     // the link's, as last measured
    // The samples of how far this machine runs ahead of the other, in
    // sixteenths of a frame, summed, and how many.
    int64_t leadSum16;
    uint32_t leadSamples;
};

struct OnlineStatus {
    OnlinePhase phase = OnlinePhase::Off;
    bool hosting = false;
    uint16_t port = 0;       // hosting: the port waited on
    uint32_t frame = 0;      // the next frame to run; frames before it have run
    uint32_t confirmed = 0;  // frames 0 .. confirmed - 1 ran with both machines' input
    uint32_t desyncFrame = 0;
    uint32_t inputDelay = 0;  // this machine's now
    uint32_t peerInputDelay = 0;  // the other's, as its last input said
    char ourVersion[kNetMaxVersionLength + 1] = {};
    char peerVersion[kNetMaxVersionLength + 1] = {};
    char message[200] = {};  // what went wrong, in a sentence; empty otherwise
    // Meeting through a server: the game's code (hosting: once the server
    // gave it), and once the link formed, whether it goes through the server.
    bool met = false;
    char code[kMeetCodeLength + 1] = {};
    bool linked = false;
    bool relayed = false;
    // Desync: where this machine kept the session as a replay; empty when it
    // could not be kept.
    char keptReplay[96] = {};
    OnlineStats stats{};
};

struct OnlineOptions {
    int32_t inputDelay = kChosenInputDelay;    // frames, at most kNetMaxInputDelay; or chosen
    const char* gameVersion = "";              // 1..32 printable characters
    bool writesHiscores = true;                // the guest never writes the host's tables
    uint32_t waitLimitMs = 0;                  // hosting: 0 waits for ever
    uint32_t frameLimit = 0;                   // nonzero: the session ends once this frame is confirmed on both
    // Meeting: this machine never punches, so the other never learns where
    // it is; the link goes through the server.
    bool relayOnly = false;
    // Sees the picture of each frame run again after a correction (the newest
    // frame is presented as in the local game).
    void (*picture)(uint32_t frame, plat::Surface* drawn) = nullptr;
    // Called once the newest frame is presented, its picture on the primary:
    // after it ran, and again after a correction ran it again.
    void (*shown)(uint32_t frame) = nullptr;
    // Called on every turn in which no frame of the game runs (waiting, a
    // failure's notice, the end), and handed the local messages meanwhile:
    // the pages of online play live there.
    void (*page)(const OnlineStatus& status) = nullptr;
    void (*pageMessage)(const plat::Message& message) = nullptr;
};

// Starts waiting on the port (0: any free one); false when it cannot be had.
// The game as it is when the other joins is the start both play from, at a
// title: since the program started nothing but the options, keys, hiscore
// tables, generator and pads may have changed (the guest refuses anything
// else), so the pages shown meanwhile must leave the game's state alone.
bool hostOnline(uint16_t port, const OnlineOptions& options);
// Starts joining; false when the name does not resolve.
bool joinOnline(const char* host, uint16_t port, const OnlineOptions& options);

// The same through a meeting server (a name or dotted address): the host
// registers there for a code, the guest joins by one. False when the port
// cannot be had or the server's name does not resolve.
bool hostOnlineMeeting(uint16_t port, const char* server, uint16_t serverPort, const OnlineOptions& options);
bool joinOnlineMeeting(const char* code, const char* server, uint16_t serverPort, const OnlineOptions& options);

const OnlineStatus& onlineStatus();
// What a player sees of the link in play (F11): round trip, input delays,
// rollbacks, stalls and traffic, a line each.
std::string linkLines(const OnlineStatus& status);
// Whether the session takes the loop's messages and turns.
bool onlineActive();
// A local message, which goes to the session instead of the window procedure.
void onlineMessage(const plat::Message& message);
// One turn of the main loop with no message waiting.
void onlineTurn();
// Gives up waiting or joining, or leaves the game: the other hears Bye, and
// the game goes on locally as endOnlineNotice leaves it.
void leaveOnline();
// After a failure's notice: the game goes on here alone from a title, from
// the last frame both had (the guest from its own tables, options and keys).
// The host saves its hiscores if the game had ended with a name entered.
void endOnlineNotice();

const OnlineRecording& onlineRecording();

// Closes any link and forgets the session.
void resetOnlineState();

}  // namespace vx
