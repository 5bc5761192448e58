// The record of the online session, which the pieces of online/ share: the
// link protocol, the rollback driver and the desync check. The rest of the
// program sees online_session.h; tests read this record as their seam.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/frame_exchange.h"
#include "net/link_clock.h"
#include "net/packets.h"
#include "online/meet_client.h"
#include "online/online_session.h"
#include "platform/platform.h"

namespace vx {

struct StateHash {
    uint32_t frame;
    uint64_t hash;
};
constexpr uint32_t kHashesKept = 8;

struct OnlineSession {
    OnlineStatus status;
    OnlineOptions options;
    plat::NetLink* link = nullptr;
    uint32_t phaseSinceMs = 0;  // on the game's clock
    uint32_t beganMs = 0;       // when hosting or joining began
    // The last time the other brought what this machine waited for (a new
    // frame of its input, or a hold of ours), or the machine waited for nothing.
    uint32_t progressMs = 0;
    uint32_t lastSentMs = 0;
    uint32_t startMs = 0;       // when frame 0 ran
    bool countingTraffic = false;
    uint32_t trafficSinceMs = 0;
    uint64_t sentAtStart = 0, receivedAtStart = 0;
    bool helloSent = false;
    bool peerHello = false;
    FrameExchange exchange{};
    std::vector<plat::Message> pending;  // local messages for the next own frame
    uint32_t firstWrong = 0;    // the first frame that ran on a prediction that came otherwise
    int32_t lead256 = 0;        // frames this machine runs ahead of the other, smoothed, times 256
    bool stalled = false;
    uint32_t stalledSinceMs = 0;
    uint32_t endFrame = 0;      // Ending: the frames before it make the game
    bool endQuits = false;      // Ending by a frame that asked for the program's end
    uint32_t endingSinceMs = 0;
    bool peerLeft = false;      // the other said goodbye
    StateHash ours[kHashesKept] = {};    // of confirmed frames, newest at ours[(next - 1) % kept]
    StateHash theirs[kHashesKept] = {};
    uint32_t oursNext = 0, theirsNext = 0;
    uint32_t hashSends = 0;     // packets that still carry our newest hash
    std::vector<uint8_t> ownStart;  // the guest's own state before the host's start replaced it
    OnlineRecording recording;
    std::vector<uint8_t> liveState;  // the newest frame's, while the recorder looks at confirmed ones
    ClockEcho echo{};            // the newest clock stamp of the other's, for our next packet
    uint32_t greetingRoundTripMs = 0;
    bool greetingMeasured = false;  // the greeting's clocks measured greetingRoundTripMs
    bool clockAnswered = false;
    uint32_t newestRanMs = 0;       // when the newest frame began to run
    int32_t pace256 = 0;            // ms between frames, smoothed, times 256
    bool choosesDelay = false;      // the input delay follows the round trip
    bool delayOutside = false;      // the round trip has left the delay's band, since delayOutsideSinceMs
    uint32_t delayOutsideSinceMs = 0;
    // The least round trip measured since windowSinceMs: what the link takes,
    // without the waits for a turn some samples add.
    uint32_t windowLeastMs = 0;
    uint32_t windowSinceMs = 0;
    bool confirmedGameKept = false;  // keepConfirmedGame has run
    bool linkTextSet = false;   // the platform holds lines of this session's link, from linkTextMs
    uint32_t linkTextMs = 0;
    MeetRecord meet;
    Packet packet{};            // decoding and encoding room
    std::vector<uint8_t> bytes;
};
extern OnlineSession onlineSession;

constexpr uint32_t kNoFrame = 0xFFFFFFFF;
// The page's own pace while no frame of the game runs.
constexpr uint32_t kPageWaitMs = 10;
// How often the link's lines for the player are made anew.
constexpr uint32_t kLinkLinesEveryMs = 250;

uint32_t onlineNow();
bool onlineHosting();
bool onlineFailed(OnlinePhase phase);
// Playing or Ending: a game is under way between the two.
bool onlineInGame(OnlinePhase phase);
void setOnlinePhase(OnlinePhase phase);
// Stops the session in a failed phase with what went wrong, in a sentence.
void failOnline(OnlinePhase phase, const std::string& message);

}  // namespace vx
