// vrillox-meet: the meeting server of online play. Hosts get a code for
// their game, guests join by it and are told each other's addresses to open
// a direct link, or relay through here when none forms; watchers follow a game
// from its start. Everything it knows is in memory and gone when it stops.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/meet/meet_server.h"

namespace {

// A signal handler may write a volatile sig_atomic_t; main's loop reads it between calls of serve.
volatile std::sig_atomic_t stopping = 0;

// Does no more than set the flag: logging and closing sockets are not allowed inside a handler, so
// main does both after its loop.
void onSignal(int) { stopping = 1; }

// Prints the figures from the limits the server is built with, so the text follows them when they
// change. The arguments must stay in the order and types of the conversions above them; limits
// held in milliseconds but shown in seconds are divided by 1000 here.
void usage(FILE* out, const vx::MeetLimits& l) {
    std::fprintf(out,
                 "usage: vrillox-meet [--port PORT] [--bind ADDRESS]\n"
                 "\n"
                 "The meeting server of online play, on UDP and IPv4. A host registers and gets\n"
                 "a code of %zu characters; a guest joins by the code and both are told each\n"
                 "other's addresses to open a direct link, or relay through the server when\n"
                 "none forms; watchers follow a game from its start. One line an event goes\n"
                 "to standard error. Nothing is kept past a restart.\n"
                 "\n"
                 "  --port PORT     the UDP port (default %u; 0: any free one, logged)\n"
                 "  --bind ADDRESS  the IPv4 address to listen on (default: all)\n"
                 "  --help          shows this text and exits\n"
                 "  --version       shows the version and exits\n"
                 "\n"
                 "Limits:\n"
                 "  connections in all, half-open ones too     %zu\n"
                 "  connections from one address               %zu\n"
                 "  codes of one address                       %zu\n"
                 "  watchers of one game                       %zu\n"
                 "  watchers in all                            %zu\n"
                 "  pairs that may relay                       %zu\n"
                 "  relay rate of each machine                 %u bytes a second, %zu at once\n"
                 "  largest message                            %zu bytes\n"
                 "  joins and watches of one address           %u a minute, %u at once\n"
                 "  addresses whose attempts are counted       %zu (a new one past it waits)\n"
                 "  a game's start and frames kept for watchers %zu bytes\n"
                 "  kept for watchers in all                   %zu bytes\n"
                 "  messages still arriving, in all            %zu bytes\n"
                 "  a code unused ends after                   %u s\n"
                 "  connect to first message                   %u ms\n"
                 "  check to proof                             %u ms\n"
                 "  a connect answered, never acknowledged     %u ms\n"
                 "  a connection with nothing to do            %u s\n",
                 vx::kMeetCodeLength, unsigned(vx::kMeetDefaultPort), l.peers, l.peersPerAddress, l.codesPerAddress,
                 l.watchersPerGame, l.watchersInAll, l.relayPairs, l.relayBytesPerSecond, l.relayBurstBytes,
                 vx::kMeetMaxRelayPayload + 1, l.attemptsPerMinute, l.attemptBurst, l.trackedAddresses,
                 l.storeBytesPerGame, l.storeBytesInAll, l.waitingBytesInAll, l.codeUnusedMs / 1000, l.greetingMs,
                 l.proofMs, l.halfOpenMs, l.idleMs / 1000);
}

// Takes the whole text or nothing: strtoul stops at the first character that is no digit, so "80x"
// leaves *end at 'x' and is refused, as are an empty text and 65536. On failure out keeps its
// value, which leaves the default port alone.
bool parsePort(const char* text, uint16_t& out) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (!*text || *end || value > 65535) return false;
    out = uint16_t(value);
    return true;
}

// The server subtracts these times as unsigned numbers, so the clock must never step back; a wall
// clock that was set back would make a wait look immensely long.
uint64_t steadyMs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

}  // namespace

int main(int argc, char** argv) {
    const vx::MeetLimits limits;
    uint16_t port = vx::kMeetDefaultPort;
    const char* bind = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            usage(stdout, limits);
            return 0;
        }
        if (arg == "--version") {
            std::printf("vrillox-meet %s\n", VRILLOX_VERSION);
            return 0;
        }
        // A port that does not parse falls through both option branches to the error below, the
        // same as a missing value.
        if (arg == "--port" && i + 1 < argc && parsePort(argv[i + 1], port)) {
            ++i;
        } else if (arg == "--bind" && i + 1 < argc) {
            // Points into argv, which lives as long as main; whether it is an address is found out
            // by open.
            bind = argv[++i];
        } else {
            std::fprintf(stderr, "vrillox-meet: bad option %s\n", arg.c_str());
            usage(stderr, limits);
            // 2 stands for a bad command line, 1 below for a server that could not open.
            return 2;
        }
    }
    // The server gets its clock as a function, so every time limit inside it runs on steadyMs.
    vx::MeetServer server(limits, steadyMs, stderr);
    // open has logged its reason by the time it returns false.
    if (!server.open(bind, port)) return 1;
    // Set once the socket is open; until then a signal ends the program in the default way.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!stopping) server.serve(100);
    // Read while the server still exists; its destructor runs when main returns.
    const vx::MeetCounts c = server.counts();
    std::fprintf(stderr, "vrillox-meet: stopping, %llu packets relayed, %llu not (no relay open, or past its rate)\n",
                 static_cast<unsigned long long>(c.relayedPackets), static_cast<unsigned long long>(c.relayDropped));
    return 0;
}
