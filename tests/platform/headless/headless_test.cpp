/*
 * Drives the headless platform's simulated time, message queue and calendar. Virtual time stands
 * still until a test sets it, advances it or waits, and the calendar is read from that same clock.
 * Scripted messages wait for their frame, and a flip moves on to the next one. This state is
 * shared by the whole process, so each test begins with a reset.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"

namespace vx {
namespace {

TEST(HeadlessClock, WaitJumpsToTheDeadlineOnlyWhenBehind) {
    plat::headless::reset();
    EXPECT_EQ(plat::timeMs(), plat::headless::kClockStart);
    plat::waitUntil(plat::timeMs(), 17);
    EXPECT_EQ(plat::timeMs(), plat::headless::kClockStart + 17);
    const uint32_t mark = plat::timeMs();
    plat::headless::advanceClock(30);
    // The deadline, mark + 17, is already 13 ms past, so the wait must not turn the clock back.
    plat::waitUntil(mark, 17);
    EXPECT_EQ(plat::timeMs(), mark + 30);
    plat::headless::setClock(0xFFFFFFFFu);
    // The deadline wraps to 1. A plain comparison would take the clock as already past it and
    // leave it at 0xFFFFFFFF.
    plat::waitUntil(0xFFFFFFFFu, 2);
    EXPECT_EQ(plat::timeMs(), 1u);
}

// The clock of online play: the machine's own, sped up; a wait takes the
// real time it stands for, and the clock goes on from where it stood.
TEST(HeadlessClock, ARealClockMovesByItselfAtItsSpeed) {
    using Real = std::chrono::steady_clock;
    plat::headless::reset();
    plat::headless::advanceClock(500);
    plat::headless::setRealClock(8);
    const uint32_t mark = plat::timeMs();
    EXPECT_GE(mark, plat::headless::kClockStart + 500);
    const Real::time_point before = Real::now();
    plat::waitUntil(mark, 80);
    const double realMs = std::chrono::duration<double, std::milli>(Real::now() - before).count();
    EXPECT_GE(plat::timeMs() - mark, 80u);
    EXPECT_GE(realMs, 9.0);  // 80 ms of the clock are 10 real ones
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Five real milliseconds at speed 8 add 40 to the 80 waited for, less one for rounding. Only
    // lower bounds are checked, since a sleep may overrun.
    EXPECT_GE(plat::timeMs() - mark, 80u + 5 * 8 - 1);
    // Back to the virtual clock, standing where it got to.
    plat::headless::setRealClock(0);
    const uint32_t stood = plat::timeMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_EQ(plat::timeMs(), stood);
    plat::waitUntil(stood, 40);
    EXPECT_EQ(plat::timeMs(), stood + 40);
    plat::headless::reset();
}

TEST(HeadlessMessages, ScriptIsReleasedFrameByFrameInOrder) {
    plat::headless::reset();
    // Scripted ahead of frame 0's message, yet it must come out after it: the frame number decides
    // first, then the order of scripting within a frame.
    plat::headless::scriptMessage(1, {plat::WM_KEYDOWN, 0x41, 0});
    plat::headless::scriptMessage(0, {plat::WM_CHAR, 0x42, 0});
    plat::headless::scriptMessage(1, {plat::WM_KEYUP, 0x41, 0});
    plat::Message m;
    ASSERT_TRUE(plat::peekMessage());
    ASSERT_TRUE(plat::getMessage(m));
    EXPECT_EQ(m.message, plat::WM_CHAR);
    EXPECT_FALSE(plat::peekMessage()) << "frame 0 may run now";
    plat::Surface *primary, *back;
    ASSERT_TRUE(plat::createDisplay(640, 480, &primary, &back));
    // The flip ends frame 0 and so releases both messages of frame 1.
    ASSERT_EQ(plat::flip(), plat::Result::Ok);
    ASSERT_TRUE(plat::peekMessage());
    ASSERT_TRUE(plat::getMessage(m));
    EXPECT_EQ(m.message, plat::WM_KEYDOWN);
    ASSERT_TRUE(plat::getMessage(m));
    EXPECT_EQ(m.message, plat::WM_KEYUP);
    EXPECT_FALSE(plat::peekMessage());
    plat::postQuitMessage(0);
    ASSERT_TRUE(plat::peekMessage());
    // False means quit, not an empty queue; the message is filled in all the same.
    EXPECT_FALSE(plat::getMessage(m));
    EXPECT_EQ(m.message, plat::WM_QUIT);
    plat::headless::reset();
}

}  // namespace
TEST(HeadlessCalendar, StartsOnTheFirstOfJanuary2000AndFollowsTheClock) {
    plat::headless::reset();
    const auto at = [](uint32_t ms) {
        plat::headless::setClock(plat::headless::kClockStart + ms);
        const plat::DateTime t = plat::localDateTime();
        return std::vector<int32_t>{t.year, t.month, t.day, t.hour, t.minute, t.second};
    };
    EXPECT_EQ(at(0), (std::vector<int32_t>{2000, 1, 1, 0, 0, 0}));
    EXPECT_EQ(at(999), (std::vector<int32_t>{2000, 1, 1, 0, 0, 0}));
    EXPECT_EQ(at(3723000), (std::vector<int32_t>{2000, 1, 1, 1, 2, 3}));
    // The u suffix matters: 30 days are 2,592,000,000 ms, too many for a signed 32-bit int.
    EXPECT_EQ(at(30u * 86400000 + 86399000), (std::vector<int32_t>{2000, 1, 31, 23, 59, 59}));
    EXPECT_EQ(at(31u * 86400000), (std::vector<int32_t>{2000, 2, 1, 0, 0, 0}));
    // 49 days are the most whole days that 32 bits of milliseconds hold; 18 days past February 1
    // gives the 19th.
    EXPECT_EQ(at(49u * 86400000), (std::vector<int32_t>{2000, 2, 19, 0, 0, 0}));
    plat::headless::reset();
}

}  // namespace vx
