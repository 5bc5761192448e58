/*
 * Runs one online game without a window and reports on it through printed lines and return values.
 * startOnlineRun stores what the callbacks need, then hosts or joins, directly or through a
 * meeting server. From there the session drives the run: it calls page with its status and, if
 * picture hashes were asked for, pictureOfRerun for frames it runs again. What the callbacks learn
 * stays in file-level variables, so a failure seen in page is read later through onlineRunFailure.
 * The remaining functions measure frame periods, print the statistics, and save or replay the game
 * state.
 */
#include "tools/headless/online_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/screen.h"
#include "display/picture_hash.h"
#include "platform/headless.h"
#include "frames/frame_loop.h"
#include "frames/game_state.h"
#include "online/online_session.h"

namespace vx {

namespace {

// `out` belongs to the caller and is written to during the run, so it must outlive the session;
// `frames` is a copy of the wanted frame numbers.
struct Hashes {
    std::vector<FrameHash>* out = nullptr;
    std::vector<uint32_t> frames;
};
Hashes hashes;
// Stays 0 until page meets a phase it does not expect.
int failure = 0;
// Set when the run has a frame limit: the game then carries on after the connection fails instead
// of quitting.
bool goesOnAlone = false;
std::string meetServer;  // SERVER:PORT
bool codeShown = false;

struct Periods {
    double speed = 1;
    bool lastInPlay = false;
    std::chrono::steady_clock::time_point last{};
    std::vector<double> ms;  // on the game's clock
};
Periods periods;

// A frame run again after a correction shows another picture: its hash is
// the one of its last run, which is the one both machines agree on.
void pictureOfRerun(uint32_t frame, plat::Surface* drawn) {
    if (std::find(hashes.frames.begin(), hashes.frames.end(), frame) == hashes.frames.end()) return;
    const uint64_t hash = surfaceHash(drawn);
    for (FrameHash& h : *hashes.out)
        if (h.frame == frame) {
            // Overwriting keeps one entry per frame, however often the frame is rolled back.
            h.hash = hash;
            return;
        }
    hashes.out->push_back({frame, hash});
}

void page(const OnlineStatus& status) {
    switch (status.phase) {
    case OnlinePhase::Waiting:
        if (status.code[0] && !codeShown) {
            // The session may stay in this phase over many calls, so the flag keeps the code from
            // being printed again.
            codeShown = true;
            std::printf("vrillox: code %s at %s\n", status.code, meetServer.c_str());
            // Flushed so that a script reading through a pipe gets the code while this side is
            // still waiting.
            std::fflush(stdout);
        }
        plat::waitUntil(plat::timeMs(), 5);
        return;
    case OnlinePhase::Connecting:
    case OnlinePhase::Greeting: plat::waitUntil(plat::timeMs(), 5); return;
    case OnlinePhase::Ended: plat::postQuitMessage(0); return;
    default:
        std::fprintf(stderr, "vrillox-headless: %s\n", status.message);
        failure = status.phase == OnlinePhase::Desync ? kOnlineDesync : kOnlineFailed;
        // Going on alone needs a recording that has a start, so a failure before that still quits.
        // `failure` is already set, so the run counts as failed even if it plays on.
        if (goesOnAlone && !onlineRecording().start.empty()) endOnlineNotice();
        else plat::postQuitMessage(failure);
        return;
    }
}

}  // namespace

void setFramePeriodSpeed(double speed) { periods.speed = speed; }

// Counts a period only when this frame and the one before it were both in play, so the time spent
// on other screens never enters the figures. Real time is multiplied by the speed: 5 ms at speed 4
// counts as 20 ms.
void noteFramePresented() {
    const auto now = std::chrono::steady_clock::now();
    const bool inPlay = GameScreen == SCREEN_PLAY;
    if (inPlay && periods.lastInPlay)
        periods.ms.push_back(std::chrono::duration<double, std::milli>(now - periods.last).count() * periods.speed);
    periods.last = now;
    periods.lastInPlay = inPlay;
}

void reportFramePeriods() {
    std::vector<double>& ms = periods.ms;
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    // Picks from the sorted list without interpolating: with 5 periods, 0.5 gives index 2 (from
    // 2.5) and 0.95 gives index 4 (from 4.75). The clamp keeps a share of 1 inside the list.
    const auto at = [&ms](double share) { return ms[std::min(ms.size() - 1, size_t(share * double(ms.size())))]; };
    std::printf("vrillox-headless: frame periods in play: median %.3f ms, mean %.3f ms, 5th %.3f, 95th %.3f, "
                "%zu frames\n",
                at(0.5), sum / double(ms.size()), at(0.05), at(0.95), ms.size());
}

// True means only that the session has begun; later failures arrive through page. The options
// point into `run` for the version text, so `run` has to stay alive for as long as the session may
// read it.
bool startOnlineRun(const OnlineRun& run, std::vector<FrameHash>* out, const std::vector<uint32_t>& hashFrames) {
    hashes.out = out;
    hashes.frames = hashFrames;
    goesOnAlone = run.frameLimit > 0;
    OnlineOptions options;
    options.inputDelay = run.inputDelay;
    options.gameVersion = run.gameVersion.c_str();
    options.writesHiscores = run.hosting;
    options.waitLimitMs = run.waitSeconds * 1000;
    options.frameLimit = run.frameLimit;
    // Frames run again are drawn only for the pictures asked for.
    if (!hashFrames.empty()) options.picture = pictureOfRerun;
    options.page = page;
    options.relayOnly = run.relayOnly;
    if (!run.meetServer.empty()) {
        meetServer = run.meetServer + ":" + std::to_string(run.meetPort);
        const bool begun = run.hosting
                               ? hostOnlineMeeting(run.port, run.meetServer.c_str(), run.meetPort, options)
                               : joinOnlineMeeting(run.host.c_str(), run.meetServer.c_str(), run.meetPort, options);
        if (!begun) {
            std::fprintf(stderr, "vrillox-headless: --meet: port %u cannot be had, or %s does not resolve\n",
                         unsigned(run.port), run.meetServer.c_str());
            return false;
        }
        if (run.hosting) {
            // The port is taken from the session's status, not from `run`, so the line shows the
            // one really in use.
            std::printf("vrillox-headless: hosting on port %u through %s\n", unsigned(onlineStatus().port),
                        meetServer.c_str());
            std::fflush(stdout);
        }
        return true;
    }
    if (run.hosting) {
        if (!hostOnline(run.port, options)) {
            std::fprintf(stderr, "vrillox-headless: --host: port %u cannot be had\n", unsigned(run.port));
            return false;
        }
        std::printf("vrillox-headless: hosting on port %u\n", unsigned(onlineStatus().port));
        std::fflush(stdout);
        return true;
    }
    if (!joinOnline(run.host.c_str(), run.port, options)) {
        std::fprintf(stderr, "vrillox-headless: --join: %s does not resolve\n", run.host.c_str());
        return false;
    }
    return true;
}

void reportOnlineRun() {
    const OnlineStatus& s = onlineStatus();
    const OnlineStats& t = s.stats;
    const double seconds = t.playedMs / 1000.0;
    // Both rates fall back to 0 when no time was counted. Otherwise 12 rollbacks in 60000 ms
    // played print as 0.20 a second; bytes are divided by their own traffic time instead.
    const double per = seconds > 0 ? 1 / seconds : 0;
    const double perOfTraffic = t.trafficMs > 0 ? 1000.0 / t.trafficMs : 0;
    std::printf("vrillox-headless: online %s: %u frames, %u confirmed; %u rollbacks (%.2f a second), %u frames "
                "replayed (longest %u), %u stalls (%u ms), %u ms held back, %.0f bytes sent a second, %.0f received, "
                "%.1f s played; input delay %u frames, the other's %u; round trip %u ms; mean lead %+.2f frames\n",
                s.hosting ? "host" : "guest", s.frame, s.confirmed, t.rollbacks, t.rollbacks * per, t.framesReplayed,
                t.longestRollback, t.stalls, t.stalledMs, t.holdMs, double(t.bytesSent) * perOfTraffic,
                double(t.bytesReceived) * perOfTraffic, seconds, unsigned(s.inputDelay), unsigned(s.peerInputDelay),
                unsigned(t.roundTripMs), t.leadSamples ? double(t.leadSum16) / 16 / t.leadSamples : 0.0);
}

int onlineRunFailure() { return failure; }

// Replays the recording from its start and compares the result with the present state; an empty
// string means they match. The replay runs in the live game state, so the present state is saved
// first and put back before the comparison.
std::string recordingDifference() {
    const OnlineRecording& r = onlineRecording();
    std::vector<uint8_t> end, replayed;
    saveGameState(end);
    if (!restoreGameState(r.start.data(), r.start.size())) return "the recording's start cannot be restored";
    if (r.cut) return "the recording was cut after " + std::to_string(r.frameCount) + " frames";
    const std::vector<FrameInput> frames = recordedFrames(r);
    for (const FrameInput& frame : frames) simulateFrame(frame);
    saveGameState(replayed);
    restoreGameState(end.data(), end.size());
    const std::string where = firstStateDifference(end.data(), end.size(), replayed.data(), replayed.size());
    return where.empty() ? where : "after " + std::to_string(frames.size()) + " frames, " + where;
}

bool writeGameState(const char* path) {
    std::vector<uint8_t> bytes;
    saveGameState(bytes);
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so the file is closed even after a short write. Its result counts too,
    // since buffered bytes may reach the disk, and fail, only then.
    return std::fclose(file) == 0 && written;
}

}  // namespace vx
