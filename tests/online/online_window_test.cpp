#include "online/online_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/screen.h"
#include "platform/headless.h"
#include "frames/frame_loop.h"
#include "frames/game_state.h"
#include "online/online_session.h"
#include "online/session_record.h"
#include "frames/window_proc.h"
#include "screens/title_page.h"
#include "tests/display/test_support.h"

namespace vx {
namespace {

// Ink of the last presented picture in [x0, x1) x [y0, y1): pixels not black,
// and those of the brightest entry (the white of headings and values).
struct Ink {
    int32_t any = 0;
    int32_t white = 0;
};
Ink presentedInk(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const uint8_t* pixels = nullptr;
    plat::PaletteEntry palette[256];
    Ink ink;
    if (!plat::headless::presentedFrame(&pixels, palette)) return ink;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            const plat::PaletteEntry& c = palette[pixels[y * 640 + x]];
            ink.any += c.red + c.green + c.blue > 0;
            ink.white += c.red == 255 && c.green == 255 && c.blue == 255;
        }
    return ink;
}

plat::Message keyDown(uint32_t key, bool repeat = false) {
    return {plat::WM_KEYDOWN, key, repeat ? int64_t(1) << 30 | 1 : 1};
}

// The exit code the program's loop would end with, once QuitProgram has run.
int exitCodePosted() {
    plat::Message m;
    EXPECT_TRUE(plat::peekMessage());
    EXPECT_FALSE(plat::getMessage(m));
    return int(m.wParam);
}

class OnlineWindowTest : public testing::DisplayTest {
protected:
    static OnlineStart hosting() { return {true, nullptr, 0, -1, nullptr}; }
    // Joins a port of loopback where nobody is asked to listen; the tests
    // below put the session in the phase they look at.
    static OnlineStart joining() { return {false, "127.0.0.1", 9, -1, nullptr}; }
    static void enter(OnlinePhase phase, const char* message) {
        onlineSession.status.phase = phase;
        std::snprintf(onlineSession.status.message, sizeof onlineSession.status.message, "%s", message);
    }
    std::string failure;
};

TEST_F(OnlineWindowTest, TheWaitingPageShowsThePortAndLeavesTheGameAsItWas) {
    ASSERT_TRUE(startOnlineWindow(hosting(), failure));
    ASSERT_EQ(onlineStatus().phase, OnlinePhase::Waiting);
    EXPECT_NE(onlineStatus().port, 0);
    std::vector<uint8_t> before, after;
    saveGameState(before);
    const uint32_t frames = plat::headless::frameCount();
    for (int i = 0; i < 3; ++i) onlineTurn();
    saveGameState(after);
    EXPECT_EQ(firstStateDifference(before.data(), before.size(), after.data(), after.size()), "");
    EXPECT_EQ(plat::headless::frameCount(), frames + 3);
    // "Online game" and the port in white, the lines in the page colour, the logo.
    EXPECT_GT(presentedInk(58, 118, 200, 138).white, 50);
    EXPECT_GT(presentedInk(98, 213, 440, 235).white, 40);
    EXPECT_GT(presentedInk(58, 148, 500, 168).any, 200);
    EXPECT_GT(presentedInk(64, 54, 544, 85).white, 1000);
    // Pages run at the pace of the game's own pages.
    EXPECT_GE(plat::timeMs() - plat::headless::kClockStart, 3u * 31u);
}

TEST_F(OnlineWindowTest, EscapeOnTheWaitingPageGivesUpAndEndsWithZero) {
    ASSERT_TRUE(startOnlineWindow(hosting(), failure));
    onlineTurn();
    onlineMessage(keyDown('A'));
    onlineMessage(keyDown(plat::VK_ESCAPE, true));
    EXPECT_FALSE(programQuitting()) << "only a fresh press of Escape gives up";
    onlineMessage(keyDown(plat::VK_ESCAPE));
    EXPECT_EQ(onlineStatus().phase, OnlinePhase::Off);
    EXPECT_TRUE(programQuitting());
    EXPECT_EQ(exitCodePosted(), 0);
}

TEST_F(OnlineWindowTest, EscapeWhileConnectingGivesUpToo) {
    ASSERT_TRUE(startOnlineWindow(joining(), failure));
    onlineTurn();
    EXPECT_GT(presentedInk(98, 213, 300, 235).white, 30) << "the host and port in white";
    onlineMessage(keyDown(plat::VK_ESCAPE));
    EXPECT_TRUE(programQuitting());
    EXPECT_EQ(exitCodePosted(), 0);
}

// phase | message the session gave | words the box must hold
struct Failure {
    OnlinePhase phase;
    const char* message;
    std::vector<std::string> words;
};

TEST_F(OnlineWindowTest, AFailureBeforeTheGameShowsItsNoticeThenABoxAndEndsWithOne) {
    const Failure failures[] = {
        {OnlinePhase::Unreachable, "no answer from the host", {"Cannot join 127.0.0.1:9: no answer from the host.",
                                                               "vrillox --host", "UDP port 9"}},
        {OnlinePhase::Refused, "the host already has its other player",
         {"Cannot join 127.0.0.1:9: the host already has its other player."}},
        {OnlinePhase::Mismatch, "version mismatch", {"this machine runs Vrillox 1.0.0", "the other machine runs 0.9.1"}},
        {OnlinePhase::BadStart, "the host's start was refused: GameScreen", {"cannot start", "GameScreen"}},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.message);
        plat::headless::reset();
        resetAllState();
        ASSERT_TRUE(InitDisplay(WindowProc));
        SelectDrawTarget(1);
        ASSERT_TRUE(startOnlineWindow(joining(), failure));
        enter(f.phase, f.message);
        std::snprintf(onlineSession.status.ourVersion, sizeof onlineSession.status.ourVersion, "1.0.0");
        std::snprintf(onlineSession.status.peerVersion, sizeof onlineSession.status.peerVersion, "0.9.1");
        onlineTurn();
        // The notice's heading in white, under "Online game".
        EXPECT_GT(presentedInk(58, 168, 300, 188).white, 40);
        const auto& boxes = plat::headless::messageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Online game");
        for (const std::string& w : f.words) EXPECT_NE(boxes[0].text.find(w), std::string::npos) << boxes[0].text;
        EXPECT_TRUE(programQuitting());
        EXPECT_EQ(exitCodePosted(), 1);
    }
}

TEST_F(OnlineWindowTest, ANoticeInPlayTakesOnlyAFreshKeyAfterHalfASecond) {
    for (OnlinePhase phase : {OnlinePhase::Lost, OnlinePhase::Desync}) {
        plat::headless::reset();
        resetAllState();
        ASSERT_TRUE(InitDisplay(WindowProc));
        SelectDrawTarget(1);
        ASSERT_TRUE(startOnlineWindow(joining(), failure));
        enter(phase, phase == OnlinePhase::Lost ? "connection lost"
                                                 : "the two machines' games went apart at frame 4096 (desync); "
                                                   "the session is kept in replays/desync-20000101-000000-guest.vrxreplay");
        onlineSession.status.desyncFrame = 4096;
        if (phase == OnlinePhase::Desync)
            std::snprintf(onlineSession.status.keptReplay, sizeof onlineSession.status.keptReplay, "%s",
                          "replays/desync-20000101-000000-guest.vrxreplay");
        onlineTurn();
        EXPECT_GT(presentedInk(58, 168, 300, 188).white, 40) << "the heading";
        // The desync notice says where the session is kept; elsewhere there
        // at most a star or two.
        const int32_t keptInk = presentedInk(58, 276, 580, 296).any;
        if (phase == OnlinePhase::Desync) EXPECT_GT(keptInk, 200);
        else EXPECT_LT(keptInk, 20);
        EXPECT_GT(presentedInk(58, 438, 400, 458).any, 100) << "\"Press a key to go back to the title...\"";
        // A key held from play, and one pressed at once, are not read as an answer.
        onlineMessage(keyDown(plat::VK_UP));
        plat::headless::advanceClock(400);
        onlineTurn();
        onlineMessage(keyDown(plat::VK_UP, true));
        EXPECT_EQ(onlineStatus().phase, phase);
        plat::headless::advanceClock(100);
        onlineMessage(keyDown(plat::VK_UP, true));
        EXPECT_EQ(onlineStatus().phase, phase) << "a held key repeats, it is not pressed";
        onlineMessage({plat::WM_KEYUP, plat::VK_UP, int64_t(3) << 30 | 1});
        EXPECT_EQ(onlineStatus().phase, phase);
        onlineMessage(keyDown(plat::VK_SPACE));
        EXPECT_EQ(onlineStatus().phase, OnlinePhase::Off) << "back to the local game";
        EXPECT_FALSE(programQuitting());
        EXPECT_TRUE(plat::headless::messageBoxes().empty());
    }
}

// Whom this machine plays with, in the title's F1 line; the port only when
// the guest joined another than the default.
TEST_F(OnlineWindowTest, TheTitleNamesTheOtherMachineOnline) {
    struct Case {
        OnlineStart start;
        const char* line;
    };
    const Case cases[] = {
        {hosting(), "Online: host, the guest has joined"},
        {joining(), "Online: guest of 127.0.0.1:9"},
        {{false, "127.0.0.1", plat::kNetDefaultPort, -1, nullptr}, "Online: guest of 127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        resetAllState();
        ASSERT_TRUE(startOnlineWindow(c.start, failure));
        EXPECT_STREQ(titleOnlineLine, c.line);
        leaveOnline();
    }
}

TEST_F(OnlineWindowTest, AfterTheNoticeTheLocalTitleOffersF1Again) {
    ASSERT_TRUE(startOnlineWindow(joining(), failure));
    enter(OnlinePhase::Lost, "connection lost");
    onlineTurn();
    plat::headless::advanceClock(kLostAfterMs);
    onlineMessage(keyDown(plat::VK_SPACE));
    ASSERT_EQ(onlineStatus().phase, OnlinePhase::Off);
    EXPECT_STREQ(titleOnlineLine, "");
}

// What cannot start is said to the caller, which shows it once the window is
// up: nothing is shown yet.
TEST_F(OnlineWindowTest, AStartThatFailsGivesItsReasonAndShowsNothing) {
    const OnlineStart taken = hosting();
    ASSERT_TRUE(startOnlineWindow(taken, failure));
    const uint16_t port = onlineStatus().port;
    const std::string hashes = ::testing::TempDir() + "no-such-folder/hashes.txt";
    struct Case {
        OnlineStart start;
        std::string says;
    };
    const Case cases[] = {
        {{true, nullptr, port, -1, nullptr},
         "Cannot host on UDP port " + std::to_string(port) + ": it is in use by another program or not allowed here."},
        {{false, "127.0.0.1", 9, -1, hashes.c_str()}, "Cannot write " + hashes + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        failure.clear();
        // The first host keeps the port: its link stays open while the second tries.
        EXPECT_FALSE(startOnlineWindow(c.start, failure));
        EXPECT_EQ(failure, c.says);
        EXPECT_TRUE(plat::headless::messageBoxes().empty());
        EXPECT_FALSE(programQuitting());
    }
}

}  // namespace
}  // namespace vx
