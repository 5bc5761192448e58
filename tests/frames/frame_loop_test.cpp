/*
 * Checks RunFrame, one turn of the game loop: it runs the handler of the current screen, presents
 * the picture, waits, and moves the frame delay by one step towards the wanted speed. The pacing
 * tests use the headless clock, which moves only in a wait or when a test advances it, so elapsed
 * times are exact. The other tests set GameScreen and held function keys, run a frame or two and
 * look at the next screen, the outputs and what quitting releases. FrameDelay and FrameMark carry
 * over from one frame to the next, so a first frame is often run just to set them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "core/frame_outputs.h"
#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/screen.h"
#include "display/display.h"
#include "platform/headless.h"
#include "platform/headless_sound.h"
#include "frames/frame_input.h"
#include "frames/frame_loop.h"
#include "frames/new_game.h"
#include "screens/game_over_page.h"
#include "sound/sound_effects.h"
#include "tests/case_names.h"
#include "tests/display/test_support.h"
#include "tests/screens/test_support.h"
#include "world/tile_map.h"

namespace vx {
namespace {

using testing::DisplayTest;

class FrameLoop : public DisplayTest {};

// Screen 2 runs nothing, so only the pacing is seen.
constexpr int32_t kIdleScreen = 2;

TEST_F(FrameLoop, FirstFrameEndsWithTheLongestDelay) {
    for (const int32_t screen : {kIdleScreen, 9, 13, -1}) {
        // The delay survives from frame to frame, so each screen number needs a fresh start to be
        // a first frame.
        resetFrameLoopState();
        GameScreen = screen;
        RunFrame();
        EXPECT_EQ(FrameDelay, 50u) << "screen " << screen;
    }
}

TEST_F(FrameLoop, FastFramesClimbAndSettleNearThirtyOneOnPages) {
    GameScreen = kIdleScreen;
    RunFrame();
    // The virtual clock only moves in the wait, so each frame takes FrameDelay ms.
    for (int i = 0; i < 60; ++i) RunFrame();
    // A frame above 30 ms takes one off the delay and any other adds one. From 50 the delay falls
    // to 30 in 20 frames; then 30 goes up to 31, 31 goes back to 30, and it alternates from there.
    // Which of the two it holds after 60 frames is left open.
    EXPECT_TRUE(FrameDelay == 30u || FrameDelay == 31u) << FrameDelay;
    const uint32_t before = FrameDelay;
    RunFrame();
    EXPECT_EQ(FrameDelay, before == 30u ? 31u : 30u);
}

TEST_F(FrameLoop, FortyMillisecondHandlerWalksTheDelayDownToFive) {
    GameScreen = kIdleScreen;
    RunFrame();
    ASSERT_EQ(FrameDelay, 50u);
    // Each frame lasts 40 ms of handler plus the last delay, 40 + 50 = 90 the first time, which is
    // well over 30. So the delay drops by exactly one a frame.
    for (uint32_t expected = 49; expected >= 5; --expected) {
        plat::headless::advanceClock(40);
        RunFrame();
        ASSERT_EQ(FrameDelay, expected);
    }
    // At 5 a frame still takes 45 ms, over the threshold, but 5 is the floor and the delay must
    // not go below it.
    for (int i = 0; i < 10; ++i) {
        plat::headless::advanceClock(40);
        RunFrame();
        EXPECT_EQ(FrameDelay, 5u);
    }
}

TEST_F(FrameLoop, ElapsedSpansTheWaitAndTheHandlerAndWrapsWithTheClock) {
    // Starts 16 ms before the clock wraps, so the first frame's wait of 50 ms ends at 34.
    plat::headless::setClock(0xFFFFFFF0u);
    GameScreen = kIdleScreen;
    RunFrame();
    // The mark is taken before the wait, which is why the next frame's elapsed time includes it.
    EXPECT_EQ(FrameMark, 0xFFFFFFF0u);
    EXPECT_EQ(plat::timeMs(), 0xFFFFFFF0u + 50);  // past the wrap
    plat::headless::advanceClock(3);
    RunFrame();
    // The clock reads 34 + 3 = 37, and 37 - 0xFFFFFFF0 in unsigned arithmetic is 53: 50 of waiting
    // and 3 of handler. A signed or widened subtraction would break here.
    EXPECT_EQ(FrameElapsed, 53u);
    EXPECT_EQ(FrameDelay, 49u);
}

TEST_F(FrameLoop, ThresholdIsFifteenInPlayAndThirtyElsewhere) {
    // Building a stage ends in play, so the value after the handler counts.
    struct Case {
        int32_t screen;
        uint32_t elapsed;
        uint32_t delay;
    };
    // From a delay of 10, a frame within the threshold gives 11 and one above it gives 9. The same
    // 16 ms is too slow in play, where the limit is 15, but fast enough on a page, where it is 30.
    for (const Case c : {Case{SCREEN_BUILD_STAGE, 15, 11}, Case{SCREEN_BUILD_STAGE, 16, 9},
                         Case{kIdleScreen, 16, 11}, Case{kIdleScreen, 30, 11}, Case{kIdleScreen, 31, 9}}) {
        startNewGame(1);
        Stage = 1;
        Round = 1;
        GameScreen = c.screen;
        FrameDelay = 10;
        // With the mark set to the present, the advance on the next line is the whole elapsed
        // time.
        FrameMark = plat::timeMs();
        plat::headless::advanceClock(c.elapsed);
        RunFrame();
        EXPECT_EQ(FrameDelay, c.delay) << "screen " << c.screen << ", " << c.elapsed << " ms";
    }
}

TEST_F(FrameLoop, EachFramePresentsAndClearsTheNewBackBuffer) {
    GameScreen = kIdleScreen;
    // Drawn before the frame, this pixel must reach the screen through the flip, and the buffer
    // that becomes the new back buffer must be empty.
    testing::setPixelOf(backBuffer, 10, 20, 77);
    const uint32_t before = plat::headless::frameCount();
    RunFrame();
    EXPECT_EQ(plat::headless::frameCount(), before + 1);
    const uint8_t* shown = nullptr;
    plat::PaletteEntry palette[256];
    ASSERT_TRUE(plat::headless::presentedFrame(&shown, palette));
    EXPECT_EQ(shown[20 * 640 + 10], 77);
    EXPECT_EQ(testing::countNonZero(backBuffer), 0);
}

TEST_F(FrameLoop, ResetSetsUpTheFrontEndAndGoesToTheTitleInOneFrame) {
    // Sets values that a reset has to replace: enemies in every record, a second player and a
    // moving ship.
    for (Enemy& e : enemies) e.kind = ENEMY_ORB;
    PlayerCount = 2;
    PlayerShip[0].vx = -5;
    PlayerShip[0].vy = 9;
    GameScreen = SCREEN_RESET;
    RunFrame();
    EXPECT_EQ(GameScreen, SCREEN_TITLE);
    EXPECT_EQ(PlayerCount, 1);
    EXPECT_EQ(PlayerShip[0].vx, 48);
    EXPECT_EQ(PlayerShip[0].vy, 0);
    for (const Enemy& e : enemies) ASSERT_EQ(e.kind, 0);
    EXPECT_EQ(EffectFrequency, 2000u);
    EXPECT_EQ(EffectVolume, -1000);
}

TEST_F(FrameLoop, NextStageAdvancesAndRestoresFullSound) {
    startNewGame(1);
    // The quiet settings that the title leaves behind. Starting a stage must set both back to 0,
    // or the game's effects would keep them.
    EffectFrequency = 2000;
    EffectVolume = -1000;
    GameScreen = SCREEN_NEXT_STAGE;
    RunFrame();
    EXPECT_EQ(GameScreen, SCREEN_STAGE_INTRO);
    EXPECT_EQ(Stage, 1);
    EXPECT_EQ(Round, 1);
    EXPECT_EQ(EffectFrequency, 0u);
    EXPECT_EQ(EffectVolume, 0);
    // Stage 3 is the last of a round, so the next one is stage 1 of round 2.
    Stage = 3;
    GameScreen = SCREEN_NEXT_STAGE;
    RunFrame();
    EXPECT_EQ(Stage, 1);
    EXPECT_EQ(Round, 2);
}

TEST_F(FrameLoop, BuildStageMakesTheWorldAndStartsPlay) {
    startNewGame(1);
    Stage = 1;
    Round = 1;
    GameScreen = SCREEN_BUILD_STAGE;
    RunFrame();
    EXPECT_EQ(GameScreen, SCREEN_PLAY);
}

TEST_F(FrameLoop, BuildStageWithoutMemoryShowsTheBoxQuitsAndPresentsNothing) {
    startNewGame(1);
    Stage = 1;
    Round = 1;
    // Makes the tile map's allocation fail inside the handler, which is the way to a quit in the
    // middle of building a stage.
    test_seams::tileMapAllocationFails = true;
    GameScreen = SCREEN_BUILD_STAGE;
    const uint32_t frames = plat::headless::frameCount();
    RunFrame();
    ASSERT_EQ(plat::headless::messageBoxes().size(), 1u);
    EXPECT_EQ(plat::headless::messageBoxes()[0].text, "Vrillox Init error!");
    EXPECT_EQ(plat::headless::messageBoxes()[0].caption, "Not enough memory!");
    EXPECT_TRUE(programQuitting());
    EXPECT_EQ(primarySurface, nullptr) << "the display was released";
    // The screen still moves on after the quit, as the build always ends in play.
    EXPECT_EQ(GameScreen, SCREEN_PLAY);
    EXPECT_EQ(plat::headless::frameCount(), frames) << "no flip after QuitProgram";
    // The quit is waiting in the queue: peekMessage sees it, and getMessage answers false, which
    // ends the main loop.
    ASSERT_TRUE(plat::peekMessage());
    plat::Message message;
    EXPECT_FALSE(plat::getMessage(message));
    EXPECT_EQ(message.message, plat::WM_QUIT);
}

struct TitleCase {
    const char* keys;  // function keys held, '1'..'6'
    int32_t screen;
    int32_t players;
    // True if F1 or F2 started a game, even when another held key then chose a different screen.
    bool newGame;
};

std::ostream& operator<<(std::ostream& out, const TitleCase& c) {
    out << "held";
    for (const char* k = c.keys; *k; ++k) out << " F" << *k;
    return out;
}

class TitleKeys : public DisplayTest, public ::testing::WithParamInterface<TitleCase> {};

// The title checks its keys in a fixed order without stopping at the first match, so a later check
// overwrites an earlier one. F1 with F2 gives two players; F1 with F5 starts a game and yet shows
// the about page; F3 with F4 ends at the options, so F3 is checked after F4.
TEST_P(TitleKeys, LastActingCheckDecides) {
    const TitleCase& c = GetParam();
    GameScreen = SCREEN_TITLE;
    RunFrame();  // the title itself, nothing held
    ASSERT_EQ(GameScreen, SCREEN_TITLE);
    // A new game sets the round to 1, so a 7 that is still there afterwards shows that none was
    // started.
    Round = 7;
    Stage = 2;
    LastKeyDown = 0x41;
    // Maps the digit to an index: '1' is FunctionKeyHeld[0] and '6' is FunctionKeyHeld[5].
    for (const char* k = c.keys; *k; ++k) FunctionKeyHeld[*k - '1'] = 1;
    RunFrame();
    EXPECT_EQ(GameScreen, c.screen);
    EXPECT_EQ(PlayerCount, c.players);
    if (c.newGame) {
        EXPECT_EQ(Round, 1);
        EXPECT_EQ(Lives[0], 2);
        EXPECT_EQ(Lives[1], 2);
    } else {
        EXPECT_EQ(Round, 7);
    }
}

INSTANTIATE_TEST_SUITE_P(Foundation, TitleKeys,
                         ::testing::Values(TitleCase{"1", SCREEN_NEXT_STAGE, 1, true},
                                           TitleCase{"2", SCREEN_NEXT_STAGE, 2, true},
                                           TitleCase{"12", SCREEN_NEXT_STAGE, 2, true},
                                           TitleCase{"15", SCREEN_ABOUT, 1, true},
                                           TitleCase{"3", SCREEN_OPTIONS, 1, false},
                                           TitleCase{"4", SCREEN_REDEFINE_KEYS, 1, false},
                                           TitleCase{"34", SCREEN_OPTIONS, 1, false},
                                           TitleCase{"5", SCREEN_ABOUT, 1, false}), testing::CaseName());

TEST_F(FrameLoop, NewGameIsStageZeroUntilTheNextStageStepMakesItOne) {
    GameScreen = SCREEN_TITLE;
    FunctionKeyHeld[0] = 1;
    RunFrame();
    EXPECT_EQ(GameScreen, SCREEN_NEXT_STAGE);
    EXPECT_EQ(Stage, 0);
    EXPECT_EQ(Round, 1);
    // The title only starts the game at stage 0. This second frame runs the same step that follows
    // every finished stage, and 0 + 1 makes it stage 1.
    RunFrame();
    EXPECT_EQ(GameScreen, SCREEN_STAGE_INTRO);
    EXPECT_EQ(Stage, 1);
    EXPECT_EQ(Round, 1);
}

TEST_F(FrameLoop, TitleF4ClearsEveryBindingAndF3TheLastKey) {
    GameScreen = SCREEN_TITLE;
    FunctionKeyHeld[3] = 1;
    RunFrame();
    for (const auto& action : KeyBindings) {
        EXPECT_EQ(action[0], 0u);
        EXPECT_EQ(action[1], 0u);
    }
    // F4 is released and the title set again, because the frame before has moved on to the page
    // for redefining keys.
    FunctionKeyHeld[3] = 0;
    GameScreen = SCREEN_TITLE;
    // The F3 press that opens the options must be wiped, so that the page does not find it as a
    // key just pressed.
    LastKeyDown = plat::VK_F3;
    FunctionKeyHeld[2] = 1;
    RunFrame();
    EXPECT_EQ(GameScreen, SCREEN_OPTIONS);
    EXPECT_EQ(LastKeyDown, 0u);
}

TEST_F(FrameLoop, F6EndsTheFrameAtOnceAndNoFrameFollows) {
    GameScreen = SCREEN_TITLE;
    RunFrame();
    // Noted after one full frame, so the delay and the mark hold values of a running loop. The
    // quit comes from the handler, and the rest of the frame, from flip to wait, must then be
    // skipped.
    const uint32_t frames = plat::headless::frameCount();
    const uint32_t delay = FrameDelay;
    const uint32_t mark = FrameMark;
    const uint32_t clock = plat::timeMs();
    FunctionKeyHeld[5] = 1;
    RunFrame();
    EXPECT_TRUE(programQuitting());
    EXPECT_EQ(plat::headless::frameCount(), frames) << "no flip after QuitProgram";
    EXPECT_EQ(FrameDelay, delay);
    EXPECT_EQ(FrameMark, mark);
    EXPECT_EQ(plat::timeMs(), clock) << "no wait after QuitProgram";
    EXPECT_EQ(primarySurface, nullptr);
    EXPECT_EQ(SpriteSheet, nullptr);
    // The quit message is next, with exit code 0.
    ASSERT_TRUE(plat::peekMessage());
    plat::Message message;
    EXPECT_FALSE(plat::getMessage(message));
    EXPECT_EQ(message.message, plat::WM_QUIT);
    EXPECT_EQ(message.wParam, 0u);
}

TEST_F(FrameLoop, F6WithF5StillQuits) {
    GameScreen = SCREEN_TITLE;
    FunctionKeyHeld[5] = 1;
    FunctionKeyHeld[4] = 1;
    RunFrame();
    EXPECT_TRUE(programQuitting());
    // Quitting does not stop the title's remaining checks, so F5 still changes the screen in the
    // same frame.
    EXPECT_EQ(GameScreen, SCREEN_ABOUT);
    EXPECT_EQ(plat::headless::frameCount(), 0u);
}

TEST_F(FrameLoop, QuitProgramTwiceReleasesOnce) {
    InitSound();
    QuitProgram();
    QuitProgram();  // the window closed after F6
    EXPECT_TRUE(programQuitting());
    EXPECT_EQ(primarySurface, nullptr);
    // Everything the first call let go of, once, and nothing a second time.
    const plat::headless::EndOfRunCalls& calls = plat::headless::endOfRunCalls();
    EXPECT_EQ(calls.displayReleases, 1);
    EXPECT_EQ(calls.joystickReleases[0], 1);
    EXPECT_EQ(calls.joystickReleases[1], 1);
    EXPECT_EQ(calls.cursorShows, 1);
    EXPECT_EQ(calls.quitPosts, 1);
    int opens = 0, closes = 0;
    for (const plat::headless::SoundEvent& e : plat::headless::soundEvents()) {
        // Only an open that succeeded has to be matched by a close.
        opens += e.call == plat::headless::SoundCall::Open && e.ok;
        closes += e.call == plat::headless::SoundCall::Close;
    }
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(closes, 1);
}

TEST_F(FrameLoop, ASimulatedFrameIsMutedAndLiveCarriesOutWhatItWroteDownOnceRun) {
    // Held, as online, the caller decides; live, the frame is final once run.
    for (const OutputMode mode : {OutputMode::Live, OutputMode::Held}) {
        SCOPED_TRACE(int(mode));
        const bool live = mode == OutputMode::Live;
        // The second mode must not start with the first one's released display or quit flag, so
        // the fixture is torn down and set up again by hand for each pass.
        TearDown();
        SetUp();
        // The score file is looked up by a relative name, and each pass must begin without one for
        // its existence to mean anything.
        testing::ScratchDirectory scratch;
        InitSound();
        frameOutputs.mode = mode;
        plat::headless::clearSoundEvents();

        // The title's reset restarts its loop: written down while held, heard in neither.
        GameScreen = SCREEN_RESET;
        EXPECT_TRUE(simulateFrame({}));
        EXPECT_EQ(frameOutputs.written.sounds.size(), live ? 0u : 2u);
        for (const plat::headless::SoundEvent& e : plat::headless::soundEvents())
            EXPECT_NE(e.call, plat::headless::SoundCall::Play);

        GameScreen = SCREEN_GAME_OVER;
        // Step 4 is the step that saves the scores. Live, the file is written within the call;
        // held, only the wish to save is noted.
        gameOverStep = 4;
        EXPECT_TRUE(simulateFrame({}));
        EXPECT_EQ(gameOverStep, 5);
        EXPECT_EQ(std::filesystem::exists("Hiscore.vrx"), live);
        EXPECT_EQ(frameOutputs.written.savesHiscores, !live);

        GameScreen = SCREEN_TITLE;
        // Live, F6 quits at once and the frame reports false. Held, the frame reports true and the
        // program goes on, with the quit noted for the caller to decide on.
        EXPECT_EQ(simulateFrame({{{plat::WM_KEYDOWN, plat::VK_F6, 0}}}), !live);
        EXPECT_EQ(programQuitting(), live);
        EXPECT_EQ(frameOutputs.written.quits, !live);
        EXPECT_EQ(frameOutputs.mode, mode);
        // The mode is a global, so it is put back before the fixture is torn down.
        frameOutputs.mode = OutputMode::Live;
    }
}

}  // namespace
}  // namespace vx
