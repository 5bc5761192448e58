// The options a desktop program is expected to answer, the recording to
// watch, and the two that start an online game; every other argument is ignored.
#pragma once

#include <cstdint>

namespace plat {

struct CommandLine {
    // The code main returns at once, or -1 when the program should run.
    int exitCode = -1;
    // --replay FILE: watch that recording instead of playing.
    const char* replay = nullptr;
    // --host [PORT]: wait for the other player on that port.
    bool host = false;
    // --join HOST[:PORT]: joinHost is the machine to join, without its port.
    bool join = false;
    char joinHost[256] = {};
    // Of --host or --join: the default when none is given.
    uint16_t port = 0;
    // --input-delay D; -1 when not given.
    int inputDelay = -1;
    // --frame-hashes FILE, a test aid of online games.
    const char* frameHashes = nullptr;
    // --meet SERVER[:PORT]: hosting or joining through that meeting server,
    // joinHost being the code to join; --watch CODE watches a game there.
    bool meet = false;
    char meetServer[256] = {};
    uint16_t meetPort = 0;
    bool watch = false;
    char code[8] = {};
    bool relay = false;  // --relay
};

// --help or --version anywhere (the first of them given wins) prints its text
// and answers 0, or 1 when the text could not be written (stderr then says
// why). Otherwise --replay, --host, --join, --watch, --meet, --input-delay and
// --frame-hashes are read; a missing or bad value, --replay with an online
// option, more than one of --host, --join and --watch, --join or --watch
// without a code when meeting, --watch or a code without --meet, or an
// option of online play without any answer 2 with a message on stderr.
CommandLine handleCommandLine(int argc, char** argv);

}  // namespace plat
