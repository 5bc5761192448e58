// The millisecond clock and the frame wait on the monotonic clock.
#include <cerrno>
#include <ctime>

#include "platform/platform.h"

namespace plat {

namespace {

uint64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

// Sleep ends this long before the deadline; the rest is spun, since a
// sleep may overshoot by about that much.
constexpr uint64_t kSpinNs = 300000;

}  // namespace

// Milliseconds of the monotonic clock, which starts near boot, so the first
// frame measures a long time from a mark of 0.
uint32_t timeMs() { return uint32_t(monotonicNs() / 1000000u); }

void waitUntil(uint32_t mark, uint32_t delay) {
    const uint64_t now = monotonicNs();
    const uint64_t nowMs = now / 1000000u;
    const uint32_t elapsed = uint32_t(nowMs) - mark;
    if (elapsed >= delay) return;
    const uint64_t deadline = (nowMs + (delay - elapsed)) * 1000000u;
    if (deadline - now > kSpinNs) {
        const uint64_t wake = deadline - kSpinNs;
        const timespec until{time_t(wake / 1000000000u), long(wake % 1000000000u)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
    }
    while (timeMs() - mark < delay) {
    }
}

DateTime localDateTime() {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace plat
