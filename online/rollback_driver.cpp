#include "online/rollback_driver.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/screen.h"
#include "frames/frame_input.h"
#include "frames/frame_loop.h"
#include "frames/game_state.h"
#include "hiscore/hiscores.h"
#include "net/frame_exchange.h"
#include "net/link_clock.h"
#include "online/desync_check.h"
#include "online/input_delay.h"
#include "online/link_protocol.h"
#include "online/online_input.h"
#include "online/rollback_frames.h"
#include "online/session_record.h"
#include "recordings/game_recorder.h"
#include "screens/game_over_page.h"

namespace vx {

namespace {

constexpr uint32_t kRoundTripWindowMs = 1000;
// How long an ending machine waits for the other to hold all it needs.
constexpr uint32_t kEndWaitMs = 1000;
constexpr NetFrameInput kNothing{};
// Leads up to this many 256ths of a frame are left alone: the samples
// stray about this much with the turns' waits in them.
constexpr int32_t kLeadHeld256 = 32;

OnlineSession& session() { return onlineSession; }

// Each machine's pad is its joystick 1: its own frames tell the other
// whether there is one.
plat::Message ownPadMessage() { return {plat::WM_CREATE, plat::captureJoystick(0) ? 1u : 0u, 0}; }

// The messages of a frame, from both machines' input as this one holds it:
// the other's is predicted empty when not held (its keys and pad stay).
void frameMessages(uint32_t frame, FrameInput& out) {
    const FrameExchange& x = session().exchange;
    const NetFrameInput& own = ownFrame(x, frame);
    const NetFrameInput& peer = frame < x.peerCount ? peerFrame(x, frame) : kNothing;
    if (onlineHosting()) mergeOnlineInput(own, peer, out);
    else mergeOnlineInput(peer, own, out);
}

// The least sample of each second is the link's own: the others have a
// machine's wait for its turn in them.
void noteRoundTrip(uint32_t sample) {
    OnlineSession& s = session();
    const uint32_t now = onlineNow();
    const bool first = s.windowSinceMs == 0;
    if (first || now - s.windowSinceMs >= kRoundTripWindowMs) {
        if (!first) s.status.stats.roundTripMs = s.windowLeastMs;
        s.windowLeastMs = sample;
        s.windowSinceMs = now;
    }
    s.windowLeastMs = std::min(s.windowLeastMs, sample);
    if (first || s.windowLeastMs < s.status.stats.roundTripMs) s.status.stats.roundTripMs = s.windowLeastMs;
}

void beginEnding(uint32_t endFrame, bool quits) {
    OnlineSession& s = session();
    s.endFrame = endFrame;
    s.endQuits = quits;
    s.endingSinceMs = onlineNow();
    setOnlinePhase(OnlinePhase::Ending);
    sendInput(true);
}

// The recorder of games sees each confirmed frame as the local loop shows it
// one: its messages taken, then the state the frame left.
void recordConfirmedFrames(uint32_t from, uint32_t to) {
    OnlineSession& s = session();
    if (from >= to) return;
    saveGameState(s.liveState);
    for (uint32_t f = from; f < to; ++f) {
        const RunFrameRecord& r = frameRecord(f);
        restoreGameState(r.snapshot.data(), r.snapshot.size());
        dispatchFrameInput(r.input);
        recorderBeforeFrame();
        const std::vector<uint8_t>& after = f + 1 < s.status.frame ? frameRecord(f + 1).snapshot : s.liveState;
        restoreGameState(after.data(), after.size());
        recorderAfterFrame(r.input);
    }
    restoreGameState(s.liveState.data(), s.liveState.size());
}

// Frames whose both inputs are held and that ran with them are confirmed:
// they go into the recordings, their hiscore file is written, their hash goes
// out, and an end they asked for begins.
void confirmFrames() {
    OnlineSession& s = session();
    const uint32_t first = s.status.confirmed;
    const uint32_t held = std::min(s.status.frame, s.exchange.peerCount);
    while (s.status.confirmed < held && s.status.phase == OnlinePhase::Playing) {
        const uint32_t f = s.status.confirmed;
        RunFrameRecord& r = frameRecord(f);
        noteConfirmedFrame(f, r.snapshot);
        if (s.status.phase != OnlinePhase::Playing) break;
        recordFrame(s.recording, r.input);
        if (r.outputs.savesHiscores && s.options.writesHiscores) writeHiscoreBytes(r.outputs.hiscoreBytes);
        s.status.confirmed = f + 1;
        s.exchange.keepFrom = f + 1;
        if (r.outputs.quits) beginEnding(f + 1, true);
        else if (s.options.frameLimit && f + 1 == s.options.frameLimit) beginEnding(f + 1, false);
    }
    recordConfirmedFrames(first, s.status.confirmed);
}

void correct() {
    OnlineSession& s = session();
    const uint32_t current = s.status.frame;
    if (s.firstWrong >= current) {
        s.firstWrong = kNoFrame;
        return;
    }
    const uint32_t from = s.firstWrong;
    s.firstWrong = kNoFrame;
    if (!rerunFrames(from, current, frameMessages, s.options.picture)) {
        desync(from, DesyncReason::RerunFailed);
        return;
    }
    if (s.options.shown && !programQuitting()) s.options.shown(current - 1);
    OnlineStats& st = s.status.stats;
    ++st.rollbacks;
    st.framesReplayed += current - from;
    st.longestRollback = std::max(st.longestRollback, current - from);
}

// A frame run but not yet confirmed that asked for the program's end: no
// frame runs after it until it is confirmed, or a correction takes the end back.
bool endPending() {
    const OnlineSession& s = session();
    for (uint32_t f = s.status.confirmed; f < s.status.frame; ++f)
        if (frameRecord(f).outputs.quits) return true;
    return false;
}

// The pace the frames keep, in sixteenths of a millisecond: what a frame of
// lead is worth in time. Waits longer than two frames (a stall) are not pace.
void notePace() {
    OnlineSession& s = session();
    const uint32_t now = onlineNow();
    const uint32_t took = now - s.newestRanMs;
    if (s.status.frame > 0 && took < 2 * framePeriodMs()) s.pace256 += (int32_t(took * 256) - s.pace256) / 16;
    s.newestRanMs = now;
}

uint32_t paceOf16() {
    const int32_t pace = session().pace256 / 16;
    return pace > 0 ? uint32_t(pace) : framePeriodMs() * 16;
}

// The machine that runs ahead waits an eighth of a frame more each frame
// until they agree. The estimate takes each wait off at once: it follows
// the samples slowly, and would otherwise go on holding long after.
uint32_t holdMs() {
    OnlineSession& s = session();
    if (s.lead256 <= kLeadHeld256) return 0;
    const uint32_t hold = framePeriodMs() / 8;
    s.lead256 -= int32_t(hold * 256 / framePeriodMs());
    s.status.stats.holdMs += hold;
    return hold;
}

// A delay chosen from the round trip moves by one frame once the round trip
// has stayed out of its band for a while. One frame more goes in as an empty
// own frame, one less as a frame that takes no own input (what is waiting
// goes into the next): neither changes a frame already sent or run.
bool takesOwnInput() {
    OnlineSession& s = session();
    FrameExchange& x = s.exchange;
    if (!s.choosesDelay || !outsideDelayBand(x.inputDelay, s.status.stats.roundTripMs)) {
        s.delayOutside = false;
        return true;
    }
    const uint32_t now = onlineNow();
    if (!std::exchange(s.delayOutside, true)) s.delayOutsideSinceMs = now;
    if (now - s.delayOutsideSinceMs < kDelayChangeAfterMs) return true;
    s.delayOutside = false;
    const bool more = inputDelayFor(s.status.stats.roundTripMs) > x.inputDelay;
    if (more && !addOwnFrame(x, kNothing)) return true;
    x.inputDelay = more ? x.inputDelay + 1 : x.inputDelay - 1;
    s.status.inputDelay = x.inputDelay;
    return more;
}

void runNewest() {
    OnlineSession& s = session();
    NetFrameInput own{};
    if (takesOwnInput()) {
        const size_t take = std::min<size_t>(s.pending.size(), kNetMaxFrameMessages);
        own.count = uint32_t(take);
        std::copy(s.pending.begin(), s.pending.begin() + long(take), own.messages);
        s.pending.erase(s.pending.begin(), s.pending.begin() + long(take));
        addOwnFrame(s.exchange, own);
    }
    const uint32_t frame = s.status.frame;
    notePace();
    runNewestFrame(frame, frameMessages, holdMs());
    s.status.frame = frame + 1;
    if (s.options.shown && !programQuitting()) s.options.shown(frame);
    // A packet every other frame; at once for a frame with messages, the
    // only ones a prediction can miss.
    if (s.status.frame % 2 == 0 || own.count > 0) sendInput(false);
}

void stall() {
    OnlineSession& s = session();
    if (!s.stalled) {
        s.stalled = true;
        s.stalledSinceMs = onlineNow();
        ++s.status.stats.stalls;
    }
    pumpLink(1);
}

void endStall() {
    OnlineSession& s = session();
    if (!s.stalled) return;
    s.stalled = false;
    s.status.stats.stalledMs += onlineNow() - s.stalledSinceMs;
}

bool mayRun() {
    const OnlineSession& s = session();
    return s.status.frame < s.exchange.peerCount + kPredictionWindow && ownRoom(s.exchange);
}

bool atLimit() {
    const OnlineSession& s = session();
    return s.options.frameLimit && s.status.frame >= s.options.frameLimit;
}

// Whether no frame may run here until the other sends something new.
bool waitsOnPeer() {
    return session().status.phase == OnlinePhase::Ending || atLimit() || endPending() || !mayRun();
}

void finishEnding() {
    OnlineSession& s = session();
    if (!s.peerLeft) {
        sendInput(true);
        sendBye(ByeReason::Quit);
    }
    s.status.stats.playedMs = onlineNow() - s.startMs;
    closeLink();
    setOnlinePhase(OnlinePhase::Ended);
    if (s.endQuits) QuitProgram();
}

void endingTurn() {
    OnlineSession& s = session();
    if (s.peerLeft || s.exchange.peerHolds >= s.endFrame || onlineNow() - s.endingSinceMs >= kEndWaitMs) {
        finishEnding();
        return;
    }
    pumpLink(1);
}

}  // namespace

void beginPlaying() {
    OnlineSession& s = session();
    const bool measured = s.greetingMeasured;
    const uint32_t delay = s.choosesDelay && measured ? inputDelayFor(s.greetingRoundTripMs) : uint32_t(s.options.inputDelay);
    startExchange(s.exchange, delay);
    s.status.inputDelay = delay;
    s.lead256 = 0;
    s.pace256 = int32_t(framePeriodMs() * 256);
    s.delayOutside = false;
    s.windowSinceMs = 0;
    resetRollbackFrames();
    s.pending.clear();
    plat::releaseJoystick(1);
    s.pending.push_back(ownPadMessage());
    s.firstWrong = kNoFrame;
    s.status.frame = s.status.confirmed = 0;
    s.status.stats = {};
    if (measured) noteRoundTrip(s.greetingRoundTripMs);
    s.startMs = s.progressMs = s.lastSentMs = s.newestRanMs = onlineNow();
    s.countingTraffic = false;
    if (!onlineHosting()) startCountingTraffic();
    s.recording = OnlineRecording{std::move(s.recording.start), 0, {}, false};
    setOnlinePhase(OnlinePhase::Playing);
}

void takeInput(const InputPacket& input) {
    OnlineSession& s = session();
    const uint32_t before = s.exchange.peerCount;
    const uint32_t heldBefore = s.exchange.peerHolds;
    if (!acceptInputPacket(s.exchange, input)) return;
    const uint32_t now = onlineNow();
    if (s.exchange.peerCount > before || s.exchange.peerHolds > heldBefore) s.progressMs = now;
    if (!s.countingTraffic && s.exchange.peerCount > 0) startCountingTraffic();
    s.status.peerInputDelay = input.delay;
    takeClockStamp(s.echo, input.clock, now);
    uint32_t roundTrip = 0;
    if (echoRoundTrip(input.clock, now, roundTrip)) {
        noteRoundTrip(roundTrip);
        const uint32_t peerRan = input.first + input.count - input.delay;
        const uint32_t pace = paceOf16();
        const int64_t own = framePosition16(s.status.frame, now - s.newestRanMs, pace);
        const int32_t sample = leadSample16(own, framePosition16(peerRan, input.ranMs, pace), roundTrip, pace);
        s.lead256 += (sample * 16 - s.lead256) / 8;
        s.status.stats.leadSum16 += sample;
        ++s.status.stats.leadSamples;
    }
    // The prediction was "nothing new": any message in a frame already run
    // means that frame and those after it run again.
    for (uint32_t f = before; f < std::min(s.exchange.peerCount, s.status.frame); ++f)
        if (peerFrame(s.exchange, f).count > 0) {
            s.firstWrong = std::min(s.firstWrong, f);
            break;
        }
    if (input.hasHash) notePeerHash(input.hashFrame, input.hash);
}

void keepConfirmedGame() {
    OnlineSession& s = session();
    if (s.confirmedGameKept) return;
    s.confirmedGameKept = true;
    RunFrameRecord& r = frameRecord(s.status.confirmed);
    if (s.status.confirmed < s.status.frame && r.frame == s.status.confirmed)
        restoreGameState(r.snapshot.data(), r.snapshot.size());
    if (s.options.writesHiscores && GameScreen == SCREEN_GAME_OVER && gameOverSaveDue()) saveHiscores();
}

void takeOwnMessage(const plat::Message& m) {
    OnlineSession& s = session();
    if (m.message == plat::WM_CREATE) s.pending.push_back(ownPadMessage());
    else if (isNetMessage(m)) s.pending.push_back(m);
}

void playingTurn() {
    OnlineSession& s = session();
    pumpLink(0);
    if (!onlineInGame(s.status.phase)) return;
    noteLinkTraffic();
    s.status.stats.playedMs = onlineNow() - s.startMs;
    // Packets that bring nothing new do not keep a waiting session alive.
    if (!waitsOnPeer()) s.progressMs = onlineNow();
    else if (onlineNow() - s.progressMs >= kLostAfterMs) {
        failOnline(OnlinePhase::Lost, "connection lost");
        return;
    }
    keepLinkAlive();
    correct();
    if (s.status.phase == OnlinePhase::Playing) confirmFrames();
    if (s.status.phase == OnlinePhase::Ending) {
        endingTurn();
        return;
    }
    if (s.status.phase != OnlinePhase::Playing) return;
    // The other has gone: the frames its input is held for still run, up to
    // an end both had confirmed; past them the game is lost.
    if (s.peerLeft && s.status.frame >= s.exchange.peerCount) {
        failOnline(OnlinePhase::Lost, "connection lost");
        return;
    }
    if (atLimit() || endPending()) {
        pumpLink(1);
        return;
    }
    if (!mayRun()) {
        stall();
        return;
    }
    endStall();
    runNewest();
    confirmFrames();
}

}  // namespace vx
