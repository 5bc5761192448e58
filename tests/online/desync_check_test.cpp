// Two machines whose games go apart, in one process: both stop at one frame,
// say why, and keep the session as a replay.
#include "online/desync_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/game_status.h"
#include "online/rollback_frames.h"
#include "recordings/replay_player.h"
#include "tests/case_names.h"
#include "tests/online/test_support.h"

namespace vx {
namespace {

using plat::headless::VirtualLine;
using plat::headless::VirtualWay;
using testing::Machine;
using testing::TwoMachines;
using testing::flyer;

constexpr uint32_t kTurns = 40000;

// The guest's game goes its own way at its frame 300, where no input comes
// that could run it again: the hash of frame 320, the first hashed after it,
// differs.
void guestScores(Machine& m, uint32_t) {
    if (!m.plan().hosting && onlineStatus().frame == 300 && onlineStatus().phase == OnlinePhase::Playing) ++Score[1];
}

// From its frame 300 on, the guest forgets the frames it may still run
// again, so the correction the host's key at 305 asks for cannot be made.
void guestForgets(Machine& m, uint32_t) {
    if (m.plan().hosting || onlineStatus().phase != OnlinePhase::Playing || onlineStatus().frame < 300) return;
    for (uint32_t f = onlineStatus().confirmed; f < onlineStatus().frame; ++f) frameRecord(f).frame = kNoFrame;
}

struct Case {
    const char* name;
    void (*mischief)(Machine&, uint32_t);
    // What each machine's message begins with: the guest's, then the host's.
    const char* guestSays;
    const char* hostSays;
    bool frameIsHashed;
};

// A case prints as its name, which names it in the test list.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DesyncCheckTest : public testing::SessionTest, public ::testing::WithParamInterface<Case> {};

TEST_P(DesyncCheckTest, BothStopAtOneFrameAndKeepTheirReplays) {
    const Case& c = GetParam();
    VirtualLine line;
    line.seed = 3;
    line.toHost = line.toJoiner = VirtualWay{30, 10, 0, 0, false};
    plat::headless::setVirtualNetwork(line);
    // The host's keys reach the guest late, so the guest corrects frames.
    testing::MachinePlan host = flyer(true, 400, 0);
    testing::pressKey(host.script, plat::VK_DOWN, 305, 308);
    TwoMachines pair(host, flyer(false, 400, 2));
    ASSERT_TRUE(pair.start());
    pair.run(kTurns, c.mischief);
    ASSERT_LT(pair.turns(), kTurns) << "the session did not end";
    Machine& hostMachine = pair.host();
    Machine& guest = pair.guest();
    EXPECT_EQ(guest.status().phase, OnlinePhase::Desync) << guest.status().message;
    EXPECT_EQ(hostMachine.status().phase, OnlinePhase::Desync) << hostMachine.status().message;
    EXPECT_EQ(hostMachine.status().desyncFrame, guest.status().desyncFrame);
    if (c.frameIsHashed) {
        EXPECT_EQ(guest.status().desyncFrame, 320u);
    } else {
        EXPECT_GE(guest.status().desyncFrame, 305u);
        EXPECT_LT(guest.status().desyncFrame, 320u);
    }
    EXPECT_EQ(std::string(guest.status().message).rfind(c.guestSays, 0), 0u) << guest.status().message;
    EXPECT_EQ(std::string(hostMachine.status().message).rfind(c.hostSays, 0), 0u) << hostMachine.status().message;
    for (Machine* m : {&hostMachine, &guest}) {
        SCOPED_TRACE(m->plan().hosting ? "host" : "guest");
        const std::string kept = m->status().keptReplay;
        ASSERT_FALSE(kept.empty());
        EXPECT_NE(std::string(m->status().message).find("the session is kept in " + kept), std::string::npos);
        EXPECT_NE(kept.find(m->plan().hosting ? "-host" : "-guest"), std::string::npos);
        // The replay holds the confirmed frames: its own start and input.
        Replay replay;
        std::string problem;
        ASSERT_TRUE(loadReplay(kept.c_str(), replay, problem)) << problem;
        EXPECT_EQ(replay.start, m->session.recording.start);
        EXPECT_EQ(replay.frameCount, m->session.recording.frameCount);
        EXPECT_GE(replay.frameCount, 280u) << "the frames confirmed before the mischief";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, DesyncCheckTest,
    ::testing::Values(Case{"StatesThatGoApart", guestScores, "the two machines' games went apart at frame 320",
                           "the two machines' games went apart at frame 320", true},
                      Case{"AFrameThatCannotRunAgain", guestForgets, "this machine could not run frame",
                           "the other machine could not run frame", false}), testing::CaseName());

// A Desync packet the guest sends at its frame 100 while it plays on, which
// names a frame the host cannot have stopped at.
struct BadDesync {
    const char* name;
    DesyncReason reason;
    uint32_t frame;
};

void PrintTo(const BadDesync& c, std::ostream* os) { *os << c.name; }

const BadDesync* badDesync = nullptr;
void guestSendsBadDesync(Machine& m, uint32_t) {
    if (m.plan().hosting || onlineStatus().phase != OnlinePhase::Playing || onlineStatus().frame != 100) return;
    Packet p{};
    p.kind = PacketKind::Desync;
    p.desync = {badDesync->frame, badDesync->reason};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(encodePacket(p, bytes));
    plat::netSend(onlineSession.link, bytes.data(), bytes.size(), true);
}

class BadDesyncTest : public testing::SessionTest, public ::testing::WithParamInterface<BadDesync> {};

TEST_P(BadDesyncTest, IsPassedOver) {
    badDesync = &GetParam();
    VirtualLine line;
    line.seed = 5;
    line.toHost = line.toJoiner = VirtualWay{20, 5, 0, 0, false};
    plat::headless::setVirtualNetwork(line);
    TwoMachines pair(flyer(true, 200), flyer(false, 200));
    ASSERT_TRUE(pair.start());
    pair.run(kTurns, guestSendsBadDesync);
    ASSERT_LT(pair.turns(), kTurns) << "the session did not end";
    for (Machine* m : {&pair.host(), &pair.guest()}) {
        SCOPED_TRACE(m->plan().hosting ? "host" : "guest");
        EXPECT_EQ(m->status().phase, OnlinePhase::Ended) << m->status().message;
        EXPECT_EQ(m->status().confirmed, 200u);
        EXPECT_STREQ(m->status().keptReplay, "");
    }
}

// At the guest's frame 100 the host has confirmed no more than some 110
// frames, and made its own input for no more than 8 + 2 past the guest's.
INSTANTIATE_TEST_SUITE_P(
    Sessions, BadDesyncTest,
    ::testing::Values(BadDesync{"HashesOfAFarFrame", DesyncReason::HashesDiffer, 12345},
                      BadDesync{"HashesOfAHashedFrameNotConfirmed", DesyncReason::HashesDiffer, 128},
                      BadDesync{"HashesOfAConfirmedFrameNeverHashed", DesyncReason::HashesDiffer, 50},
                      BadDesync{"ARerunOfAFarFrame", DesyncReason::RerunFailed, 12345},
                      BadDesync{"ARerunOfAFrameWithoutInputYet", DesyncReason::RerunFailed, 150}),
    testing::CaseName());

}  // namespace
}  // namespace vx
