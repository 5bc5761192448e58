// The pictures each machine shows in a session of two in this process: after
// every correction the newest frame's picture must be the one it would have
// shown had it run with the input that came.
#include "online/rollback_driver.h"

#include <gtest/gtest.h>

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
