/*
 * Turns the arguments into one CommandLine, which either describes what to run or carries the exit
 * code main returns at once. handleCommandLine looks for the help and version options first, then
 * reads the others from left to right, and judges combinations after the last one, because options
 * may come in any order. The readers of machines, servers and codes answer false and fill in a
 * refusal, which the caller returns as it is. A refusal is a CommandLine with exit code 2, its
 * message already on stderr.
 */
#include "tools/vrillox/command_line.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "online/input_delay.h"
#include "net/meet_packets.h"
#include "online/online_session.h"
#include "tools/print_text.h"

namespace plat {

namespace {

// The default ports and the code's length are written out by hand here, and the assertion below
// does not cover them: a change to those constants needs a change to this text.
constexpr const char* kHelp =
    "Usage: vrillox [--help | --version | --replay FILE]\n"
    "       vrillox --host [PORT] [--input-delay D]\n"
    "       vrillox --join HOST[:PORT] [--input-delay D]\n"
    "       vrillox --host [PORT] --meet SERVER[:PORT] [--relay] [--input-delay D]\n"
    "       vrillox --join CODE --meet SERVER[:PORT] [--relay] [--input-delay D]\n"
    "       vrillox --watch CODE --meet SERVER[:PORT]\n"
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
    "Online:      one player hosts, the other joins; each steers a ship with\n"
    "             player one's keys, F2 on either machine starts the game;\n"
    "             F11 shows or hides the link: direct or relayed, round trip,\n"
    "             input delays, rollbacks, stalls and traffic.\n"
    "\n"
    "The hiscore file \"Hiscore.vrx\", the pictures and the recordings of the\n"
    "games played (replays/*.vrxreplay) are kept in the working directory; the\n"
    "installed vrillox command starts the game in its data directory,\n"
    "$XDG_DATA_HOME/vrillox or ~/.local/share/vrillox. An online game plays and\n"
    "keeps the host's hiscores.\n"
    "Other arguments are ignored.\n"
    "\n"
    "  --help              show this text and exit\n"
    "  --version           show the version and exit\n"
    "  --replay FILE       watch a recorded game: Tab held runs it four times as\n"
    "                      fast, Escape ends it\n"
    "  --host [PORT]       wait for the other player on UDP port PORT of every\n"
    "                      IPv4 address (default 27183; 0 takes any free port)\n"
    "  --join HOST[:PORT]  join the player hosting on HOST, a name or an IPv4\n"
    "                      address (default port 27183)\n"
    "  --meet SERVER[:PORT] meet the other player through the meeting server\n"
    "                      SERVER (default port 27184): --host gets a code of six\n"
    "                      letters and digits to give the other player, who joins\n"
    "                      with --join CODE; no port needs forwarding, and where\n"
    "                      no direct path forms the server relays the game\n"
    "  --relay             with --meet: play through the meeting server only, so\n"
    "                      that the other player never learns this machine's\n"
    "                      address\n"
    "  --watch CODE        watch the game of that code live through the meeting\n"
    "                      server, a second behind the players; Escape or F6\n"
    "                      leaves\n"
    "  --input-delay D     hold this machine's own keys back D frames, 0 to 8:\n"
    "                      fewer corrections on the other machine (without it,\n"
    "                      chosen from the round trip, 1 frame for each 64 ms)\n"
    "  --frame-hashes FILE for tests of online games: writes \"FRAME HASH SCREEN\"\n"
    "                      for every frame both machines ran with both inputs,\n"
    "                      HASH naming its picture as vrillox-headless --hash does\n";

// Raising the largest delay to 10, say, stops the build here until "0 to 8" above is changed with
// it.
static_assert(vx::kDelayBandMs == 64 && vx::kNetMaxInputDelay == 8, "the help text names both");

// The values pass through a template to fprintf, so each must have exactly the type its conversion
// expects; that is why callers cast sizes and constants to int for %d. Callers with a fixed
// message pass it as the value of "%s".
template <typename... Values>
CommandLine refuse(const char* format, Values... values) {
    std::fputs("vrillox: ", stderr);
    std::fprintf(stderr, format, values...);
    std::fputc('\n', stderr);
    // Sets exitCode, which must stay the first member of CommandLine for this to work; the others
    // keep their defaults.
    return {2};
}

// Decimal digits only, no sign, at most `max`.
bool readNumber(const char* text, long max, long& out) {
    const size_t n = std::strlen(text);
    // Five digits hold the largest port, 65535, and keep value at 99999 or less, so the sum cannot
    // overflow a long. Leading zeros count: "00080" reads as 80, "000080" is refused.
    if (n == 0 || n > 5) return false;
    long value = 0;
    for (size_t i = 0; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    if (value > max) return false;
    // Written on success alone, so after a refusal the caller's variable still holds what it held
    // before.
    out = value;
    return true;
}

// HOST or HOST:PORT. A second colon is an IPv6 address, which the link cannot reach.
bool readJoin(const char* text, CommandLine& line, CommandLine& refusal) {
    const char* colon = std::strchr(text, ':');
    // "::1" is caught by its second colon and "[::1]:7000" by its bracket; "box:7000" has one
    // colon and goes on.
    if (text[0] == '[' || (colon && std::strchr(colon + 1, ':'))) {
        refusal = refuse("--join %s: IPv6 addresses cannot be joined yet; give an IPv4 address or a name", text);
        return false;
    }
    const size_t hostLength = colon ? size_t(colon - text) : std::strlen(text);
    if (hostLength == 0) {
        refusal = refuse("--join %s: no machine named; give --join HOST[:PORT]", text);
        return false;
    }
    // A name of 255 characters still fits the 256 bytes with its ending zero; one of 256 does not.
    if (hostLength >= sizeof line.joinHost) {
        refusal = refuse("--join: the machine's name is longer than %d characters", int(sizeof line.joinHost - 1));
        return false;
    }
    long port = kNetDefaultPort;
    // "box:" is refused because readNumber takes no empty text. Port 0 is refused too, though
    // --host takes it: one can listen on any free port but must join a definite one.
    if (colon && (!readNumber(colon + 1, 65535, port) || port == 0)) {
        refusal = refuse("--join %s: the port must be a number from 1 to 65535", text);
        return false;
    }
    // line is changed only from here on, after every check has passed. The copy is a memcpy, so
    // text must not lie inside line.joinHost.
    std::memcpy(line.joinHost, text, hostLength);
    line.joinHost[hostLength] = 0;
    line.port = uint16_t(port);
    return true;
}

// SERVER or SERVER:PORT, as --join reads a host.
bool readServer(const char* text, CommandLine& line, CommandLine& refusal) {
    // A scratch CommandLine takes the result, since joinHost and port of the real one belong to
    // --host and --join and may already be set.
    CommandLine server;
    if (!readJoin(text, server, refusal)) return false;
    std::memcpy(line.meetServer, server.joinHost, sizeof line.meetServer);
    // Without a colon readJoin has filled in the default port of a direct game, which is the wrong
    // one for a meeting server. So "box" gets kMeetDefaultPort and "box:7000" keeps 7000.
    line.meetPort = std::strchr(text, ':') ? server.port : vx::kMeetDefaultPort;
    return true;
}

// Six characters of the codes' alphabet; small letters are taken for capitals.
bool readCode(const char* option, const char* text, CommandLine& line, CommandLine& refusal) {
    char code[sizeof line.code] = {};
    const size_t n = std::strlen(text);
    for (size_t i = 0; i < n && i < vx::kMeetCodeLength; ++i)
        code[i] = text[i] >= 'a' && text[i] <= 'z' ? char(text[i] - 'a' + 'A') : text[i];
    // The length test looks at the whole text, because the loop copies no more than a code's
    // length: "ABCDEFG" would otherwise be cut to six characters and could pass as a code.
    if (n != vx::kMeetCodeLength || !vx::isMeetCode(code)) {
        refusal = refuse("%s %s: a code is %d letters and digits of \"%s\"", option, text, int(vx::kMeetCodeLength),
                         vx::kMeetCodeAlphabet);
        return false;
    }
    std::memcpy(line.code, code, sizeof line.code);
    return true;
}

}  // namespace

CommandLine handleCommandLine(int argc, char** argv) {
    // A pass of its own, so that --help is answered even beside mistakes: "--join --help" prints
    // the text instead of complaining about a missing machine.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) return {vx::printText("vrillox", kHelp, "help")};
        if (std::strcmp(argv[i], "--version") == 0)
            return {vx::printText("vrillox", "vrillox " VRILLOX_VERSION "\n", "version")};
    }
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        // True for --watch as well: the three options exclude one another.
        const bool hostOrJoin = std::strcmp(arg, "--host") == 0 || std::strcmp(arg, "--join") == 0 ||
                                std::strcmp(arg, "--watch") == 0;
        // Takes every clash that involves --watch, whichever of the two came first; the next test
        // is left with --host and --join.
        if (hostOrJoin && (line.watch || std::strcmp(arg, "--watch") == 0) && (line.host || line.join || line.watch))
            return refuse("%s: give one --host, --join or --watch, not two nor twice", arg);
        if (hostOrJoin && (line.host || line.join))
            return refuse("%s: give one --host or one --join, not both nor twice", arg);
        if (std::strcmp(arg, "--host") == 0) {
            line.host = true;
            line.port = kNetDefaultPort;
            // The port is optional: a following option is not one.
            if (next && std::strncmp(next, "--", 2) != 0) {
                long port = 0;
                if (!readNumber(next, 65535, port))
                    return refuse("--host %s: the port must be a number from 0 to 65535", next);
                line.port = uint16_t(port);
                ++i;
            }
        } else if (std::strcmp(arg, "--join") == 0) {
            if (!next || next[0] == '-')
                return refuse("%s", "--join needs the machine to join: --join HOST[:PORT], or --join CODE --meet SERVER");
            // A code or a machine: which, --meet tells, wherever it stands.
            std::snprintf(line.joinHost, sizeof line.joinHost, "%s", next);
            // The copy above may have been cut short, so the length is measured on the argument
            // itself. Any ":PORT" still counts towards it at this point.
            if (std::strlen(next) >= sizeof line.joinHost)
                return refuse("--join: the machine's name is longer than %d characters", int(sizeof line.joinHost - 1));
            line.join = true;
            ++i;
        } else if (std::strcmp(arg, "--watch") == 0) {
            if (!next || next[0] == '-') return refuse("%s", "--watch needs the game's code: --watch CODE --meet SERVER");
            CommandLine refusal;
            if (!readCode("--watch", next, line, refusal)) return refusal;
            line.watch = true;
            ++i;
        } else if (std::strcmp(arg, "--relay") == 0) {
            line.relay = true;
        } else if (std::strcmp(arg, "--meet") == 0) {
            if (!next || next[0] == '-') return refuse("%s", "--meet needs the meeting server: --meet SERVER[:PORT]");
            CommandLine refusal;
            if (!readServer(next, line, refusal)) return refusal;
            line.meet = true;
            ++i;
        } else if (std::strcmp(arg, "--input-delay") == 0) {
            long delay = 0;
            // readNumber takes no sign, so a given delay is 0 or more and -1 goes on meaning "not
            // given".
            if (!next || !readNumber(next, vx::kNetMaxInputDelay, delay))
                return refuse("--input-delay needs a number of frames from 0 to %d: --input-delay D",
                              int(vx::kNetMaxInputDelay));
            line.inputDelay = int(delay);
            ++i;
        } else if (std::strcmp(arg, "--replay") == 0) {
            if (!next) return refuse("%s", "--replay needs the recording to watch: --replay FILE");
            // The first recording wins, and a later one is still stepped over as a value. The
            // pointer is into argv, not a copy.
            if (!line.replay) line.replay = next;
            ++i;
        } else if (std::strcmp(arg, "--frame-hashes") == 0) {
            if (!next || next[0] == '-') return refuse("%s", "--frame-hashes needs the file to write: --frame-hashes FILE");
            line.frameHashes = next;
            ++i;
        }
    }
    // From here on every option has been read, so these tests hold for any order of the arguments.
    if (line.replay && (line.host || line.join || line.watch))
        return refuse("%s", "--replay plays a recording here alone: not with --host, --join or --watch");
    if (line.meet && !line.host && !line.join && !line.watch)
        return refuse("%s", "--meet is for an online game: give it with --host, --join CODE or --watch CODE");
    // The test before has made sure that --meet comes with one of the three, so ruling out --watch
    // leaves --host or --join.
    if (line.relay && (!line.meet || line.watch))
        return refuse("%s", "--relay is for a game met through a server: give it with --meet and --host or --join");
    if (line.watch && !line.meet) return refuse("%s", "--watch watches through a meeting server: give --meet SERVER");
    if (line.watch && (line.inputDelay >= 0 || line.frameHashes))
        return refuse("%s", "--watch: a watcher plays nothing; --input-delay and --frame-hashes are for the players");
    // The code goes to line.code in capitals, while joinHost keeps it as typed. No port is read on
    // this path: line.port stays 0.
    if (line.join && line.meet) {
        CommandLine refusal;
        if (!readCode("--join", line.joinHost, line, refusal)) return refusal;
    } else if (line.join) {
        // A copy, because readJoin writes its result into the very joinHost it would be reading
        // from. "box:7000" is split here into "box" and port 7000.
        const std::string target = line.joinHost;
        CommandLine refusal;
        if (!readJoin(target.c_str(), line, refusal)) return refusal;
    }
    if (line.inputDelay >= 0 && !line.host && !line.join)
        return refuse("%s", "--input-delay is for an online game: give it with --host or --join");
    if (line.frameHashes && !line.host && !line.join)
        return refuse("%s", "--frame-hashes is for an online game: give it with --host or --join");
    // exitCode is still -1, which tells main to run the program.
    return line;
}

}  // namespace plat
