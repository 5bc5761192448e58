/*
 * Plays a game from frames that arrive while it runs. The loop in watchOnline takes window
 * messages first; when none waits, serveServer handles network events and w.step decides what the
 * turn does. The two halves meet in w.recording: takeFrames appends packed frames at its end, and
 * runFrame reads them from w.readAt. A start state must be restored before frames are accepted.
 * Once the loop runs, it ends through a posted quit message, whose code becomes the exit code.
 */
#include "online/watching.h"

#include <cstdio>
#include <cstring>

#include "core/frame_outputs.h"
#include "display/display.h"
#include "frames/frame_input.h"
#include "frames/frame_loop.h"
#include "frames/game_state.h"
#include "frames/window_proc.h"
#include "net/meet_packets.h"
#include "online/meet_client.h"
#include "online/online_start.h"
#include "recordings/game_recorder.h"
#include "recordings/replay_player.h"
#include "screens/online_pages.h"
#include "screens/title_page.h"
#include "sound/sound_effects.h"

namespace vx {

namespace {

constexpr const char* kWatchCaption = "Watching a game";
// Bounds the network work of one turn, so that a steady stream of events cannot keep keys and
// frames waiting.
constexpr int kServerEventsPerTurn = 64;
// Catching up runs unshown frames for this long before the loop looks at
// the keys and the server again.
constexpr uint32_t kCatchUpSliceMs = 20;
constexpr uint32_t kPageMs = 30;

WatchingRecord& w = watchingSession;

void send(const MeetMessage& message) { sendMeetMessage(w.link, message, w.bytes); }

void fail(const std::string& why) {
    if (w.step == WatchStep::Failed) return;
    w.step = WatchStep::Failed;
    w.failure = why;
}

std::string serverName() {
    return std::string(w.options.server) + ":" + std::to_string(w.options.serverPort);
}

void takeStart(const MeetMessage& message) {
    // Checked before restoreGameState, so that a start that cannot be played here never replaces
    // the state.
    const std::string problem = startStateProblem(message.data, message.size);
    if (!problem.empty()) {
        fail("the game's start cannot be played here: " + problem);
        return;
    }
    restoreGameState(message.data, message.size);
    w.recording.start.assign(message.data, message.data + message.size);
    w.step = WatchStep::Watching;
}

void takeFrames(const MeetMessage& message) {
    OnlineRecording& r = w.recording;
    // Packed frames carry no number, so only a chunk that begins where the held ones stop may be
    // appended. With 30 held, a chunk with first 30 and count 10 makes 40; the same chunk again is
    // dropped, as 30 is not 40.
    if (message.first != r.frameCount || r.cut) return;
    // A chunk is kept whole or not at all. After the cut even a smaller one is turned away, since
    // it would follow a gap.
    if (r.start.size() + r.frames.size() + message.size > kRecordingMaxBytes) {
        r.cut = true;
        return;
    }
    r.frames.insert(r.frames.end(), message.data, message.data + message.size);
    r.frameCount += message.count;
}

void takeMessage(const plat::NetEvent& e) {
    MeetMessage message;
    if (!decodeMeet(e.data, e.size, message)) return;
    switch (message.kind) {
    case MeetKind::Check: proveToServer(w.link, message, w.bytes); break;
    case MeetKind::Refused:
        if (w.step == WatchStep::Connecting || w.step == WatchStep::Waiting)
            fail(message.reason == MeetRefusal::NoGame ? "no game is played under the code " + std::string(w.options.code)
                 : message.reason == MeetRefusal::TooMany
                     ? "the meeting server " + serverName() + " refused: too many attempts from this address"
                     : "the meeting server " + serverName() + " refused");
        break;
    // Not taken during play, where it would reset the state under frames already run.
    case MeetKind::WatchedStart:
        if (w.step == WatchStep::Connecting || w.step == WatchStep::Waiting) takeStart(message);
        break;
    case MeetKind::WatchedFrames:
        if (w.step == WatchStep::Watching) takeFrames(message);
        break;
    // Only noted here: watchingTurn moves to Ended after the held frames have run.
    case MeetKind::GameEnded: w.gameEnded = true; break;
    default: break;
    }
}

void serveServer() {
    for (int i = 0; i < kServerEventsPerTurn && w.link; ++i) {
        const plat::NetEvent e = plat::netServerService(w.link, 0);
        switch (e.kind) {
        case plat::NetEventKind::None: return;
        case plat::NetEventKind::Connected: {
            MeetMessage watch;
            watch.kind = MeetKind::Watch;
            watch.protocol = kMeetProtocolVersion;
            std::snprintf(watch.code, sizeof watch.code, "%s", w.options.code);
            send(watch);
            w.step = WatchStep::Waiting;
            break;
        }
        case plat::NetEventKind::Received: takeMessage(e); break;
        case plat::NetEventKind::Unreachable:
            fail("the meeting server " + serverName() + " does not answer");
            return;
        default:
            // Frames held still play; none comes after them.
            if (w.step == WatchStep::Watching) w.gameEnded = true;
            else fail("the meeting server " + serverName() + " has gone");
            return;
        }
    }
}

// A frame as it was confirmed, recorded as the local loop records its own.
void runFrame(bool shown) {
    FrameInput input;
    if (!readRecordedFrame(w.recording.frames, w.readAt, input)) {
        // Bytes that do not unpack end the game. Both readAt and ran jump to the end, so
        // watchingTurn finds nothing left to run, even if the chunks' counts promised more frames
        // than their bytes held.
        w.gameEnded = true;
        w.readAt = w.recording.frames.size();
        w.ran = w.recording.frameCount;
        return;
    }
    // Shown or not, a frame runs between the same two recorder calls, so those run while catching
    // up reach the recorder too.
    recorderBeforeFrame();
    if (shown) {
        dispatchFrameInput(input);
        RunFrame(0, carryOutRecordedFrame);
    } else {
        simulateFrame(input, nullptr, false);
        carryOutRecordedFrame();
        ++w.unshown;
    }
    recorderAfterFrame(input);
    ++w.ran;
}

void watchingTurn() {
    const uint32_t held = w.recording.frameCount;
    // Tested here and again within the catch-up slice, so that neither way of running frames
    // passes the limit.
    if (w.options.frameLimit && w.ran >= w.options.frameLimit) {
        plat::postQuitMessage(0);
        return;
    }
    // Running out of frames is not the end by itself: more may come until gameEnded is set.
    if (w.ran >= held) {
        if (w.gameEnded) w.step = WatchStep::Ended;
        else plat::waitUntil(plat::timeMs(), 2);
        return;
    }
    const uint32_t lag = watchLagFrames();
    const uint32_t behind = held - w.ran;
    // Back to catching up only when far behind: chunks of frames come ten at a time.
    if (behind > 2 * lag) w.live = false;
    // Two thresholds keep the watcher from flipping between modes. With a frame period of 50 ms,
    // lag is 20: at 41 behind, live goes false and unshown frames run until 20 are left, but at 30
    // behind a live watcher goes on showing frames.
    if (!w.live && behind > lag) {
        const uint32_t start = plat::timeMs();
        while (w.ran + lag < held && plat::timeMs() - start < kCatchUpSliceMs &&
               !(w.options.frameLimit && w.ran >= w.options.frameLimit) && !programQuitting())
            runFrame(false);
        return;
    }
    w.live = true;
    runFrame(true);
}

void page(const OnlineNotice& notice) {
    std::vector<uint8_t> state;
    // The copy undoes whatever onlineNoticePage changes in the game state.
    saveGameState(state);
    onlineNoticePage(notice);
    restoreGameState(state.data(), state.size());
    PresentFrame();
    ClearDrawTarget();
    plat::waitUntil(plat::timeMs(), kPageMs);
}

void waitingPage() {
    const std::string line = "Game " + std::string(w.options.code) + " at " + serverName();
    OnlineNotice notice{"Watching a game", {line.c_str(), "Waiting for the game..."}, "ESCAPE to give up..."};
    page(notice);
}

void endedPage() {
    OnlineNotice notice{"The game has ended", {"The players' game is over."}, "Press a key to leave..."};
    page(notice);
}

// Bit 30 of a key-down's lParam marks auto-repeat, so a key held since before the end does not
// dismiss the notice. Without that notice up, only ESCAPE and F6 leave.
bool leaves(const plat::Message& m) {
    const bool key = m.message == plat::WM_KEYDOWN && !(m.lParam & (int64_t(1) << 30));
    if (w.step == WatchStep::Ended && w.options.endNotice) return key;
    return key && (m.wParam == plat::VK_ESCAPE || m.wParam == plat::VK_F6);
}

}  // namespace

WatchingRecord watchingSession;

uint32_t watchLagFrames() { return 1000 / framePeriodMs(); }

int watchOnline(const WatchOptions& options) {
    resetWatchingState();
    // This copies pointers, not text: the caller's code and server strings must outlive the
    // watching.
    w.options = options;
    if (!InitDisplay(WindowProc)) {
        plat::destroyWindow();
        return 1;
    }
    InitSound();
    SelectDrawTarget(1);
    w.link = isMeetCode(options.code) ? plat::netJoinMeeting(options.server, options.serverPort, kMeetConnectData)
                                      : nullptr;
    // There is no early return: with a null link serveServer does nothing, and the Failed step in
    // the loop shows the reason.
    if (!w.link)
        fail(isMeetCode(options.code) ? "no machine named " + std::string(options.server) + " is known"
                                      : std::string(options.code) + " is no game's code");
    std::snprintf(titleOnlineLine, sizeof titleOnlineLine, "Watching game %s", options.code);
    frameOutputs.mode = OutputMode::Held;
    int exitCode = 0;
    for (;;) {
        if (plat::peekMessage()) {
            plat::Message m;
            if (!plat::getMessage(m)) {
                exitCode = int(m.wParam);
                break;
            }
            if (leaves(m) || m.message == plat::WM_DESTROY) plat::postQuitMessage(0);
            continue;
        }
        // No further step runs once quitting, or the postQuitMessage(0) under Ended could replace
        // the exit code 1 of a failure.
        if (programQuitting()) continue;
        serveServer();
        switch (w.step) {
        case WatchStep::Connecting:
        case WatchStep::Waiting: waitingPage(); break;
        case WatchStep::Watching: watchingTurn(); break;
        case WatchStep::Ended:
            if (w.options.endNotice) endedPage();
            else plat::postQuitMessage(0);
            break;
        case WatchStep::Failed: {
            // The box says it on standard error too.
            const std::string text = "Cannot watch game " + std::string(options.code) + ": " + w.failure + ".";
            plat::messageBox(text.c_str(), kWatchCaption);
            plat::postQuitMessage(1);
            w.step = WatchStep::Ended;
            w.options.endNotice = false;
            break;
        }
        }
    }
    frameOutputs.mode = OutputMode::Live;
    recorderProgramEnd();
    // The goodbye has to be sent before netClose, while there is still a link to carry it.
    if (w.link) {
        MeetMessage bye;
        bye.kind = MeetKind::Bye;
        send(bye);
    }
    plat::netClose(w.link);
    w.link = nullptr;
    plat::destroyWindow();
    return exitCode;
}

void resetWatchingState() {
    // Closed first, because the assignment overwrites the pointer to the link.
    plat::netClose(watchingSession.link);
    watchingSession = WatchingRecord{};
}

}  // namespace vx
