// Playing a recording back: the recorded messages, frame by frame, from the
// snapshot it starts with; the keyboard steers the playback only.
#pragma once

#include <string>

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
// After a frame of a recording (one that ran held): a quit it asked for ends
// the program at once, and the hiscore bytes it saved are dropped.
void carryOutRecordedFrame();
// The caption of the boxes that say why a recording cannot be played.
constexpr const char* kReplayCaption = "Replay";

}  // namespace vx
