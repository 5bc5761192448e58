/*
 * Runs one screen handler per frame, picked by GameScreen; a handler changes screens by writing
 * GameScreen, which takes effect on the next frame. RunFrame adds the pacing and the present
 * around the handler, while simulateFrame feeds it given input and leaves both out. QuitProgram
 * may be called from inside a handler, so both look at quitting before they go on to the display.
 */
#include "frames/frame_loop.h"

#include "actors/enemy_table.h"
#include "actors/player_ship.h"
#include "core/frame_outputs.h"
#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/screen.h"
#include "display/display.h"
#include "hiscore/hiscores.h"
#include "platform/platform.h"
#include "screens/game_over_page.h"
#include "screens/options_about_pages.h"
#include "screens/redefine_keys_page.h"
#include "screens/stage_pages.h"
#include "screens/title_page.h"
#include "frames/frame_input.h"
#include "frames/game_frame.h"
#include "frames/new_game.h"
#include "frames/stage_build.h"
#include "sound/sound_effects.h"
#include "view/starfield.h"
#include "world/tile_map.h"

namespace vx {

// Milliseconds waited after a present, moved by one each frame and kept within 5..50.
uint32_t FrameDelay = 0;
uint32_t FrameMark = 0;
uint32_t FrameElapsed = 0;
bool quitting = false;

namespace {

// The pages and the starfield behind them run at a slowed, quieter loop.
void resetScreen() {
    SetEffectFrequency(2000);
    SetEffectVolume(-1000);
    StopEffect(SUCCESS);
    PlayEffect(SUCCESS, DSBPLAY_LOOPING);
    initStarfield();
    PlayerShip[0].vx = 48;
    PlayerShip[0].vy = 0;
    PlayerCount = 1;
    freeAllEnemies();
    GameScreen = SCREEN_TITLE;
}

void nextStageScreen() {
    StopEffect(SUCCESS);
    // Takes back the frequency and volume that resetScreen set, before LEVEL is played.
    SetEffectFrequency(0);
    SetEffectVolume(0);
    StopEffect(LEVEL);
    PlayEffect(LEVEL, 0);
    nextStageStatus();
    GameScreen = SCREEN_STAGE_INTRO;
}

// Every check that applies acts, so with several keys held the last one wins.
void titleScreen() {
    titlePageFrame();
    const int32_t* held = FunctionKeyHeld;  // F1..F6
    if (held[0] || held[1]) {
        // F2 wins when F1 and F2 are held together.
        startNewGame(held[1] ? 2 : 1);
        GameScreen = SCREEN_NEXT_STAGE;
    }
    if (held[3]) {
        for (auto& action : KeyBindings) action[0] = action[1] = 0;
        GameScreen = SCREEN_REDEFINE_KEYS;
    }
    if (held[2]) {
        LastKeyDown = 0;
        GameScreen = SCREEN_OPTIONS;
    }
    if (held[5]) QuitProgram();
    if (held[4]) GameScreen = SCREEN_ABOUT;
}

void runScreenHandler() {
    switch (GameScreen) {
    case SCREEN_RESET: resetScreen(); break;
    case SCREEN_PLAY: GameFrame(); break;
    // Lasts a single frame, as its handler moves straight on to the stage intro.
    case SCREEN_NEXT_STAGE: nextStageScreen(); break;
    case SCREEN_STAGE_INTRO: stageIntroFrame(); break;
    case SCREEN_REDEFINE_KEYS: redefineKeysFrame(); break;
    case SCREEN_BUILD_STAGE:
        if (!setupStage()) QuitProgram();
        GameScreen = SCREEN_PLAY;
        break;
    case SCREEN_ABOUT: aboutPageFrame(); break;
    case SCREEN_GAME_OVER: gameOverFrame(); break;
    case SCREEN_STAGE_CLEARED: stageClearedFrame(); break;
    case SCREEN_TITLE: titleScreen(); break;
    case SCREEN_OPTIONS: displayOptionsFrame(); break;
    default: break;  // 2, 9 and unknown values run nothing but are still paced
    }
}

// The frame is final as it ran: what it wrote down happens now.
void carryOutWritten() {
    FrameOutputs& w = frameOutputs.written;
    // Copied out first, because clearing the outputs would lose them. The quit comes last, after
    // the hiscore bytes are written.
    const bool quits = w.quits;
    const int32_t exitCode = w.exitCode;
    if (w.savesHiscores) writeHiscoreBytes(w.hiscoreBytes);
    clearFrameOutputs(w);
    if (quits) QuitProgram(exitCode);
}

}  // namespace

void RunFrame(uint32_t holdMs, void (*afterHandler)()) {
    runScreenHandler();
    if (afterHandler) afterHandler();
    // The display and sound are gone: no pacing, flip, wait or clear.
    if (quitting) return;
    // FrameMark was taken before the last wait, so the elapsed time holds that wait plus this
    // frame's work. With 4 ms of work and a delay of 10 in play, 14 is below 16 and the delay
    // becomes 11, then 12; at 16 it drops back to 11, and so it hovers around the period.
    FrameElapsed = plat::timeMs() - FrameMark;
    if (FrameElapsed < framePeriodMs()) ++FrameDelay;
    else --FrameDelay;
    // Unsigned: a decrement from 0 wraps and lands on the upper clamp.
    if (FrameDelay < 5) FrameDelay = 5;
    if (FrameDelay > 50) FrameDelay = 50;
    // Comes after the measurement, and FrameMark is taken anew below, so the hold enters neither
    // this frame's elapsed time nor the next one's.
    if (holdMs) plat::waitUntil(plat::timeMs(), holdMs);
    PresentFrame();
    FrameMark = plat::timeMs();
    plat::waitUntil(FrameMark, FrameDelay);
    ClearDrawTarget();
}

bool simulateFrame(const FrameInput& input, void (*picture)(plat::Surface* drawn), bool sounds) {
    const OutputMode mode = frameOutputs.mode;
    if (!sounds) frameOutputs.mode = OutputMode::Muted;
    dispatchFrameInput(input);
    runScreenHandler();
    // Must be put back before carryOutWritten: under Muted, QuitProgram would only write the quit
    // down once more.
    frameOutputs.mode = mode;
    if (mode == OutputMode::Live) carryOutWritten();
    if (quitting) return false;
    // The last chance to see the picture, as the target is cleared right after.
    if (picture) picture(GetDrawTarget());
    ClearDrawTarget();
    return true;
}

void QuitProgram(int exitCode) {
    // When the quit is held, nothing is released and quitting stays false, so the caller carries
    // on.
    if (holdQuit(exitCode)) return;
    // A window closed after F6 must not release everything twice.
    if (quitting) return;
    quitting = true;
    if (mapCells) freeTileMap();
    ReleaseDisplay();
    plat::releaseJoystick(0);
    plat::releaseJoystick(1);
    plat::showCursor(true);
    ReleaseSound();
    plat::postQuitMessage(exitCode);
}

bool programQuitting() { return quitting; }

uint32_t framePeriodMs() { return GameScreen == SCREEN_PLAY ? kPlayFramePeriodMs : kPageFramePeriodMs; }

void resetFrameLoopState() {
    FrameDelay = FrameMark = FrameElapsed = 0;
    quitting = false;
    resetFrameOutputs();
}

}  // namespace vx
