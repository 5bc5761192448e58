// The pictures each machine shows in a session of two in this process: after
// every correction the newest frame's picture must be the one it would have
// shown had it run with the input that came.
#include "online/input_delay.h"
#include "online/rollback_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "core/frame_outputs.h"
#include "core/game_status.h"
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
using testing::pressKey;

constexpr uint32_t kTurns = 40000;
constexpr uint32_t kPauseKey = 'P';

struct Case {
    const char* name;
    uint32_t frames;
    MachinePlan host, guest;
    uint32_t delayMs, jitterMs;
    uint32_t heldShown;  // at least these many pictures shown live had both inputs held
};

MachinePlan with(MachinePlan plan, uint32_t key, uint32_t from, uint32_t to) {
    pressKey(plan.script, key, from, to);
    return plan;
}

// Both fly and fire for six seconds and let go; `pauseAt` nonzero: 0.2 s
// later this machine presses P for 0.15 s.
MachinePlan flyFire(bool hosting, uint32_t pauseAt) {
    MachinePlan plan;
    plan.hosting = hosting;
    plan.inputDelay = hosting ? 2 : 0;
    if (!hosting) pressKey(plan.script, plat::VK_F2, 10, 14);
    pressKey(plan.script, plat::VK_UP, 130, 360);
    pressKey(plan.script, hosting ? plat::VK_LEFT : plat::VK_RIGHT, 130, 360);
    pressKey(plan.script, plat::VK_CONTROL, 130, 360);
    // A held key repeats, as a desktop's keyboard makes it.
    for (uint32_t f = 160; f < 360; f += 2)
        testing::scriptKey(plan.script, {f, {plat::WM_KEYDOWN, plat::VK_CONTROL, int64_t(1) << 30 | 1}});
    if (pauseAt) pressKey(plan.script, kPauseKey, pauseAt, pauseAt + 9);
    return plan;
}

std::vector<Case> cases() {
    // The guest runs without input delay, so the host's frames run on
    // predictions that come otherwise, and the host corrects them. Input in the
    // last frames reaches the other machine once it has run them all: only a
    // correction then changes what it shows.
    const MachinePlan host = flyer(true, 240), guest = flyer(false, 240, 0);
    MachinePlan quietHost = flyer(true, 240, 4), quietGuest = flyer(false, 240, 4);
    return {
        {"HostPausesAtTheEnd", 240, with(host, kPauseKey, 236, 238), guest, 40, 5, 0},
        {"GuestPausesAtTheEnd", 240, host, with(guest, kPauseKey, 238, 239), 40, 5, 0},
        {"GuestPausesJustAfterTheHostsInput", 240, with(host, plat::VK_UP, 235, 236),
         with(guest, kPauseKey, 237, 239), 40, 5, 0},
        {"TheHostGoesBackToTheTitle", 240, with(host, plat::VK_ESCAPE, 236, 238), guest, 30, 10, 0},
        {"OnAJitteryLine", 240, host, with(guest, kPauseKey, 236, 238), 60, 25, 0},
        // Both machines' input comes before the frames run: what each shows
        // live is the recording's picture.
        {"OnAQuietLine", 240, with(quietHost, kPauseKey, 200, 202), with(quietGuest, kPauseKey, 220, 222), 10, 0,
         200},
        {"FlyFireLetGoThenPause", 700, flyFire(true, 372), flyFire(false, 0), 1, 0, 0},
    };
}

// A case prints as its name, which names it in the test list.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RollbackDriverTest : public testing::SessionTest, public ::testing::WithParamInterface<Case> {};

TEST_P(RollbackDriverTest, ShownPicturesAreTheRecordingsPictures) {
    const Case& c = GetParam();
    VirtualLine line;
    line.seed = 7;
    line.toHost = line.toJoiner = VirtualWay{c.delayMs, c.jitterMs, 0, 0, false};
    plat::headless::setVirtualNetwork(line);
    MachinePlan host = c.host, guest = c.guest;
    host.frameLimit = guest.frameLimit = c.frames;
    TwoMachines pair(host, guest);
    ASSERT_TRUE(pair.start());
    pair.run(kTurns);
    ASSERT_LT(pair.turns(), kTurns) << "the session did not end";
    for (Machine* m : {&pair.host(), &pair.guest()}) {
        SCOPED_TRACE(m->plan().hosting ? "host" : "guest");
        ASSERT_EQ(m->status().phase, OnlinePhase::Ended) << m->status().message;
        const std::vector<uint64_t> replayed = testing::replayedPictures(m->session.recording);
        ASSERT_EQ(replayed.size(), c.frames);
        ASSERT_FALSE(m->shown.empty());
        // What stays on the screen at the end is the last frame's picture.
        EXPECT_EQ(m->shown.back().frame, c.frames - 1);
        EXPECT_EQ(m->shown.back().hash, replayed.back()) << "the last picture shown";
        uint32_t compared = 0;
        for (const testing::ShownPicture& p : m->shown) {
            if (!p.inputHeld) continue;
            ++compared;
            EXPECT_EQ(p.hash, replayed[p.frame]) << "frame " << p.frame;
        }
        EXPECT_GE(compared, c.heldShown);
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, RollbackDriverTest, ::testing::ValuesIn(cases()), testing::CaseName());

}  // namespace
}  // namespace vx

namespace vx {
namespace {

class KeptGameTest : public testing::SessionTest {};

// Both machines end the game at frame 250, where no input can run it again:
// player one's 5500 points make place 5 of the fighters, the team's too (and
// earn no bonus life that would go on playing).
void gameOverAt250(Machine&, uint32_t) {
    if (onlineStatus().phase != OnlinePhase::Playing || onlineStatus().frame != 250 || Lives[0] < 0) return;
    Lives[0] = Lives[1] = -1;
    Score[0] = 5500;
    Score[1] = 0;
    BonusThreshold[0] = BonusThreshold[1] = 1000000;
}

// The host's player enters "ACE" as a fighter and the line is cut while the
// team's name is asked for: the notice says the hiscores are kept, so they
// are written at once, whatever ends the program after it.
TEST_F(KeptGameTest, ALostConnectionKeepsTheNamesEnteredOnTheHost) {
    VirtualLine line;
    line.toHost = line.toJoiner = VirtualWay{20, 0, 0, 0, false};
    plat::headless::setVirtualNetwork(line);
    MachinePlan host = flyer(true, 0);
    uint32_t at = 300;
    for (uint64_t ch : {uint64_t('A'), uint64_t('C'), uint64_t('E'), uint64_t(13)})
        testing::scriptKey(host.script, {at++, {plat::WM_CHAR, ch, 1}});
    TwoMachines pair(host, flyer(false, 0));
    ASSERT_TRUE(pair.start());
    pair.run(kTurns, [](Machine& m, uint32_t turn) {
        gameOverAt250(m, turn);
        if (m.plan().hosting && onlineStatus().frame == 360 && onlineStatus().phase == OnlinePhase::Playing) {
            VirtualLine cut;
            cut.toHost.cut = cut.toJoiner.cut = true;
            plat::headless::setVirtualNetwork(cut);
        }
    });
    ASSERT_EQ(pair.host().status().phase, OnlinePhase::Lost) << pair.host().status().message;
    std::vector<uint8_t> file;
    std::string reason;
    ASSERT_EQ(plat::readFile("Hiscore.vrx", kHiscoreFileSize + 1, file, reason), plat::FileRead::Read) << reason;
    ASSERT_EQ(file.size(), kHiscoreFileSize);
    // Record 5 of 20, each a 64-byte name and a 16-bit score, low byte first.
    const uint8_t* record = file.data() + 5 * 66;
    EXPECT_STREQ(reinterpret_cast<const char*>(record), "ACE");
    EXPECT_EQ(record[64] | record[65] << 8, 5500);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

class ChosenDelayTest : public testing::SessionTest {};

MachinePlan quiet(bool hosting, uint32_t frameLimit) {
    MachinePlan plan;
    plan.hosting = hosting;
    plan.frameLimit = frameLimit;
    plan.inputDelay = kChosenInputDelay;
    return plan;
}

// The greeting's round trip has a turn's wait or two in it (up to some 20 ms
// here): the one-way times sit well inside the bands of 64 ms.
TEST_F(ChosenDelayTest, EachMachineChoosesItsDelayFromTheGreetingsRoundTrip) {
    struct Line {
        uint32_t oneWayMs, delay;
    };
    for (const Line c : {Line{0, 1}, Line{48, 2}, Line{80, 3}, Line{110, 4}}) {
        SCOPED_TRACE(std::to_string(c.oneWayMs) + " ms each way");
        VirtualLine line;
        line.toHost = line.toJoiner = VirtualWay{c.oneWayMs, 0, 0, 0, false};
        plat::headless::endVirtualNetwork();
        plat::headless::setVirtualNetwork(line);
        TwoMachines pair(quiet(true, 120), quiet(false, 120));
        uint32_t delayAtFrame10[2] = {};
        ASSERT_TRUE(pair.start());
        pair.run(kTurns, [&](Machine& m, uint32_t) {
            if (onlineStatus().frame == 10) delayAtFrame10[m.plan().hosting ? 0 : 1] = onlineStatus().inputDelay;
        });
        for (Machine* m : {&pair.host(), &pair.guest()}) {
            ASSERT_EQ(m->status().phase, OnlinePhase::Ended) << m->status().message;
            EXPECT_EQ(m->status().inputDelay, c.delay) << (m->plan().hosting ? "host" : "guest");
            EXPECT_EQ(m->status().peerInputDelay, c.delay) << (m->plan().hosting ? "host" : "guest") << ": the other's";
        }
        EXPECT_EQ(delayAtFrame10[0], c.delay) << "the host's from the start";
        EXPECT_EQ(delayAtFrame10[1], c.delay) << "the guest's from the start";
    }
}

// The line slows from 50 to 110 ms each way in play: once the round trip has
// stayed out of its band for 3 s the delay goes up a frame, and 3 s later
// another, to what 220 ms asks for. The frames put in bring no correction,
// and a fixed delay never moves.
class SlowerLineTest : public testing::SessionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SlowerLineTest, ADelayFollowsItAFrameAtATimeWithoutACorrection) {
    {
        const bool chosen = GetParam();
        VirtualLine line;
        line.toHost = line.toJoiner = VirtualWay{50, 0, 0, 0, false};
        plat::headless::endVirtualNetwork();
        plat::headless::setVirtualNetwork(line);
        // The game is on from frame 115, at 16 ms a frame; no key after frame 191.
        MachinePlan host = flyer(true, 1200, chosen ? kChosenInputDelay : 2);
        MachinePlan guest = flyer(false, 1200, chosen ? kChosenInputDelay : 2);
        TwoMachines pair(host, guest);
        constexpr uint32_t kSlowerAt = 300;
        uint32_t rollbacksAtSlower[2] = {}, slowerMs = 0;
        std::vector<std::pair<uint32_t, uint32_t>> changes[2];  // (ms after the change, new delay)
        ASSERT_TRUE(pair.start());
        pair.run(kTurns * 4, [&](Machine& m, uint32_t) {
            const int side = m.plan().hosting ? 0 : 1;
            const OnlineStatus& s = onlineStatus();
            if (m.plan().hosting && s.frame == kSlowerAt && slowerMs == 0) {
                VirtualLine slower = line;
                slower.toHost.delayMs = slower.toJoiner.delayMs = 110;
                plat::headless::setVirtualNetwork(slower);
                slowerMs = plat::timeMs();
            }
            if (s.frame == kSlowerAt) rollbacksAtSlower[side] = s.stats.rollbacks;
            const uint32_t last = changes[side].empty() ? 2 : changes[side].back().second;
            if (slowerMs && s.inputDelay != last) changes[side].push_back({plat::timeMs() - slowerMs, s.inputDelay});
        });
        for (Machine* m : {&pair.host(), &pair.guest()}) {
            const int side = m->plan().hosting ? 0 : 1;
            SCOPED_TRACE(side == 0 ? "host" : "guest");
            ASSERT_EQ(m->status().phase, OnlinePhase::Ended) << m->status().message;
            EXPECT_EQ(m->status().stats.rollbacks, rollbacksAtSlower[side]) << "a correction after the change";
            if (!chosen) {
                EXPECT_TRUE(changes[side].empty());
                continue;
            }
            ASSERT_EQ(changes[side].size(), 2u);
            EXPECT_EQ(changes[side][0].second, 3u);
            EXPECT_EQ(changes[side][1].second, 4u);
            // The round trip is each second's least: the first second all of
            // the slower line begins up to a second after the change and ends
            // a second later, and the new round trip has to come back once.
            EXPECT_GE(changes[side][0].first, kDelayChangeAfterMs);
            EXPECT_LE(changes[side][0].first, kDelayChangeAfterMs + 2000 + 220);
            EXPECT_GE(changes[side][1].first - changes[side][0].first, kDelayChangeAfterMs);
            EXPECT_EQ(m->status().peerInputDelay, 4u);
        }
        // Both went on as one game: their recordings end alike.
        const auto& a = pair.host().session.recording;
        const auto& b = pair.guest().session.recording;
        EXPECT_EQ(testing::replayedPictures(a), testing::replayedPictures(b));
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, SlowerLineTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Chosen" : "FixedAt2"; });

// Where each machine is in its frames at any time, from when its turns
// began: the frames it had run then, and as far into the next as the time
// since, up to a frame.
struct TurnLog {
    std::vector<std::pair<uint32_t, uint32_t>> turns;  // (clock at the turn's start, frames run)
    double positionAt(uint32_t ms) const {
        auto at = std::upper_bound(turns.begin(), turns.end(), std::make_pair(ms, ~0u));
        if (at == turns.begin()) return 0;
        --at;
        return at->second + std::min(1.0, (ms - at->first) / double(kPlayFramePeriodMs));
    }
};

class LeadSeenTest : public testing::SessionTest, public ::testing::WithParamInterface<uint32_t> {};

// On a line of known delays, each machine's samples of its lead, over the
// frames of play, make the lead it has: the host's the true lead, the
// guest's the same the other way round, within a quarter of a frame. (Here
// the two take turns on one clock, so a hold slows both alike and the lead
// stays as the start left it.)
TEST_P(LeadSeenTest, EachMachinesEstimateIsTheLeadItHas) {
    VirtualLine line;
    line.toHost = line.toJoiner = VirtualWay{GetParam(), 0, 0, 0, false};
    plat::headless::setVirtualNetwork(line);
    TwoMachines pair(flyer(true, 1200), flyer(false, 1200));
    TurnLog logs[2];
    double estimate[2] = {};
    double truth[2] = {};
    uint32_t samples[2] = {};
    OnlineStats atStart[2] = {};
    ASSERT_TRUE(pair.start());
    pair.run(kTurns, [&](Machine& m, uint32_t) {
        const int side = m.plan().hosting ? 0 : 1;
        const OnlineStatus& s = onlineStatus();
        const uint32_t now = plat::timeMs();
        logs[side].turns.push_back({now, s.frame});
        if (s.frame == 300) atStart[side] = s.stats;
        if (s.phase != OnlinePhase::Playing || s.frame < 300 || s.frame >= 1100 || logs[1 - side].turns.empty()) return;
        if (s.frame == 1099) {
            const OnlineStats& t = s.stats;
            estimate[side] = double(t.leadSum16 - atStart[side].leadSum16) / 16 / (t.leadSamples - atStart[side].leadSamples);
        }
        truth[side] += s.frame - logs[1 - side].positionAt(now);
        ++samples[side];
    });
    for (int side : {0, 1}) {
        SCOPED_TRACE(side == 0 ? "host" : "guest");
        ASSERT_GT(samples[side], 700u);
        const double seen = estimate[side], has = truth[side] / samples[side];
        std::printf("%s: lead %.2f frames, seen %.2f\n", side == 0 ? "host" : "guest", has, seen);
        EXPECT_NEAR(seen, has, 0.25);
    }
    EXPECT_NEAR(truth[0] / samples[0], -truth[1] / samples[1], 0.5) << "the two leads are one";
}

INSTANTIATE_TEST_SUITE_P(Sessions, LeadSeenTest, ::testing::Values(0u, 48u, 110u),
                         [](const ::testing::TestParamInfo<uint32_t>& p) { return "OneWay" + std::to_string(p.param) + "ms"; });

}  // namespace
}  // namespace vx
