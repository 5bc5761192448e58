#include <benchmark/benchmark.h>

#include "display/display.h"
#include "platform/headless.h"
#include "screens/title_page.h"
#include "shell/reset.h"
#include "frames/window_proc.h"

namespace {

// One title page frame as the state machine runs it, all its text included;
// titleCycle runs on, so the legend and both tables take their turns.
void BM_TitlePageFrame(benchmark::State& state) {
    vx::resetAllState();
    plat::headless::reset();
    if (!vx::SpriteSheet && !vx::InitDisplay(vx::WindowProc)) {
        state.SkipWithError("no display");
        return;
    }
    vx::SelectDrawTarget(1);
    vx::titlePageFrame();  // the face and the colour tables are set up once per run
    for (auto _ : state) {
        vx::ClearDrawTarget();
        vx::titlePageFrame();
    }
    vx::resetAllState();
}
BENCHMARK(BM_TitlePageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
