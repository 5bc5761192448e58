#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/platform/common/test_support.h"

namespace vx {
namespace {

using plat::NetEventKind;
using plat::headless::VirtualLine;
using plat::headless::VirtualWay;
using testing::Bytes;
using testing::End;
using testing::Got;
using testing::label;
using testing::text;

// Every test starts and ends with the real network and the virtual clock.
class VirtualNet : public ::testing::Test {
protected:
    void SetUp() override { plat::headless::reset(); }
    void TearDown() override { plat::headless::reset(); }
};

// A line alike both ways.
VirtualLine evenLine(uint32_t delayMs, uint32_t jitterMs = 0, uint32_t lossBasisPoints = 0,
                     uint32_t duplicatePercent = 0, uint64_t seed = 1) {
    const VirtualWay way{.delayMs = delayMs,
                         .jitterMs = jitterMs,
                         .lossBasisPoints = lossBasisPoints,
                         .duplicatePercent = duplicatePercent};
    return {.seed = seed, .toHost = way, .toJoiner = way};
}

const VirtualLine kLossyLine = evenLine(20, 30, 2000, 20, 11);

// Services the ends in turn, each waiting up to 1 ms, until done() holds or
// limitMs of the clock have passed, not one more.
bool pump(std::initializer_list<End*> ends, const std::function<bool()>& done, uint32_t limitMs) {
    const uint32_t start = plat::timeMs();
    for (int round = 0; round < 400000; ++round) {
        for (End* e : ends) {
            if (plat::timeMs() - start >= limitMs) return done();
            e->service(1);
        }
        if (done()) return true;
    }
    return done();
}

void runFor(std::initializer_list<End*> ends, uint32_t ms) {
    pump(ends, [] { return false; }, ms);
}

struct Arrival {
    std::string text;
    uint32_t atMs;
};

// Exactly these packets of the kind were handed over, in this order, at these times.
void expectArrivals(const End& e, bool reliable, const std::vector<Arrival>& expected) {
    const std::vector<Got> got = e.received(reliable);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(text(got[i]), expected[i].text) << i;
        EXPECT_EQ(got[i].atMs, expected[i].atMs) << i;
    }
}

bool connected(const End& e) { return e.count(NetEventKind::Connected) == 1; }

// From the start: the line, and on it a host on a free port and a joiner, connected.
void open(const VirtualLine& line, End& host, End& joiner) {
    plat::headless::reset();
    plat::headless::setVirtualNetwork(line);
    host.link = plat::netHost(0);
    ASSERT_NE(host.link, nullptr);
    joiner.link = plat::netJoin("host", plat::netLocalPort(host.link));
    ASSERT_NE(joiner.link, nullptr);
    ASSERT_TRUE(pump({&host, &joiner}, [&] { return connected(host) && connected(joiner); }, 6000));
}

// The numbers of the packets received with the prefix, in the order they came.
std::vector<int> numbers(const End& e, bool reliable, char prefix) {
    std::vector<int> out;
    for (const Got& g : e.received(reliable))
        if (!g.data.empty() && g.data[0] == uint8_t(prefix)) out.push_back(std::stoi(text(g).substr(1)));
    return out;
}

// Both ends send "u<n>" unreliably every 10 ms and "r<n>" reliably every
// 40 ms, numbered on from where they were, for ms of the clock (a link that
// is gone sends nothing, which the receiving end shows).
struct Exchange {
    int reliable = 0, unreliable = 0;
    void run(End& host, End& joiner, uint32_t ms) {
        for (uint32_t step = 0; step < ms / 10; ++step) {
            for (End* e : {&host, &joiner}) {
                e->send(label("u", size_t(unreliable)), false);
                if (unreliable % 4 == 0) e->send(label("r", size_t(reliable)), true);
            }
            reliable += unreliable % 4 == 0;
            ++unreliable;
            runFor({&host, &joiner}, 10);
        }
    }
};

bool isPrefix(const std::vector<int>& got) {
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != int(i)) return false;
    return true;
}

bool strictlyRising(const std::vector<int>& got) {
    for (size_t i = 1; i < got.size(); ++i)
        if (got[i] <= got[i - 1]) return false;
    return true;
}

TEST_F(VirtualNet, ConnectsAndCarriesPacketsBothWaysEachOnItsWaysTime) {
    plat::headless::setVirtualNetwork({.toHost = {.delayMs = 20}, .toJoiner = {.delayMs = 30}});
    End host(plat::netHost(0));
    uint16_t port = 0;
    ASSERT_NO_FATAL_FAILURE(testing::expectLoneHost(host, port));
    EXPECT_EQ(plat::netJoin(nullptr, port), nullptr);
    EXPECT_EQ(plat::netJoin("", port), nullptr);

    const uint32_t joined = plat::timeMs();
    End joiner(plat::netJoin("anyone", port));
    ASSERT_NE(joiner.link, nullptr);
    EXPECT_NE(plat::netLocalPort(joiner.link), 0);
    EXPECT_NE(plat::netLocalPort(joiner.link), port);
    EXPECT_FALSE(joiner.send("early", true)) << "not welcomed yet";
    ASSERT_TRUE(pump({&host, &joiner}, [&] { return connected(host) && connected(joiner); }, 1000));
    // The ask in takes 20 ms to the host, which takes the joiner at once; its welcome takes 30 back.
    EXPECT_EQ(host.got[0].atMs, joined + 20);
    EXPECT_EQ(joiner.got[0].atMs, joined + 50);

    Bytes big(300000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 31 + i / 1000);
    const uint32_t sent = plat::timeMs();
    ASSERT_TRUE(host.send("r0", true));
    ASSERT_TRUE(plat::netSend(host.link, big.data(), big.size(), true));
    ASSERT_TRUE(joiner.send("u0", false));
    ASSERT_TRUE(pump({&host, &joiner},
                     [&] { return joiner.received(true).size() == 2 && host.received(false).size() == 1; }, 1000));
    expectArrivals(joiner, true, {{"r0", sent + 30}, {std::string(big.begin(), big.end()), sent + 30}});
    expectArrivals(host, false, {{"u0", sent + 20}});

    runFor({&host, &joiner}, 200);
    EXPECT_EQ(host.got.size(), 2u) << "the link's own traffic is never handed over";
    EXPECT_EQ(joiner.got.size(), 3u);
    Bytes tooBig(plat::kNetMaxPacketSize + 1);
    EXPECT_FALSE(plat::netSend(joiner.link, tooBig.data(), tooBig.size(), true));
    EXPECT_FALSE(plat::netSend(joiner.link, tooBig.data(), tooBig.size(), false));
}

TEST_F(VirtualNet, AServiceWaitsOnlyUntilTheNextDatagramOfAnyLinkIsDue) {
    plat::headless::setVirtualNetwork(evenLine(20));
    End host(plat::netHost(0));
    ASSERT_NE(host.link, nullptr);
    const uint32_t start = plat::timeMs();
    End joiner(plat::netJoin("host", plat::netLocalPort(host.link)));
    ASSERT_NE(joiner.link, nullptr);
    struct Step {
        plat::NetLink* link;
        uint32_t timeoutMs;
        NetEventKind kind;
        uint32_t clockMs;  // from the join, after the call
    };
    const Step steps[] = {
        {host.link, 1000, NetEventKind::Connected, 20},  // its own datagram: the ask in
        {host.link, 1000, NetEventKind::None, 40},       // the joiner's: the welcome
        {joiner.link, 0, NetEventKind::Connected, 40},   // taken without waiting
        {host.link, 1000, NetEventKind::None, 60},       // its own, handing nothing over: the answer to the welcome
        {host.link, 300, NetEventKind::None, 360},       // nothing on its way: the whole time given
        {joiner.link, 0, NetEventKind::None, 360},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(plat::netService(step.link, step.timeoutMs).kind, step.kind) << step.clockMs;
        EXPECT_EQ(plat::timeMs(), start + step.clockMs);
    }
}

struct LineCase {
    const char* name;
    VirtualLine line;
    // Ways that neither lose nor reorder: all that is sent along them comes.
    bool flawlessToHost, flawlessToJoiner;
    // How often each datagram arrives, on a line that loses none; 0: unknown.
    uint64_t copies;
};

TEST_F(VirtualNet, ReliablePacketsArriveOnceAndInOrderOnEveryLine) {
    const LineCase cases[] = {
        {"even", evenLine(20), true, true, 1},
        {"20 % lost, 20 % copied, jitter", kLossyLine, false, false, 0},
        {"30 % lost towards the host only",
         {.seed = 12, .toHost = {.delayMs = 15, .jitterMs = 10, .lossBasisPoints = 3000}, .toJoiner = {.delayMs = 25}},
         false, true, 0},
        {"every datagram copied, jitter beyond the spacing", evenLine(60, 50, 0, 100, 13), false, false, 2},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        End host, joiner;
        ASSERT_NO_FATAL_FAILURE(open(c.line, host, joiner));
        // 100 reliable ones in the first 4 s; the 150 after them keep answers
        // coming while those arrive.
        Exchange sent;
        sent.run(host, joiner, 10000);
        ASSERT_EQ(sent.reliable, 250);
        ASSERT_EQ(sent.unreliable, 1000);
        runFor({&host, &joiner}, 1000);
        for (End* e : {&host, &joiner}) {
            SCOPED_TRACE(e == &host ? "host" : "joiner");
            const bool flawless = e == &host ? c.flawlessToHost : c.flawlessToJoiner;
            const std::vector<int> reliable = numbers(*e, true, 'r');
            EXPECT_TRUE(isPrefix(reliable));
            EXPECT_GE(reliable.size(), 100u);
            const std::vector<int> unreliable = numbers(*e, false, 'u');
            EXPECT_TRUE(strictlyRising(unreliable));
            if (flawless) {
                EXPECT_EQ(reliable.size(), 250u);
                EXPECT_EQ(unreliable.size(), 1000u);
            } else {
                EXPECT_LT(unreliable.size(), 1000u);
            }
            EXPECT_EQ(size_t(e->count(NetEventKind::Received)), reliable.size() + unreliable.size());
            EXPECT_EQ(e->got.size(), 1 + reliable.size() + unreliable.size()) << "Connected, then packets only";
        }
        if (c.copies) {
            EXPECT_EQ(plat::netStats(host.link).packetsReceived, c.copies * plat::netStats(joiner.link).packetsSent);
            EXPECT_EQ(plat::netStats(joiner.link).packetsReceived, c.copies * plat::netStats(host.link).packetsSent);
        }
    }
}

TEST_F(VirtualNet, UnreliablePacketsComeOnTimeNeverTwiceNorAfterANewerOne) {
    End host, joiner;
    ASSERT_NO_FATAL_FAILURE(open(
        {.seed = 21,
         .toHost = {.delayMs = 30, .jitterMs = 20, .lossBasisPoints = 1000, .duplicatePercent = 30},
         .toJoiner = {.delayMs = 30}}, host, joiner));
    constexpr int kSent = 200;
    std::vector<uint32_t> sentAt;
    for (int n = 0; n < kSent; ++n) {
        sentAt.push_back(plat::timeMs());
        ASSERT_TRUE(joiner.send(label("u", size_t(n)), false));
        runFor({&host, &joiner}, 5);
    }
    runFor({&host, &joiner}, 100);
    const std::vector<int> got = numbers(host, false, 'u');
    EXPECT_TRUE(strictlyRising(got));
    // 10 % lost, and jitter over 40 ms with 5 ms between them overtakes often.
    EXPECT_LT(got.size(), size_t(kSent));
    EXPECT_GT(got.size(), 0u);
    const std::vector<Got> unreliable = host.received(false);
    for (size_t i = 0; i < unreliable.size(); ++i) {
        const uint32_t took = unreliable[i].atMs - sentAt[size_t(got[i])];
        EXPECT_GE(took, 10u) << got[i];
        EXPECT_LE(took, 50u) << got[i];
    }
}

// 2000 unreliable datagrams each way, one way losing 12.5 % and the other
// copying 30 %: 1750 and 2600 expected, within five standard deviations
// (15 and 20).
TEST_F(VirtualNet, LossAndCopiesComeAtTheirRates) {
    End host, joiner;
    ASSERT_NO_FATAL_FAILURE(open({.seed = 51,
                                       .toHost = {.delayMs = 5, .lossBasisPoints = 1250},
                                       .toJoiner = {.delayMs = 5, .duplicatePercent = 30}}, host, joiner));
    runFor({&host, &joiner}, 100);
    const uint64_t hostTook = plat::netStats(host.link).packetsReceived;
    const uint64_t joinerTook = plat::netStats(joiner.link).packetsReceived;
    for (int n = 0; n < 2000; ++n) {
        ASSERT_TRUE(joiner.send(label("u", size_t(n)), false));
        ASSERT_TRUE(host.send(label("u", size_t(n)), false));
        runFor({&host, &joiner}, 10);
    }
    runFor({&host, &joiner}, 100);
    const uint64_t thinned = plat::netStats(host.link).packetsReceived - hostTook;
    const uint64_t copied = plat::netStats(joiner.link).packetsReceived - joinerTook;
    EXPECT_GE(thinned, 1675u);
    EXPECT_LE(thinned, 1825u);
    EXPECT_GE(copied, 2500u);
    EXPECT_LE(copied, 2700u);
    EXPECT_EQ(host.received(false).size(), thinned) << "in their order: none overtakes on a line without jitter";
    EXPECT_EQ(joiner.received(false).size(), 2000u) << "the copies are not handed over";
}

TEST_F(VirtualNet, NewSettingsTakeWhatIsSentFromThenOn) {
    End host, joiner;
    ASSERT_NO_FATAL_FAILURE(open(evenLine(20), host, joiner));
    const uint32_t first = plat::timeMs();
    ASSERT_TRUE(joiner.send("u0", false));
    ASSERT_TRUE(joiner.send("r0", true));
    runFor({&host, &joiner}, 30);
    const uint32_t second = plat::timeMs();
    plat::headless::setVirtualNetwork(evenLine(100));
    ASSERT_TRUE(joiner.send("u1", false));
    ASSERT_TRUE(joiner.send("r1", true));
    plat::headless::setVirtualNetwork(evenLine(10));
    ASSERT_TRUE(joiner.send("u2", false));
    ASSERT_TRUE(joiner.send("r2", true));
    runFor({&host, &joiner}, 300);
    // u2 overtakes u1, which is then older than what came and is dropped;
    // r2 waits for r1.
    expectArrivals(host, false, {{"u0", first + 20}, {"u2", second + 10}});
    expectArrivals(host, true, {{"r0", first + 20}, {"r1", second + 100}, {"r2", second + 100}});
}

TEST_F(VirtualNet, AThirdMachineIsRefusedAndThePeerStillHeard) {
    End host, joiner;
    ASSERT_NO_FATAL_FAILURE(open(evenLine(20), host, joiner));
    const uint32_t asked = plat::timeMs();
    End third(plat::netJoin("host", plat::netLocalPort(host.link)));
    ASSERT_NE(third.link, nullptr);
    // Two links in turn see each datagram at its time; a third between them
    // may move the clock on before the owner's turn.
    ASSERT_TRUE(pump({&host, &third}, [&] { return !third.got.empty(); }, 6000));
    ASSERT_EQ(third.got.size(), 1u);
    EXPECT_EQ(third.got[0].kind, NetEventKind::Refused);
    EXPECT_EQ(third.got[0].atMs, asked + 40);
    EXPECT_FALSE(third.send("me too", true));
    EXPECT_EQ(plat::netStats(third.link).roundTripMs, 0u) << "no peer any more";

    ASSERT_TRUE(joiner.send("still here", true));
    ASSERT_TRUE(pump({&host, &joiner, &third}, [&] { return host.count(NetEventKind::Received) == 1; }, 1000));
    ASSERT_EQ(host.got.size(), 2u);
    EXPECT_EQ(text(host.got[1]), "still here");
    runFor({&host, &joiner, &third}, 6000);
    EXPECT_EQ(third.got.size(), 1u);
}

struct JoinCase {
    const char* name;
    bool hostThere;
    bool cutToHost, cutToJoiner;
    NetEventKind hostFirst;  // None: the host hears nothing
    uint32_t hostFirstMs;
    NetEventKind hostLast;
    uint32_t hostLastMs;
};

// Times from the join, on a line of 20 ms each way. The joiner is given up
// when the welcome has not come in 5 s. Nothing is measured yet, so its first
// timeout is ENet's guess of 500 ms, doubled at each resend: a host whose
// welcome goes unanswered still hears the joiner ask again at 520, 1520 and
// 3520, and is given up when it has heard nothing for 3 s after that.
TEST_F(VirtualNet, AJoinThatIsNotAnsweredFailsAtItsTime) {
    const JoinCase cases[] = {
        {"nobody on the port", false, false, false, NetEventKind::None, 0, NetEventKind::None, 0},
        {"the line to the host is cut", true, true, false, NetEventKind::None, 0, NetEventKind::None, 0},
        {"the line back is cut", true, false, true, NetEventKind::Connected, 20, NetEventKind::Lost, 6520},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        plat::headless::reset();
        VirtualLine line = evenLine(20);
        line.toHost.cut = c.cutToHost;
        line.toJoiner.cut = c.cutToJoiner;
        plat::headless::setVirtualNetwork(line);
        End host(c.hostThere ? plat::netHost(0) : nullptr);
        uint16_t port = plat::netLocalPort(host.link);
        if (!c.hostThere) {
            End gone(plat::netHost(0));
            port = plat::netLocalPort(gone.link);
        }
        ASSERT_NE(port, 0);
        const uint32_t joined = plat::timeMs();
        End joiner(plat::netJoin("host", port));
        ASSERT_NE(joiner.link, nullptr);
        EXPECT_NE(plat::netLocalPort(joiner.link), port) << "never the port it joins, free or not";
        runFor({&host, &joiner}, 16000);
        ASSERT_EQ(joiner.got.size(), 1u);
        EXPECT_EQ(joiner.got[0].kind, NetEventKind::Unreachable);
        EXPECT_EQ(joiner.got[0].atMs, joined + 5000);
        EXPECT_FALSE(joiner.send("anyone?", true));
        if (c.hostFirst == NetEventKind::None) {
            EXPECT_TRUE(host.got.empty());
            continue;
        }
        ASSERT_EQ(host.got.size(), 2u);
        EXPECT_EQ(host.got[0].kind, c.hostFirst);
        EXPECT_EQ(host.got[0].atMs, joined + c.hostFirstMs);
        EXPECT_EQ(host.got[1].kind, c.hostLast);
        EXPECT_EQ(host.got[1].atMs, joined + c.hostLastMs);
    }
}

TEST_F(VirtualNet, ADatagramDueWhereNobodyIsIsLost) {
    plat::headless::setVirtualNetwork(evenLine(20));
    uint16_t port = 0;
    {
        End gone(plat::netHost(0));
        port = plat::netLocalPort(gone.link);
    }
    const uint32_t joined = plat::timeMs();
    End joiner(plat::netJoin("host", port));
    runFor({&joiner}, 30);
    End host(plat::netHost(port));
    ASSERT_NE(host.link, nullptr);
    ASSERT_TRUE(pump({&host, &joiner}, [&] { return connected(host) && connected(joiner); }, 2000));
    // The ask in fell due at 20 with nobody there; the joiner asks again
    // after ENet's first guess of 500 ms.
    EXPECT_EQ(host.got[0].atMs, joined + 520);
    EXPECT_EQ(joiner.got[0].atMs, joined + 540);
}

TEST_F(VirtualNet, ACutLineCarriesNothingNorWhatIsOnItsWay) {
    VirtualLine line = evenLine(100);
    End host, joiner;
    ASSERT_NO_FATAL_FAILURE(open(line, host, joiner));
    runFor({&host, &joiner}, 300);
    const uint32_t start = plat::timeMs();
    ASSERT_TRUE(joiner.send("u0", false));
    runFor({&host, &joiner}, 50);
    line.toHost.cut = true;
    plat::headless::setVirtualNetwork(line);
    ASSERT_TRUE(joiner.send("u1", false));
    ASSERT_TRUE(host.send("h0", false));
    runFor({&host, &joiner}, 70);
    line.toHost.cut = false;
    plat::headless::setVirtualNetwork(line);
    const uint32_t mended = plat::timeMs();
    ASSERT_TRUE(joiner.send("u2", false));
    runFor({&host, &joiner}, 200);
    // u0 fell due at 100, during the cut; u1 was sent into it. The other way
    // was never cut.
    expectArrivals(host, false, {{"u2", mended + 100}});
    expectArrivals(joiner, false, {{"h0", start + 50 + 100}});
}

// A joiner that left without being heard, and a newcomer on its port: on 20
// ms each way, the joiner closes at 100 from the join into a line cut towards
// the host, and its goodbye gives up at 1100, letting the port go. The host
// heard it last at 60, so from 560 it asks its quiet peer; that goes
// unanswered. The newcomer asks in from the same port at 1100.
class StalePeer : public VirtualNet {
protected:
    End host, first;
    uint32_t joined = 0;
    uint16_t firstPort = 0;
    void start() {
        VirtualLine line = evenLine(20);
        plat::headless::setVirtualNetwork(line);
        host.link = plat::netHost(0);
        ASSERT_NE(host.link, nullptr);
        joined = plat::timeMs();
        first.link = plat::netJoin("host", plat::netLocalPort(host.link));
        ASSERT_TRUE(pump({&host, &first}, [&] { return connected(host) && connected(first); }, 1000));
        runFor({&host, &first}, joined + 100 - plat::timeMs());
        line.toHost.cut = true;
        plat::headless::setVirtualNetwork(line);
        firstPort = plat::netLocalPort(first.link);
        plat::netClose(first.link);
        first.link = nullptr;
        runFor({&host}, 1000);
        ASSERT_EQ(plat::timeMs(), joined + 1100);
    }
    // A newcomer asking in from the first joiner's port.
    plat::NetLink* newcomer() {
        plat::NetLink* link = plat::netJoin("host", plat::netLocalPort(host.link));
        EXPECT_EQ(plat::netLocalPort(link), firstPort);
        return link;
    }
};

// The host answers the newcomer's ask as its peer's, and the newcomer its
// pings; no welcome comes, and the newcomer is given up 5 s after it started.
TEST_F(StalePeer, ANewcomerAnsweredButNeverWelcomedIsUnreachable) {
    ASSERT_NO_FATAL_FAILURE(start());
    VirtualLine line = evenLine(20);
    plat::headless::setVirtualNetwork(line);
    End second(newcomer());
    ASSERT_TRUE(pump({&host, &second}, [&] { return !second.got.empty(); }, 6000));
    EXPECT_EQ(second.got[0].kind, NetEventKind::Unreachable);
    EXPECT_EQ(second.got[0].atMs, joined + 1100 + 5000);
    EXPECT_EQ(host.got.size(), 1u) << "only its Connected: the newcomer answered for the peer";
}

// The line back is cut: nothing the host sends is answered, but it hears the
// newcomers ask, at 1120, 1620, 2620 and 4620 (timeouts of 500 ms doubling),
// and, after the first is given up at 6100, a second at 6120, 6620, 7620 and
// 9620: never 3 s of silence, so the 10 s rule ends the host at 560 + 10000.
TEST_F(StalePeer, AHostThatHearsButIsNeverAnsweredIsLostAfterTenSeconds) {
    ASSERT_NO_FATAL_FAILURE(start());
    VirtualLine line = evenLine(20);
    line.toJoiner.cut = true;
    plat::headless::setVirtualNetwork(line);
    End second(newcomer());
    ASSERT_TRUE(pump({&host, &second}, [&] { return !second.got.empty(); }, 6000));
    EXPECT_EQ(second.got[0].atMs, joined + 6100);
    plat::netClose(second.link);
    second.link = nullptr;
    End third(newcomer());
    ASSERT_TRUE(pump({&host, &third}, [&] { return host.got.size() == 2; }, 8000));
    EXPECT_EQ(host.got[1].kind, NetEventKind::Lost);
    EXPECT_EQ(host.got[1].atMs, joined + 10560);
}

struct CloseCase {
    const char* name;
    bool hostCloses;
    VirtualLine line;
    bool onTime;  // an even line of 20 ms: everything at close + 20
};

TEST_F(VirtualNet, AGoodbyeComesAfterEverythingSentBeforeIt) {
    const CloseCase cases[] = {
        {"the joiner closes", false, evenLine(20), true},
        {"the host closes", true, evenLine(20), true},
        {"the joiner closes on a shuffling line", false, evenLine(20, 15, 0, 50, 31), false},
        {"the host closes on a shuffling line", true, evenLine(20, 15, 0, 50, 31), false},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        End host, joiner;
        ASSERT_NO_FATAL_FAILURE(open(c.line, host, joiner));
        runFor({&host, &joiner}, 100);
        End& closer = c.hostCloses ? host : joiner;
        End& other = c.hostCloses ? joiner : host;
        const size_t before = other.got.size();
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(closer.send(label("r", size_t(i)), true));
        const uint16_t closerPort = plat::netLocalPort(closer.link);
        const uint32_t closed = plat::timeMs();
        plat::netClose(closer.link);
        closer.link = nullptr;
        EXPECT_EQ(plat::netHost(closerPort), nullptr) << "the goodbye still holds the port";
        ASSERT_TRUE(pump({&other}, [&] { return other.count(NetEventKind::Closed) == 1; }, 1000));
        ASSERT_EQ(other.got.size(), before + 4);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(text(other.got[before + i]), label("r", i));
        EXPECT_EQ(other.got.back().kind, NetEventKind::Closed);
        if (c.onTime) {
            EXPECT_EQ(other.got.back().atMs, closed + 20);
        }
        EXPECT_FALSE(other.send("after", true));
        // The answer to the goodbye lets the port go.
        runFor({&other}, 200);
        End again(plat::netHost(closerPort));
        EXPECT_NE(again.link, nullptr);
    }
}

TEST_F(VirtualNet, AJoinerThatLeavesBeforeItsWelcomeClosesTheHostsSide) {
    plat::headless::setVirtualNetwork(evenLine(20));
    End host(plat::netHost(0));
    ASSERT_NE(host.link, nullptr);
    End joiner(plat::netJoin("host", plat::netLocalPort(host.link)));
    ASSERT_TRUE(pump({&host, &joiner}, [&] { return connected(host); }, 1000));
    const uint32_t left = plat::timeMs();
    plat::netClose(joiner.link);
    joiner.link = nullptr;
    ASSERT_TRUE(pump({&host}, [&] { return host.got.size() == 2; }, 1000));
    EXPECT_EQ(host.got[1].kind, NetEventKind::Closed);
    EXPECT_EQ(host.got[1].atMs, left + 20);
}

struct CutCase {
    const char* name;
    uint32_t delayMs;
    bool busy;  // both send every 10 ms; idle, only the links' own pings go
    bool cutToHost, cutToJoiner;
    uint32_t mendAfterMs;  // 0: never
    // When each side is given up, from the join when idle, from the cut when
    // busy; 0 and 0: never.
    uint32_t hostFromMs, hostByMs, joinerFromMs, joinerByMs;
};

// A side is given up when it has waited 3 s for an answer and heard nothing
// for 3 s. Idle, on 20 ms each way, the joiner last heard at 40 from the join
// and asks its quiet peer at 540, the host heard at 60 and asks at 560: they
// are given up at 3540 and 3560. Busy, both hear each other up to the cut
// (unreliable packets every 10 ms, 20 ms on their way) and wait for answers
// from the first reliable one after it (every 40 ms) at the latest: 2960 to
// 3040 after the cut. Cut one way, the side that still hears is silent only
// once the other is given up, its last packets 20 ms on their way: 3 s more.
TEST_F(VirtualNet, APeerIsLostAfterACutAtTheTimeoutRule) {
    const CutCase cases[] = {
        {"idle, cut both ways", 20, false, true, true, 0, 3560, 3560, 3540, 3540},
        {"busy on 1 ms, cut both ways", 1, true, true, true, 0, 2990, 3040, 2990, 3040},
        {"busy on 20 ms, cut both ways", 20, true, true, true, 0, 2960, 3040, 2960, 3040},
        {"busy on 20 ms, cut towards the host", 20, true, true, false, 0, 2960, 3040, 5940, 6080},
        {"busy on 20 ms, cut towards the joiner", 20, true, false, true, 0, 5940, 6080, 2960, 3040},
        {"busy on 20 ms, cut for 1 s", 20, true, true, true, 1000, 0, 0, 0, 0},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualLine line = evenLine(c.delayMs);
        End host, joiner;
        ASSERT_NO_FATAL_FAILURE(open(line, host, joiner));
        const uint32_t joined = joiner.got[0].atMs - 2 * c.delayMs;
        Exchange traffic;
        if (c.busy) traffic.run(host, joiner, 2000);
        else runFor({&host, &joiner}, joined + 100 - plat::timeMs());
        line.toHost.cut = c.cutToHost;
        line.toJoiner.cut = c.cutToJoiner;
        plat::headless::setVirtualNetwork(line);
        const uint32_t cut = plat::timeMs();
        if (c.busy) traffic.run(host, joiner, c.mendAfterMs ? c.mendAfterMs : 11000);
        else runFor({&host, &joiner}, 14000);
        if (c.mendAfterMs) {
            line.toHost.cut = line.toJoiner.cut = false;
            plat::headless::setVirtualNetwork(line);
            traffic.run(host, joiner, 5000);
        }
        const uint32_t from = c.busy ? cut : joined;
        for (End* e : {&host, &joiner}) {
            SCOPED_TRACE(e == &host ? "host" : "joiner");
            const uint32_t fromMs = e == &host ? c.hostFromMs : c.joinerFromMs;
            const uint32_t byMs = e == &host ? c.hostByMs : c.joinerByMs;
            EXPECT_TRUE(isPrefix(numbers(*e, true, 'r')));
            if (byMs == 0) {
                EXPECT_EQ(e->count(NetEventKind::Lost), 0);
                EXPECT_GT(numbers(*e, true, 'r').size(), 100u) << "what waited for the mend came";
                continue;
            }
            ASSERT_EQ(e->count(NetEventKind::Lost), 1);
            EXPECT_EQ(e->got.back().kind, NetEventKind::Lost);
            EXPECT_GE(e->got.back().atMs - from, fromMs);
            EXPECT_LE(e->got.back().atMs - from, byMs);
            EXPECT_FALSE(e->send("anyone?", true));
        }
    }
}

TEST_F(VirtualNet, ALineThatLosesHalfButStillDeliversIsNotLost) {
    End host, joiner;
    ASSERT_NO_FATAL_FAILURE(open(evenLine(20, 10, 5000, 0, 41), host, joiner));
    Exchange sent;
    sent.run(host, joiner, 20000);
    for (End* e : {&host, &joiner}) {
        EXPECT_EQ(e->count(NetEventKind::Lost), 0);
        EXPECT_TRUE(isPrefix(numbers(*e, true, 'r')));
        EXPECT_FALSE(numbers(*e, true, 'r').empty());
        // Half of the 2000 come, less those overtaken.
        EXPECT_GT(numbers(*e, false, 'u').size(), 500u);
    }
}

struct Seen {
    bool host;
    NetEventKind kind;
    std::string text;
    uint32_t atMs;
    bool operator==(const Seen&) const = default;
};

// A run with loss, copies, jitter, a cut and a change of line, as both ends saw it.
std::vector<Seen> lossyRun(uint64_t seed) {
    VirtualLine line = kLossyLine;
    line.seed = seed;
    End host, joiner;
    open(line, host, joiner);
    Exchange traffic;
    traffic.run(host, joiner, 1000);
    line.toJoiner.cut = true;
    plat::headless::setVirtualNetwork(line);
    traffic.run(host, joiner, 300);
    line.toJoiner.cut = false;
    line.toHost.delayMs = 50;
    plat::headless::setVirtualNetwork(line);
    traffic.run(host, joiner, 1000);
    std::vector<Seen> seen;
    for (const End* e : {&host, &joiner})
        for (const Got& g : e->got) seen.push_back({e == &host, g.kind, text(g), g.atMs - plat::headless::kClockStart});
    return seen;
}

TEST_F(VirtualNet, TheSameSeedGivesTheSameRun) {
    const std::vector<Seen> first = lossyRun(5);
    ASSERT_GT(first.size(), 100u);
    EXPECT_EQ(lossyRun(5), first);
    EXPECT_NE(lossyRun(6), first);
}

// Counted by hand on 20 ms each way, with a 12-byte header on every datagram.
// The join: ask in (joiner), welcome and its answer (host), answer to the
// welcome (joiner). Then the host sends 5, 10 and 100 bytes reliably, each
// answered, and the joiner 7 and 9 unreliably. Each round trip is 40 ms: the
// host measures four, 500 -> 443 -> 393 -> 349 -> 311 ms; the joiner one, 443.
TEST_F(VirtualNet, StatsCountDatagramsBytesAndTheRoundTrip) {
    End host, joiner;
    ASSERT_NO_FATAL_FAILURE(open(evenLine(20), host, joiner));
    runFor({&host, &joiner}, 100);
    const uint32_t sent = plat::timeMs();
    for (const size_t size : {5, 10, 100}) ASSERT_TRUE(host.send(std::string(size, 'h'), true));
    for (const size_t size : {7, 9}) ASSERT_TRUE(joiner.send(std::string(size, 'j'), false));
    runFor({&host, &joiner}, 140);
    ASSERT_EQ(host.received(false).size(), 2u);
    ASSERT_EQ(joiner.received(true).size(), 3u);
    EXPECT_EQ(joiner.got.back().atMs, sent + 20);
    const uint32_t since = plat::timeMs() - (sent + 20);

    // Bytes sent and received, datagrams sent and received, round trip, quiet.
    const std::pair<const End*, plat::NetStats> expected[] = {
        {&host, {5 * 12 + 115, 7 * 12 + 16, 5, 7, 311, since}},
        {&joiner, {7 * 12 + 16, 5 * 12 + 115, 7, 5, 443, since}},
    };
    for (const auto& [end, want] : expected) {
        SCOPED_TRACE(end == &host ? "host" : "joiner");
        const plat::NetStats got = plat::netStats(end->link);
        EXPECT_EQ(got.bytesSent, want.bytesSent);
        EXPECT_EQ(got.bytesReceived, want.bytesReceived);
        EXPECT_EQ(got.packetsSent, want.packetsSent);
        EXPECT_EQ(got.packetsReceived, want.packetsReceived);
        EXPECT_EQ(got.roundTripMs, want.roundTripMs);
        EXPECT_EQ(got.msSinceReceived, want.msSinceReceived);
    }
}

// A lost datagram costs one timeout: after the round trip of 40 ms measured
// once, 443 + 4 * 100 ms, then 20 ms on the line.
TEST_F(VirtualNet, ALostReliablePacketIsSentAgainAfterItsTimeout) {
    VirtualLine line = evenLine(20);
    End host, joiner;
    ASSERT_NO_FATAL_FAILURE(open(line, host, joiner));
    runFor({&host, &joiner}, 100);
    line.toHost.cut = true;
    plat::headless::setVirtualNetwork(line);
    const uint32_t sent = plat::timeMs();
    ASSERT_TRUE(joiner.send("again", true));
    line.toHost.cut = false;
    plat::headless::setVirtualNetwork(line);
    ASSERT_TRUE(pump({&host, &joiner}, [&] { return host.received(true).size() == 1; }, 2000));
    EXPECT_EQ(host.received(true)[0].atMs, sent + 843 + 20);
}

TEST_F(VirtualNet, ResetGoesBackToRealLinksAndDropsTheVirtualOnes) {
    End real(plat::netHost(0));
    ASSERT_NE(real.link, nullptr);
    const uint16_t port = plat::netLocalPort(real.link);
    plat::headless::setVirtualNetwork(evenLine(20));
    End host(plat::netHost(port));
    ASSERT_NE(host.link, nullptr) << "a virtual port is not the machine's";
    End joiner(plat::netJoin("host", port));
    ASSERT_TRUE(pump({&host, &joiner}, [&] { return connected(host) && connected(joiner); }, 1000));
    ASSERT_TRUE(joiner.send("on its way", true));

    plat::headless::reset();
    EXPECT_EQ(plat::netHost(port), nullptr) << "real again: the port is the real host's";
    EXPECT_FALSE(joiner.send("gone", true));
    EXPECT_FALSE(host.send("gone", false));
    plat::headless::setVirtualNetwork(evenLine(20));
    End again(plat::netHost(port));
    EXPECT_NE(again.link, nullptr) << "the dropped host holds its port no more";
    End other(plat::netJoin("host", port));
    runFor({&host, &joiner, &again, &other}, 200);
    EXPECT_EQ(host.got.size(), 1u) << "only the Connected of before";
    EXPECT_EQ(joiner.got.size(), 1u);
    EXPECT_EQ(again.count(NetEventKind::Connected), 1) << "the new host took the new joiner";
    EXPECT_EQ(again.got.size(), 1u);
}

}  // namespace
}  // namespace vx
