// What one meeting server holds: the real vrillox-meet on loopback, loaded by
// machines of our own that speak its protocol (each from an address of its
// own in 127/8, so no limit of one address is what stops them), measured from
// outside in /proc: its memory, its CPU share of one core, the delay a
// relayed packet takes from one machine to the other, and what was lost.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frames/game_state.h"
#include "net/meet_packets.h"

// Each benchmark starts the server as a ServerProcess, builds a vector of Machine records that
// each own an ENet host, and brings them up in batches through connectAll. All traffic comes in
// through service(), which decodes replies and sets flags and counters on the Machine; the set-up
// steps wait by polling those flags with serveAll. In the relay run one thread does the set-up,
// then eight threads each drive their own machines, and the totals are read after they are joined.
// The server's memory and CPU time are sampled between these phases, so the order of the samples
// decides what each counter covers.
extern char** environ;

namespace vx {
namespace {

using Clock = std::chrono::steady_clock;

// Send stamps and receive times may be subtracted because both ends of a relay live in this
// process and read the same steady clock.
uint64_t nowNs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

// The server as a child, its log read and thrown away so it never blocks.
struct ServerProcess {
    // Stays -1 until the spawn, and the destructor checks for that: kill with -1 would signal
    // every process it may reach.
    pid_t pid = -1;
    // 0 until the listening line has been read, which is also how start() tells success from
    // failure.
    uint16_t port = 0;
    int log = -1;
    std::thread drain;

    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard error becomes the pipe, so the log lines arrive at fds[0].
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        char program[] = VRILLOX_MEET_PATH;
        // Port 0 is passed, and the port really in use is learned from the log below. The arrays
        // are writable because argv takes char* and not const char*.
        char bind[] = "--bind", address[] = "127.0.0.1", portOption[] = "--port", any[] = "0";
        char* argv[] = {program, bind, address, portOption, any, nullptr};
        const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its copy of the write end. While it stayed open, read would
        // never report end of file and the drain thread could not be joined.
        close(fds[1]);
        log = fds[0];
        if (spawned != 0) return false;
        std::string line;
        // The deadline is checked between polls of at most 100 ms, so a silent server is given up
        // after about five seconds.
        const Clock::time_point until = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < until && !port) {
            pollfd p{log, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c = 0;
            // End of file here means the child has gone; port is still 0, so start() fails without
            // waiting for the deadline.
            if (read(log, &c, 1) != 1) break;
            if (c != '\n') {
                line += c;
                continue;
            }
            unsigned value = 0;
            // A line that does not match leaves port at 0, and the next line is tried.
            if (std::sscanf(line.c_str(), "vrillox-meet: listening on 127.0.0.1:%u", &value) == 1) port = uint16_t(value);
            line.clear();
        }
        // Started even when no port was found, so the destructor has one path for both outcomes.
        // It takes the descriptor by value and ends when the child's exit closes the last write
        // end.
        drain = std::thread([fd = log] {
            char buffer[65536];
            while (read(fd, buffer, sizeof buffer) > 0) {
            }
        });
        return port != 0;
    }
    // The order matters: the child's exit ends the drain thread's read, the join waits for that,
    // and only then is the descriptor it was reading closed.
    ~ServerProcess() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (drain.joinable()) drain.join();
        if (log >= 0) close(log);
    }
    // User and system time, in seconds.
    double cpuSeconds() const {
        std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // The program name in parentheses may itself hold spaces, so parsing starts after the last
        // ')'. Skipping it and the blank makes the first word field 3.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        // Fields 14 and 15 are user and system time in clock ticks: 250 and 50 ticks at 100 a
        // second give 3.0 seconds.
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::stoull(field);
            if (i == 15) stime = std::stoull(field);
        }
        return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }
    // The kernel reports VmRSS in KiB. The result is 0 when the entry is not found.
    double rssMiB() const {
        std::ifstream f("/proc/" + std::to_string(pid) + "/status");
        std::string key;
        double kib = 0;
        while (f >> key)
            if (key == "VmRSS:" && f >> kib) break;
        return kib / 1024.0;
    }
};

enum class Role { Host, Guest, Watcher };

// One simulated player or watcher, with a socket of its own. After set-up a single thread at a
// time may use it, as neither the ENet host nor these counters are locked.
struct Machine {
    Role role = Role::Host;
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    // The encoded first message, kept until the CONNECT event because ENet refuses to send on a
    // peer that is not connected yet.
    std::vector<uint8_t> first;
    bool ready = false;  // verified, and the first message's answer came
    char code[kMeetCodeLength + 1] = {};
    uint64_t token = 0;
    bool relayOpen = false;
    uint32_t framesSent = 0;
    Clock::time_point nextFrame;  // machines' frames fall anywhere in the 16.7 ms, as players' do
    // relaySent counts attempts, including those ENet refused, so a refused send shows up as lost.
    uint64_t relaySent = 0, relayGot = 0, framesGot = 0;
    bool startGot = false;
    std::vector<uint32_t> delaysUs;
};

// One buffer per thread, since worker threads also reach send() when service() answers a Check.
// Reusing it is fine because enet_packet_create copies the bytes.
thread_local std::vector<uint8_t> scratch;

// Only queues the packet; it leaves with the next service or flush of that host. Reliable messages
// use channel 0 and keep their order there, unreliable ones use channel 1. A message that does not
// encode is dropped silently.
void send(Machine& m, const MeetMessage& message, bool reliable = true) {
    if (!encodeMeet(message, scratch)) return;
    ENetPacket* p = enet_packet_create(scratch.data(), scratch.size(),
                                       reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
    // A failed send leaves the packet with the caller, so it has to be destroyed here.
    if (enet_peer_send(m.peer, reliable ? 0 : 1, p) < 0) enet_packet_destroy(p);
}

bool connectMachine(Machine& m, uint32_t index, uint16_t port, const MeetMessage& first) {
    ENetAddress local{};
    // 127.1.0.1 onwards: an address each.
    local.host = htonl(0x7F010000u + 1 + index + index / 255);
    m.host = enet_host_create(&local, 1, 2, 0, 0);
    if (!m.host) return false;
    // ENet applies this limit to outgoing packets too, so the snapshot a host sends to watchers
    // must fit in it.
    m.host->maximumPacketSize = kMeetMaxRelayPayload + 1;
    ENetAddress server{};
    enet_address_set_host_ip(&server, "127.0.0.1");
    server.port = port;
    m.peer = enet_host_connect(m.host, &server, 2, kMeetConnectData);
    encodeMeet(first, m.first);
    enet_host_flush(m.host);
    // connectAll ignores this result; a machine that failed here never becomes ready, and its
    // batch runs into the time limit.
    return m.peer != nullptr;
}

void service(Machine& m, std::vector<uint8_t>& bytes) {
    if (!m.host) return;
    ENetEvent e{};
    // The zero timeout keeps this from blocking, and the cap of 256 events keeps one busy machine
    // from starving the others in the same loop.
    for (int i = 0; i < 256 && enet_host_service(m.host, &e, 0) > 0; ++i) {
        if (e.type == ENET_EVENT_TYPE_CONNECT) {
            // As the game's own link: no throttle on unreliable packets.
            enet_peer_throttle_configure(m.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION,
                                         0);
            ENetPacket* p = enet_packet_create(m.first.data(), m.first.size(), ENET_PACKET_FLAG_RELIABLE);
            enet_peer_send(m.peer, 0, p);
        }
        if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
        MeetMessage msg;
        // The copy lets the packet go before decoding, while the bytes stay valid for the switch,
        // which reads msg.data.
        bytes.assign(e.packet->data, e.packet->data + e.packet->dataLength);
        enet_packet_destroy(e.packet);
        if (!decodeMeet(bytes.data(), bytes.size(), msg)) continue;
        switch (msg.kind) {
        // The number from the Check goes back unchanged as the Proof.
        case MeetKind::Check: {
            MeetMessage proof;
            proof.kind = MeetKind::Proof;
            proof.number = msg.number;
            send(m, proof);
            break;
        }
        case MeetKind::Registered:
            std::memcpy(m.code, msg.code, sizeof m.code);
            m.ready = true;
            break;
        case MeetKind::Paired:
            // A host is already ready from Registered when this arrives; its token is later used
            // to open the relay for both sides.
            m.token = msg.number;
            m.ready = true;
            break;
        case MeetKind::RelayOpen: m.relayOpen = true; break;
        case MeetKind::Relay:
            // The first 8 bytes are the sender's nowNs(), so 250000 ns on the way is stored as 250
            // us. The delay includes the wait until this machine is serviced. Anything shorter is
            // not counted as received.
            if (msg.size >= 8) {
                uint64_t sent = 0;
                std::memcpy(&sent, msg.data, 8);
                m.delaysUs.push_back(uint32_t((nowNs() - sent) / 1000));
                ++m.relayGot;
            }
            break;
        case MeetKind::WatchedStart:
            m.startGot = true;
            m.ready = true;
            break;
        // Adds the frames a message carries, not the number of messages.
        case MeetKind::WatchedFrames: m.framesGot += msg.count; break;
        default: break;
        }
    }
}

// Serves every machine until done() or the seconds pass; whether done.
template <class Done>
bool serveAll(std::vector<Machine>& machines, double seconds, Done done) {
    std::vector<uint8_t> bytes;
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // Polls without sleeping and tests done() after a full pass, so every machine has been
    // serviced before each test.
    while (Clock::now() < until) {
        for (Machine& m : machines) service(m, bytes);
        if (done()) return true;
    }
    return false;
}

// Connects the machines from..to (exclusive) with the first message each
// gets from first(i), a batch at a time as a server's day brings them, each
// batch served until ready(machine); whether all came to be ready.
template <class First, class Ready>
bool connectAll(std::vector<Machine>& machines, size_t from, size_t to, size_t step, uint16_t port, First first,
                Ready ready) {
    constexpr size_t kBatch = 200;
    // Indices advance by step, so a batch spans kBatch * step of them: with step 2 from 0 the
    // first batch is 0, 2, ... 398, and the next begins at 400.
    for (size_t begin = from; begin < to; begin += kBatch * step) {
        const size_t end = std::min(to, begin + kBatch * step);
        for (size_t i = begin; i < end; i += step) connectMachine(machines[i], uint32_t(i), port, first(i));
        // Serves the whole vector, not just this batch, so machines connected earlier keep
        // answering the server and receive what this batch sets off.
        const bool done = serveAll(machines, 20, [&] {
            for (size_t i = begin; i < end; i += step)
                if (!ready(machines[i])) return false;
            return true;
        });
        if (!done) return false;
    }
    return true;
}

MeetMessage firstOf(Role role, const char* code) {
    MeetMessage m;
    m.protocol = kMeetProtocolVersion;
    if (role == Role::Host) {
        m.kind = MeetKind::Register;
        std::strcpy(m.version, "bench");
    } else {
        m.kind = role == Role::Guest ? MeetKind::Join : MeetKind::Watch;
        // Copies the characters without a terminator. For a host the code argument is not read.
        std::memcpy(m.code, code, kMeetCodeLength);
    }
    return m;
}

// Every machine holds a socket, and the largest runs have 3000 machines, hence the floor of 4000.
// A child inherits the limit, so this has to come before the server starts.
bool raiseFileLimit() {
    rlimit l{};
    if (getrlimit(RLIMIT_NOFILE, &l) != 0) return false;
    l.rlim_cur = l.rlim_max;
    return setrlimit(RLIMIT_NOFILE, &l) == 0 && l.rlim_cur > 4000;
}

void destroy(std::vector<Machine>& machines) {
    for (Machine& m : machines)
        if (m.host) enet_host_destroy(m.host);
    machines.clear();
}

// Codes waiting for their guest: what each costs the server.
void BM_MeetWaitingCodes(benchmark::State& state) {
    const auto count = uint32_t(state.range(0));
    if (!raiseFileLimit() || enet_initialize() != 0) {
        state.SkipWithError("no room for the sockets, or no ENet");
        return;
    }
    for (auto _ : state) {
        ServerProcess server;
        if (!server.start()) {
            state.SkipWithError("vrillox-meet did not start");
            return;
        }
        // Taken once the server listens, so its own start-up memory is left out of the cost per
        // code.
        const double before = server.rssMiB();
        std::vector<Machine> hosts(count);
        const bool all = connectAll(
            hosts, 0, count, 1, server.port, [](size_t) { return firstOf(Role::Host, ""); },
            [](const Machine& m) { return m.ready; });
        // Must be read while the hosts are still connected and their codes still waiting.
        const double after = server.rssMiB();
        state.counters["codes"] = double(std::count_if(hosts.begin(), hosts.end(), [](const Machine& m) { return m.ready; }));
        state.counters["allRegistered"] = all;
        state.counters["serverMiB"] = after;
        // Growth of 6 MiB over 3000 codes gives about 2097 bytes each. The divisor is the count
        // asked for, so the figure holds only when allRegistered is 1.
        state.counters["bytesPerCode"] = (after - before) * double(1 << 20) / double(count);
        destroy(hosts);
    }
}
BENCHMARK(BM_MeetWaitingCodes)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Pairs relaying at a game's rate (a 48-byte input packet each way every
// frame, 60 a second, unreliable), and watchers of a quarter of the games
// following them live (ten frames every ten frames), for 10 s.
void BM_MeetRelayAndWatchers(benchmark::State& state) {
    const auto pairs = uint32_t(state.range(0));
    const auto watchersPerGame = uint32_t(state.range(1));
    // Whole division: one pair gives no watched game and so no watchers, 250 pairs give 62 games.
    const uint32_t watchedGames = pairs / 4;
    const double seconds = 10;
    constexpr int kThreads = 8;
    if (!raiseFileLimit() || enet_initialize() != 0) {
        state.SkipWithError("no room for the sockets, or no ENet");
        return;
    }
    std::vector<uint8_t> start;
    saveGameState(start);
    for (auto _ : state) {
        ServerProcess server;
        if (!server.start()) {
            state.SkipWithError("vrillox-meet did not start");
            return;
        }
        // Hosts sit at even indices and their guests right after them, with the watchers behind
        // all pairs: 250 pairs with 4 watchers a game make 500 + 248 machines.
        std::vector<Machine> machines(2 * pairs + watchedGames * watchersPerGame);
        const auto isReady = [](const Machine& m) { return m.ready; };
        for (uint32_t p = 0; p < pairs; ++p) machines[2 * p + 1].role = Role::Guest;
        for (size_t i = 2 * pairs; i < machines.size(); ++i) machines[i].role = Role::Watcher;
        // Moved on only while ok holds, so it ends up naming the first stage that failed.
        const char* failed = "hosts";
        bool ok = connectAll(
            machines, 0, 2 * pairs, 2, server.port, [](size_t) { return firstOf(Role::Host, ""); }, isReady);
        if (ok) failed = "guests";
        // Runs after the hosts because guest i joins with the code that machine i - 1 was given.
        ok = ok && connectAll(
                       machines, 1, 2 * pairs, 2, server.port,
                       [&](size_t i) { return firstOf(Role::Guest, machines[i - 1].code); }, isReady);
        for (uint32_t p = 0; p < pairs; ++p) {
            for (int side = 0; side < 2; ++side) {
                MeetMessage open;
                open.kind = MeetKind::RelayOpen;
                // Both sides present the same token, the one their host received when it was
                // paired.
                open.number = machines[2 * p].token;
                send(machines[2 * p + side], open);
            }
        }
        // The watched games are the first pairs. Both messages are reliable on one channel, so
        // GameStarted reaches the server before the snapshot.
        for (uint32_t p = 0; p < watchedGames; ++p) {
            Machine& h = machines[2 * p];
            MeetMessage started;
            started.kind = MeetKind::GameStarted;
            std::memcpy(started.code, h.code, sizeof h.code);
            send(h, started);
            MeetMessage s;
            s.kind = MeetKind::WatchedStart;
            s.data = start.data();
            s.size = start.size();
            send(h, s);
        }
        if (ok) failed = "watchers";
        ok = ok && connectAll(
                       machines, 2 * pairs, machines.size(), 1, server.port,
                       [&](size_t i) {
                           // With 250 pairs and 4 watchers a game, machine 509 is watcher 9, which
                           // belongs to game 2 and takes the code of machine 4.
                           return firstOf(Role::Watcher, machines[2 * ((i - 2 * pairs) / watchersPerGame)].code);
                       },
                       [](const Machine& m) { return m.startGot; });
        if (ok) failed = "relays";
        ok = ok && serveAll(machines, 60, [&] {
            for (const Machine& m : machines)
                if ((m.role != Role::Watcher && !m.relayOpen) || (m.role == Role::Watcher && !m.startGot)) return false;
            return true;
        });
        if (!ok) {
            state.SkipWithError((std::string("the load did not get set up within its time: ") + failed).c_str());
            destroy(machines);
            return;
        }
        const Clock::time_point first = Clock::now();
        // Spreads the first sends over one frame: machine 500 starts 8358 us in. Machines 997
        // apart share a phase.
        for (size_t i = 0; i < machines.size(); ++i)
            machines[i].nextFrame = first + std::chrono::microseconds(16667 * (i % 997) / 997);
        const double rssSetUp = server.rssMiB();
        // Sampled before the threads start, so the work of connecting is not charged to the
        // relaying.
        const double cpuBefore = server.cpuSeconds();
        const Clock::time_point began = Clock::now();
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                std::vector<uint8_t> bytes;
                const std::vector<uint8_t> emptyFrames(10, 0);
                uint8_t payload[48] = {};
                while (!stop) {
                    // Thread t takes machines t, t + 8, t + 16 and so on, so no two threads touch
                    // the same ENet host. A host and its guest fall to different threads.
                    for (size_t i = size_t(t); i < machines.size(); i += kThreads) {
                        Machine& m = machines[i];
                        service(m, bytes);
                        if (m.role == Role::Watcher || Clock::now() < m.nextFrame) continue;
                        // Stepping from the planned time and not from now lets a late thread catch
                        // up, which holds the average rate at 60 a second.
                        m.nextFrame += std::chrono::microseconds(16667);
                        const uint64_t sent = nowNs();
                        std::memcpy(payload, &sent, 8);
                        MeetMessage r;
                        r.kind = MeetKind::Relay;
                        r.data = payload;
                        r.size = sizeof payload;
                        std::vector<uint8_t> out;
                        encodeMeet(r, out);
                        ENetPacket* p = enet_packet_create(out.data(), out.size(), ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
                        if (enet_peer_send(m.peer, 1, p) < 0) enet_packet_destroy(p);
                        ++m.relaySent;
                        // The order of the tests matters: framesSent grows only for hosts of
                        // watched games. At the tenth frame first is 0, at the twentieth 10, so
                        // the runs join without gaps.
                        if (m.role == Role::Host && i / 2 < watchedGames && ++m.framesSent % 10 == 0) {
                            MeetMessage f;
                            f.kind = MeetKind::WatchedFrames;
                            f.first = m.framesSent - 10;
                            f.count = 10;
                            f.data = emptyFrames.data();
                            f.size = emptyFrames.size();
                            encodeMeet(f, out);
                            p = enet_packet_create(out.data(), out.size(), ENET_PACKET_FLAG_RELIABLE);
                            if (enet_peer_send(m.peer, 0, p) < 0) enet_packet_destroy(p);
                        }
                        // Sends at once; left to the next pass, the packet's waiting time would be
                        // added to the measured delay.
                        enet_host_flush(m.host);
                    }
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        // Read while the load is still running, before stop, so that CPU time and wall time cover
        // the same stretch.
        const double cpu = server.cpuSeconds() - cpuBefore;
        const double wall = std::chrono::duration<double>(Clock::now() - began).count();
        const double rssLoaded = server.rssMiB();
        stop = true;
        // The main thread may not touch the machines until this is done; the join also makes the
        // threads' counters visible to it.
        for (std::thread& t : threads) t.join();
        // What is still on its way comes in.
        serveAll(machines, 0.5, [] { return false; });
        std::vector<uint32_t> delays;
        uint64_t sent = 0, got = 0, frames = 0;
        for (const Machine& m : machines) {
            delays.insert(delays.end(), m.delaysUs.begin(), m.delaysUs.end());
            sent += m.relaySent;
            got += m.relayGot;
            if (m.role == Role::Watcher) frames += m.framesGot;
        }
        std::sort(delays.begin(), delays.end());
        // Takes the sample at the rank rounded down: of 200 delays, 0.5 picks index 99 and 0.99
        // picks index 197. Needs the sorted order; no delays give 0.
        const auto at = [&](double q) { return delays.empty() ? 0.0 : double(delays[size_t(q * double(delays.size() - 1))]); };
        state.counters["pairs"] = pairs;
        state.counters["watchers"] = double(watchedGames * watchersPerGame);
        state.counters["startBytes"] = double(start.size());
        // 2.5 s of CPU time over 10 s of wall time gives 0.25, a quarter of one core.
        state.counters["serverCpuShare"] = cpu / wall;
        state.counters["serverMiBSetUp"] = rssSetUp;
        state.counters["serverMiBLoaded"] = rssLoaded;
        state.counters["relayMedianUs"] = at(0.5);
        state.counters["relayP99Us"] = at(0.99);
        state.counters["relaySent"] = double(sent);
        state.counters["relayLost"] = double(sent - got);
        // The floor of 1 avoids dividing by zero in the run with a single pair, which has no
        // watchers and reports 0.
        state.counters["watcherFramesPerSecond"] =
            double(frames) / wall / double(std::max<uint32_t>(1, watchedGames * watchersPerGame));
        destroy(machines);
    }
}
// Real time is used because the work of interest happens in another process. The three loads come
// to 2, 748 and 3000 machines.
BENCHMARK(BM_MeetRelayAndWatchers)
    ->Args({1, 1})
    ->Args({250, 4})
    ->Args({1000, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
}  // namespace vx
