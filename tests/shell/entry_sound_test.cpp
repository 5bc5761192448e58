// The whole program on the headless backend: what the title, a game and the
// exit do with the effects, and that a missing device changes no picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "actors/shots.h"
#include "core/random.h"
#include "platform/headless.h"
#include "platform/headless_sound.h"
#include "shell/entry.h"
#include "shell/reset.h"
#include "sound/sound_effects.h"

namespace vx {
namespace {

using plat::headless::SoundCall;
using plat::headless::SoundEvent;

// Title, F1, the stage intro, play with two shots ten frames apart, Escape
// back to the title, F6.
constexpr uint32_t kFirstShot = 130, kSecondShot = 140, kEscape = 160, kQuit = 175, kGiveUp = 400;

std::vector<uint64_t> presented;

void beforeFrame(uint32_t frame) {
    if (frame == 0) seedRandom(12345);
    if (frame >= kGiveUp) plat::postQuitMessage(0);
}

void recordFrame(uint32_t) {
    const uint8_t* pixels = nullptr;
    plat::PaletteEntry palette[256];
    uint64_t hash = 1469598103934665603ull;
    if (plat::headless::presentedFrame(&pixels, palette)) {
        for (size_t i = 0; i < 640 * 480; ++i) hash = (hash ^ pixels[i]) * 1099511628211ull;
        for (const plat::PaletteEntry& e : palette) hash = (hash ^ (e.red | e.green << 8 | e.blue << 16)) * 1099511628211ull;
    }
    presented.push_back(hash);
}

void key(uint32_t frame, uint32_t code) {
    plat::headless::scriptMessage(frame, {plat::WM_KEYDOWN, code, 0});
    plat::headless::scriptMessage(frame + 1, {plat::WM_KEYUP, code, 0});
}

struct ProgramRun {
    int exitCode;
    std::vector<uint64_t> frames;
    std::vector<SoundEvent> sound;
    size_t boxes;
    plat::SoundBuffer buffer[kEffectIdCount];
};

ProgramRun runProgramWith(bool device) {
    resetAllState();
    plat::headless::reset();
    plat::headless::setSoundDeviceMissing(!device);
    presented.clear();
    plat::headless::setBeforeFrameHook(beforeFrame);
    plat::headless::setPresentHook(recordFrame);
    key(5, plat::VK_F1);
    key(kFirstShot, plat::VK_CONTROL);
    key(kSecondShot, plat::VK_CONTROL);
    key(kEscape, plat::VK_ESCAPE);
    key(kQuit, plat::VK_F6);
    // The handles are read as InitSound leaves them, before the exit frees them.
    ProgramRun run{};
    run.exitCode = runProgram();
    run.frames = presented;
    run.sound = plat::headless::soundEvents();
    run.boxes = plat::headless::messageBoxes().size();
    for (plat::SoundBuffer& b : run.buffer) b = plat::kNoSoundBuffer;
    for (const SoundEvent& e : run.sound) {
        if (e.call != SoundCall::Create) continue;
        // Buffers are made in InitSound's order.
        static constexpr EffectId order[] = {SHOOT1, BLOCKGETR, KNACK, EXPL1, FRESS, EXPL2, GOINGUP,
                                             GOINGDN, TANK, MIENE, SUCCESS, LEVEL, BING, NEWLIFE};
        for (EffectId id : order) {
            if (run.buffer[id] != plat::kNoSoundBuffer) continue;
            run.buffer[id] = e.buffer;
            break;
        }
    }
    resetAllState();
    plat::headless::reset();
    return run;
}

struct Start {
    plat::SoundBuffer buffer;
    int64_t frequency, volume, loop;
};

// Every play with the frequency and volume set on its buffer just before it.
std::vector<Start> starts(const std::vector<SoundEvent>& log) {
    std::vector<Start> out;
    for (size_t i = 2; i < log.size(); ++i) {
        if (log[i].call != SoundCall::Play) continue;
        EXPECT_EQ(log[i - 2].call, SoundCall::Frequency);
        EXPECT_EQ(log[i - 1].call, SoundCall::Volume);
        EXPECT_EQ(log[i - 2].buffer, log[i].buffer);
        EXPECT_EQ(log[i - 1].buffer, log[i].buffer);
        out.push_back({log[i].buffer, log[i - 2].value, log[i - 1].value, log[i].value});
    }
    return out;
}

TEST(SoundProgram, TitleSettingsHoldOnThePagesAndTheStageResetsThem) {
    const ProgramRun run = runProgramWith(true);
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<Start> s = starts(run.sound);
    ASSERT_GE(s.size(), 5u);

    // The title: SUCCESS looping, eleven times slower and 10 dB down.
    EXPECT_EQ(s.front().buffer, run.buffer[SUCCESS]);
    EXPECT_EQ(s.front().frequency, 2000);
    EXPECT_EQ(s.front().volume, -1000);
    EXPECT_EQ(s.front().loop, 1);

    // The next stage: LEVEL at its own rate and full volume, and so is every
    // start in the game, the two shots among them.
    EXPECT_EQ(s[1].buffer, run.buffer[LEVEL]);
    int shots = 0;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        EXPECT_EQ(s[i].frequency, 0) << i;
        EXPECT_EQ(s[i].volume, 0) << i;
        EXPECT_EQ(s[i].loop, 0) << i;
        shots += s[i].buffer == run.buffer[SHOOT1];
    }
    EXPECT_EQ(shots, 2);

    // Escape goes back through the reset: the slow quiet loop again.
    EXPECT_EQ(s.back().buffer, run.buffer[SUCCESS]);
    EXPECT_EQ(s.back().frequency, 2000);
    EXPECT_EQ(s.back().volume, -1000);
    EXPECT_EQ(s.back().loop, 1);

    // SUCCESS is stopped before LEVEL starts; the exit releases everything.
    auto firstPlay = [&](EffectId id) {
        size_t i = 0;
        while (i < run.sound.size() && !(run.sound[i].call == SoundCall::Play && run.sound[i].buffer == run.buffer[id])) ++i;
        return i;
    };
    const size_t loopStart = firstPlay(SUCCESS), levelStart = firstPlay(LEVEL);
    ASSERT_LT(loopStart, levelStart);
    ASSERT_LT(levelStart, run.sound.size());
    bool stopped = false;
    for (size_t i = loopStart; i < levelStart; ++i)
        stopped |= run.sound[i].call == SoundCall::Stop && run.sound[i].buffer == run.buffer[SUCCESS];
    EXPECT_TRUE(stopped);
    EXPECT_EQ(run.sound.back().call, SoundCall::Close);
}

TEST(SoundProgram, WithoutADeviceEveryFrameIsTheSameAndNothingIsSaid) {
    const ProgramRun loud = runProgramWith(true);
    const ProgramRun silent = runProgramWith(false);
    EXPECT_EQ(silent.exitCode, 0);
    EXPECT_EQ(silent.boxes, 0u);
    EXPECT_EQ(loud.boxes, 0u);
    ASSERT_GT(loud.frames.size(), size_t(kQuit - 5));
    ASSERT_LT(loud.frames.size(), size_t(kGiveUp));
    EXPECT_EQ(silent.frames, loud.frames);
    ASSERT_EQ(silent.sound.size(), 1u);
    EXPECT_EQ(silent.sound[0].call, SoundCall::Open);
    EXPECT_FALSE(silent.sound[0].ok);
}

}  // namespace
}  // namespace vx
