// The recent frames an online machine may still run again: for each, the
// state it started from, the messages it ran with, what it told the sound
// device, and what it asked for that must wait until the frame is confirmed (the
// program's end, the hiscore file).
#pragma once

#include <cstdint>
#include <vector>

#include "core/frame_outputs.h"
#include "platform/platform.h"
#include "frames/frame_input.h"

namespace vx {

// More than the frames a correction can reach back (the prediction window)
// and those not yet confirmed.
constexpr uint32_t kRollbackSlots = 16;

struct RunFrameRecord {
    uint32_t frame;
    std::vector<uint8_t> snapshot;  // the state the frame starts from
    FrameInput input;               // what the window procedure got the last time it ran
    FrameOutputs outputs;           // what it wrote down the last time it ran, held
};

using FramePicture = void (*)(uint32_t frame, plat::Surface* drawn);

struct RollbackFrames {
    RunFrameRecord slots[kRollbackSlots];  // frame f in slot f % kRollbackSlots
    FramePicture picture;                  // of the frames run again
    uint32_t pictureFrame;                 // the frame that runs again now
};
extern RollbackFrames rollbackFrames;

// The messages of a frame, made from the state it starts from.
using FrameInputSource = void (*)(uint32_t frame, FrameInput& out);

// The slot of the frame (whose `frame` tells whether it still holds it).
RunFrameRecord& frameRecord(uint32_t frame);

// Runs the frame as the newest: its snapshot kept, its input made, then the
// real loop's frame with sound and present, holdMs added before the present.
void runNewestFrame(uint32_t frame, FrameInputSource source, uint32_t holdMs);

// Puts the game back to the start of frame `from` and runs from .. to - 1 again
// without sound; the newest, to - 1, is presented in place of the picture its
// first run showed, and the others are not (`picture` sees each picture; without
// it those are not drawn). Then plays what the correction added to those
// frames' sounds and stops what it removed. False, with nothing run, when
// `from` is no longer kept.
bool rerunFrames(uint32_t from, uint32_t to, FrameInputSource source, FramePicture picture);

// What a frame run again tells the device, given what the first run told it:
// each effect started more often now is started, one no longer started at all
// is stopped, and so is one stopped more often now.
void correctSounds(const std::vector<EffectCall>& before, const std::vector<EffectCall>& now);

// Forgets every frame and frees the snapshots.
void resetRollbackFrames();

}  // namespace vx
