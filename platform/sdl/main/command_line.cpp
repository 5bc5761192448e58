/*
 * Turns the argument list into either an exit code or a decision to run, with or without a
 * recording. The arguments are scanned twice, first for the options that print a text and then for
 * the replay, so a printing option wins even when it comes later. Printing goes through one helper
 * whose result becomes the exit code.
 */
#include "platform/sdl/main/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace plat {

namespace {

constexpr const char* kHelp =
    "Usage: vrillox [--help | --version | --replay FILE]\n"
    "\n"
    "Vrillox, a 2D action game for one or two players: fly a round ship through\n"
    "a scrolling world and clear it of the Vrillox and their growth.\n"
    "\n"
    "Title page:  F1 one player, F2 two players, F3 display options,\n"
    "             F4 redefine keys, F5 about, F6 quit.\n"
    "Player one:  arrow keys left, right, thrust (up), full stop (down); Ctrl fires.\n"
    "Player two:  keypad 4, 6, 8, 5; Delete fires.\n"
    "In play:     P pauses, any other key resumes; Escape abandons the game.\n"
    "Anywhere:    F12 saves the picture as vrillox-NNNN.png;\n"
    "             Alt+Enter switches between full screen and a window.\n"
    "\n"
    "The hiscore file \"Hiscore.vrx\", the pictures and the recordings of the\n"
    "games played (replays/*.vrxreplay) are kept in the working directory; the\n"
    "installed vrillox command starts the game in its data directory,\n"
    "$XDG_DATA_HOME/vrillox or ~/.local/share/vrillox.\n"
    "Other arguments are ignored.\n"
    "\n"
    "  --help           show this text and exit\n"
    "  --version        show the version and exit\n"
    "  --replay FILE    watch a recorded game: Tab held runs it four times as\n"
    "                   fast, Escape ends it\n";

// A text that could not be written is a failure, and says why on stderr.
int print(const char* text, const char* what) {
    // Cleared so that an older error is not reported as the cause; if it is still 0 after a
    // failure, a general phrase is used.
    errno = 0;
    bool written = std::fputs(text, stdout) >= 0;
    // Output may sit in the buffer until now, so a full disk can show up only here. The flush
    // stands first in the condition so that it runs even after fputs failed.
    written = std::fflush(stdout) == 0 && written;
    if (written) return 0;
    std::fprintf(stderr, "vrillox: cannot write the %s text: %s\n", what,
                 errno ? std::strerror(errno) : "the output failed");
    return 1;
}

}  // namespace

CommandLine handleCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) return {print(kHelp, "help")};
        if (std::strcmp(argv[i], "--version") == 0) return {print("vrillox " VRILLOX_VERSION "\n", "version")};
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--replay") != 0) continue;
        // The next argument is taken as it stands, even if it begins with dashes, and the result
        // points into argv without copying.
        if (i + 1 < argc) return {-1, argv[i + 1]};
        std::fputs("vrillox: --replay needs the recording to watch: --replay FILE\n", stderr);
        return {2};
    }
    return {};
}

}  // namespace plat
