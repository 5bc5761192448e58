#include "net/link_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>

namespace vx {
namespace {

TEST(LinkClock, AnEchoGivesTheRoundTripWithoutTheTimeTheOtherHeldIt) {
    struct Case {
        const char* what;
        ClockStamp clock;
        uint32_t nowMs;
        bool measured;
        uint32_t roundTripMs;
    };
    const Case cases[] = {
        {"sent at 1000, held 30 ms, back at 1100", {0, true, 1000, 30}, 1100, true, 70},
        {"across the 16-bit clock's end: sent at 65530, back at 65556", {0, true, 65530, 6}, 65556, true, 20},
        {"held longer than it was away", {0, true, 1000, 200}, 1100, false, 0},
        {"longer than 10 s", {0, true, 0, 0}, 10001, false, 0},
        {"10 s exactly", {0, true, 0, 0}, 10000, true, 10000},
        {"no echo", {5, false, 0, 0}, 1100, false, 0},
    };
    for (const Case& c : cases) {
        uint32_t rtt = 0;
        EXPECT_EQ(echoRoundTrip(c.clock, c.nowMs, rtt), c.measured) << c.what;
        if (c.measured) {
            EXPECT_EQ(rtt, c.roundTripMs) << c.what;
        }
    }
}

TEST(LinkClock, OnlyAnAnswerEchoesAndItSaysHowLongTheStampWasHeld) {
    ClockEcho echo{};
    ClockStamp c = clockStampNow(echo, 70000, true);
    EXPECT_EQ(c.stamp, uint16_t(70000));
    EXPECT_FALSE(c.hasEcho) << "nothing taken yet";
    takeClockStamp(echo, {7, false, 0, 0}, 500);
    EXPECT_FALSE(clockStampNow(echo, 620, false).hasEcho) << "an ask";
    c = clockStampNow(echo, 620, true);
    EXPECT_TRUE(c.hasEcho);
    EXPECT_EQ(c.echo, 7u);
    EXPECT_EQ(c.heldMs, 120u);
    EXPECT_EQ(clockStampNow(echo, 500 + 70000, true).heldMs, 0xFFFFu) << "held past what 16 bits say";
}

// A machine that ran its newest frame `since` ms ago is that far into it, up
// to the frame's end, where it waits for the next.
TEST(LinkClock, APositionIsTheFramesRunAndHowFarIntoTheNewest) {
    struct Case {
        uint32_t ran, sinceMs, periodMs;
        int64_t position16;
    };
    const Case cases[] = {{10, 16, 16, 160}, {10, 8, 16, 152}, {10, 0, 16, 144}, {10, 40, 16, 160},
                          {1, 4, 16, 4},     {10, 5, 31, 147},  {0, 16, 16, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(framePosition16(c.ran, c.sinceMs, c.periodMs * 16), c.position16)
            << c.ran << " frames, " << c.sinceMs << " ms into the newest of " << c.periodMs;
}

TEST(LinkClock, TheLeadIsTheFramesRunAheadLessThoseTheOtherRanSinceItSent) {
    struct Case {
        uint32_t ownRan, peerRan, roundTripMs;
        int32_t lead16;
    };
    // 16 ms frames: half of a 96 ms round trip is 3 frames, of 100 ms 3.125.
    const Case cases[] = {
        {100, 100, 0, 0},        {103, 100, 96, 0},   {100, 103, 0, -48},
        {110, 100, 100, 110},    {100, 100, 100, -50}, {1000000, 0, 0, 16 * 1024},
        {0, 1000000, 0, -16 * 1024},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leadSample16(int64_t(c.ownRan) * 16, int64_t(c.peerRan) * 16, c.roundTripMs, 16 * 16), c.lead16)
            << c.ownRan << " against " << c.peerRan << " at " << c.roundTripMs << " ms";
}

// Two machines at 16 ms a frame, b's frames `offsetMs` after a's, a packet
// `delayMs` on the way each way. As in the session, each takes what has come
// at the start of its turn and runs its frame; it sends `sendsAfterMs` later
// (the game's loop once the frame's time is out, 16 ms; a test's two
// machines taking turns on one clock, sooner), after every other frame.
// Returns the mean error of a's samples against its true lead, in frames.
double meanLeadError(uint32_t offsetMs, uint32_t delayMs, uint32_t sendsAfterMs) {
    constexpr uint32_t kPeriod = 16;
    struct Sent {
        uint32_t arrives;
        uint32_t ran;
        uint32_t ranMs;
        ClockStamp clock;
    };
    struct Side {
        uint32_t startMs;
        ClockEcho echo;
        std::deque<Sent> inbox;
    };
    Side a{1000, {}, {}}, b{1000 + offsetMs, {}, {}};
    double error = 0;
    uint32_t samples = 0;
    const auto turn = [&](Side& self, Side& other, uint32_t frame, bool measures) {
        const uint32_t now = self.startMs + frame * kPeriod;
        while (!self.inbox.empty() && self.inbox.front().arrives <= now) {
            const Sent p = self.inbox.front();
            self.inbox.pop_front();
            takeClockStamp(self.echo, p.clock, now);
            uint32_t rtt = 0;
            if (!measures || !echoRoundTrip(p.clock, now, rtt)) continue;
            const double truth = double(frame) - double(now - other.startMs) / kPeriod;
            const int64_t own = framePosition16(frame, kPeriod, kPeriod * 16);
            error += leadSample16(own, framePosition16(p.ran, p.ranMs, kPeriod * 16), rtt, kPeriod * 16) / 16.0 - truth;
            ++samples;
        }
        const uint32_t sent = now + sendsAfterMs;
        if ((frame + 1) % 2 == 0)
            other.inbox.push_back({sent + delayMs, frame + 1, sendsAfterMs, clockStampNow(self.echo, sent, true)});
    };
    for (uint32_t frame = 0; frame < 400; ++frame) {
        // In time order: a's frame comes first when b's is later in the period.
        turn(a, b, frame, true);
        turn(b, a, frame, false);
    }
    EXPECT_GT(samples, 150u);
    return error / samples;
}

// One sample strays by half the difference of the two machines' waits for
// their turns, which the link cannot see; over the phases of the two frame
// clocks the strays cancel: no lean towards either side, at any delay, and
// wherever in its frame a machine sends.
TEST(LinkClock, TheLeadSeenIsUnbiasedOverThePhasesOfTheTwoClocks) {
    for (uint32_t sendsAfterMs : {16u, 8u})
        for (uint32_t delayMs : {0u, 20u, 50u, 100u}) {
            double sum = 0;
            for (uint32_t phase = 0; phase < 16; ++phase) {
                const double e = meanLeadError(phase, delayMs, sendsAfterMs);
                EXPECT_LE(std::abs(e), 0.5) << "phase " << phase << ", " << delayMs << " ms";
                sum += e;
            }
            EXPECT_NEAR(sum / 16, 0.0, 1.0 / 32) << delayMs << " ms each way, sent " << sendsAfterMs << " ms after";
        }
}

}  // namespace
}  // namespace vx
