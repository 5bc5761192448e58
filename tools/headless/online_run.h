// vrillox-headless in an online game: one machine of the two, on the real
// clock, its session started before the program runs and reported after.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/online_session.h"
#include "platform/platform.h"
#include "tools/headless/state_json.h"

namespace vx {

struct OnlineRun {
    bool on = false;
    bool hosting = false;
    uint16_t port = 0;
    std::string host;          // joining: the host's address
    int32_t inputDelay = vx::kChosenInputDelay;  // frames; below 0 chosen from the round trip
    double speed = 1;
    bool realClock = false;    // --speed given: paced by the real clock, online or not
    std::string gameVersion;
    uint32_t waitSeconds = 30; // hosting: for the other machine
    uint32_t frameLimit = 0;
    // --meet SERVER[:PORT]: hosting or joining (host is then the code) through it.
    std::string meetServer;
    uint16_t meetPort = 0;
    bool relayOnly = false;  // --relay
};

// Exit codes of an online run that did not end as both agreed.
constexpr int kOnlineFailed = 1;
constexpr int kOnlineDesync = 4;

// On the real clock: the periods between the frames presented in play, on the
// game's clock, measured to the microsecond.
void setFramePeriodSpeed(double speed);
void noteFramePresented();
void reportFramePeriods();

// Starts hosting or joining (the host prints its port); false with a message
// when it cannot.
bool startOnlineRun(const OnlineRun& run, std::vector<FrameHash>* hashes, const std::vector<uint32_t>& hashFrames);
// The session's figures on one line of stdout.
void reportOnlineRun();
// 0, or the exit code of a session that failed: its message was printed and,
// when the game had begun and a frame limit is set, the game went on alone
// from a title up to it, as after the key that ends the notice.
int onlineRunFailure();
// Plays the session's recording again from its start, here, without the
// network, and compares the state it ends in with the one the session ended
// in; the game is left as the session left it. Empty when they are the same.
std::string recordingDifference();

// The whole state as a snapshot holds it, byte for byte.
bool writeGameState(const char* path);

}  // namespace vx
