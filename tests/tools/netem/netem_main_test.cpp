/*
 * Runs the relay as a child process between UDP sockets on loopback and checks what it loses,
 * delays, reorders and reports. The datagrams carry their own number, so the receiving side can
 * tell which ones came and in what order. What should happen is worked out here from the seed,
 * with a second copy of the generator, and compared with what arrived. The client has to send
 * before the server can, because the server learns the port to answer to from the first datagram
 * that reaches it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/netem/test_support.h"

namespace vx {
namespace {

using testing::Clock;
using testing::msSince;
using testing::Netem;
using testing::UdpSocket;
using Bytes = std::vector<uint8_t>;

// The relay's generator, written out again from its rule.
uint64_t nextDraw(uint64_t& state) {
    // The state is a plain counter that wraps at 64 bits. The mixing below works on a copy, so the
    // result is not fed back into the state.
    state += 0x9E3779B97F4A7C15;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
}

struct Fate {
    bool dropped;
    int64_t delayUs;
};

// What the rule gives the first n datagrams of a direction.
std::vector<Fate> fates(uint64_t seed, int direction, int n, uint64_t lossBasisPoints, int64_t delayUs,
                        int64_t jitterUs) {
    // Seed 7 starts at 14 for up and 15 for down, and seed 8 goes on at 16, so neighbouring seeds
    // and directions start from different states.
    uint64_t state = seed * 2 + uint64_t(direction);
    std::vector<Fate> out;
    for (int i = 0; i < n; ++i) {
        // Both draws are taken even when loss or jitter is zero, so datagram i uses draws 2i and
        // 2i + 1 under any options. Skipping one would shift the fate of every datagram after it.
        const uint64_t a = nextDraw(state);
        const uint64_t b = nextDraw(state);
        int64_t us = delayUs;
        // The remainder runs from 0 to 2 * jitterUs, so the shift covers both ends: a jitter of
        // 30000 gives -30000 to +30000. The cast to signed must come before the subtraction, or a
        // small remainder would wrap to a huge value.
        if (jitterUs) us += int64_t(b % uint64_t(2 * jitterUs + 1)) - jitterUs;
        // With 3000 basis points the remainders 0 to 2999 are dropped, which is 30 %. A jitter
        // larger than the delay could make the time negative, so it is held at 0.
        out.push_back({a % 10000 < lossBasisPoints, std::max<int64_t>(us, 0)});
    }
    return out;
}

Bytes numbered(uint32_t i) { return {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), uint8_t(i >> 24)}; }
uint32_t number(const Bytes& b) {
    // The top byte is widened before its shift, since 128 or more shifted by 24 does not fit an
    // int. A datagram of another length gives a number that lies beyond the counts used here.
    return b.size() == 4 ? uint32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24) : 0xFFFFFFFF;
}

// Everything that comes within quietMs of the previous datagram.
std::vector<uint32_t> drain(const UdpSocket& s, int quietMs, uint16_t* from = nullptr) {
    std::vector<uint32_t> got;
    Bytes b;
    // The quiet time starts anew with each datagram; the bound of 100000 ends the loop even if
    // they keep coming. from ends up with the port of the last sender and stays as it was if
    // nothing came.
    for (int i = 0; i < 100000 && s.receive(b, quietMs, from); ++i) got.push_back(number(b));
    return got;
}

// Each option on a line of its own, its meaning after the value it takes.
TEST(NetemRelay, HelpSaysWhatEachOptionDoes) {
    FILE* out = popen(VRILLOX_NETEM " --help", "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char chunk[512];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, out)) > 0;) text.append(chunk, n);
    EXPECT_EQ(pclose(out), 0);
    for (const char* option : {"--listen", "--forward", "--delay", "--jitter", "--loss", "--seed", "--scale",
                               "--seconds", "--idle", "--help"}) {
        SCOPED_TRACE(option);
        const std::string start = std::string("\n  ") + option;
        // The option must start its line and be followed by a space or the line's end, so a
        // mention inside another option's text, or a longer option with the same beginning, does
        // not count.
        const size_t at = text.find(start + " ") != std::string::npos ? text.find(start + " ") : text.find(start + "\n");
        ASSERT_NE(at, std::string::npos) << text;
        const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
        // Two spaces or more part the option and its value from what it does.
        const size_t gap = line.find("  ", 2 + std::strlen(option));
        ASSERT_NE(gap, std::string::npos) << line;
        const size_t meaning = line.find_first_not_of(' ', gap);
        ASSERT_NE(meaning, std::string::npos) << line;
        EXPECT_TRUE(std::islower(static_cast<unsigned char>(line[meaning]))) << line;
    }
}

// Pins down nextDraw itself, not the relay: the losses and delays expected in the other tests are
// only as good as this copy.
TEST(NetemRelay, TheGeneratorIsSplitmix64) {
    // The published first outputs of splitmix64 from state 0.
    uint64_t state = 0;
    EXPECT_EQ(nextDraw(state), 0xE220A8397B1DCDAFu);
    EXPECT_EQ(nextDraw(state), 0x6E789E6AA1B965F4u);
}

TEST(NetemRelay, DropsExactlyTheDatagramsItsSeedSaysInEachDirection) {
    UdpSocket client, server, stranger;
    Netem relay({"--forward", "127.0.0.1:" + std::to_string(server.port()), "--loss", "30", "--seed", "7",
                 "--idle", "1", "--seconds", "30"});
    ASSERT_NE(relay.port(), 0);
    constexpr int kCount = 200;
    for (uint32_t i = 0; i < kCount; ++i) {
        ASSERT_TRUE(client.sendTo(relay.port(), numbered(i)));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Someone else's datagrams go nowhere.
    for (uint32_t i = 0; i < 5; ++i) ASSERT_TRUE(stranger.sendTo(relay.port(), numbered(1000 + i)));
    uint16_t inside = 0;
    // Half a second of quiet ends the drain, well before the relay's idle limit of one second, so
    // the relay is still running when the server starts to answer.
    const std::vector<uint32_t> up = drain(server, 500, &inside);
    for (uint32_t i = 0; i < kCount; ++i) {
        ASSERT_TRUE(server.sendTo(inside, numbered(i)));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const std::vector<uint32_t> down = drain(client, 500);

    int dropped[2] = {0, 0};
    for (int direction = 0; direction < 2; ++direction) {
        std::vector<uint32_t> expected;
        const std::vector<Fate> f = fates(7, direction, kCount, 3000, 0, 0);
        for (uint32_t i = 0; i < kCount; ++i) {
            if (!f[i].dropped) expected.push_back(i);
            else ++dropped[direction];
        }
        // With no delay or jitter the order must hold too, so the lists are compared whole, not
        // just as sets.
        EXPECT_EQ(direction ? down : up, expected) << "direction " << direction;
    }
    // About 30 % of each, and not the same datagrams both ways.
    EXPECT_GT(dropped[0], 40);
    // 30 % of 200 is 60; the bounds leave 20 either way.
    EXPECT_LT(dropped[0], 80);
    EXPECT_NE(up, down);

    ASSERT_TRUE(relay.waitForExit(5000)) << "the relay did not stop when idle";
    const std::string report = relay.rest();
    EXPECT_NE(report.find("stopped: nothing came for the idle time"), std::string::npos) << report;
    for (int direction = 0; direction < 2; ++direction) {
        // The stranger's five datagrams must not be in the 200 received; they are counted on the
        // foreign line instead.
        const std::string line = std::string(direction ? "down" : "up") + ": received 200 relayed " +
                                 std::to_string(kCount - dropped[direction]) + " dropped " +
                                 std::to_string(dropped[direction]) + " overflow 0 held 0";
        EXPECT_NE(report.find(line), std::string::npos) << line << "\nin\n" << report;
    }
    EXPECT_NE(report.find("foreign: 5"), std::string::npos) << report;
}

// Sends count datagrams spaced by gapMs from one socket and times each on the
// other, which a thread of its own reads meanwhile.
std::vector<double> delays(const UdpSocket& from, const UdpSocket& to, uint16_t port, int count, int gapMs) {
    // Braces still mean a size here, because a number does not convert to a time_point by itself;
    // both vectors get count elements.
    std::vector<Clock::time_point> sent{size_t(count)}, arrived{size_t(count)};
    std::vector<bool> came(size_t(count), false);
    std::thread reader([&] {
        Bytes b;
        for (int i = 0; i < count && to.receive(b, 2000); ++i) {
            const uint32_t n = number(b);
            // A number out of range would index past the vectors. It still uses up one of the
            // count reads.
            if (n >= uint32_t(count)) continue;
            arrived[n] = Clock::now();
            came[n] = true;
        }
    });
    for (int i = 0; i < count; ++i) {
        sent[size_t(i)] = Clock::now();
        from.sendTo(port, numbered(uint32_t(i)));
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    }
    // The reader writes arrived and came without a lock, so they may be read only after this join.
    reader.join();
    // A datagram that never came keeps -1, which fails the callers' lower bound.
    std::vector<double> out(size_t(count), -1);
    for (size_t i = 0; i < size_t(count); ++i)
        if (came[i]) out[i] = std::chrono::duration<double, std::milli>(arrived[i] - sent[i]).count();
    return out;
}

TEST(NetemRelay, DelaysEachDirectionByItsDelayDividedByTheScale) {
    struct Case {
        const char* delay;
        const char* scale;
        double expectedMs;
    };
    const Case cases[] = {{"60", "1", 60}, {"200", "4", 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("delay ") + c.delay + " scale " + c.scale);
        UdpSocket client, server;
        Netem relay({"--forward", "127.0.0.1:" + std::to_string(server.port()), "--delay", c.delay, "--scale",
                     c.scale, "--idle", "2", "--seconds", "30"});
        ASSERT_NE(relay.port(), 0);
        // The first datagram names the client; the answers go back to it.
        ASSERT_TRUE(client.sendTo(relay.port(), numbered(999)));
        Bytes b;
        uint16_t inside = 0;
        // Taking the first datagram off the socket here keeps it out of the timed run and gives
        // the port the answers must go to.
        ASSERT_TRUE(server.receive(b, 2000, &inside));
        const std::vector<double> up = delays(client, server, relay.port(), 10, 15);
        const std::vector<double> down = delays(server, client, inside, 10, 15);
        for (int i = 0; i < 10; ++i) {
            // Never early; late by no more than a loaded machine may make it.
            EXPECT_GE(up[i], c.expectedMs - 1) << "up " << i;
            EXPECT_LT(up[i], c.expectedMs + 100) << "up " << i;
            EXPECT_GE(down[i], c.expectedMs - 1) << "down " << i;
            EXPECT_LT(down[i], c.expectedMs + 100) << "down " << i;
        }
        EXPECT_TRUE(relay.stop(5000));
    }
}

TEST(NetemRelay, JitterReordersAsTheGeneratorSays) {
    UdpSocket client, server;
    Netem relay({"--forward", "127.0.0.1:" + std::to_string(server.port()), "--delay", "50", "--jitter", "30",
                 "--seed", "5", "--idle", "2", "--seconds", "30"});
    ASSERT_NE(relay.port(), 0);
    constexpr int kCount = 40;
    // The same options in microseconds: 50 ms with 30 ms of jitter puts the delays between 20 and
    // 80 ms.
    const std::vector<Fate> f = fates(5, 0, kCount, 0, 50000, 30000);
    std::vector<Clock::time_point> sent;
    for (uint32_t i = 0; i < kCount; ++i) {
        sent.push_back(Clock::now());
        ASSERT_TRUE(client.sendTo(relay.port(), numbered(i)));
    }
    std::vector<uint32_t> order;
    std::vector<double> took(kCount, -1);
    Bytes b;
    for (int i = 0; i < kCount && server.receive(b, 2000); ++i) {
        const uint32_t n = number(b);
        ASSERT_LT(n, uint32_t(kCount));
        order.push_back(n);
        took[n] = msSince(sent[n]);
    }
    ASSERT_EQ(order.size(), size_t(kCount));
    // When datagram i should arrive, in ms after the first send: sent 0.2 ms after it with a delay
    // of 35000 us, it is due at 35.2.
    auto due = [&](uint32_t i) {
        return std::chrono::duration<double, std::milli>(sent[i] - sent[0]).count() + double(f[i].delayUs) / 1000;
    };
    int inversions = 0;
    for (uint32_t i = 0; i < kCount; ++i) {
        EXPECT_GE(took[i], double(f[i].delayUs) / 1000 - 1) << i;
        EXPECT_LT(took[i], double(f[i].delayUs) / 1000 + 100) << i;
        for (uint32_t j = i + 1; j < kCount; ++j) inversions += due(j) + 5 < due(i);
    }
    // Wherever the rule puts two datagrams 5 ms apart, they come in that order.
    for (size_t x = 0; x < order.size(); ++x)
        for (size_t y = x + 1; y < order.size(); ++y)
            EXPECT_FALSE(due(order[y]) + 5 < due(order[x])) << order[y] << " was due well before " << order[x];
    // Counts pairs, out of 780, where the later one sent is due over 5 ms earlier. Without enough
    // of them the order check above would prove little.
    EXPECT_GT(inversions, 10) << "this seed should reorder many";
    EXPECT_TRUE(relay.stop(5000));
}

TEST(NetemRelay, EndsByItselfWhenItsTimeIsUpOrNothingComes) {
    struct Case {
        const char* option;
        const char* value;
        double atLeastMs;
        const char* says;
    };
    const Case cases[] = {{"--seconds", "1", 990, "stopped: its time was up"},
                          {"--idle", "0.5", 490, "stopped: nothing came for the idle time"}};
    UdpSocket server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // The clock starts before the relay is launched, so its start-up can only lengthen the
        // measured time and cannot break the lower bound.
        const Clock::time_point start = Clock::now();
        Netem relay({"--forward", "127.0.0.1:" + std::to_string(server.port()), c.option, c.value});
        ASSERT_NE(relay.port(), 0);
        ASSERT_TRUE(relay.waitForExit(5000));
        EXPECT_GE(msSince(start), c.atLeastMs);
        EXPECT_NE(relay.rest().find(c.says), std::string::npos);
    }
}

}  // namespace
}  // namespace vx
