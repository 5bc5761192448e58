// What the session tells the player of its link: the lines F11 shows.
#include "online/online_session.h"

#include <gtest/gtest.h>

#include <string>

#include "frames/frame_loop.h"
#include "tests/online/test_support.h"

namespace vx {
namespace {

using testing::Machine;
using testing::TwoMachines;
using testing::flyer;

TEST(LinkLines, SayEachFigureOfTheLink) {
    OnlineStatus status;
    status.inputDelay = 2;
    status.peerInputDelay = 0;
    OnlineStats& t = status.stats;
    t.roundTripMs = 48;
    // 30 rollbacks in 12 s: 2.5 a second; 96,000 bytes sent and 60,000
    // received in 10 s: 9.6 and 6.0 kB a second.
    t.rollbacks = 30;
    t.longestRollback = 4;
    t.playedMs = 12000;
    t.stalls = 3;
    t.stalledMs = 140;
    t.bytesSent = 96000;
    t.bytesReceived = 60000;
    t.trafficMs = 10000;
    EXPECT_EQ(linkLines(status),
              "round trip 48 ms\ninput delay 2 frames here, 0 there\nrollbacks 2.5 a second, longest 4 frames\n"
              "stalls 3, 140 ms in all\nsent 9.6 kB/s, received 6.0 kB/s");
    // Nothing counted yet: no division by nothing.
    EXPECT_EQ(linkLines(OnlineStatus{}),
              "round trip 0 ms\ninput delay 0 frames here, 0 there\nrollbacks 0.0 a second, longest 0 frames\n"
              "stalls 0, 0 ms in all\nsent 0.0 kB/s, received 0.0 kB/s");
}

// Met through a server, the first line says which path the link took.
TEST(LinkLines, NameThePathOfALinkMetThroughAServer) {
    OnlineStatus status;
    status.met = true;
    const std::string rest = "round trip 0 ms\ninput delay 0 frames here, 0 there\nrollbacks 0.0 a second, longest 0 "
                             "frames\nstalls 0, 0 ms in all\nsent 0.0 kB/s, received 0.0 kB/s";
    EXPECT_EQ(linkLines(status), "link direct\n" + rest);
    status.relayed = true;
    EXPECT_EQ(linkLines(status), "link relayed by the server\n" + rest);
}

class LinkLinesInPlay : public testing::SessionTest {};

// The lines are there while the game is played, and gone once it ends.
TEST_F(LinkLinesInPlay, AreSetWhilePlayingAndClearedAtTheEnd) {
    plat::headless::VirtualLine line;
    line.toHost = line.toJoiner = plat::headless::VirtualWay{20, 0, 0, 0, false};
    plat::headless::setVirtualNetwork(line);
    TwoMachines pair(flyer(true, 150), flyer(false, 150));
    ASSERT_TRUE(pair.start());
    std::string inPlay;
    pair.run(40000, [&inPlay](Machine&, uint32_t) {
        if (onlineStatus().phase == OnlinePhase::Playing && onlineStatus().frame > 100)
            inPlay = plat::headless::linkText();
    });
    ASSERT_EQ(pair.host().status().phase, OnlinePhase::Ended);
    // 20 ms each way; an own frame is acknowledged by the other's next packet,
    // which it sends within two of its frames (16 ms at most each), and taken
    // on our next turn: 40 ms, and at most four frames' time more.
    EXPECT_EQ(inPlay.rfind("round trip ", 0), 0u) << inPlay;
    const unsigned roundTrip = unsigned(std::stoul(inPlay.substr(11)));
    EXPECT_GE(roundTrip, 40u);
    EXPECT_LE(roundTrip, 40u + 4 * kPlayFramePeriodMs);
    EXPECT_NE(inPlay.find("input delay 2 frames here, 2 there"), std::string::npos) << inPlay;
    EXPECT_EQ(plat::headless::linkText(), "");
}

}  // namespace
}  // namespace vx
