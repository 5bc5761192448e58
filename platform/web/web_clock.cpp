// The clock is the page's performance.now(); the frame wait cannot block the
// browser, so it only names the moment the next turn is due.
#include <emscripten/emscripten.h>

#include <cmath>
#include <ctime>

#include "platform/web/web_backend.h"

namespace plat {

namespace {

// Where the virtual clock starts: as the headless one, so that a test run
// sees the same times.
constexpr uint32_t kVirtualStart = 100000;

struct Clock {
    bool isVirtual = false;
    uint32_t now = kVirtualStart;
    uint32_t mark = 0;
    uint32_t delay = 0;
};
Clock clock;

}  // namespace

uint32_t timeMs() { return clock.isVirtual ? clock.now : uint32_t(uint64_t(emscripten_get_now())); }

void waitUntil(uint32_t mark, uint32_t delay) {
    if (clock.isVirtual) {
        if (clock.now - mark < delay) clock.now = mark + delay;
        return;
    }
    clock.mark = mark;
    clock.delay = delay;
}

DateTime localDateTime() {
    if (clock.isVirtual) {
        // The headless calendar: 2000-01-01 00:00:00 when the clock starts.
        const uint32_t s = (clock.now - kVirtualStart) / 1000;
        const auto day = int32_t(s / 86400);
        return {2000, day < 31 ? 1 : 2, day < 31 ? day + 1 : day - 30, int32_t(s % 86400 / 3600),
                int32_t(s % 3600 / 60), int32_t(s % 60)};
    }
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

namespace web {

bool turnDue() { return clock.isVirtual || timeMs() - clock.mark >= clock.delay; }

double msUntilDue(double from) {
    if (clock.isVirtual) return 0;
    // The clock counts the whole milliseconds of the same performance.now().
    const uint32_t passed = uint32_t(uint64_t(from)) - clock.mark;
    if (passed >= clock.delay) return 0;
    return double(clock.delay - passed) - (from - std::floor(from));
}

void useVirtualClock() { clock.isVirtual = true; }
bool virtualClock() { return clock.isVirtual; }

}  // namespace web

}  // namespace plat
