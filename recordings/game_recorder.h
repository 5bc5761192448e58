// Recordings the main loop makes: every game played, from the frame that
// starts it to the first title frame after it, stored in replays/; and, when
// asked, the whole run from its first frame.
#pragma once

#include <cstdint>
#include <vector>

#include "hiscore/hiscores.h"
#include "platform/platform.h"
#include "replay/replay_format.h"

namespace vx {

struct FrameInput;

struct GameRecorderRecord {
    bool games = true;            // the games played are recorded into replays/
    uint32_t frame;               // frames the main loop has run
    bool startTaken;              // `start` holds the game before this frame
    std::vector<uint8_t> start;
    bool recording;               // a game is under way and recorded
    bool cut;                     // its recording passed the bound and ends at its frameCount
    bool titleFrame;              // this frame runs the title
    Replay game;
    plat::DateTime started;
    int32_t players;              // of the game recorded, and its score so far as its bars show it
    int32_t score;
    HiscoreTable fighters, teams;  // as the frame under way found them
    bool hiscore;                 // a frame of the game recorded changed a table
    bool failureTold;             // a failed write is told once a run
    bool wholeRun;                // the run is recorded too
    bool runStarted;
    Replay run;
};
// A recorded game keeps at most this many messages (8 MiB of them): past
// them its recording ends where it is and the game goes on, so that no input,
// a hostile machine's online either, makes it grow without end.
constexpr size_t kRecordedMessagesMax = (size_t{8} << 20) / sizeof(ReplayMessage);
// Output of the program, never read by a frame: not game state.
extern GameRecorderRecord GameRecorder;

// The game's version as replays carry it.
const char* gameVersion();

// The main loop calls these around each frame it runs, with the frame's input
// once it has run, and once when it ends.
void recorderBeforeFrame();
void recorderAfterFrame(const FrameInput& input);
void recorderProgramEnd();

// Whether games are recorded into replays/: the game always does,
// vrillox-headless only when asked.
void recordGames(bool on);
// vrillox-headless --record: the whole run, from the state before its first
// frame (the seed and the frame's messages applied) to its last frame.
void recordWholeRun();
// The run so far; before any frame ran, its start is the game as it is now.
const Replay& wholeRunRecording();

void resetGameRecorderState();

}  // namespace vx
