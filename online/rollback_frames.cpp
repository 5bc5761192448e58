#include "online/rollback_frames.h"

#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "frames/frame_loop.h"
#include "frames/game_state.h"

namespace vx {

RollbackFrames rollbackFrames;

namespace {

constexpr uint32_t kNoFrame = 0xFFFFFFFF;

// Runs a frame with its sounds written down and its end and hiscore file held
// back, and keeps what it asked for.
template <typename Run>
void runHeld(RunFrameRecord& r, Run run) {
    r.sounds.count = 0;
    effectCallLog = &r.sounds;
    quitHeld = true;
    quitAsked = false;
    heldHiscoreSave.held = true;
    heldHiscoreSave.asked = false;
    run();
    effectCallLog = nullptr;
    quitHeld = false;
    heldHiscoreSave.held = false;
    r.quits = quitAsked;
    quitAsked = false;
    r.savesHiscores = heldHiscoreSave.asked;
    if (r.savesHiscores) std::memcpy(r.hiscoreBytes, heldHiscoreSave.bytes, sizeof r.hiscoreBytes);
}

void pictureOfRerun(plat::Surface* drawn) { rollbackFrames.picture(rollbackFrames.pictureFrame, drawn); }

void playAsCalled(const EffectCall& call) {
    const uint32_t frequency = EffectFrequency;
    const int32_t volume = EffectVolume;
    EffectFrequency = call.frequency;
    EffectVolume = call.volume;
    PlayEffect(call.effect, call.flags);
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
    runHeld(r, [&] {
        dispatchFrameInput(r.input);
        LastFrameInput.messages = r.input.messages;
        RunFrame(holdMs);
    });
}

bool rerunFrames(uint32_t from, uint32_t to, FrameInputSource source, FramePicture picture) {
    RunFrameRecord& first = frameRecord(from);
    if (first.frame != from || !restoreGameState(first.snapshot.data(), first.snapshot.size())) return false;
    rollbackFrames.picture = picture;
    // Nobody looks at these pictures: only what the frames do counts.
    plat::Surface* target = GetDrawTarget();
    if (!picture) plat::discardDraws(target, true);
    for (uint32_t f = from; f < to; ++f) {
        RunFrameRecord& r = frameRecord(f);
        if (f != from) {
            r.frame = f;
            saveGameState(r.snapshot);
        }
        source(f, r.input);
        const EffectCallLog before = r.sounds;
        rollbackFrames.pictureFrame = f;
        runHeld(r, [&] { simulateFrame(r.input, picture ? pictureOfRerun : nullptr); });
        correctSounds(before, r.sounds);
    }
    plat::discardDraws(target, false);
    rollbackFrames.picture = nullptr;
    return true;
}

void correctSounds(const EffectCallLog& before, const EffectCallLog& now) {
    if (before.count == now.count &&
        std::equal(before.calls, before.calls + before.count, now.calls, sameCall))
        return;
    for (int32_t e = 0; e < kEffectIdCount; ++e) {
        int32_t startsBefore = 0, stopsBefore = 0, startsNow = 0, stopsNow = 0, lastStopNow = -1;
        for (int32_t i = 0; i < before.count; ++i)
            if (before.calls[i].effect == e) ++(before.calls[i].start ? startsBefore : stopsBefore);
        for (int32_t i = 0; i < now.count; ++i) {
            if (now.calls[i].effect != e) continue;
            if (now.calls[i].start) {
                ++startsNow;
            } else {
                ++stopsNow;
                lastStopNow = i;
            }
        }
        const auto effect = EffectId(e);
        if (stopsNow > stopsBefore) {
            // Stopped now where it was not: what sounds is what started after.
            StopEffect(effect);
            for (int32_t i = lastStopNow + 1; i < now.count; ++i)
                if (now.calls[i].effect == e && now.calls[i].start) playAsCalled(now.calls[i]);
        } else if (startsNow == 0 && startsBefore > 0) {
            StopEffect(effect);
        } else {
            int32_t more = startsNow - startsBefore;
            for (int32_t i = now.count - 1; i >= 0 && more > 0; --i)
                if (now.calls[i].effect == e && now.calls[i].start) {
                    playAsCalled(now.calls[i]);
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
        r.sounds.count = 0;
        r.quits = r.savesHiscores = false;
    }
    rollbackFrames.picture = nullptr;
    rollbackFrames.pictureFrame = 0;
}

}  // namespace vx
