#include "online/online_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/fnv_hash.h"
#include "core/game_status.h"
#include "core/input_tables.h"
#include "core/random.h"
#include "core/screen.h"
#include "hiscore/hiscores.h"
#include "replay/replay_format.h"
#include "replay/replay_library.h"
#include "screens/game_over_page.h"
#include "frames/frame_loop.h"
#include "recordings/game_recorder.h"
#include "frames/game_state.h"
#include "online/online_input.h"
#include "online/online_start.h"
#include "online/rollback_frames.h"
#include "frames/window_proc.h"

namespace vx {

OnlineSession onlineSession;

namespace {

constexpr uint32_t kNoFrame = 0xFFFFFFFF;
// A hash of the whole state goes with the packets after every 64th frame is
// sure, in a few packets in a row, so that a lost one does not matter.
constexpr uint32_t kHashEvery = 64;
constexpr uint32_t kHashSends = 4;
// How long an ending machine waits for the other to hold all it needs.
constexpr uint32_t kEndWaitMs = 1000;
constexpr int kEventsPerTurn = 256;
// The page's own pace while no frame of the game runs.
constexpr uint32_t kPageWaitMs = 10;
constexpr NetFrameInput kNothing{};

OnlineSession& session() { return onlineSession; }
uint32_t now() { return plat::timeMs(); }
bool hosting() { return session().status.hosting; }

bool failed(OnlinePhase phase) { return phase >= OnlinePhase::NoPeer; }

void setPhase(OnlinePhase phase) {
    session().status.phase = phase;
    session().phaseSinceMs = now();
}

void noteTraffic() {
    OnlineSession& s = session();
    if (!s.link || !s.countingTraffic) return;
    const plat::NetStats n = plat::netStats(s.link);
    s.status.stats.bytesSent = n.bytesSent - s.sentAtStart;
    s.status.stats.bytesReceived = n.bytesReceived - s.receivedAtStart;
    s.status.stats.trafficMs = now() - s.trafficSinceMs;
}

void startCountingTraffic() {
    OnlineSession& s = session();
    const plat::NetStats n = plat::netStats(s.link);
    s.sentAtStart = n.bytesSent;
    s.receivedAtStart = n.bytesReceived;
    s.trafficSinceMs = now();
    s.countingTraffic = true;
}

void closeLink() {
    OnlineSession& s = session();
    if (!s.link) return;
    noteTraffic();
    plat::netClose(s.link);
    s.link = nullptr;
}

void fail(OnlinePhase phase, const std::string& message) {
    OnlineSession& s = session();
    if (s.startMs) s.status.stats.playedMs = now() - s.startMs;
    noteTraffic();
    std::snprintf(s.status.message, sizeof s.status.message, "%s", message.c_str());
    setPhase(phase);
}

bool send(bool reliable) {
    OnlineSession& s = session();
    if (!encodePacket(s.packet, s.bytes)) return false;
    s.lastSentMs = now();
    return plat::netSend(s.link, s.bytes.data(), s.bytes.size(), reliable);
}

void sendHello() {
    OnlineSession& s = session();
    s.packet.kind = PacketKind::Hello;
    HelloPacket& h = s.packet.hello;
    h.protocol = kNetProtocolVersion;
    h.role = hosting() ? NetRole::Host : NetRole::Guest;
    h.inputDelay = uint8_t(s.options.inputDelay);
    std::snprintf(h.version, sizeof h.version, "%s", s.status.ourVersion);
    send(true);
    s.helloSent = true;
}

void sendBye(ByeReason reason) {
    session().packet.kind = PacketKind::Bye;
    session().packet.bye.reason = reason;
    send(true);
}

void sendInput(bool reliable) {
    OnlineSession& s = session();
    s.packet.kind = PacketKind::Input;
    const bool hash = s.hashSends > 0 && s.oursNext > 0;
    const StateHash& newest = s.ours[(s.oursNext + kHashesKept - 1) % kHashesKept];
    if (hash) --s.hashSends;
    buildInputPacket(s.exchange, s.packet.input, hash, newest.frame, newest.hash);
    send(reliable);
}

// For the diagnosis of a desync each machine keeps the session so far, from
// its start, as a replay: the two files hold the same input, so what either
// plays back alone shows which machine's game went its own way.
std::string keepSessionReplay() {
    const OnlineSession& s = session();
    Replay replay;
    replay.gameVersion = gameVersion();
    replay.start = s.recording.start;
    replay.frameCount = uint32_t(s.recording.frames.size());
    for (uint32_t f = 0; f < replay.frameCount; ++f)
        for (const plat::Message& m : s.recording.frames[f].messages) replay.messages.push_back({f, m});
    const std::vector<uint8_t> bytes = encodeReplay(replay);
    const plat::DateTime t = plat::localDateTime();
    char name[96];
    std::snprintf(name, sizeof name, "%s/desync-%04d%02d%02d-%02d%02d%02d-%s%s", kReplayDirectory, int(t.year),
                  int(t.month), int(t.day), int(t.hour), int(t.minute), int(t.second), hosting() ? "host" : "guest",
                  kReplaySuffix);
    std::string reason;
    if (bytes.empty() || !plat::makeDirectory(kReplayDirectory) ||
        !plat::replaceFile(name, bytes.data(), bytes.size(), reason))
        return "; the session could not be kept as a replay";
    return std::string("; the session is kept in ") + name;
}

void desync(uint32_t frame, uint64_t ourHash, bool tell) {
    OnlineSession& s = session();
    if (tell) {
        s.packet.kind = PacketKind::Desync;
        s.packet.desync = {frame, ourHash};
        send(true);
    }
    s.status.desyncFrame = frame;
    fail(OnlinePhase::Desync, "the two machines' games went apart at frame " + std::to_string(frame) + " (desync)" +
                                  keepSessionReplay());
}

const StateHash* findHash(const StateHash (&table)[kHashesKept], uint32_t count, uint32_t frame) {
    for (uint32_t i = 0; i < std::min(count, kHashesKept); ++i)
        if (table[i].frame == frame) return &table[i];
    return nullptr;
}

void compareHashes(uint32_t frame) {
    OnlineSession& s = session();
    const StateHash* ours = findHash(s.ours, s.oursNext, frame);
    const StateHash* theirs = findHash(s.theirs, s.theirsNext, frame);
    if (ours && theirs && ours->hash != theirs->hash) desync(frame, ours->hash, true);
}

// The messages of a frame, from both machines' input as this one holds it:
// the other's is predicted empty when not held (its keys and pad stay).
void frameMessages(uint32_t frame, FrameInput& out) {
    const FrameExchange& x = session().exchange;
    const NetFrameInput& own = ownFrame(x, frame);
    const NetFrameInput& peer = frame < x.peerCount ? peerFrame(x, frame) : kNothing;
    if (hosting()) mergeOnlineInput(own, peer, out);
    else mergeOnlineInput(peer, own, out);
}

void beginPlaying() {
    OnlineSession& s = session();
    startExchange(s.exchange, s.options.inputDelay, s.status.peerInputDelay);
    resetRollbackFrames();
    s.pending.clear();
    // Each machine's pad is its joystick 1; the first frame of its own input
    // tells the other whether it has one.
    plat::releaseJoystick(1);
    s.pending.push_back({plat::WM_CREATE, plat::captureJoystick(0) ? 1u : 0u, 0});
    s.firstWrong = kNoFrame;
    s.status.frame = s.status.confirmed = 0;
    s.status.stats = {};
    s.startMs = s.lastHeardMs = s.lastSentMs = now();
    s.countingTraffic = false;
    if (!hosting()) startCountingTraffic();
    s.recording.frames.clear();
    setPhase(OnlinePhase::Playing);
}

void hostStarts() {
    OnlineSession& s = session();
    saveGameState(s.recording.start);
    s.packet.kind = PacketKind::Start;
    s.packet.start = {randomState(), s.recording.start.data(), s.recording.start.size()};
    if (!send(true)) {
        fail(OnlinePhase::Lost, "connection lost");
        return;
    }
    beginPlaying();
}

void guestStarts(const StartPacket& start) {
    OnlineSession& s = session();
    const std::string problem = startStateProblem(start.data, start.size);
    if (!problem.empty()) {
        sendBye(ByeReason::Quit);
        fail(OnlinePhase::BadStart, "the host's start was refused: " + problem);
        return;
    }
    saveGameState(s.ownStart);
    restoreGameState(start.data, start.size);
    s.recording.start.assign(start.data, start.data + start.size);
    beginPlaying();
}

void takeHello(const HelloPacket& hello) {
    OnlineSession& s = session();
    std::snprintf(s.status.peerVersion, sizeof s.status.peerVersion, "%s", hello.version);
    s.status.peerInputDelay = hello.inputDelay;
    if (hello.protocol != kNetProtocolVersion || std::strcmp(hello.version, s.status.ourVersion) != 0) {
        sendBye(ByeReason::VersionMismatch);
        fail(OnlinePhase::Mismatch, std::string("version mismatch: this machine runs version ") + s.status.ourVersion +
                                        " (protocol " + std::to_string(kNetProtocolVersion) + "), the other " +
                                        hello.version + " (protocol " + std::to_string(hello.protocol) + ")");
        return;
    }
    if (hello.role == (hosting() ? NetRole::Host : NetRole::Guest)) {
        sendBye(ByeReason::Quit);
        fail(OnlinePhase::Lost, "connection lost: both machines claim the same part");
        return;
    }
    s.peerHello = true;
    if (hosting()) hostStarts();
}

void takeInput(const InputPacket& input) {
    OnlineSession& s = session();
    const uint32_t before = s.exchange.peerCount;
    const Accepted a = acceptInputPacket(s.exchange, input, s.status.frame);
    if (!a.valid) return;
    if (!s.countingTraffic && s.exchange.peerCount > 0) startCountingTraffic();
    s.lead16 += (a.leadSample * 8 - s.lead16) / 8;
    // The prediction was "nothing new": any message in a frame already run
    // means that frame and those after it run again.
    for (uint32_t f = before; f < std::min(s.exchange.peerCount, s.status.frame); ++f)
        if (peerFrame(s.exchange, f).count > 0) {
            s.firstWrong = std::min(s.firstWrong, f);
            break;
        }
    if (input.hasHash && !findHash(s.theirs, s.theirsNext, input.hashFrame)) {
        s.theirs[s.theirsNext++ % kHashesKept] = {input.hashFrame, input.hash};
        compareHashes(input.hashFrame);
    }
}

void takePacket(const uint8_t* data, size_t size) {
    OnlineSession& s = session();
    Packet& p = s.packet;
    // Anything that does not decode is passed over: it changes nothing.
    if (!decodePacket(data, size, p)) return;
    const OnlinePhase phase = s.status.phase;
    const bool inGame = phase == OnlinePhase::Playing || phase == OnlinePhase::Ending;
    switch (p.kind) {
    case PacketKind::Hello:
        if (phase == OnlinePhase::Greeting && !s.peerHello) takeHello(p.hello);
        break;
    case PacketKind::Start:
        if (phase == OnlinePhase::Greeting && s.peerHello && !hosting()) guestStarts(p.start);
        break;
    case PacketKind::Input:
        if (inGame) takeInput(p.input);
        break;
    case PacketKind::Bye:
        if (p.bye.reason == ByeReason::VersionMismatch && phase == OnlinePhase::Greeting)
            fail(OnlinePhase::Mismatch, std::string("version mismatch: this machine runs version ") +
                                            s.status.ourVersion + ", the other " +
                                            (s.peerHello ? s.status.peerVersion : "another"));
        else if (inGame) s.peerLeft = true;
        else if (phase == OnlinePhase::Greeting) fail(OnlinePhase::Lost, "connection lost");
        break;
    case PacketKind::Desync:
        if (inGame) desync(p.desync.frame, 0, false);
        break;
    }
}

// Takes what the link has; the first wait up to waitMs.
void pump(uint32_t waitMs) {
    OnlineSession& s = session();
    for (int i = 0; i < kEventsPerTurn && s.link && !failed(s.status.phase); ++i) {
        const plat::NetEvent e = plat::netService(s.link, i == 0 ? waitMs : 0);
        const OnlinePhase phase = s.status.phase;
        switch (e.kind) {
        case plat::NetEventKind::None: return;
        case plat::NetEventKind::Connected:
            if (phase == OnlinePhase::Waiting || phase == OnlinePhase::Connecting) {
                s.lastHeardMs = now();
                setPhase(OnlinePhase::Greeting);
                sendHello();
            }
            break;
        case plat::NetEventKind::Received:
            s.lastHeardMs = now();
            takePacket(e.data, e.size);
            break;
        case plat::NetEventKind::Closed:
            if (phase == OnlinePhase::Playing || phase == OnlinePhase::Ending) s.peerLeft = true;
            else fail(OnlinePhase::Lost, "connection lost");
            return;
        case plat::NetEventKind::Lost: fail(OnlinePhase::Lost, "connection lost"); return;
        case plat::NetEventKind::Refused:
            fail(OnlinePhase::Refused, "the host already has its other player");
            return;
        case plat::NetEventKind::Unreachable:
            fail(OnlinePhase::Unreachable, "no answer from the host");
            return;
        }
    }
}

void confirmFrames();

void beginEnding(uint32_t endFrame, bool quits) {
    OnlineSession& s = session();
    s.endFrame = endFrame;
    s.endQuits = quits;
    s.endingSinceMs = now();
    setPhase(OnlinePhase::Ending);
    sendInput(true);
}

// The recorder of games sees each sure frame as the local loop shows it one:
// its messages taken, then the state the frame left.
void recordSureFrames(uint32_t from, uint32_t to) {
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

// Frames whose both inputs are held and that ran with them are sure: they
// go into the recordings, their hiscore file is written, their hash goes out,
// and an end they asked for begins.
void confirm() {
    OnlineSession& s = session();
    const uint32_t first = s.status.confirmed;
    confirmFrames();
    recordSureFrames(first, s.status.confirmed);
}

void confirmFrames() {
    OnlineSession& s = session();
    const uint32_t sure = std::min(s.status.frame, s.exchange.peerCount);
    while (s.status.confirmed < sure && s.status.phase == OnlinePhase::Playing) {
        const uint32_t f = s.status.confirmed;
        RunFrameRecord& r = frameRecord(f);
        if (f % kHashEvery == 0) {
            s.ours[s.oursNext++ % kHashesKept] = {f, fnvHash(r.snapshot.data(), r.snapshot.size())};
            s.hashSends = kHashSends;
            compareHashes(f);
            if (s.status.phase != OnlinePhase::Playing) return;
        }
        s.recording.frames.push_back(r.input);
        if (r.outputs.savesHiscores && s.options.writesHiscores) writeHiscoreBytes(r.outputs.hiscoreBytes);
        s.status.confirmed = f + 1;
        s.exchange.keepFrom = f + 1;
        if (r.outputs.quits) beginEnding(f + 1, true);
        else if (s.options.frameLimit && f + 1 == s.options.frameLimit) beginEnding(f + 1, false);
    }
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
        fail(OnlinePhase::Desync, "frame " + std::to_string(from) + " could not be run again");
        return;
    }
    OnlineStats& st = s.status.stats;
    ++st.rollbacks;
    st.framesReplayed += current - from;
    st.longestRollback = std::max(st.longestRollback, current - from);
}

// A frame run but not yet sure that asked for the program's end: no frame
// runs after it until it is sure, or a correction takes the end back.
bool endPending() {
    const OnlineSession& s = session();
    for (uint32_t f = s.status.confirmed; f < s.status.frame; ++f)
        if (frameRecord(f).outputs.quits) return true;
    return false;
}

uint32_t framePeriodMs() { return GameScreen == SCREEN_PLAY ? 16 : 31; }

// The machine that runs ahead waits an eighth of a frame more each frame
// until they agree.
uint32_t holdMs() {
    OnlineSession& s = session();
    if (s.lead16 < 16) return 0;
    const uint32_t hold = framePeriodMs() / 8;
    s.status.stats.holdMs += hold;
    return hold;
}

void runNewest() {
    OnlineSession& s = session();
    NetFrameInput own{};
    const size_t take = std::min<size_t>(s.pending.size(), kNetMaxFrameMessages);
    own.count = uint32_t(take);
    std::copy(s.pending.begin(), s.pending.begin() + long(take), own.messages);
    s.pending.erase(s.pending.begin(), s.pending.begin() + long(take));
    addOwnFrame(s.exchange, own);
    const uint32_t frame = s.status.frame;
    runNewestFrame(frame, frameMessages, holdMs());
    s.status.frame = frame + 1;
    if (s.options.shown && !quitting) s.options.shown(frame);
    // A packet every other frame; at once for a frame with messages, the
    // only ones a prediction can miss.
    if (s.status.frame % 2 == 0 || own.count > 0) sendInput(false);
}

void stall() {
    OnlineSession& s = session();
    if (!s.stalled) {
        s.stalled = true;
        s.stalledSinceMs = now();
        ++s.status.stats.stalls;
    }
    if (now() - s.lastSentMs >= 2 * framePeriodMs()) sendInput(false);
    pump(1);
}

void endStall() {
    OnlineSession& s = session();
    if (!s.stalled) return;
    s.stalled = false;
    s.status.stats.stalledMs += now() - s.stalledSinceMs;
}

bool mayRun() {
    const OnlineSession& s = session();
    return s.status.frame < s.exchange.peerCount + kPredictionWindow && ownRoom(s.exchange);
}

void finishEnding() {
    OnlineSession& s = session();
    if (!s.peerLeft) {
        sendInput(true);
        sendBye(ByeReason::Quit);
    }
    s.status.stats.playedMs = now() - s.startMs;
    closeLink();
    setPhase(OnlinePhase::Ended);
    if (s.endQuits) QuitProgram();
}

void endingTurn() {
    OnlineSession& s = session();
    if (s.peerLeft || s.exchange.peerHolds >= s.endFrame || now() - s.endingSinceMs >= kEndWaitMs) {
        finishEnding();
        return;
    }
    if (now() - s.lastSentMs >= 2 * framePeriodMs()) sendInput(false);
    pump(1);
}

void playingTurn() {
    OnlineSession& s = session();
    pump(0);
    if (s.status.phase != OnlinePhase::Playing && s.status.phase != OnlinePhase::Ending) return;
    noteTraffic();
    s.status.stats.playedMs = now() - s.startMs;
    if (now() - s.lastHeardMs >= kLostAfterMs) {
        fail(OnlinePhase::Lost, "connection lost");
        return;
    }
    correct();
    if (s.status.phase == OnlinePhase::Playing) confirm();
    if (s.status.phase == OnlinePhase::Ending) {
        endingTurn();
        return;
    }
    if (s.status.phase != OnlinePhase::Playing) return;
    // The other has gone: the frames its input is held for still run, up to
    // an end it was sure of; past them the game is lost.
    if (s.peerLeft && s.status.frame >= s.exchange.peerCount) {
        fail(OnlinePhase::Lost, "connection lost");
        return;
    }
    const bool limit = s.options.frameLimit && s.status.frame >= s.options.frameLimit;
    if (limit || endPending()) {
        pump(1);
        return;
    }
    if (!mayRun()) {
        stall();
        return;
    }
    endStall();
    runNewest();
    confirm();
}

void waitingTurn() {
    OnlineSession& s = session();
    pump(s.options.page ? 0 : kPageWaitMs);
    const OnlinePhase phase = s.status.phase;
    const uint32_t since = now() - s.phaseSinceMs;
    if (phase == OnlinePhase::Waiting && s.options.waitLimitMs && since >= s.options.waitLimitMs)
        fail(OnlinePhase::NoPeer, "nobody joined within " + std::to_string(s.options.waitLimitMs / 1000) + " s");
    else if (phase == OnlinePhase::Connecting && since >= kJoinLimitMs)
        fail(OnlinePhase::Unreachable, "no answer from the host within 10 s");
    else if (phase == OnlinePhase::Greeting && now() - s.lastHeardMs >= kJoinLimitMs)
        fail(OnlinePhase::Lost, "connection lost");
    if (s.options.page && s.status.phase != OnlinePhase::Playing) s.options.page(s.status);
}

bool begin(plat::NetLink* link, bool host, uint16_t port, const OnlineOptions& options) {
    if (!link) return false;
    resetOnlineState();
    OnlineSession& s = session();
    s.link = link;
    s.options = options;
    s.options.inputDelay = std::min<uint32_t>(options.inputDelay, kNetMaxInputDelay);
    s.status.hosting = host;
    s.status.port = host ? plat::netLocalPort(link) : port;
    std::snprintf(s.status.ourVersion, sizeof s.status.ourVersion, "%s", options.gameVersion);
    setPhase(host ? OnlinePhase::Waiting : OnlinePhase::Connecting);
    return true;
}

// The game goes on alone here: the host from the last frame both had, the
// guest from its own state of before the session; at a title, with no key
// of the other machine held.
void goLocal() {
    OnlineSession& s = session();
    const bool started = !s.recording.start.empty();
    if (started && hosting()) {
        RunFrameRecord& r = frameRecord(s.status.confirmed);
        if (s.status.confirmed < s.status.frame && r.frame == s.status.confirmed)
            restoreGameState(r.snapshot.data(), r.snapshot.size());
        if (GameScreen == SCREEN_GAME_OVER && gameOverStep >= 1 && gameOverStep <= 4) saveHiscores();
    } else if (started && !s.ownStart.empty()) {
        restoreGameState(s.ownStart.data(), s.ownStart.size());
    }
    if (started) {
        std::memset(ActionHeld, 0, sizeof ActionHeld);
        std::memset(FunctionKeyHeld, 0, sizeof FunctionKeyHeld);
        Paused = 0;
        GameScreen = SCREEN_RESET;
        WindowProc(plat::WM_CREATE, 0, 0);
    }
    closeLink();
    setPhase(OnlinePhase::Off);
}

}  // namespace

bool hostOnline(uint16_t port, const OnlineOptions& options) {
    return begin(plat::netHost(port), true, port, options);
}

bool joinOnline(const char* host, uint16_t port, const OnlineOptions& options) {
    return begin(plat::netJoin(host, port), false, port, options);
}

const OnlineStatus& onlineStatus() { return session().status; }

bool onlineActive() { return session().status.phase != OnlinePhase::Off; }

void onlineMessage(const plat::Message& m) {
    OnlineSession& s = session();
    if (m.message == plat::WM_DESTROY) {
        // Closing the window ends the program here; the other hears Bye.
        if (s.link && s.helloSent) sendBye(ByeReason::Quit);
        closeLink();
        setPhase(OnlinePhase::Off);
        QuitProgram();
        return;
    }
    if (s.status.phase != OnlinePhase::Playing) {
        if (s.options.pageMessage && s.status.phase != OnlinePhase::Ending) s.options.pageMessage(m);
        return;
    }
    if (m.message == plat::WM_CREATE) {
        s.pending.push_back({plat::WM_CREATE, plat::captureJoystick(0) ? 1u : 0u, 0});
        return;
    }
    if (isNetMessage(m)) s.pending.push_back(m);
}

void onlineTurn() {
    switch (session().status.phase) {
    case OnlinePhase::Off: return;
    case OnlinePhase::Waiting:
    case OnlinePhase::Connecting:
    case OnlinePhase::Greeting: waitingTurn(); return;
    case OnlinePhase::Playing:
    case OnlinePhase::Ending: playingTurn(); return;
    default:
        if (session().options.page) session().options.page(session().status);
        else plat::waitUntil(now(), kPageWaitMs);
        return;
    }
}

void leaveOnline() {
    OnlineSession& s = session();
    if (s.link && s.helloSent) sendBye(ByeReason::Quit);
    goLocal();
}

void endOnlineNotice() {
    if (failed(session().status.phase) || session().status.phase == OnlinePhase::Ended) goLocal();
}

const OnlineRecording& onlineRecording() { return session().recording; }

void resetOnlineState() {
    closeLink();
    onlineSession = OnlineSession{};
    resetRollbackFrames();
}

}  // namespace vx
