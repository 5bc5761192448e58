// Watching a game of two from the meeting server: the start and the
// confirmed frames of its host come as the server passes them on. The
// watcher runs what it missed unshown and unheard, as fast as it can, then
// follows about a second behind the players, with the sound of the frames it
// shows. Its keys only leave; it never talks to the players' machines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/session_recording.h"
#include "platform/platform.h"

namespace vx {

struct WatchOptions {
    const char* code = "";
    const char* server = "";
    uint16_t serverPort = 0;
    uint32_t frameLimit = 0;  // nonzero: the watching ends once this many frames ran
    // The window's watcher tells the player of the end and waits for a key;
    // otherwise the program ends with the game.
    bool endNotice = true;
};

// Frames behind the newest held that a watcher keeps as it follows.
uint32_t watchLagFrames();

enum class WatchStep { Connecting, Waiting, Watching, Ended, Failed };

struct WatchingRecord {
    WatchOptions options;
    plat::NetLink* link = nullptr;
    WatchStep step = WatchStep::Connecting;
    std::string failure;
    OnlineRecording recording;  // as it came, bounded as a session's
    size_t readAt = 0;          // the bytes of the frames run so far
    uint32_t ran = 0;
    uint32_t unshown = 0;       // of those run, while catching up
    bool live = false;          // caught up: frames are shown and heard
    bool gameEnded = false;     // the server said so: no frame comes after those held
    std::vector<uint8_t> bytes;
};
extern WatchingRecord watchingSession;

// The whole program of a watcher: answers its exit code, 1 when the game
// could not be watched (the reason in a box and on standard error).
int watchOnline(const WatchOptions& options);

void resetWatchingState();

}  // namespace vx
