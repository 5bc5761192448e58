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
    const bool quits = frameOutputs.written.quits;
    const int32_t exitCode = frameOutputs.written.exitCode;
    clearFrameOutputs(frameOutputs.written);
    if (!quits) return;
    frameOutputs.mode = OutputMode::Live;
    QuitProgram(exitCode);
}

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

int playReplay(const Replay& replay) {
    if (!InitDisplay(WindowProc)) {
        plat::destroyWindow();
        return 1;
    }
    InitSound();
    SelectDrawTarget(1);
    // The start is outside input: a game is set up from it only when every
    // value keeps the bounds play keeps.
    std::string wrong = restoreGameState(replay.start.data(), replay.start.size())
                            ? gameStateOutOfBounds()
                            : std::string("its size does not fit this game");
    if (!wrong.empty()) {
        wrong = "The recording does not start from a game this program plays: " + wrong + ".";
        plat::messageBox(wrong.c_str(), kReplayCaption);
        plat::destroyWindow();
        return 1;
    }
    frameOutputs.mode = OutputMode::Held;
    bool fast = false;
    uint32_t hidden = 0;
    uint32_t frame = 0;
    size_t next = 0;
    FrameInput input;
    int exitCode = 0;
    for (;;) {
        if (plat::peekMessage()) {
            // The viewer's keys steer the playback and never reach the game.
            plat::Message m;
            if (!plat::getMessage(m)) {
                exitCode = int(m.wParam);
                break;
            }
            const bool key = m.message == plat::WM_KEYDOWN || m.message == plat::WM_KEYUP;
            if (key && m.wParam == plat::VK_TAB) fast = m.message == plat::WM_KEYDOWN;
            if (m.message == plat::WM_KILLFOCUS) fast = false;
            if ((m.message == plat::WM_KEYDOWN && m.wParam == plat::VK_ESCAPE) || m.message == plat::WM_DESTROY)
                plat::postQuitMessage(0);
            continue;
        }
        if (programQuitting()) continue;
        if (frame == replay.frameCount) {
            plat::postQuitMessage(0);
            continue;
        }
        input.messages.clear();
        for (; next < replay.messages.size() && replay.messages[next].frame == frame; ++next)
            input.messages.push_back(replay.messages[next].message);
        if (fast && hidden < kFastHidden) {
            simulateFrame(input, nullptr, true);
            carryOutRecordedFrame();
            ++hidden;
        } else {
            dispatchFrameInput(input);
            RunFrame(0, carryOutRecordedFrame);
            hidden = 0;
        }
        ++frame;
    }
    frameOutputs.mode = OutputMode::Live;
    plat::destroyWindow();
    return exitCode;
}

}  // namespace vx
