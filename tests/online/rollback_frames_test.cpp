#include "online/rollback_frames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "core/frame_outputs.h"
#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/random.h"
#include "core/screen.h"
#include "display/display.h"
#include "hiscore/hiscores.h"
#include "platform/headless.h"
#include "platform/headless_sound.h"
#include "screens/game_over_page.h"
#include "frames/frame_loop.h"
#include "frames/game_state.h"
#include "frames/new_game.h"
#include "sound/sound_effects.h"
#include "tests/display/test_support.h"
#include "tests/screens/test_support.h"
#include "world/tile_map.h"

namespace vx {
namespace {

using plat::Message;
using plat::headless::SoundCall;
using test_seams::SoundEffects;

// The input each frame gets, as a session would make it.
std::vector<FrameInput> inputs;
void fromInputs(uint32_t frame, FrameInput& out) {
    out.messages = frame < inputs.size() ? inputs[frame].messages : std::vector<Message>{};
}

std::vector<FrameInput> noInput(size_t frames) { return std::vector<FrameInput>(frames); }

// Player two fires from frame `from` on.
std::vector<FrameInput> fireFrom(size_t frames, size_t from) {
    std::vector<FrameInput> in(frames);
    in[from].messages.push_back({plat::WM_KEYDOWN, plat::VK_DELETE, 0});
    return in;
}

std::vector<uint8_t> snapshot() {
    std::vector<uint8_t> bytes;
    saveGameState(bytes);
    return bytes;
}

class RollbackFrames : public testing::DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        InitSound();
        resetRollbackFrames();
        // Stage 1 of a two-player game, its first frame of play about to run.
        seedRandom(77);
        startNewGame(2);
        GameScreen = SCREEN_BUILD_STAGE;
        FrameInput none;
        simulateFrame(none);
        ASSERT_EQ(GameScreen, SCREEN_PLAY);
        start_ = snapshot();
    }
    void TearDown() override {
        resetRollbackFrames();
        inputs.clear();
        DisplayTest::TearDown();
    }
    // The state after frames 0 .. count - 1 run once each with `in`.
    std::vector<uint8_t> runOnce(const std::vector<FrameInput>& in, size_t count) {
        EXPECT_TRUE(restoreGameState(start_.data(), start_.size()));
        for (size_t f = 0; f < count; ++f) simulateFrame(in[f]);
        std::vector<uint8_t> end = snapshot();
        EXPECT_TRUE(restoreGameState(start_.data(), start_.size()));
        return end;
    }
    static size_t events(SoundCall call, EffectId effect) {
        size_t n = 0;
        for (const auto& e : plat::headless::soundEvents()) {
            if (e.call != call) continue;
            for (int32_t i = 0; i < SoundEffects[effect]->bufferCount; ++i) n += e.buffer == SoundEffects[effect]->buffers[i];
        }
        return n;
    }
    std::vector<uint8_t> start_;
};

TEST_F(RollbackFrames, FramesRunAgainWithOtherInputEndAsIfRunSoOnce) {
    const std::vector<uint8_t> expected = runOnce(fireFrom(12, 4), 12);
    const std::vector<uint8_t> predicted = runOnce(noInput(12), 12);
    ASSERT_NE(expected, predicted);  // the fire makes a difference
    inputs = noInput(12);
    for (uint32_t f = 0; f < 12; ++f) runNewestFrame(f, fromInputs, 0);
    EXPECT_EQ(snapshot(), predicted);
    inputs = fireFrom(12, 4);
    ASSERT_TRUE(rerunFrames(4, 12, fromInputs, nullptr));
    EXPECT_EQ(firstStateDifference(snapshot().data(), snapshot().size(), expected.data(), expected.size()), "");
    // A later correction starts from the corrected frames' states.
    ASSERT_TRUE(rerunFrames(7, 12, fromInputs, nullptr));
    EXPECT_EQ(snapshot(), expected);
    // Going back further and running the same input again changes nothing.
    ASSERT_TRUE(rerunFrames(1, 12, fromInputs, nullptr));
    EXPECT_EQ(snapshot(), expected);
    EXPECT_EQ(frameRecord(7).input.messages.size(), 0u);
    EXPECT_EQ(frameRecord(4).input.messages.size(), 1u);
}

TEST_F(RollbackFrames, OnlyFramesStillKeptRunAgain) {
    inputs = noInput(kRollbackSlots + 2);
    for (uint32_t f = 0; f < kRollbackSlots + 2; ++f) runNewestFrame(f, fromInputs, 0);
    const std::vector<uint8_t> now = snapshot();
    EXPECT_FALSE(rerunFrames(1, kRollbackSlots + 2, fromInputs, nullptr));
    EXPECT_EQ(snapshot(), now);
    EXPECT_TRUE(rerunFrames(2, kRollbackSlots + 2, fromInputs, nullptr));
}

uint32_t picturesSeen = 0;
uint32_t lastPictureFrame = 0;
void seePicture(uint32_t frame, plat::Surface* drawn) {
    ++picturesSeen;
    lastPictureFrame = frame;
    EXPECT_GT(testing::countNonZero(drawn), 0);
}

// The picture of the frames' first runs, as the last one left it shown.
std::vector<uint8_t> shownPixels() {
    const uint8_t* pixels = nullptr;
    plat::PaletteEntry palette[256];
    EXPECT_TRUE(plat::headless::presentedFrame(&pixels, palette));
    return pixels ? std::vector<uint8_t>(pixels, pixels + 640 * 480) : std::vector<uint8_t>{};
}

TEST_F(RollbackFrames, OnlyTheNewestFrameIsShownAgainInThePlaceOfItsFirstPicture) {
    // Frame 5 runs first without player two's fire, then again with it: its
    // shot is on the screen after the correction, and no frame was added.
    inputs = noInput(6);
    const uint32_t flips = plat::headless::frameCount();
    for (uint32_t f = 0; f < 6; ++f) runNewestFrame(f, fromInputs, 0);
    EXPECT_EQ(plat::headless::frameCount(), flips + 6);
    const std::vector<uint8_t> predicted = shownPixels();
    picturesSeen = 0;
    inputs = fireFrom(6, 3);
    ASSERT_TRUE(rerunFrames(2, 6, fromInputs, seePicture));
    EXPECT_EQ(plat::headless::frameCount(), flips + 6);
    EXPECT_EQ(picturesSeen, 4u);
    EXPECT_EQ(lastPictureFrame, 5u);
    const std::vector<uint8_t> corrected = shownPixels();
    EXPECT_NE(corrected, predicted);

    // The same frames run from frame 2's state with the fire as it came, each
    // shown: the last picture is the one now on the screen.
    const uint32_t again = plat::headless::frameCount();
    ASSERT_TRUE(restoreGameState(frameRecord(2).snapshot.data(), frameRecord(2).snapshot.size()));
    for (uint32_t f = 2; f < 6; ++f) runNewestFrame(f, fromInputs, 0);
    EXPECT_EQ(plat::headless::frameCount(), again + 4);
    EXPECT_EQ(shownPixels(), corrected);
}

TEST_F(RollbackFrames, AFrameRunAgainStartsNoSoundTwiceAndStopsWhatTheCorrectionRemoved) {
    // Player two fires at frame 3: its shot sounds once.
    inputs = fireFrom(8, 3);
    plat::headless::clearSoundEvents();
    for (uint32_t f = 0; f < 8; ++f) runNewestFrame(f, fromInputs, 0);
    const size_t shots = events(SoundCall::Play, SHOOT1);
    ASSERT_GT(shots, 0u);
    EXPECT_FALSE(frameRecord(3).outputs.sounds.empty());
    // The same input again: nothing more reaches the device.
    plat::headless::clearSoundEvents();
    ASSERT_TRUE(rerunFrames(2, 8, fromInputs, nullptr));
    EXPECT_EQ(events(SoundCall::Play, SHOOT1), 0u);
    EXPECT_EQ(events(SoundCall::Stop, SHOOT1), 0u);
    // It turns out nobody fired: the shots fall silent.
    inputs = noInput(8);
    plat::headless::clearSoundEvents();
    ASSERT_TRUE(rerunFrames(2, 8, fromInputs, nullptr));
    EXPECT_EQ(events(SoundCall::Play, SHOOT1), 0u);
    EXPECT_GT(events(SoundCall::Stop, SHOOT1), 0u);
    // And then that it fired after all: the shots sound, once each.
    inputs = fireFrom(8, 3);
    plat::headless::clearSoundEvents();
    ASSERT_TRUE(rerunFrames(3, 8, fromInputs, nullptr));
    EXPECT_EQ(events(SoundCall::Play, SHOOT1), shots);
}

std::vector<EffectCall> calls(std::initializer_list<EffectCall> list) { return list; }
EffectCall start(EffectId e, uint32_t frequency = 0, int32_t volume = 0) { return {e, true, 0, frequency, volume}; }
EffectCall stop(EffectId e) { return {e, false, 0, 0, 0}; }

TEST_F(RollbackFrames, CorrectionsOfSoundAsEachCaseCallsFor) {
    struct Case {
        const char* what;
        std::vector<EffectCall> before, now;
        EffectId effect;
        size_t plays, stops;
    };
    const Case cases[] = {
        {"the same calls", calls({start(SHOOT1), stop(LEVEL)}), calls({start(SHOOT1), stop(LEVEL)}), SHOOT1, 0, 0},
        {"one more start", calls({start(SHOOT1)}), calls({start(SHOOT1), start(SHOOT1)}), SHOOT1, 1, 0},
        {"a start gone", calls({start(EXPL1)}), calls({}), EXPL1, 0, 1},
        {"one start of two gone: the other still sounds", calls({start(EXPL1), start(EXPL1)}), calls({start(EXPL1)}),
         EXPL1, 0, 0},
        {"a new stop, then a start", calls({start(NEWLIFE)}), calls({stop(NEWLIFE), start(NEWLIFE)}), NEWLIFE, 1, 1},
        {"a new stop", calls({}), calls({stop(SUCCESS)}), SUCCESS, 0, 1},
    };
    for (const Case& c : cases) {
        plat::headless::clearSoundEvents();
        correctSounds(c.before, c.now);
        EXPECT_EQ(events(SoundCall::Play, c.effect), c.plays) << c.what;
        // A stop reaches every buffer of the effect.
        EXPECT_EQ(events(SoundCall::Stop, c.effect), c.stops * size_t(SoundEffects[c.effect]->bufferCount)) << c.what;
    }
}

TEST_F(RollbackFrames, AStartPlaysWithTheSettingsItWasCalledWith) {
    SetEffectFrequency(2000);
    SetEffectVolume(-1000);
    plat::headless::clearSoundEvents();
    correctSounds(calls({}), calls({start(LEVEL, 0, 0)}));
    bool frequencySet = false, volumeSet = false;
    for (const auto& e : plat::headless::soundEvents()) {
        if (e.call == SoundCall::Frequency) frequencySet = e.value == 0;
        if (e.call == SoundCall::Volume) volumeSet = e.value == 0;
    }
    EXPECT_TRUE(frequencySet);
    EXPECT_TRUE(volumeSet);
    EXPECT_EQ(EffectFrequency, 2000u);
    EXPECT_EQ(EffectVolume, -1000);
}

// Player `p` at rest at cell (cx, cy) of a cleared patch, facing right.
void shipAt(int32_t p, int32_t cx, int32_t cy) {
    for (int32_t y = cy - 3; y <= cy + 3; ++y)
        for (int32_t x = cx - 3; x <= cx + 6; ++x) setCell(x, y, TILE_EMPTY);
    PlayerShipRecord& ship = PlayerShip[p];
    ship = {};
    ship.fineX = cx * 16 * 16;
    ship.fineY = cy * 16 * 16;
    ship.x = cx * 16;
    ship.y = cy * 16;
    ship.dirX = headingCos(0);
    ship.dirY = headingSin(0);
}

TEST_F(RollbackFrames, AFrameOfMoreThanFortyEightCallsIsCorrectedToItsLastCall) {
    // Thirty invaders on player one: each infests the ship and restarts FRESS,
    // sixty calls. Player two faces blocks: a shot it fires, 8 pixels on, ends
    // in one after them.
    shipAt(0, 60, 100);
    shipAt(1, 200, 100);
    for (int32_t cy = 99; cy <= 101; ++cy)
        for (int32_t cx = 201; cx <= 202; ++cx) setCell(cx, cy, TILE_BLOCK);
    for (int i = 0; i < 30; ++i) {
        Enemy& e = enemies[i];
        e = {};
        e.fineX = PlayerShip[0].fineX;
        e.fineY = PlayerShip[0].fineY;
        e.x = PlayerShip[0].x;
        e.y = PlayerShip[0].y;
        e.kind = ENEMY_INVADER;
        e.param = e.x;
        e.steerTimer = 50;
    }
    inputs = noInput(1);
    runNewestFrame(0, fromInputs, 0);
    EXPECT_EQ(frameRecord(0).outputs.sounds.size(), 60u);

    // It turns out player two fired: the shot and the block sound, once each,
    // and the infestations, as before, not again.
    inputs = fireFrom(1, 0);
    plat::headless::clearSoundEvents();
    ASSERT_TRUE(rerunFrames(0, 1, fromInputs, nullptr));
    const std::vector<EffectCall>& now = frameRecord(0).outputs.sounds;
    EXPECT_EQ(now.size(), 64u);
    ASSERT_FALSE(now.empty());
    EXPECT_EQ(now.back().effect, BLOCKGETR);
    EXPECT_EQ(events(SoundCall::Play, SHOOT1), 1u);
    EXPECT_EQ(events(SoundCall::Play, BLOCKGETR), 1u);
    EXPECT_EQ(events(SoundCall::Play, FRESS), 0u);
    EXPECT_EQ(events(SoundCall::Stop, FRESS), 0u);

    // And then that it did not: the block's sound, the 63rd and 64th call, stops.
    inputs = noInput(1);
    plat::headless::clearSoundEvents();
    ASSERT_TRUE(rerunFrames(0, 1, fromInputs, nullptr));
    EXPECT_EQ(events(SoundCall::Stop, BLOCKGETR), size_t(SoundEffects[BLOCKGETR]->bufferCount));
    EXPECT_EQ(events(SoundCall::Play, FRESS), 0u);
}

TEST_F(RollbackFrames, TheEndOfTheProgramWaitsForTheFrameToBeConfirmed) {
    GameScreen = SCREEN_TITLE;
    inputs = noInput(2);
    inputs[0].messages.push_back({plat::WM_KEYDOWN, plat::VK_F6, 0});
    runNewestFrame(0, fromInputs, 0);
    EXPECT_TRUE(frameRecord(0).outputs.quits);
    EXPECT_FALSE(programQuitting());
    EXPECT_EQ(frameOutputs.mode, OutputMode::Live);
    EXPECT_NE(GetDrawTarget(), nullptr);
    // Run again without F6, it asks for nothing.
    inputs[0].messages.clear();
    ASSERT_TRUE(rerunFrames(0, 1, fromInputs, nullptr));
    EXPECT_FALSE(frameRecord(0).outputs.quits);
}

TEST_F(RollbackFrames, TheHiscoreFileWaitsForTheFrameToBeConfirmed) {
    testing::ScratchDirectory scratch;
    GameScreen = SCREEN_GAME_OVER;
    gameOverStep = 4;
    insertHiscore(fighterTable, 0, "Online", 30000);
    inputs = noInput(1);
    runNewestFrame(0, fromInputs, 0);
    const RunFrameRecord& r = frameRecord(0);
    ASSERT_TRUE(r.outputs.savesHiscores);
    EXPECT_EQ(gameOverStep, 5);
    EXPECT_FALSE(std::filesystem::exists("Hiscore.vrx"));
    EXPECT_EQ(frameOutputs.mode, OutputMode::Live);
    // The bytes kept are the file's: the first record's name, then its score 30000 = 0x7530.
    EXPECT_STREQ(reinterpret_cast<const char*>(r.outputs.hiscoreBytes), "Online");
    EXPECT_EQ(r.outputs.hiscoreBytes[64], 0x30);
    EXPECT_EQ(r.outputs.hiscoreBytes[65], 0x75);
    ASSERT_TRUE(writeHiscoreBytes(r.outputs.hiscoreBytes));
    resetHiscoreState();
    ASSERT_TRUE(loadHiscores());
    EXPECT_STREQ(fighterTable.entries[0].name, "Online");
    EXPECT_EQ(fighterTable.entries[0].score, 30000);
}

}  // namespace
}  // namespace vx
