/*
 * Builds up to two recordings from the same frame inputs: the game under way and, when asked, the
 * whole run. Each frame needs recorderBeforeFrame, then the frame, then recorderAfterFrame: the
 * first keeps the state and tables as the frame finds them, the second judges by the screen the
 * frame led to whether a game starts, goes on or ends. Between the two calls everything rests in
 * GameRecorder. A game that ends is encoded and handed to the replay library, and a failure there
 * is only reported.
 */
#include "recordings/game_recorder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/screen.h"
#include "replay/replay_library.h"
#include "frames/frame_input.h"
#include "frames/game_state.h"

namespace vx {

GameRecorderRecord GameRecorder;

namespace {

bool isGameScreen(int32_t screen) {
    switch (screen) {
    case SCREEN_NEXT_STAGE:
    case SCREEN_STAGE_INTRO:
    case SCREEN_BUILD_STAGE:
    case SCREEN_PLAY:
    case SCREEN_GAME_OVER:
    case SCREEN_STAGE_CLEARED: return true;
    default: return false;
    }
}

// A recording's first frame keeps no messages: they are in its start.
void addFrame(Replay& replay, const FrameInput& input, bool first) {
    // Messages carry the count before it grows, so those of a recording's second frame are marked
    // 1.
    if (!first)
        for (const plat::Message& m : input.messages) replay.messages.push_back({replay.frameCount, m});
    ++replay.frameCount;
}

// The bars draw a score's digits and a fixed 0 after them.
void noteScore() {
    GameRecorderRecord& r = GameRecorder;
    if (!isGameScreen(GameScreen)) return;
    r.players = PlayerCount;
    // Added in 64 bits, since two scores may pass 32. A score of 12345 becomes 123450; from
    // 214748365 on the result stays at INT32_MAX.
    const int64_t score = PlayerCount == 2 ? int64_t(Score[0]) + Score[1] : Score[0];
    r.score = int32_t(std::min<int64_t>(score * 10, INT32_MAX));
}

// Only a frame of the game counts: between frames an online session that
// ends puts this machine's own tables back.
void noteTables() {
    GameRecorderRecord& r = GameRecorder;
    r.fighters = fighterTable;
    r.teams = teamTable;
}

bool tablesChanged() {
    const GameRecorderRecord& r = GameRecorder;
    return std::memcmp(&r.fighters, &fighterTable, sizeof r.fighters) != 0 ||
           std::memcmp(&r.teams, &teamTable, sizeof r.teams) != 0;
}

void storeGame() {
    GameRecorderRecord& r = GameRecorder;
    r.recording = false;
    r.cut = false;
    const std::vector<uint8_t> bytes = encodeReplay(r.game);
    r.game = Replay{};
    std::string reason;
    // A non-empty answer means the game was stored.
    if (!storeReplay(bytes, r.started, r.players, r.score, r.hiscore, reason).empty() || r.failureTold) return;
    r.failureTold = true;
    std::fprintf(stderr, "vrillox: the recording of a game could not be written into %s/ (%s); the game goes on\n",
                 kReplayDirectory, reason.c_str());
}

void startRun() {
    GameRecorderRecord& r = GameRecorder;
    r.run = Replay{};
    r.run.gameVersion = gameVersion();
    r.run.firstFrame = r.frame;
    saveGameState(r.run.start);
    r.runStarted = true;
}

}  // namespace

const char* gameVersion() { return VRILLOX_VERSION; }

void recorderBeforeFrame() {
    GameRecorderRecord& r = GameRecorder;
    if (r.wholeRun && !r.runStarted) startRun();
    if (r.recording) noteTables();
    // Noted now because the frame may change the screen.
    r.titleFrame = GameScreen == SCREEN_TITLE;
    // The title starts a game on F1 or F2; a game screen with no game
    // recorded was entered directly.
    r.startTaken = r.games && (r.titleFrame ? FunctionKeyHeld[0] || FunctionKeyHeld[1]
                                            : !r.recording && isGameScreen(GameScreen));
    if (!r.startTaken) return;
    // Taken on suspicion: if the frame reaches no game screen, recorderAfterFrame drops it by
    // clearing startTaken.
    saveGameState(r.start);
    r.started = plat::localDateTime();
}

void recorderAfterFrame(const FrameInput& input) {
    GameRecorderRecord& r = GameRecorder;
    if (r.wholeRun) addFrame(r.run, input, r.run.frameCount == 0);
    // Checked before adding, so a frame that would pass the bound is left out whole and the
    // recording ends on a full frame.
    if (r.recording && !r.cut && r.game.messages.size() + input.messages.size() > kRecordedMessagesMax) {
        r.cut = true;
        std::fprintf(stderr, "vrillox: the recording of this game ends after %u frames, where it passed 8 MiB; the game goes on\n",
                     unsigned(r.game.frameCount));
    }
    if (r.recording) {
        if (!r.cut) {
            addFrame(r.game, input, false);
            noteScore();
        }
        r.hiscore = r.hiscore || tablesChanged();
        if (r.titleFrame) storeGame();
    }
    // Not an else of the block above: a title frame can close one game and start the next, and
    // then belongs to both recordings.
    if (!r.recording && r.startTaken && isGameScreen(GameScreen)) {
        r.recording = true;
        r.game = Replay{};
        r.game.gameVersion = gameVersion();
        r.game.firstFrame = r.frame;
        r.game.start.swap(r.start);
        addFrame(r.game, input, true);
        r.hiscore = false;
        noteScore();
    }
    r.startTaken = false;
    ++r.frame;
}

void recorderProgramEnd() {
    if (GameRecorder.recording) storeGame();
}

void recordGames(bool on) { GameRecorder.games = on; }

void recordWholeRun() { GameRecorder.wholeRun = true; }

const Replay& wholeRunRecording() {
    // Sets runStarted as well, so a later frame does not replace this start.
    if (!GameRecorder.runStarted) startRun();
    return GameRecorder.run;
}

void resetGameRecorderState() { GameRecorder = GameRecorderRecord{}; }

}  // namespace vx
