// Start-up of vrillox-headless to its first presented frame, as a whole
// process: loading, display and sound set-up, the hiscores and one frame.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

void BM_StartupToFirstFrame(benchmark::State& state) {
    char program[] = VRILLOX_HEADLESS_PATH;
    char frames[] = "--frames";
    char one[] = "1";
    char* argv[] = {program, frames, one, nullptr};
    // The hiscore file is read from the working directory; keep runs apart from any real one.
    char dir[] = "/tmp/vrillox-bench-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) {
        state.SkipWithError("no scratch directory");
        return;
    }
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("vrillox-headless could not be started");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("vrillox-headless failed");
            break;
        }
    }
    rmdir(dir);
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
