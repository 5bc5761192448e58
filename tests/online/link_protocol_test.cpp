// Whole sessions of two machines in this process, over the virtual network:
// what the link protocol must keep whatever the line or the other does.
#include "online/link_protocol.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "frames/game_state.h"
#include "tests/case_names.h"
#include "tests/online/test_support.h"

namespace vx {
namespace {

using plat::headless::VirtualLine;
using plat::headless::VirtualWay;
using testing::Machine;
using testing::MachinePlan;
using testing::TwoMachines;
using testing::flyer;

constexpr uint32_t kFrames = 200;
constexpr uint32_t kShortFrames = 80;
constexpr uint64_t kLossySessions = 48;
// Far more turns than a session of 200 frames takes on any line here.
constexpr uint32_t kTurns = 40000;

VirtualLine line(uint64_t seed, uint32_t delayMs, uint32_t jitterMs, uint32_t lossBasisPoints) {
    VirtualLine l;
    l.seed = seed;
    l.toHost = l.toJoiner = VirtualWay{delayMs, jitterMs, lossBasisPoints, 0, false};
    return l;
}

// What the machines end in; a machine the test's hook speaks for is not looked at.
enum class End { Agreed, BothQuit, Mismatch, Lost, NoStart, PortTaken };

// What a test does to a machine before its turn, given the turn's number.
using Mischief = void (*)(Machine& m, uint32_t turn);

struct Case {
    const char* name;
    VirtualLine line;
    MachinePlan host, guest;
    End end;
    Mischief mischief = nullptr;
    // From this turn on, when both machines play, the line is `later`.
    uint32_t laterFromTurn = 0;
    VirtualLine later = {};
};

MachinePlan withKey(MachinePlan plan, uint32_t key, uint32_t from, uint32_t to) {
    testing::pressKey(plan.script, key, from, to);
    return plan;
}

// A machine that stays on the title page until a key says otherwise.
MachinePlan onTitle(bool hosting) {
    MachinePlan plan;
    plan.hosting = hosting;
    return plan;
}

MachinePlan withVersion(MachinePlan plan, const char* version) {
    plan.version = version;
    return plan;
}

// A third machine asks to join in the middle of the game.
plat::NetLink* third = nullptr;
plat::NetEventKind thirdHeard = plat::NetEventKind::None;
void thirdJoins(Machine& m, uint32_t turn) {
    if (!m.plan().hosting) return;
    if (turn == 150) third = plat::netJoin("virtual", TwoMachines::kPort);
    if (third && thirdHeard == plat::NetEventKind::None) thirdHeard = plat::netService(third, 0).kind;
}

// The guest's machine sends what no session sends: bytes that decode to
// nothing, packets cut short, a second hello and a start in play.
void guestSendsGarbage(Machine& m, uint32_t turn) {
    if (m.plan().hosting || turn % 37 != 0 || onlineStatus().phase != OnlinePhase::Playing) return;
    static const std::vector<std::vector<uint8_t>> junk = {
        {0xFF, 0x00, 0x13},
        {0x03},
        {0x01, 0x02, 0x00, 0x01, 0x00, 0x05, '1', '.', '0', '.', '0'},
        {0x02, 0, 0, 0, 0, 0x01, 0x00},
        {0x05, 0x80},
        std::vector<uint8_t>(3000, 0xA5),
    };
    const std::vector<uint8_t>& bytes = junk[(turn / 37) % junk.size()];
    plat::netSend(onlineSession.link, bytes.data(), bytes.size(), turn % 2 == 0);
}

// A peer of the test's own, on a link it opened itself or on the machine's.
struct Rogue {
    plat::NetLink* link = nullptr;
    plat::NetEventKind heard = plat::NetEventKind::None;  // the last event but a packet
    uint32_t lastMs = 0;  // when it last sent, or ran a turn
    plat::NetLink* port = nullptr;  // the host's port, taken
};
Rogue rogue;

void send(plat::NetLink* link, const std::vector<uint8_t>& bytes) {
    plat::netSend(link, bytes.data(), bytes.size(), true);
}

std::vector<uint8_t> encoded(const Packet& packet) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(encodePacket(packet, bytes));
    return bytes;
}

// Takes what the rogue's link has; true when it has just connected.
bool serviceRogue() {
    bool connected = false;
    for (int i = 0; i < 64; ++i) {
        const plat::NetEvent e = plat::netService(rogue.link, 0);
        if (e.kind == plat::NetEventKind::None) break;
        if (e.kind == plat::NetEventKind::Received) continue;
        rogue.heard = e.kind;
        connected = connected || e.kind == plat::NetEventKind::Connected;
    }
    return connected;
}

// Whoever connects first holds the host with a byte that decodes to nothing
// every 9 s; the real guest joins after the host's time for a greeting.
void squatterJoinsFirst(Machine& m, uint32_t turn) {
    if (!m.plan().hosting) return;
    if (turn == 0) rogue.link = plat::netJoin("virtual", TwoMachines::kPort);
    if (!rogue.link) return;
    if (serviceRogue() || plat::timeMs() - rogue.lastMs >= 9000) {
        send(rogue.link, {0xFF});
        rogue.lastMs = plat::timeMs();
    }
}

// The guest's machine connects but never greets, and takes the host's port
// once the host has dropped it.
void guestSquatsThenTakesThePort(Machine& m, uint32_t) {
    if (m.plan().hosting) return;
    m.hookOnly = true;
    rogue.link = onlineSession.link;
    serviceRogue();
    if (rogue.heard == plat::NetEventKind::Closed && !rogue.port) rogue.port = plat::netHost(TwoMachines::kPort);
}

// The host's machine speaks for itself: a hello, then `after`, and input
// every 100 ms, but never a start.
void hostNeverStarts(Machine& m, const std::vector<uint8_t>& after) {
    if (!m.plan().hosting) return;
    m.hookOnly = true;
    rogue.link = onlineSession.link;
    if (serviceRogue()) {
        Packet hello{};
        hello.kind = PacketKind::Hello;
        hello.hello = {kNetProtocolVersion, NetRole::Host, 2, "1.0.0"};
        send(rogue.link, encoded(hello));
        send(rogue.link, after);
    }
    if (rogue.heard == plat::NetEventKind::Connected && plat::timeMs() - rogue.lastMs >= 100) {
        Packet input{};
        input.kind = PacketKind::Input;
        input.input.count = 1;
        send(rogue.link, encoded(input));
        rogue.lastMs = plat::timeMs();
    }
}
void hostSendsJunkAfterItsHello(Machine& m, uint32_t) { hostNeverStarts(m, {0x02}); }
// The size says more bytes than follow.
void hostSendsAStartThatDoesNotDecode(Machine& m, uint32_t) { hostNeverStarts(m, {0x02, 0x05, 1, 2, 3}); }

// From its frame 150 on, a machine's program runs no more frames, but every
// 2.9 s it sends what `sends` gives.
void goesStaleAt150(Machine& m, bool hosting, void (*sends)()) {
    if (m.plan().hosting != hosting) return;
    if (!m.hookOnly && (onlineStatus().phase != OnlinePhase::Playing || onlineStatus().frame < 150)) return;
    if (!m.hookOnly) rogue.lastMs = plat::timeMs();
    m.hookOnly = true;
    // Its link still answers, as a hostile program's would.
    rogue.link = onlineSession.link;
    serviceRogue();
    if (plat::timeMs() - rogue.lastMs < 2900) return;
    sends();
    rogue.lastMs = plat::timeMs();
}
void guestSendsJunkEvery2900Ms(Machine& m, uint32_t) {
    goesStaleAt150(m, false, [] { send(onlineSession.link, {0xFF}); });
}
// Input that carries again what the other holds already.
void hostSendsOldInputEvery2900Ms(Machine& m, uint32_t) {
    goesStaleAt150(m, true, [] { sendInput(false); });
}

// From its frame 180 on, the guest's program runs a turn only every 500 ms:
// the host, ahead, waits at the limit longer than kLostAfterMs while the
// guest's new frames keep coming, and none of its own is left to hold.
void guestRunsSlowFrom180(Machine& m, uint32_t) {
    if (m.plan().hosting || onlineStatus().phase != OnlinePhase::Playing || onlineStatus().frame < 180) return;
    m.skipsTurn = plat::timeMs() - rogue.lastMs < 500;
    if (m.skipsTurn) plat::headless::advanceClock(1);  // even when the host is done
    else rogue.lastMs = plat::timeMs();
}

void cutAtTurn3000(Machine& m, uint32_t turn) {
    if (turn != 3000 || !m.plan().hosting) return;
    VirtualLine cut = line(1, 20, 0, 0);
    cut.toHost.cut = cut.toJoiner.cut = true;
    plat::headless::setVirtualNetwork(cut);
}

std::vector<Case> cases() {
    std::vector<Case> all;
    // With the last packets lost both ways, both machines wait at the limit
    // for each other: only a resend on every turn brings the end.
    // A loss of both last packets comes in about one session of 25, so there
    // are many short ones on the title page, with keys sent at once.
    for (uint64_t seed = 1; seed <= kLossySessions; ++seed) {
        MachinePlan host = withKey(onTitle(true), plat::VK_LEFT, 30, 31 + seed % 40);
        MachinePlan guest = withKey(onTitle(false), plat::VK_RIGHT, 35, 36 + seed % 37);
        host.inputDelay = guest.inputDelay = 0;
        host.frameLimit = guest.frameLimit = kShortFrames;
        all.push_back({"", line(seed, 25, 10, 0), host, guest, End::Agreed, nullptr, 20, line(seed, 25, 10, 2000)});
    }
    static std::vector<std::string> names;
    for (uint64_t seed = 1; seed <= kLossySessions; ++seed) names.push_back("LimitUnderLossSeed" + std::to_string(seed));
    for (size_t i = 0; i < names.size(); ++i) all[i].name = names[i].c_str();
    // F6 on the title page ends the program on both machines, at one frame.
    all.push_back({"F6OnTheHost", line(1, 30, 5, 0), withKey(onTitle(true), plat::VK_F6, 60, 64), onTitle(false),
                   End::BothQuit});
    all.push_back({"F6OnTheGuest", line(2, 30, 5, 0), onTitle(true), withKey(onTitle(false), plat::VK_F6, 60, 64),
                   End::BothQuit});
    all.push_back({"AnotherVersion", line(1, 10, 0, 0), flyer(true, kFrames),
                   withVersion(flyer(false, kFrames), "0.9.1"), End::Mismatch});
    all.push_back({"AThirdMachineIsRefused", line(3, 20, 5, 0), flyer(true, kFrames), flyer(false, kFrames),
                   End::Agreed, thirdJoins});
    all.push_back({"APeerThatSendsGarbage", line(4, 20, 5, 300), flyer(true, kFrames), flyer(false, kFrames),
                   End::Agreed, guestSendsGarbage});
    all.push_back({"ALostPeer", line(5, 20, 5, 0), flyer(true, 0), flyer(false, 0), End::Lost, cutAtTurn3000});
    MachinePlan lateGuest = flyer(false, kFrames);
    lateGuest.joinsAtMs = kGreetingLimitMs + 3000;
    all.push_back({"ASquatterThatJoinsFirstIsDropped", line(6, 20, 5, 0), flyer(true, kFrames), lateGuest,
                   End::Agreed, squatterJoinsFirst});
    all.push_back({"APortTakenWhileTheHostDropsASquatter", line(12, 20, 5, 0), flyer(true, 0), flyer(false, 0),
                   End::PortTaken, guestSquatsThenTakesThePort});
    all.push_back({"AHostThatSendsJunkAfterItsHello", line(7, 20, 5, 0), flyer(true, 0), flyer(false, 0),
                   End::NoStart, hostSendsJunkAfterItsHello});
    all.push_back({"AHostWhoseStartDoesNotDecode", line(8, 20, 5, 0), flyer(true, 0), flyer(false, 0), End::NoStart,
                   hostSendsAStartThatDoesNotDecode});
    all.push_back({"AGuestThatSendsJunkEvery2900Ms", line(9, 20, 5, 0), flyer(true, 0), flyer(false, 0), End::Lost,
                   guestSendsJunkEvery2900Ms});
    all.push_back({"AHostThatSendsOldInputEvery2900Ms", line(10, 20, 5, 0), flyer(true, 0), flyer(false, 0),
                   End::Lost, hostSendsOldInputEvery2900Ms});
    all.push_back({"AGuestThatRunsSlowlyBehindTheHost", line(11, 20, 5, 0), flyer(true, kFrames),
                   flyer(false, kFrames), End::Agreed, guestRunsSlowFrom180});
    return all;
}

// A case prints as its name, which names it in the test list.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LinkProtocolTest : public testing::SessionTest, public ::testing::WithParamInterface<Case> {};

TEST_P(LinkProtocolTest, EachCaseEndsAsItMust) {
    const Case& c = GetParam();
    third = nullptr;
    thirdHeard = plat::NetEventKind::None;
    rogue = Rogue{};
    plat::headless::setVirtualNetwork(c.line);
    TwoMachines pair(c.host, c.guest);
    ASSERT_TRUE(pair.start());
    pair.run(kTurns, [&c](Machine& m, uint32_t turn) {
        if (c.laterFromTurn && turn == c.laterFromTurn && m.plan().hosting) plat::headless::setVirtualNetwork(c.later);
        if (c.mischief) c.mischief(m, turn);
    });
    ASSERT_LT(pair.turns(), kTurns) << "the session did not end: " << pair.host().status().message << " / "
                                    << pair.guest().status().message;
    Machine& host = pair.host();
    Machine& guest = pair.guest();
    for (Machine* m : {&host, &guest}) {
        SCOPED_TRACE(m->plan().hosting ? "host" : "guest");
        if (m->hookOnly) continue;
        switch (c.end) {
        case End::Agreed:
            EXPECT_EQ(m->status().phase, OnlinePhase::Ended) << m->status().message;
            EXPECT_EQ(m->status().confirmed, m->plan().frameLimit);
            EXPECT_EQ(m->session.recording.frameCount, m->plan().frameLimit);
            EXPECT_FALSE(m->quit);
            break;
        case End::BothQuit:
            EXPECT_EQ(m->status().phase, OnlinePhase::Ended) << m->status().message;
            EXPECT_TRUE(m->quit);
            break;
        case End::Mismatch:
            EXPECT_EQ(m->status().phase, OnlinePhase::Mismatch);
            EXPECT_NE(std::string(m->status().message).find("version mismatch"), std::string::npos);
            EXPECT_TRUE(m->session.recording.start.empty()) << "no game started";
            break;
        case End::Lost:
            EXPECT_EQ(m->status().phase, OnlinePhase::Lost);
            EXPECT_STREQ(m->status().message, "connection lost");
            break;
        case End::NoStart:
            EXPECT_EQ(m->status().phase, OnlinePhase::Unreachable);
            EXPECT_STREQ(m->status().message, "no start from the host");
            // Not before the greeting's time from the connect, and within the join's.
            EXPECT_GE(m->session.phaseSinceMs - m->session.beganMs, kGreetingLimitMs);
            EXPECT_LE(m->session.phaseSinceMs - m->session.beganMs, kJoinLimitMs);
            EXPECT_TRUE(m->session.recording.start.empty()) << "no game started";
            break;
        case End::PortTaken:
            EXPECT_EQ(m->status().phase, OnlinePhase::NoPeer);
            EXPECT_EQ(std::string(m->status().message),
                      "UDP port " + std::to_string(TwoMachines::kPort) + " could not be had again");
            break;
        }
    }
    if (c.end == End::BothQuit) {
        EXPECT_EQ(host.status().confirmed, guest.status().confirmed);
    }
    if (c.end == End::Agreed) {
        EXPECT_EQ(firstStateDifference(host.game.data(), host.game.size(), guest.game.data(), guest.game.size()), "");
    }
    if (c.mischief == squatterJoinsFirst) {
        EXPECT_EQ(rogue.heard, plat::NetEventKind::Closed) << "the squatter was dropped";
        plat::netClose(rogue.link);
    }
    if (c.mischief == guestSquatsThenTakesThePort) {
        EXPECT_NE(rogue.port, nullptr) << "the port was free again for a moment";
        plat::netClose(rogue.port);
    }
    if (c.mischief == thirdJoins) {
        EXPECT_EQ(thirdHeard, plat::NetEventKind::Refused);
        plat::netClose(third);
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, LinkProtocolTest, ::testing::ValuesIn(cases()), testing::CaseName());

}  // namespace
}  // namespace vx
