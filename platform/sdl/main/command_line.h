// The two options a desktop program is expected to answer; the game itself
// takes no command line, so every other argument is ignored.
#pragma once

namespace plat {

// Prints the help or the version text for --help or --version (the first of
// them given wins) and answers the exit code main should return at once:
// 0, or 1 when the text could not be written (stderr then says why).
// Answers -1 when the game should run.
int handleCommandLine(int argc, char** argv);

}  // namespace plat
