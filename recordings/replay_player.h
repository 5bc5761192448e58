// Playing a recording back: the recorded messages, frame by frame, from the
// snapshot it starts with; the keyboard steers the playback only.
#pragma once

#include <string>

#include "frames/frame_input.h"
#include "frames/frame_loop.h"
#include "replay/replay_format.h"

namespace vx {

// Reads a recording and checks that this game can play it; otherwise false
// with what is wrong, for the player.
bool loadReplay(const char* path, Replay& out, std::string& problem);
// Plays a loaded recording on the linked backend from its start to its last
// frame, paced as the game paces its frames. Tab held runs four frames to each
// picture shown; Escape or closing the window ends it. No hiscore and no
// recording is written meanwhile. Answers the exit code.
int playReplay(const Replay& replay);
// The same playback a turn at a time (playReplay is startPlayback,
// playbackTurn until Ended, endPlayback). The recording must outlive it.
struct Playback {
    const Replay* replay = nullptr;
    bool fast = false;  // Tab held
    uint32_t hidden = 0;
    uint32_t frame = 0;
    size_t next = 0;  // the first message of a frame not yet run
    FrameInput input;
    int exitCode = 0;
};
// False when the recording cannot be played here (its box was shown): exit code 1.
bool startPlayback(const Replay& replay, Playback& playback);
ProgramTurn playbackTurn(Playback& playback);
void endPlayback();
// After a frame of a recording (one that ran held): a quit it asked for ends
// the program at once, and the hiscore bytes it saved are dropped.
void carryOutRecordedFrame();
// The caption of the boxes that say why a recording cannot be played.
constexpr const char* kReplayCaption = "Replay";

}  // namespace vx
