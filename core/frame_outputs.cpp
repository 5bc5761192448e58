/*
 * Sends a frame's outputs down one of two ways by the shared mode in frameOutputs: live, the
 * caller acts at once; otherwise they collect in frameOutputs.written. True from writeEffectCall
 * means go on, but true from the hold functions means stop.
 */
#include "core/frame_outputs.h"

#include <cstring>

namespace vx {

CurrentOutputs frameOutputs;

bool writeEffectCall(const EffectCall& call) {
    if (frameOutputs.mode == OutputMode::Live) return true;
    frameOutputs.written.sounds.push_back(call);
    return frameOutputs.mode != OutputMode::Muted;
}

bool holdQuit(int32_t exitCode) {
    if (frameOutputs.mode == OutputMode::Live) return false;
    FrameOutputs& w = frameOutputs.written;
    // Live, a second quit changes nothing either.
    if (!w.quits) w.exitCode = exitCode;
    w.quits = true;
    return true;
}

bool holdHiscoreBytes(const uint8_t* bytes) {
    if (frameOutputs.mode == OutputMode::Live) return false;
    FrameOutputs& w = frameOutputs.written;
    std::memcpy(w.hiscoreBytes, bytes, sizeof w.hiscoreBytes);
    w.savesHiscores = true;
    return true;
}

void clearFrameOutputs(FrameOutputs& outputs) {
    // The hiscore bytes stay as they were; they count only while savesHiscores is set.
    outputs.sounds.clear();
    outputs.quits = outputs.savesHiscores = false;
    outputs.exitCode = 0;
}

void resetFrameOutputs() { frameOutputs = {}; }

}  // namespace vx
