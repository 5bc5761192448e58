// The game for players: the program on the SDL backend.
#include "platform/sdl/main/command_line.h"
#include "shell/entry.h"

int main(int argc, char** argv) {
    const int answered = plat::handleCommandLine(argc, argv);
    if (answered >= 0) return answered;
    return vx::runProgram();
}
