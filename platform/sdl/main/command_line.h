// The options a desktop program is expected to answer, and the recording to
// watch; every other argument is ignored.
#pragma once

namespace plat {

struct CommandLine {
    // The code main returns at once, or -1 when the program should run.
    int exitCode = -1;
    // --replay FILE: watch that recording instead of playing.
    const char* replay = nullptr;
};

// --help or --version anywhere (the first of them given wins) prints its text
// and answers 0, or 1 when the text could not be written (stderr then says
// why). Otherwise the first --replay names the recording; without a file
// after it the answer is 2, with a message on stderr.
CommandLine handleCommandLine(int argc, char** argv);

}  // namespace plat
