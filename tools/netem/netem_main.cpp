// vrillox-netem: a UDP relay for tests that puts a bad network between two
// programs. Whatever the first client sends to the listening port goes on to
// the forward address, and the answers come back, each direction delayed, made
// to jitter and thinned by its own generator, so that a seed gives the same
// fate to the n-th datagram of each direction on every run.
//
// The rule, per direction (0 towards the forward address, 1 back): a splitmix64
// generator with state seed * 2 + direction draws two numbers a and b for each
// datagram in the order they arrive. It is dropped when a % 10000 is below the
// loss in hundredths of a percent; otherwise it leaves delay + (b % (2 * jitter
// + 1)) - jitter microseconds after it came (never before), with delay and
// jitter divided by the scale.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: vrillox-netem --listen [ADDR:]PORT --forward HOST:PORT [--delay MS] [--jitter MS]\n"
    "                     [--loss PERCENT] [--seed N] [--scale F] [--seconds N] [--idle N]\n";
constexpr const char* kOptions =
    "\n"
    "A UDP relay for testing online play over a bad network: what the first client\n"
    "sends to the listening port goes on to the forward address, and the answers\n"
    "come back, each direction delayed, jittered and thinned on its own (so\n"
    "--delay 50 makes a round trip of 100 ms).\n"
    "\n"
    "  --listen [ADDR:]PORT  where the client sends (default address 127.0.0.1;\n"
    "                        port 0: any free one, printed on the first line)\n"
    "  --forward HOST:PORT   where its datagrams go\n"
    "  --delay MS            each datagram leaves MS after it came (default 0)\n"
    "  --jitter MS           give or take up to MS, uniform, never before it came,\n"
    "                        so jitter reorders (default 0)\n"
    "  --loss PERCENT        share of datagrams dropped, to a hundredth of a\n"
    "                        percent (default 0)\n"
    "  --seed N              the fate of the n-th datagram of each direction\n"
    "                        follows from N alone (default 1)\n"
    "  --scale F             divides delay and jitter, for runs whose both ends\n"
    "                        play F times faster (default 1)\n"
    "  --seconds N           stops after N seconds (default 600)\n"
    "  --idle N              stops after N seconds with no datagram (default 10)\n"
    "  --help                shows this text and exits\n"
    "\n"
    "At the end it prints, per direction, the datagrams received, relayed, dropped\n"
    "and those it had no room for.\n";

using Clock = std::chrono::steady_clock;

// Datagrams held back at once in one direction; more are dropped as overflow.
constexpr size_t kMaxHeld = 4096;
constexpr size_t kMaxDatagram = 65536;

// The times are kept as given on the command line; main applies the scale, and only to delay and
// jitter, so seconds and idle stay in real time.
struct Options {
    sockaddr_in listen{};
    sockaddr_in forward{};
    double delayMs = 0, jitterMs = 0, lossPercent = 0, scale = 1;
    uint64_t seed = 1;
    double seconds = 600;  // the relay's whole life
    double idle = 10;      // it stops after this long without a datagram
};

// One datagram waiting to leave. The comparison puts the earliest due time on top of the queue,
// and order breaks ties, so that datagrams due at the same moment leave in the order they came.
struct Held {
    Clock::time_point due;
    uint64_t order;
    std::vector<uint8_t> bytes;
    bool operator>(const Held& o) const { return due != o.due ? due > o.due : order > o.order; }
};

// One way through the relay. Each datagram counted in received ends up in exactly one of relayed,
// dropped, overflow or still held, so the four add up to it.
struct Direction {
    const char* name;
    uint64_t state;
    uint64_t received = 0, relayed = 0, dropped = 0, overflow = 0;
    std::priority_queue<Held, std::vector<Held>, std::greater<Held>> held;
};

// A signal handler may portably write little more than this type; the main loop reads it on each
// turn.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) { stopRequested = 1; }

// Advances the caller's state by a fixed step and returns a scrambled copy of it. Unsigned
// wrap-around is part of the method.
uint64_t splitmix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
}

// Prints the message and the usage, then exits with 2. As it never returns, its callers need no
// error path of their own.
[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "vrillox-netem: %s\n%s", message.c_str(), kUsage);
    std::exit(2);
}

// Accepts text only when all of it is a number within the bounds, both included: an empty string
// and 12ms are refused.
double number(const char* option, const char* text, double low, double high) {
    char* end = nullptr;
    // strtod sets errno on overflow but does not clear it, so an older error would otherwise be
    // taken for this one.
    errno = 0;
    const double v = std::strtod(text, &end);
    // The range test is written as a negation so that NaN, for which both comparisons are false,
    // is refused too.
    if (errno || end == text || *end || !(v >= low && v <= high))
        fail(std::string(option) + ": '" + text + "' is not a number from " + std::to_string(low) + " to " +
             std::to_string(high));
    return v;
}

// Turns text into an IPv4 address in network byte order, or exits. Where a port alone is allowed,
// 7000 and :7000 both mean port 7000 on 127.0.0.1.
sockaddr_in address(const char* option, const std::string& text, bool portOnlyAllowed) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    const size_t colon = text.rfind(':');
    std::string host = colon == std::string::npos ? "" : text.substr(0, colon);
    if (colon == std::string::npos && !portOnlyAllowed) fail(std::string(option) + ": expected HOST:PORT");
    if (host.empty()) host = "127.0.0.1";
    const double p = number(option, text.substr(colon == std::string::npos ? 0 : colon + 1).c_str(), 0, 65535);
    // number also lets fractions through, and the cast below would cut 80.5 to 80 without a word.
    if (p != std::floor(p)) fail(std::string(option) + ": the port is a whole number");
    a.sin_port = htons(uint16_t(p));
    // A dotted address is taken as it is; only other names go to the resolver, whose first IPv4
    // result is used.
    if (inet_pton(AF_INET, host.c_str(), &a.sin_addr) == 1) return a;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        fail(std::string(option) + ": cannot resolve '" + host + "'");
    a.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return a;
}

// Reads options in pairs of name and value, --help being the one without a value. A repeated
// option takes its last value, and any mistake exits through fail.
Options parse(int argc, char** argv) {
    Options o;
    bool listen = false, forward = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            std::fputs(kUsage, stdout);
            std::fputs(kOptions, stdout);
            std::exit(0);
        }
        if (i + 1 >= argc) fail(option + ": needs a value");
        const char* value = argv[++i];
        // The comma keeps the assignment and the flag in one branch; the flags tell a given
        // address from the zeroed default.
        if (option == "--listen") o.listen = address("--listen", value, true), listen = true;
        else if (option == "--forward") o.forward = address("--forward", value, false), forward = true;
        else if (option == "--delay") o.delayMs = number("--delay", value, 0, 60000);
        else if (option == "--jitter") o.jitterMs = number("--jitter", value, 0, 60000);
        else if (option == "--loss") o.lossPercent = number("--loss", value, 0, 100);
        else if (option == "--seed") o.seed = uint64_t(number("--seed", value, 0, 4294967295.0));
        else if (option == "--scale") o.scale = number("--scale", value, 0.01, 1000);
        else if (option == "--seconds") o.seconds = number("--seconds", value, 0, 86400);
        else if (option == "--idle") o.idle = number("--idle", value, 0.1, 86400);
        else fail("unknown option " + option);
    }
    if (!listen || !forward) fail("--listen and --forward are needed");
    return o;
}

// Opens an IPv4 UDP socket bound to the given address. A port of 0 lets the system choose one.
int udpSocket(const sockaddr_in& bindTo) {
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0 || bind(s, reinterpret_cast<const sockaddr*>(&bindTo), sizeof bindTo) != 0)
        fail(std::string("cannot bind: ") + std::strerror(errno));
    return s;
}

// Both sides are in network byte order, so they compare without conversion.
bool sameAddress(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    // Rounded rather than cut, because 0.29 * 100 comes out just below 29 in floating point. A
    // loss of 100 gives 10000, above each possible remainder, so everything is dropped.
    const auto lossBasisPoints = uint64_t(std::llround(o.lossPercent * 100));
    // Microseconds after scaling: a delay of 50 ms at scale 4 becomes 12500.
    const auto delayUs = int64_t(std::llround(o.delayMs * 1000 / o.scale));
    const auto jitterUs = int64_t(std::llround(o.jitterMs * 1000 / o.scale));

    // Installed before the address is printed, so that a script which has read that line can
    // already stop the relay in the orderly way.
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);

    const int outside = udpSocket(o.listen);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    // A forward address on the loopback is reached from a loopback socket; for others the system
    // chooses the local address. The port stays 0, so any free one is used.
    any.sin_addr.s_addr = o.forward.sin_addr.s_addr == htonl(INADDR_LOOPBACK) ? htonl(INADDR_LOOPBACK) : INADDR_ANY;
    const int inside = udpSocket(any);
    // Connecting a UDP socket sends nothing: it fixes the peer, so that send needs no address,
    // datagrams from elsewhere are filtered out and a refused port is reported as an error.
    if (connect(inside, reinterpret_cast<const sockaddr*>(&o.forward), sizeof o.forward) != 0)
        fail(std::string("cannot reach the forward address: ") + std::strerror(errno));

    sockaddr_in bound{};
    socklen_t boundLength = sizeof bound;
    // Asks for the address really bound, since a listening port of 0 was replaced by the system.
    getsockname(outside, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &bound.sin_addr, text, sizeof text);
    std::printf("listening on %s:%u\n", text, unsigned(ntohs(bound.sin_port)));
    std::fflush(stdout);

    // Seed 1 starts the directions at states 2 and 3. Even states go up and odd ones down, so no
    // seed gives both directions the same start.
    Direction up{"up", o.seed * 2, 0, 0, 0, 0, {}};
    Direction down{"down", o.seed * 2 + 1, 0, 0, 0, 0, {}};
    sockaddr_in client{};
    bool haveClient = false;
    uint64_t foreign = 0, order = 0;
    std::vector<uint8_t> buffer(kMaxDatagram);

    const Clock::time_point start = Clock::now();
    const auto life = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    const auto idle = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.idle));
    // Starting here makes the idle limit apply even when no datagram ever comes.
    Clock::time_point lastHeard = start;
    const char* why = "its time was up";

    // Decides the fate of the datagram that was just read into buffer: dropped, refused for lack
    // of room, or queued with its due time.
    auto take = [&](Direction& d, ssize_t size) {
        ++d.received;
        lastHeard = Clock::now();
        // Both numbers are drawn before any decision, even for a datagram that is then dropped.
        // Drawing b only when needed would shift the fate of all later ones.
        const uint64_t a = splitmix64(d.state);
        const uint64_t b = splitmix64(d.state);
        if (a % 10000 < lossBasisPoints) {
            ++d.dropped;
            return;
        }
        if (d.held.size() >= kMaxHeld) {
            ++d.overflow;
            return;
        }
        int64_t us = delayUs;
        // With a jitter of 3000, b % 6001 lies between 0 and 6000, so the shift lies between -3000
        // and 3000. If the delay is only 1000, results below zero are raised to 0 next.
        if (jitterUs) us += int64_t(b % uint64_t(2 * jitterUs + 1)) - jitterUs;
        if (us < 0) us = 0;
        // The bytes are copied because the next read from either socket reuses buffer.
        d.held.push({lastHeard + std::chrono::microseconds(us), order++,
                     std::vector<uint8_t>(buffer.begin(), buffer.begin() + size)});
    };

    for (;;) {
        const Clock::time_point now = Clock::now();
        if (stopRequested) {
            why = "it was asked to stop";
            break;
        }
        // The life limit ends the run even with datagrams waiting; they are reported as held.
        if (now - start >= life) break;
        // Datagrams still waiting put off the idle stop, so a delay longer than the idle time does
        // not lose them.
        if (now - lastHeard >= idle && up.held.empty() && down.held.empty()) {
            why = "nothing came for the idle time";
            break;
        }
        // Send what is due.
        for (Direction* d : {&up, &down}) {
            while (!d->held.empty() && d->held.top().due <= now) {
                const Held& h = d->held.top();
                // Answers leave through the listening socket, so the client gets them from the
                // address it sent to. client is set by then, because nothing enters down before a
                // client is known.
                const ssize_t sent = d == &up ? send(inside, h.bytes.data(), h.bytes.size(), 0)
                                              : sendto(outside, h.bytes.data(), h.bytes.size(), 0,
                                                       reinterpret_cast<const sockaddr*>(&client), sizeof client);
                if (sent >= 0) ++d->relayed;
                else ++d->overflow;  // refused by the kernel: as good as lost
                // The reference h dies with this pop, so it must come after the send.
                d->held.pop();
            }
        }
        // Wait for a datagram or the next due time, a few milliseconds at most,
        // so that the limits above are checked often.
        auto wait = std::chrono::milliseconds(5);
        // Rounded up so that poll does not wake just before the due time and spin: 1.2 ms left
        // means a wait of 2 ms. A time already past gives a negative wait, which is raised to 0
        // below.
        for (const Direction* d : {&up, &down})
            if (!d->held.empty()) wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(d->held.top().due - now));
        pollfd fds[2] = {{outside, POLLIN, 0}, {inside, POLLIN, 0}};
        // An interrupting signal is no error here: the loop goes round and sees stopRequested.
        if (poll(fds, 2, int(std::max<int64_t>(0, wait.count()))) < 0 && errno != EINTR)
            fail(std::string("poll: ") + std::strerror(errno));
        if (fds[0].revents & POLLIN) {
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            // MSG_DONTWAIT keeps the relay from blocking if the datagram that poll announced is no
            // longer there.
            const ssize_t size = recvfrom(outside, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                          reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (size >= 0) {
                // The first sender stays the client for the whole run. Others only count as
                // foreign, and draw no random numbers and do not put off the idle stop.
                if (!haveClient) client = from, haveClient = true;
                if (sameAddress(from, client)) take(up, size);
                else ++foreign;
            }
        }
        if (fds[1].revents & (POLLIN | POLLERR)) {
            // An error here is the forward port refusing (ICMP); it clears on reading.
            const ssize_t size = recv(inside, buffer.data(), buffer.size(), MSG_DONTWAIT);
            // A failed read gives -1 and counts nowhere. An empty datagram has size 0 and is
            // relayed like the rest.
            if (size >= 0 && haveClient) take(down, size);
            else if (size >= 0) ++foreign;  // nobody to answer yet
        }
    }
    std::printf("stopped: %s\n", why);
    // For example, 100 received can be 90 relayed, 7 dropped, 1 overflow and 2 held.
    for (const Direction* d : {&up, &down})
        std::printf("%s: received %llu relayed %llu dropped %llu overflow %llu held %zu\n", d->name,
                    (unsigned long long)d->received, (unsigned long long)d->relayed,
                    (unsigned long long)d->dropped, (unsigned long long)d->overflow, d->held.size());
    std::printf("foreign: %llu\n", (unsigned long long)foreign);
    close(outside);
    close(inside);
    return 0;
}
