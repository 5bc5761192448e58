// The game for players: the program on the SDL backend.
#include "tools/vrillox/command_line.h"
#include "shell/entry.h"
#include "online/online_window.h"
#include "recordings/replay_player.h"

int main(int argc, char** argv) {
    const plat::CommandLine line = plat::handleCommandLine(argc, argv);
    if (line.exitCode >= 0) return line.exitCode;
    if (line.replay) return vx::watchReplay(line.replay);
    if (line.host || line.join) {
        const vx::OnlineStart start{line.host, line.joinHost, line.port, line.inputDelay, line.frameHashes};
        if (!vx::startOnlineWindow(start)) return 1;
    }
    return vx::runProgram();
}
