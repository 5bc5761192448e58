// Whole online sessions: two vrillox-headless on loopback, the relay between
// them playing the network, both ends paced by the real clock four times as
// fast (the relay's delays scaled alike).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/case_names.h"
#include "tests/tools/headless/online_test_support.h"
#include "tests/tools/headless/scratch_tree.h"

namespace vx {
namespace {

using testing::HeadlessChild;
using testing::Netem;
using testing::ScratchTree;

constexpr int kSpeed = 4;
constexpr uint32_t kFrames = 3000;
// Real time a session of 3,000 frames may take on a loaded machine.
constexpr int kSessionMs = 100000;

struct Side {
    unsigned frames = 0, confirmed = 0, rollbacks = 0, replayed = 0, longest = 0, stalls = 0, stalledMs = 0, heldMs = 0;
    double rollbacksPerSecond = 0, sentPerSecond = 0, receivedPerSecond = 0, seconds = 0;
    bool read = false;
};

Side sideOf(const std::string& out) {
    Side s;
    const size_t at = out.find("online ");
    if (at == std::string::npos) return s;
    const size_t colon = out.find(": ", at);
    s.read = colon != std::string::npos &&
             std::sscanf(out.c_str() + colon + 2,
                         "%u frames, %u confirmed; %u rollbacks (%lf a second), %u frames replayed (longest %u), "
                         "%u stalls (%u ms), %u ms held back, %lf bytes sent a second, %lf received, %lf s played",
                         &s.frames, &s.confirmed, &s.rollbacks, &s.rollbacksPerSecond, &s.replayed, &s.longest,
                         &s.stalls, &s.stalledMs, &s.heldMs, &s.sentPerSecond, &s.receivedPerSecond, &s.seconds) == 12;
    return s;
}

struct Plan {
    uint32_t roundTripMs;
    uint32_t lossPercent;
    bool monkey;
    uint32_t seed;
    std::vector<uint32_t> hashes = {};
};

// One session: the host starts, the relay forwards to its port, the guest
// joins the relay.
struct Session {
    Plan plan;
    std::unique_ptr<HeadlessChild> host, guest;
    std::unique_ptr<Netem> relay;
    int hostCode = -1, guestCode = -1;

    std::vector<std::string> options(bool hosting) const {
        std::vector<std::string> o = {"--frames", std::to_string(kFrames), "--speed", std::to_string(kSpeed),
                                      "--seed", std::to_string(plan.seed), "--state", "s.json",
                                      "--game-state", "state.bin", "--check-recording", "--record", "run.vrxreplay",
                                      "--record-games"};
        for (uint32_t frame : plan.hashes) o.insert(o.end(), {"--hash", std::to_string(frame)});
        if (plan.monkey) {
            o.insert(o.end(), {"--monkey", std::to_string(plan.seed * 2 + (hosting ? 0 : 1))});
        } else {
            o.insert(o.end(), {"--script", std::string(VRILLOX_TEST_DATA) +
                                               (hosting ? "/online_host.script" : "/online_guest.script")});
        }
        return o;
    }

    void start(const std::filesystem::path& dir) {
        std::vector<std::string> h = options(true);
        h.insert(h.begin(), {"--host", "0"});
        host = std::make_unique<HeadlessChild>(dir / "host", h);
        const uint16_t port = host->hostPort(10000);
        ASSERT_NE(port, 0) << host->err();
        relay = std::make_unique<Netem>(std::vector<std::string>{
            "--forward", "127.0.0.1:" + std::to_string(port), "--delay", std::to_string(plan.roundTripMs / 2),
            "--jitter", "20", "--loss", std::to_string(plan.lossPercent), "--seed", std::to_string(plan.seed),
            "--scale", std::to_string(kSpeed), "--idle", "5", "--seconds", "200"});
        ASSERT_NE(relay->port(), 0);
        std::vector<std::string> g = options(false);
        g.insert(g.begin(), {"--join", "127.0.0.1:" + std::to_string(relay->port())});
        guest = std::make_unique<HeadlessChild>(dir / "guest", g);
    }

    void finish() {
        if (!host || !guest) return;
        guestCode = guest->wait(kSessionMs);
        hostCode = host->wait(kSessionMs);
        relay->stop(10000);
    }

    std::string name() const {
        return "round trip " + std::to_string(plan.roundTripMs) + " ms, loss " + std::to_string(plan.lossPercent) +
               " %, " + (plan.monkey ? "monkeys" : "scripts");
    }

    void check() const {
        ASSERT_TRUE(host && guest) << name();
        EXPECT_EQ(hostCode, 0) << name() << "\n" << host->err();
        EXPECT_EQ(guestCode, 0) << name() << "\n" << guest->err();
        const std::string hostState = host->file("state.bin");
        EXPECT_FALSE(hostState.empty()) << name();
        EXPECT_TRUE(hostState == guest->file("state.bin")) << name() << ": the two ends' states differ";
        EXPECT_EQ(testing::withoutPacing(host->file("s.json")), testing::withoutPacing(guest->file("s.json")))
            << name();
        // Each side's recording, played alone, ends in that state too.
        for (const HeadlessChild* side : {host.get(), guest.get()}) {
            HeadlessChild replay(side->dir() / "replay", {"--replay", "../run.vrxreplay", "--game-state", "state.bin"});
            EXPECT_EQ(replay.wait(60000), 0) << name() << "\n" << replay.err();
            EXPECT_TRUE(replay.file("state.bin") == hostState) << name() << ": a recording replays otherwise";
        }
        // The scripts' one game, from the guest's F2 to the end, recorded on
        // each side as the game records its games, replays to it as well.
        if (!plan.monkey) {
            for (const HeadlessChild* side : {host.get(), guest.get()}) {
                std::vector<std::filesystem::path> games;
                for (const auto& entry : std::filesystem::directory_iterator(side->dir() / "replays"))
                    games.push_back(entry.path());
                ASSERT_EQ(games.size(), 1u) << name();
                EXPECT_NE(games[0].filename().string().find("-2p-"), std::string::npos) << games[0];
                HeadlessChild replay(side->dir() / "game", {"--replay", games[0].string(), "--game-state", "state.bin"});
                EXPECT_EQ(replay.wait(60000), 0) << name() << "\n" << replay.err();
                EXPECT_TRUE(replay.file("state.bin") == hostState) << name() << ": the recorded game replays otherwise";
            }
        }
        const Side h = sideOf(host->out()), g = sideOf(guest->out());
        ASSERT_TRUE(h.read && g.read) << name() << "\n" << host->out() << guest->out();
        EXPECT_EQ(h.confirmed, kFrames) << name();
        EXPECT_EQ(g.confirmed, kFrames) << name();
        EXPECT_LE(h.longest, 8u) << name();
        EXPECT_LE(g.longest, 8u) << name();
    }

    // One line of the table the suite prints and collects.
    void report() const {
        const Side h = sideOf(host ? host->out() : ""), g = sideOf(guest ? guest->out() : "");
        char line[400];
        std::snprintf(line, sizeof line,
                      "%4u ms %2u %% %-8s | host %5.2f rollbacks/s %5u replayed (longest %u) %3u stalls %5.0f B/s "
                      "| guest %5.2f rollbacks/s %5u replayed (longest %u) %3u stalls %5.0f B/s\n",
                      plan.roundTripMs, plan.lossPercent, plan.monkey ? "monkeys" : "scripts", h.rollbacksPerSecond,
                      h.replayed, h.longest, h.stalls, h.sentPerSecond, g.rollbacksPerSecond, g.replayed, g.longest,
                      g.stalls, g.sentPerSecond);
        std::fputs(line, stdout);
        // Collected beside the test program, one line per session.
        const int fd = ::open("online_sessions.txt", O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t n = ::write(fd, line, std::strlen(line));
            ::close(fd);
        }
    }
};

struct Grid {
    uint32_t roundTripMs;
    bool monkey;
};

std::ostream& operator<<(std::ostream& out, const Grid& grid) {
    return out << "rtt " << grid.roundTripMs << " ms, " << (grid.monkey ? "monkeys" : "scripts");
}

class OnlineSessions : public ::testing::TestWithParam<Grid> {};

// The three losses of one round trip side by side.
TEST_P(OnlineSessions, EndInOneStateThatEachRecordingReplays) {
    ScratchTree scratch;
    std::vector<Session> sessions;
    uint32_t seed = GetParam().roundTripMs * 10 + (GetParam().monkey ? 7 : 3);
    for (uint32_t loss : {0u, 2u, 5u}) {
        sessions.emplace_back();
        sessions.back().plan = {GetParam().roundTripMs, loss, GetParam().monkey, seed++};
    }
    for (size_t i = 0; i < sessions.size(); ++i) sessions[i].start(scratch.path() / std::to_string(i));
    for (Session& s : sessions) s.finish();
    for (const Session& s : sessions) {
        s.report();
        s.check();
    }
}

INSTANTIATE_TEST_SUITE_P(RoundTrips, OnlineSessions,
                         ::testing::Values(Grid{0, false}, Grid{0, true}, Grid{50, false}, Grid{50, true},
                                           Grid{100, false}, Grid{100, true}, Grid{200, false}, Grid{200, true}),
                         testing::CaseName());

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// A host and a guest straight on loopback, each with its options.
struct Pair {
    ScratchTree scratch;
    std::unique_ptr<HeadlessChild> host, guest;
    int hostCode = -1, guestCode = -1;

    Pair(std::vector<std::string> hostOptions, std::vector<std::string> guestOptions,
         const std::string& guestHiscores = "") {
        hostOptions.insert(hostOptions.begin(), {"--host", "0", "--speed", std::to_string(kSpeed)});
        host = std::make_unique<HeadlessChild>(scratch.path() / "host", hostOptions);
        const uint16_t port = host->hostPort(10000);
        EXPECT_NE(port, 0) << host->err();
        std::filesystem::create_directories(scratch.path() / "guest");
        if (!guestHiscores.empty()) std::filesystem::copy_file(guestHiscores, scratch.path() / "guest" / "Hiscore.vrx");
        guestOptions.insert(guestOptions.begin(),
                            {"--join", "127.0.0.1:" + std::to_string(port), "--speed", std::to_string(kSpeed)});
        guest = std::make_unique<HeadlessChild>(scratch.path() / "guest", guestOptions);
    }
    void finish(int timeoutMs) {
        guestCode = guest->wait(timeoutMs);
        hostCode = host->wait(timeoutMs);
    }
};

// The picture of a frame is the one of its last run, with both machines'
// input: the same on both, though each showed its own guess first.
TEST(OnlineSession, BothMachinesHashTheSamePictures) {
    ScratchTree scratch;
    Session s;
    s.plan = {100, 5, true, 91, {700, 1500, 2900}};
    s.start(scratch.path());
    ASSERT_TRUE(s.host && s.guest);
    s.finish();
    EXPECT_EQ(s.hostCode, 0) << s.host->err();
    EXPECT_EQ(s.guestCode, 0) << s.guest->err();
    const std::string hostJson = s.host->file("s.json");
    EXPECT_NE(hostJson.find("\"frameHashes\": {\"700\": \""), std::string::npos) << hostJson;
    EXPECT_NE(hostJson.find("\"2900\": \""), std::string::npos) << hostJson;
    EXPECT_EQ(testing::withoutPacing(hostJson), testing::withoutPacing(s.guest->file("s.json")));
    // And the host's recording played alone shows the same pictures.
    HeadlessChild replay(s.host->dir() / "replay", {"--replay", "../run.vrxreplay", "--state", "s.json", "--hash",
                                                     "700", "--hash", "1500", "--hash", "2900"});
    EXPECT_EQ(replay.wait(60000), 0) << replay.err();
    EXPECT_EQ(testing::withoutPacing(replay.file("s.json")), testing::withoutPacing(hostJson));
}

TEST(OnlineSession, AnotherVersionIsNamedOnBothSidesAndNothingStarts) {
    Pair pair({"--game-version", "1.0.0", "--frames", "500"}, {"--game-version", "1.2.0-test", "--frames", "500"});
    pair.finish(30000);
    EXPECT_EQ(pair.hostCode, 1);
    EXPECT_EQ(pair.guestCode, 1);
    EXPECT_NE(pair.host->err().find(
                  "version mismatch: this machine runs version 1.0.0 (protocol 4), the other 1.2.0-test (protocol 4)"),
              std::string::npos)
        << pair.host->err();
    EXPECT_NE(pair.guest->err().find(
                  "version mismatch: this machine runs version 1.2.0-test (protocol 4), the other 1.0.0 (protocol 4)"),
              std::string::npos)
        << pair.guest->err();
}

// F6 from the guest on the title at its frame 200 is its own input of frame
// 201 (on loopback the round trip is under 64 ms: one frame of input delay
// chosen): that frame ends the program on both, and both have confirmed
// frames 0 .. 201.
TEST(OnlineSession, F6OnOneMachineEndsBothAtTheSameFrame) {
    ScratchTree keys;
    const std::filesystem::path f6 = keys.path() / "f6.script";
    std::ofstream(f6) << "200 down 0x75\n";
    Pair pair({"--frames", "3000", "--state", "s.json"},
              {"--frames", "3000", "--state", "s.json", "--script", f6.string()},
              std::string(VRILLOX_TEST_DATA) + "/screens_full_game_start.vrx");
    const std::string guestTables = testing::readText(std::string(VRILLOX_TEST_DATA) + "/screens_full_game_start.vrx");
    pair.finish(60000);
    EXPECT_EQ(pair.hostCode, 0) << pair.host->err();
    EXPECT_EQ(pair.guestCode, 0) << pair.guest->err();
    const Side h = sideOf(pair.host->out()), g = sideOf(pair.guest->out());
    ASSERT_TRUE(h.read && g.read) << pair.host->out() << pair.guest->out();
    EXPECT_EQ(h.confirmed, 202u);
    EXPECT_EQ(g.confirmed, 202u);
    // The guest played the host's tables; its own file is as it was.
    EXPECT_EQ(pair.guest->file("Hiscore.vrx"), guestTables);
    EXPECT_FALSE(std::filesystem::exists(pair.host->dir() / "Hiscore.vrx"));
}

// One machine's game changed behind the session's back at frame 100: the
// hash of the whole state that goes with the packets after frame 128, the
// first hashed after it (every 64th), differs, and both stop and say so.
TEST(OnlineSession, GamesThatGoApartStopBothWithTheFrame) {
    const std::string data = VRILLOX_TEST_DATA;
    Pair pair({"--frames", "1000", "--script", data + "/online_host.script", "--alter-state", "100"},
              {"--frames", "1000", "--script", data + "/online_guest.script"});
    pair.finish(60000);
    EXPECT_EQ(pair.hostCode, 4);
    EXPECT_EQ(pair.guestCode, 4);
    const char* said = "the two machines' games went apart at frame 128 (desync); the session is kept in replays/desync-";
    EXPECT_NE(pair.host->err().find(said), std::string::npos) << pair.host->err();
    EXPECT_NE(pair.guest->err().find(said), std::string::npos) << pair.guest->err();
    // Each kept replay plays alone, and both to one state at the frame the
    // hashes were of: they hold the same input, so what set the games apart
    // was not in it. (Each holds the frames its machine confirmed.)
    std::vector<std::string> replayed;
    for (const HeadlessChild* side : {pair.host.get(), pair.guest.get()}) {
        std::vector<std::filesystem::path> kept;
        for (const auto& entry : std::filesystem::directory_iterator(side->dir() / "replays"))
            kept.push_back(entry.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_NE(kept[0].filename().string().find(side == pair.host.get() ? "-host.vrxreplay" : "-guest.vrxreplay"),
                  std::string::npos);
        HeadlessChild replay(side->dir() / "replay",
                             {"--replay", kept[0].string(), "--frames", "128", "--game-state", "state.bin"});
        EXPECT_EQ(replay.wait(30000), 0) << replay.err();
        replayed.push_back(replay.file("state.bin"));
    }
    ASSERT_EQ(replayed.size(), 2u);
    EXPECT_FALSE(replayed[0].empty());
    EXPECT_TRUE(replayed[0] == replayed[1]);
}

// The relay goes away in the middle of a game: both machines say so, and
// each goes on alone from a title.
TEST(OnlineSession, ALostConnectionIsToldOnBothSidesAndEachGoesOnAlone) {
    ScratchTree scratch;
    const std::string start = std::string(VRILLOX_TEST_DATA);
    HeadlessChild host(scratch.path() / "host", {"--host", "0", "--speed", std::to_string(kSpeed), "--frames", "1500",
                                                 "--state", "s.json", "--script", start + "/online_host.script"});
    const uint16_t port = host.hostPort(10000);
    ASSERT_NE(port, 0) << host.err();
    auto relay = std::make_unique<Netem>(std::vector<std::string>{
        "--forward", "127.0.0.1:" + std::to_string(port), "--delay", "25", "--scale", std::to_string(kSpeed),
        "--seconds", "60"});
    ASSERT_NE(relay->port(), 0);
    HeadlessChild guest(scratch.path() / "guest",
                        {"--join", "127.0.0.1:" + std::to_string(relay->port()), "--speed", std::to_string(kSpeed),
                         "--frames", "1500", "--state", "s.json", "--script", start + "/online_guest.script"});
    // Three seconds are twelve of the game: some 400 frames, the game under
    // way (the guest's F2 comes at frame 130).
    std::this_thread::sleep_for(std::chrono::seconds(3));
    relay.reset();
    const int guestCode = guest.wait(60000), hostCode = host.wait(60000);
    EXPECT_EQ(hostCode, 1);
    EXPECT_EQ(guestCode, 1);
    EXPECT_NE(host.err().find("connection lost"), std::string::npos) << host.err();
    EXPECT_NE(guest.err().find("connection lost"), std::string::npos) << guest.err();
    const Side h = sideOf(host.out()), g = sideOf(guest.out());
    ASSERT_TRUE(h.read && g.read) << host.out() << guest.out();
    EXPECT_GT(h.confirmed, 200u);
    EXPECT_LT(h.frames, 1500u);
    EXPECT_LT(g.frames, 1500u);
    // After the notice each is at its own title, and stays there.
    EXPECT_NE(host.file("s.json").find("\"GameScreen\": 11,"), std::string::npos) << host.file("s.json");
    EXPECT_NE(guest.file("s.json").find("\"GameScreen\": 11,"), std::string::npos) << guest.file("s.json");
}

}  // namespace
}  // namespace vx
