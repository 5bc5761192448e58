/*
 * Feeds a recording's messages to the same frame functions that live play uses. loadReplay turns a
 * file into a Replay, startPlayback opens the window and restores the recorded start, playbackTurn
 * handles one viewer message or runs one recorded frame, and endPlayback closes the window.
 * Playback carries the position from turn to turn. frameOutputs.mode is shared with the frame
 * code: Held from a successful start until the end or a recorded quit.
 */
#include "recordings/replay_player.h"

#include "core/frame_outputs.h"
#include "display/display.h"
#include "platform/platform.h"
#include "frames/frame_input.h"
#include "frames/frame_loop.h"
#include "recordings/game_recorder.h"
#include "frames/game_state.h"
#include "frames/game_state_bounds.h"
#include "frames/window_proc.h"
#include "sound/sound_effects.h"

namespace vx {

namespace {

// Tab held: frames run unshown before each one shown.
constexpr uint32_t kFastHidden = 3;

std::string readProblem(plat::FileRead result, const std::string& path, const std::string& reason) {
    switch (result) {
    case plat::FileRead::Missing: return "there is no file " + path;
    case plat::FileRead::NotRegular: return path + " is not a file";
    case plat::FileRead::TooLarge: return path + " is larger than any recording";
    default: return path + " cannot be read: " + reason;
    }
}

}  // namespace

// A recorded frame is final as it runs: the file keeps the player's tables.
void carryOutRecordedFrame() {
    // Both values are copied first because the clear is handed the very record they are read from.
    const bool quits = frameOutputs.written.quits;
    const int32_t exitCode = frameOutputs.written.exitCode;
    clearFrameOutputs(frameOutputs.written);
    if (!quits) return;
    frameOutputs.mode = OutputMode::Live;
    QuitProgram(exitCode);
}

// A false answer from the read leaves `out` untouched, one from the decoder leaves it empty, and
// one for the game version leaves the decoded recording in it, so only the returned value tells
// whether it may be played.
bool loadReplay(const char* path, Replay& out, std::string& problem) {
    std::vector<uint8_t> bytes;
    std::string reason;
    const plat::FileRead read = plat::readFile(path, kReplayMaxFileBytes, bytes, reason);
    if (read != plat::FileRead::Read) {
        problem = readProblem(read, path, reason);
        return false;
    }
    const ReplayDecoded decoded = decodeReplay(bytes.data(), bytes.size(), out);
    if (decoded.error != ReplayError::None) {
        problem = std::string(path) + ": " + replayErrorText(decoded);
        return false;
    }
    // A snapshot is this very game's memory: another version lays it out otherwise.
    if (out.gameVersion != gameVersion()) {
        problem = std::string(path) + " was recorded by Vrillox " + out.gameVersion + "; this is Vrillox " +
                  gameVersion() + ", which plays only its own recordings";
        return false;
    }
    return true;
}

// Either failure destroys the window here and leaves the output mode as it was, so a caller
// returns without endPlayback, as playReplay does.
bool startPlayback(const Replay& replay, Playback& playback) {
    playback = Playback{};
    playback.replay = &replay;
    if (!InitDisplay(WindowProc)) {
        plat::destroyWindow();
        return false;
    }
    InitSound();
    SelectDrawTarget(1);
    // The start is outside input: a game is set up from it only when every
    // value keeps the bounds play keeps.
    std::string wrong = restoreGameState(replay.start.data(), replay.start.size())
                            ? gameStateOutOfBounds()
                            : std::string("its size does not fit this game");
    // An empty text means both checks passed; the bounds are checked only after a restore that
    // worked, since they are read from the game state itself.
    if (!wrong.empty()) {
        wrong = "The recording does not start from a game this program plays: " + wrong + ".";
        plat::messageBox(wrong.c_str(), kReplayCaption);
        plat::destroyWindow();
        return false;
    }
    frameOutputs.mode = OutputMode::Held;
    return true;
}

// Waiting messages go first, one a turn, so a frame runs only when the queue is empty. The end of
// the recording posts a quit message, which a later turn takes and answers with Ended.
ProgramTurn playbackTurn(Playback& p) {
    const Replay& replay = *p.replay;
    if (plat::peekMessage()) {
        // The viewer's keys steer the playback and never reach the game.
        plat::Message m;
        if (!plat::getMessage(m)) {
            p.exitCode = int(m.wParam);
            return ProgramTurn::Ended;
        }
        const bool key = m.message == plat::WM_KEYDOWN || m.message == plat::WM_KEYUP;
        if (key && m.wParam == plat::VK_TAB) p.fast = m.message == plat::WM_KEYDOWN;
        // Once the focus is gone the release of Tab may go to another window, which would leave
        // fast stuck on.
        if (m.message == plat::WM_KILLFOCUS) p.fast = false;
        if ((m.message == plat::WM_KEYDOWN && m.wParam == plat::VK_ESCAPE) || m.message == plat::WM_DESTROY)
            plat::postQuitMessage(0);
        return ProgramTurn::Message;
    }
    if (programQuitting()) return ProgramTurn::Idle;
    if (p.frame == replay.frameCount) {
        plat::postQuitMessage(0);
        return ProgramTurn::Idle;
    }
    p.input.messages.clear();
    // One forward pass is enough because frames never decrease in the list; next stops at the
    // first message of a later frame.
    for (; p.next < replay.messages.size() && replay.messages[p.next].frame == p.frame; ++p.next)
        p.input.messages.push_back(replay.messages[p.next].message);
    // With Tab held, hidden counts 0, 1, 2 through three unshown frames; at 3 the fourth frame
    // takes the other branch, is shown and sets the count back to 0.
    if (p.fast && p.hidden < kFastHidden) {
        simulateFrame(p.input, nullptr, true);
        carryOutRecordedFrame();
        ++p.hidden;
    } else {
        dispatchFrameInput(p.input);
        RunFrame(0, carryOutRecordedFrame);
        p.hidden = 0;
    }
    ++p.frame;
    return ProgramTurn::Frame;
}

void endPlayback() {
    frameOutputs.mode = OutputMode::Live;
    plat::destroyWindow();
}

int playReplay(const Replay& replay) {
    Playback playback;
    if (!startPlayback(replay, playback)) return 1;
    while (playbackTurn(playback) != ProgramTurn::Ended) {
    }
    endPlayback();
    return playback.exitCode;
}

}  // namespace vx
