// The game for players: the program on the SDL backend.
#include "platform/sdl/main/command_line.h"
#include "shell/entry.h"
#include "shell/replay_player.h"

int main(int argc, char** argv) {
    const plat::CommandLine line = plat::handleCommandLine(argc, argv);
    if (line.exitCode >= 0) return line.exitCode;
    if (line.replay) return vx::watchReplay(line.replay);
    return vx::runProgram();
}
