// Online play in the game's window: what each player sees and presses while
// no frame of the game runs (the host waiting, the joiner connecting, the
// notices that end a session), and what ends the program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "online/online_session.h"
#include "view/starfield.h"

namespace vx {

struct OnlineStart {
    bool hosting;
    const char* host;     // joining: the machine, a name or a dotted IPv4 address
    uint16_t port;        // hosting: 0 takes any free port
    int32_t inputDelay;   // frames; below 0 the session's default
    // Test aid: every frame both machines ran with both inputs, with the hash
    // of its picture and the screen after it, as lines "FRAME HASH SCREEN"
    // (nullptr: none written).
    const char* frameHashes;
    // Through a meeting server (nullptr: none): host is then the code joined.
    const char* meetServer = nullptr;
    uint16_t meetPort = 0;
    bool relayOnly = false;
};

constexpr int32_t kAddressesShown = 5;
// Frames run but not yet confirmed, and more.
constexpr uint32_t kHashSlots = 32;

// The pictures' hashes of the frames run, until they are confirmed and written.
struct FrameHashLog {
    FILE* file = nullptr;
    uint32_t frames[kHashSlots] = {};
    uint64_t hashes[kHashSlots] = {};
    int32_t screens[kHashSlots] = {};  // GameScreen after the frame
    uint32_t written = 0;  // frames 0 .. written - 1 are in the file
};

struct OnlineWindow {
    char host[256] = {};  // joining: as the player named it
    char addresses[kAddressesShown][16] = {};
    int32_t addressCount = 0;
    uint32_t pageMark = 0;  // when the last page frame was shown
    char meetServer[280] = {};  // SERVER:PORT, meeting through it
    bool codeShown = false;     // its line is on stdout
    int32_t pageTicks = 0;
    OnlinePhase shownPhase = OnlinePhase::Off;
    uint32_t phaseShownMs = 0;
    // The pages' own starfield, so that drawing them leaves the game as it was.
    decltype(starfield) pageStars = {};
    bool pageStarsSet = false;
    std::vector<uint8_t> gameState;  // the game's, kept while a page draws
    FrameHashLog hashLog;
};
extern OnlineWindow onlineWindow;

// The caption of the boxes of failures that end an online game.
constexpr const char* kOnlineCaption = "Online game";

// Starts hosting or joining, and puts whom this machine plays with on the
// title. False, with the reason for the player in `failure`, when it cannot
// start: the program then shows it and ends with exit code 1.
bool startOnlineWindow(const OnlineStart& start, std::string& failure);

// Closes the hash log and forgets the pages' values.
void resetOnlineWindowState();

}  // namespace vx
