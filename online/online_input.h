// One frame's input of an online game: what each machine gave it, turned into
// the messages the window procedure sees, as if both played at one keyboard.
// Both machines do it on the same state, so it decides the same everywhere,
// and a recording of its result replays offline.
#pragma once

#include "net/packets.h"
#include "frames/frame_input.h"

namespace vx {

// Each machine plays with player one's keys and its pad is joystick 1. The
// host's messages come first, then the guest's, each machine's in its order:
// - player one's keys from the guest become player two's keys for the same
//   action (and are left out when that action has no key, or only a function
//   key or Escape); player two's own keys are left out on both machines, so
//   that each drives only its own player, with player one's keys;
// - the guest's pad messages become joystick 2's; a pad plugged in or out on
//   either machine gives WM_CREATE with both machines' pads, which keeps the
//   other machine's pad record as it is;
// - function keys, Escape, P, other keys, typed characters and a lost focus
//   act as they would at one keyboard; so while play is paused a key's
//   repeat is left out, and only a fresh press resumes it;
// - on the title F1 starts nothing: its key presses are left out, and one
//   held from an earlier page is released first.
// The mapping reads the bindings, the screen, F1, the pause and the
// joysticks' presence as they are when the frame starts.
void mergeOnlineInput(const NetFrameInput& host, const NetFrameInput& guest, FrameInput& out);

}  // namespace vx
