// The game for players: the program on the SDL backend.
#include <string>

#include "display/display.h"
#include "frames/window_proc.h"
#include "online/online_window.h"
#include "online/watching.h"
#include "platform/platform.h"
#include "recordings/replay_player.h"
#include "shell/entry.h"
#include "tools/vrillox/command_line.h"

namespace {

// A player who started the game from the desktop's menu reads no stderr: a
// failure before the game runs gets the window, for its box, and exit code 1.
int failBeforeTheGame(const std::string& text, const char* caption) {
    // Without a display the box's text goes to stderr alone.
    vx::InitDisplay(vx::WindowProc);
    plat::messageBox(text.c_str(), caption);
    plat::destroyWindow();
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const plat::CommandLine line = plat::handleCommandLine(argc, argv);
    if (line.exitCode >= 0) return line.exitCode;
    if (line.replay) {
        vx::Replay replay;
        std::string problem;
        if (!vx::loadReplay(line.replay, replay, problem)) return failBeforeTheGame(problem, vx::kReplayCaption);
        return vx::playReplay(replay);
    }
    if (line.watch) {
        vx::WatchOptions watch;
        watch.code = line.code;
        watch.server = line.meetServer;
        watch.serverPort = line.meetPort;
        return vx::watchOnline(watch);
    }
    if (line.host || line.join) {
        const vx::OnlineStart start{line.host,        line.meet ? line.code : line.joinHost,
                                    line.port,        line.inputDelay,
                                    line.frameHashes, line.meet ? line.meetServer : nullptr,
                                    line.meetPort,    line.relay};
        std::string failure;
        if (!vx::startOnlineWindow(start, failure)) return failBeforeTheGame(failure, vx::kOnlineCaption);
    }
    return vx::runProgram();
}
