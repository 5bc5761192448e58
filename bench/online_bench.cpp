// The pace of online play at a 100 ms round trip against the pace of the same
// game alone: two vrillox-headless on loopback with the relay between them,
// and one alone beside them, all on the real clock. The medians of the frame
// periods in play should be within 1 ms of each other.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/tools/headless/online_test_support.h"

namespace {

using vx::testing::HeadlessChild;
using vx::testing::Netem;

constexpr const char* kFrames = "1500";

double medianPeriod(const std::string& out) {
    const size_t at = out.find("frame periods in play: median ");
    double median = 0;
    if (at == std::string::npos || std::sscanf(out.c_str() + at, "frame periods in play: median %lf", &median) != 1)
        return 0;
    return median;
}

void BM_OnlineFramePeriod(benchmark::State& state) {
    const std::string data = VRILLOX_TEST_DATA;
    char pattern[] = "/tmp/vrillox-bench-XXXXXX";
    const std::filesystem::path dir = mkdtemp(pattern);
    for (auto _ : state) {
        HeadlessChild alone(dir / "alone", {"--speed", "1", "--frames", kFrames, "--script",
                                            data + "/../golden/two_player_split.script"});
        HeadlessChild host(dir / "host",
                           {"--host", "0", "--speed", "1", "--frames", kFrames, "--script", data + "/online_host.script"});
        const uint16_t port = host.hostPort(10000);
        Netem relay({"--forward", "127.0.0.1:" + std::to_string(port), "--delay", "50", "--jitter", "20", "--seconds",
                     "120"});
        HeadlessChild guest(dir / "guest", {"--join", "127.0.0.1:" + std::to_string(relay.port()), "--speed", "1",
                                            "--frames", kFrames, "--script", data + "/online_guest.script"});
        if (alone.wait(120000) != 0 || host.wait(120000) != 0 || guest.wait(120000) != 0) {
            state.SkipWithError("a run failed");
            break;
        }
        const double local = medianPeriod(alone.out());
        const double hostMedian = medianPeriod(host.out());
        const double guestMedian = medianPeriod(guest.out());
        state.counters["alone_median_ms"] = local;
        state.counters["host_median_ms"] = hostMedian;
        state.counters["guest_median_ms"] = guestMedian;
        state.counters["worst_gap_ms"] = std::max(std::abs(hostMedian - local), std::abs(guestMedian - local));
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace

BENCHMARK(BM_OnlineFramePeriod)->Iterations(1)->Unit(benchmark::kSecond);
