#include "online/rollback_frames.h"

#include <algorithm>
#include <utility>

#include "display/display.h"
#include "frames/frame_loop.h"
#include "frames/game_state.h"
#include "sound/sound_effects.h"

namespace vx {

RollbackFrames rollbackFrames;

namespace {

constexpr uint32_t kNoFrame = 0xFFFFFFFF;

// Runs a frame held: its end and its hiscore bytes wait until the frame is
// confirmed, and all it does outside the game is written down for its record.
template <typename Run>
void runHeld(Run run) {
    frameOutputs.mode = OutputMode::Held;
    run();
    frameOutputs.mode = OutputMode::Live;
}

// Swapped rather than copied, so that the records' room goes round and no
// frame allocates; what was written is left empty, as live play wants it.
void keepWritten(RunFrameRecord& r) {
    std::swap(r.outputs, frameOutputs.written);
    clearFrameOutputs(frameOutputs.written);
}

void pictureOfRerun(plat::Surface* drawn) {
    if (rollbackFrames.picture) rollbackFrames.picture(rollbackFrames.pictureFrame, drawn);
}

// The newest frame run again replaces the picture its first run left on the
// screen, as the live frame would have shown it.
void showRerun(plat::Surface* drawn) {
    pictureOfRerun(drawn);
    PresentFrameAgain();
}

void playAsCalled(const EffectCall& call) {
    const uint32_t frequency = EffectFrequency;
    const int32_t volume = EffectVolume;
    EffectFrequency = call.frequency;
    EffectVolume = call.volume;
    PlayEffect(EffectId(call.effect), call.flags);
    EffectFrequency = frequency;
    EffectVolume = volume;
}

bool sameCall(const EffectCall& a, const EffectCall& b) {
    return a.effect == b.effect && a.start == b.start && a.flags == b.flags && a.frequency == b.frequency &&
           a.volume == b.volume;
}

}  // namespace

RunFrameRecord& frameRecord(uint32_t frame) { return rollbackFrames.slots[frame % kRollbackSlots]; }

void runNewestFrame(uint32_t frame, FrameInputSource source, uint32_t holdMs) {
    RunFrameRecord& r = frameRecord(frame);
    r.frame = frame;
    saveGameState(r.snapshot);
    source(frame, r.input);
    runHeld([&] {
        dispatchFrameInput(r.input);
        LastFrameInput.messages = r.input.messages;
        RunFrame(holdMs);
    });
    keepWritten(r);
}

bool rerunFrames(uint32_t from, uint32_t to, FrameInputSource source, FramePicture picture) {
    RunFrameRecord& first = frameRecord(from);
    if (first.frame != from || !restoreGameState(first.snapshot.data(), first.snapshot.size())) return false;
    rollbackFrames.picture = picture;
    // Nobody looks at the pictures before the newest: only what those frames do counts.
    plat::Surface* target = GetDrawTarget();
    for (uint32_t f = from; f < to; ++f) {
        RunFrameRecord& r = frameRecord(f);
        if (f != from) {
            r.frame = f;
            saveGameState(r.snapshot);
        }
        source(f, r.input);
        rollbackFrames.pictureFrame = f;
        const bool newest = f + 1 == to;
        const bool drawn = newest || picture;
        plat::discardDraws(target, !drawn);
        // Pixels written straight into the target are not discarded: a frame
        // drawn starts from a clear target, as each live one does.
        if (drawn) ClearDrawTarget();
        runHeld([&] { simulateFrame(r.input, newest ? showRerun : picture ? pictureOfRerun : nullptr); });
        correctSounds(r.outputs.sounds, frameOutputs.written.sounds);
        keepWritten(r);
    }
    plat::discardDraws(target, false);
    rollbackFrames.picture = nullptr;
    return true;
}

void correctSounds(const std::vector<EffectCall>& before, const std::vector<EffectCall>& now) {
    if (std::equal(before.begin(), before.end(), now.begin(), now.end(), sameCall)) return;
    for (int32_t e = 0; e < kEffectIdCount; ++e) {
        int32_t startsBefore = 0, stopsBefore = 0, startsNow = 0, stopsNow = 0;
        size_t afterLastStopNow = 0;
        for (const EffectCall& call : before)
            if (call.effect == e) ++(call.start ? startsBefore : stopsBefore);
        for (size_t i = 0; i < now.size(); ++i) {
            if (now[i].effect != e) continue;
            if (now[i].start) {
                ++startsNow;
            } else {
                ++stopsNow;
                afterLastStopNow = i + 1;
            }
        }
        const auto effect = EffectId(e);
        if (stopsNow > stopsBefore) {
            // Stopped now where it was not: what sounds is what started after.
            StopEffect(effect);
            for (size_t i = afterLastStopNow; i < now.size(); ++i)
                if (now[i].effect == e && now[i].start) playAsCalled(now[i]);
        } else if (startsNow == 0 && startsBefore > 0) {
            StopEffect(effect);
        } else {
            int32_t more = startsNow - startsBefore;
            for (size_t i = now.size(); i > 0 && more > 0; --i)
                if (now[i - 1].effect == e && now[i - 1].start) {
                    playAsCalled(now[i - 1]);
                    --more;
                }
        }
    }
}

void resetRollbackFrames() {
    for (RunFrameRecord& r : rollbackFrames.slots) {
        r.frame = kNoFrame;
        r.snapshot = {};
        r.input.messages = {};
        r.outputs = {};
    }
    rollbackFrames.picture = nullptr;
    rollbackFrames.pictureFrame = 0;
}

}  // namespace vx
