// The game in the browser: the program or the playback of a recording, one
// turn of its loop each time the browser draws, in the page's storage folder.
// The page passes its choices as arguments: --replay FILE to watch a
// recording; the test mode's seed, script and hashed frames come through the
// exported calls below, before main runs.
#include <emscripten/emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/random.h"
#include "display/display.h"
#include "display/picture_hash.h"
#include "frames/window_proc.h"
#include "platform/platform.h"
#include "platform/web/web_backend.h"
#include "recordings/game_recorder.h"
#include "recordings/replay_player.h"
#include "shell/entry.h"
#include "tools/headless/state_json.h"

extern "C" {
// web/page.js, through the page's library: the loop is over, with this exit
// code; and a hashed frame's picture hash, 16 hex digits.
void vxWebEnded(int exitCode, int watched);
void vxWebHash(uint32_t frame, const char* hash);
}

namespace {

// The page keeps its files in the browser's storage, mounted here.
constexpr const char* kDataFolder = "/data";

struct Page {
    bool watching = false;  // a recording plays, not the game
    vx::Replay replay;
    vx::Playback playback;
    vx::FrameInput input;  // what the coming frame has been given so far
    int exitCode = 0;
    bool ending = false;   // the loop is over; a box may still be open
    bool seeded = false;
    uint32_t seed = 0;
    std::vector<uint32_t> hashFrames;
};
Page page;

void presented(uint32_t frame) {
    if (std::find(page.hashFrames.begin(), page.hashFrames.end(), frame) == page.hashFrames.end()) return;
    const uint8_t* pixels = nullptr;
    const plat::PaletteEntry* palette = nullptr;
    if (!plat::web::shownPicture(&pixels, &palette)) return;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(
                      vx::pictureHash(pixels, 640, *reinterpret_cast<const plat::PaletteEntry(*)[256]>(palette))));
    vxWebHash(frame, hex);
}

// The next turn hands over to the page.
void endWith(int exitCode) {
    page.exitCode = exitCode;
    page.ending = true;
}

// While a box is open the loop only looks for the keys that close it.
constexpr int kBoxPollMs = 16;
constexpr double kSpinMs = 4;

void runTurns() {
    plat::web::pollPads();
    if (plat::web::boxOpen() || !plat::web::turnDue()) return;
    // Messages first, then one frame: the desktop's turns of one picture.
    for (;;) {
        const vx::ProgramTurn done =
            page.watching ? vx::playbackTurn(page.playback) : vx::programTurn(page.input, page.exitCode);
        if (done == vx::ProgramTurn::Ended) {
            if (page.watching) vx::endPlayback();
            else vx::endProgram();
            endWith(page.watching ? page.playback.exitCode : page.exitCode);
            return;
        }
        if (done != vx::ProgramTurn::Message || plat::web::boxOpen()) break;
    }
    plat::web::pumpSound();
}

void turn() {
    const double begun = emscripten_get_now();
    // Once no box is left open, the page takes over.
    if (page.ending && plat::web::boxOpen()) {
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, kBoxPollMs);
        return;
    }
    if (page.ending) {
        emscripten_cancel_main_loop();
        vxWebEnded(page.exitCode, page.watching);
        return;
    }
    runTurns();
    if (page.ending) return;
    // A timer sleeps to shortly before the frame's wait is over, timed from
    // this turn's start; the last moments go by in immediate turns, since a
    // browser's timer may fire late by as much.
    const double wait = plat::web::boxOpen() ? kBoxPollMs : plat::web::msUntilDue(begun);
    if (wait > kSpinMs) emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, int(wait - kSpinMs));
    else emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
}

// As the desktop: a failure before the game gets the window, for its box.
void failBeforeTheGame(const std::string& text, const char* caption) {
    vx::InitDisplay(vx::WindowProc);
    plat::messageBox(text.c_str(), caption);
    plat::destroyWindow();
    endWith(1);
}

void start(int argc, char** argv) {
    const char* replayPath = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--replay") == 0) replayPath = argv[++i];
    if (replayPath) {
        page.watching = true;
        std::string problem;
        if (!vx::loadReplay(replayPath, page.replay, problem)) {
            failBeforeTheGame(problem, vx::kReplayCaption);
            return;
        }
        // Numbered with the frames of the run that made it, as vrillox-headless numbers them.
        plat::web::setFrameCount(page.replay.firstFrame);
        if (!vx::startPlayback(page.replay, page.playback)) endWith(1);
        return;
    }
    if (!vx::startProgram()) {
        endWith(1);
        return;
    }
    // The seed stands in for the calendar time the display set-up used.
    if (page.seeded) vx::seedRandom(page.seed);
}

}  // namespace

extern "C" {

// The test mode: a fixed clock, the given seed.
EMSCRIPTEN_KEEPALIVE void vxTestMode(uint32_t seed) {
    plat::web::useVirtualClock();
    page.seeded = true;
    page.seed = seed;
}

EMSCRIPTEN_KEEPALIVE void vxHashAt(uint32_t frame) { page.hashFrames.push_back(frame); }

// Whether leaving the page would end a game under way.
EMSCRIPTEN_KEEPALIVE int vxGameOn() { return !page.ending && !page.watching && vx::GameRecorder.recording; }

// The game's values as vrillox-headless --state writes them, into the
// page's memory file system, for the page's tests.
EMSCRIPTEN_KEEPALIVE int vxWriteState() { return vx::writeStateJson("/tmp/state.json"); }

}  // extern "C"

int main(int argc, char** argv) {
    if (chdir(kDataFolder) != 0) std::fprintf(stderr, "vrillox: no folder %s; files stay in memory\n", kDataFolder);
    plat::web::setPresentHook(presented);
    start(argc, argv);
    emscripten_set_main_loop(turn, 0, false);
    emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, 0);
    return 0;
}
