/*
 * Carries a session from an open link into play, driven by events: greetingTurn pumps the link,
 * pumpLink turns link events into phase changes, and takePacket hands a decoded packet to its
 * handler if the phase allows it. A connection brings the hellos, an accepted hello brings a clock
 * question, and the answer lets the host send its state, which the guest checks and restores.
 * Sending and receiving share the session's one packet and byte buffer, so a sender fills s.packet
 * and calls sendPacket at once. A failed phase stops the pump.
 */
#include "online/link_protocol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "frames/frame_loop.h"
#include "frames/game_state.h"
#include "online/desync_check.h"
#include "online/online_start.h"
#include "online/rollback_driver.h"
#include "online/session_record.h"

namespace vx {

namespace {

// A ceiling for one pump, so that a peer sending without pause cannot keep the turn from ending.
constexpr int kEventsPerTurn = 256;
// A closed link may hold its port while it says goodbye, up to a second.
constexpr uint32_t kRehostLimitMs = 2000;

OnlineSession& session() { return onlineSession; }

void sendHello() {
    OnlineSession& s = session();
    s.packet.kind = PacketKind::Hello;
    HelloPacket& h = s.packet.hello;
    h.protocol = kNetProtocolVersion;
    h.role = onlineHosting() ? NetRole::Host : NetRole::Guest;
    h.reserved = 0;
    std::snprintf(h.version, sizeof h.version, "%s", s.status.ourVersion);
    sendPacket(true);
    s.helloSent = true;
}

// The saved state is both the beginning of the recording and the start that is sent, so the guest
// and a replay set out from the same bytes. Play begins only if the packet went out.
void hostStarts() {
    OnlineSession& s = session();
    saveGameState(s.recording.start);
    s.packet.kind = PacketKind::Start;
    s.packet.start = {s.recording.start.data(), s.recording.start.size()};
    if (!sendPacket(true)) {
        failOnline(OnlinePhase::Lost, "connection lost");
        return;
    }
    beginPlaying();
}

void guestStarts(const StartPacket& start) {
    OnlineSession& s = session();
    // Checked before anything changes: a refused start leaves this machine's state as it was.
    const std::string problem = startStateProblem(start.data, start.size);
    if (!problem.empty()) {
        sendBye(ByeReason::Quit);
        failOnline(OnlinePhase::BadStart, "the host's start was refused: " + problem);
        return;
    }
    // Our own state is saved first, because the restore replaces it.
    saveGameState(s.ownStart);
    restoreGameState(start.data, start.size);
    s.recording.start.assign(start.data, start.data + start.size);
    beginPlaying();
}

// A clock that asks for an answer goes out without an echo; the answer
// echoes it, and the asker has the round trip.
void sendClock(bool answers) {
    OnlineSession& s = session();
    s.packet.kind = PacketKind::Clock;
    s.packet.clock = clockStampNow(s.echo, onlineNow(), answers);
    sendPacket(true);
}

// The host starts once it knows the round trip, the guest then chooses its
// delay when the start comes: each from its own measurement.
void takeClock(const ClockStamp& clock) {
    OnlineSession& s = session();
    // The stamp is taken before an answer is built, since sendClock makes the echo from s.echo.
    takeClockStamp(s.echo, clock, onlineNow());
    // One answer in a session: asking again and again buys nothing.
    if (!clock.hasEcho) {
        // The exchange lets the first question through and stops later ones. sendClock writes over
        // s.packet.clock, the very stamp this was called with, so nothing after it may read clock.
        if (!std::exchange(s.clockAnswered, true)) sendClock(true);
        return;
    }
    // During play a stamp only refreshes s.echo; the greeting's measurement stays as it was.
    if (s.status.phase != OnlinePhase::Greeting) return;
    s.greetingMeasured = echoRoundTrip(clock, onlineNow(), s.greetingRoundTripMs);
    // An answer that measures nothing is still an answer: the delay is then the default.
    if (s.peerHello && onlineHosting()) hostStarts();
}

void takeHello(const HelloPacket& hello) {
    OnlineSession& s = session();
    std::snprintf(s.status.peerVersion, sizeof s.status.peerVersion, "%s", hello.version);
    // Protocol number and version text must both match exactly. The goodbye goes out before
    // failOnline, so that the other can name the mismatch too.
    if (hello.protocol != kNetProtocolVersion || std::strcmp(hello.version, s.status.ourVersion) != 0) {
        sendBye(ByeReason::VersionMismatch);
        failOnline(OnlinePhase::Mismatch, std::string("version mismatch: this machine runs version ") +
                                              s.status.ourVersion + " (protocol " +
                                              std::to_string(kNetProtocolVersion) + "), the other " + hello.version +
                                              " (protocol " + std::to_string(hello.protocol) + ")");
        return;
    }
    // The other's role must differ from ours: two guests would both wait for a start, two hosts
    // would both send one.
    if (hello.role == (onlineHosting() ? NetRole::Host : NetRole::Guest)) {
        sendBye(ByeReason::Quit);
        failOnline(OnlinePhase::Lost, "connection lost: both machines claim the same part");
        return;
    }
    s.peerHello = true;
    // This is our question; its echo comes back to takeClock, where the host starts the game.
    sendClock(false);
}

// The link takes one peer: the host closes it on a joiner that did not greet
// in time, and from its next turn waits on the port again for the next.
void dropJoiner() {
    closeLink();
    OnlineSession& s = session();
    // Whatever the dropped joiner's greeting set is cleared. With peerHello left on, the next
    // joiner's hello would be ignored as a repeat, and with clockAnswered left on its clock
    // question would get no answer.
    s.helloSent = s.peerHello = s.greetingMeasured = s.clockAnswered = false;
    s.echo = {};
    setOnlinePhase(OnlinePhase::Waiting);
}

void takePacket(const uint8_t* data, size_t size) {
    OnlineSession& s = session();
    Packet& p = s.packet;
    // Anything that does not decode is passed over: it changes nothing.
    if (!decodePacket(data, size, p)) return;
    const OnlinePhase phase = s.status.phase;
    const bool inGame = onlineInGame(phase);
    switch (p.kind) {
    case PacketKind::Hello:
        if (phase == OnlinePhase::Greeting && !s.peerHello) takeHello(p.hello);
        break;
    case PacketKind::Start:
        // Without an accepted hello a start is ignored, so versions and roles agree before any
        // state is restored.
        if (phase == OnlinePhase::Greeting && s.peerHello && !onlineHosting()) guestStarts(p.start);
        break;
    case PacketKind::Input:
        if (inGame) takeInput(p.input);
        break;
    case PacketKind::Bye:
        // The other may refuse our hello before its own has arrived; its version is then unknown
        // and the text says "another". In a game a goodbye only marks peerLeft and leaves the
        // phase alone.
        if (p.bye.reason == ByeReason::VersionMismatch && phase == OnlinePhase::Greeting)
            failOnline(OnlinePhase::Mismatch, std::string("version mismatch: this machine runs version ") +
                                                  s.status.ourVersion + ", the other " +
                                                  (s.peerHello ? s.status.peerVersion : "another"));
        else if (inGame) s.peerLeft = true;
        else if (phase == OnlinePhase::Greeting) failOnline(OnlinePhase::Lost, "connection lost");
        break;
    case PacketKind::Desync:
        if (inGame) peerDesync(p.desync);
        break;
    case PacketKind::Clock:
        if (phase == OnlinePhase::Greeting || inGame) takeClock(p.clock);
        break;
    }
}

}  // namespace

// The time is noted even when netSend fails, so keepLinkAlive waits its full interval before
// trying again. A packet that does not encode leaves the time alone.
bool sendPacket(bool reliable) {
    OnlineSession& s = session();
    if (!encodePacket(s.packet, s.bytes)) return false;
    s.lastSentMs = onlineNow();
    return plat::netSend(s.link, s.bytes.data(), s.bytes.size(), reliable);
}

void sendBye(ByeReason reason) {
    session().packet.kind = PacketKind::Bye;
    session().packet.bye.reason = reason;
    sendPacket(true);
}

void sendInput(bool reliable) {
    OnlineSession& s = session();
    s.packet.kind = PacketKind::Input;
    StateHash hash{};
    const bool hasHash = hashToSend(hash);
    buildInputPacket(s.exchange, s.packet.input, hasHash, hash.frame, hash.hash);
    // The time since newestRanMs has one byte: 40 ms goes as 40 and 300 ms as 255, where a bare
    // cast would wrap to 44.
    s.packet.input.ranMs = uint8_t(std::min<uint32_t>(onlineNow() - s.newestRanMs, 0xFF));
    s.packet.input.clock = clockStampNow(s.echo, onlineNow(), true);
    sendPacket(reliable);
}

void pumpLink(uint32_t waitMs) {
    OnlineSession& s = session();
    // Link and phase are tested again before each event, since handling one can fail the session.
    // Only the first event is waited for; the rest are drained without waiting.
    for (int i = 0; i < kEventsPerTurn && s.link && !onlineFailed(s.status.phase); ++i) {
        const plat::NetEvent e = plat::netService(s.link, i == 0 ? waitMs : 0);
        const OnlinePhase phase = s.status.phase;
        switch (e.kind) {
        case plat::NetEventKind::None: return;
        case plat::NetEventKind::Connected:
            if (phase == OnlinePhase::Waiting || phase == OnlinePhase::Connecting) {
                setOnlinePhase(OnlinePhase::Greeting);
                sendHello();
            }
            break;
        case plat::NetEventKind::Received:
            takePacket(e.data, e.size);
            break;
        case plat::NetEventKind::Closed:
            // A close during play counts as the other leaving, not as a failure here; a lost link
            // fails the session in any phase.
            if (onlineInGame(phase)) s.peerLeft = true;
            else failOnline(OnlinePhase::Lost, "connection lost");
            return;
        case plat::NetEventKind::Lost: failOnline(OnlinePhase::Lost, "connection lost"); return;
        case plat::NetEventKind::Refused:
            failOnline(OnlinePhase::Refused, "the host already has its other player");
            return;
        case plat::NetEventKind::Unreachable:
            failOnline(OnlinePhase::Unreachable, "no answer from the host");
            return;
        }
    }
}

void keepLinkAlive() {
    // Any packet that encodes restarts the interval, because sendPacket notes the time. With a
    // frame period of 20 ms, input would go out after 40 ms of silence.
    if (onlineNow() - session().lastSentMs >= kKeepAliveFrames * framePeriodMs()) sendInput(false);
}

void greetingTurn() {
    OnlineSession& s = session();
    // Tried again on each waiting turn until the port is had, since a link just closed may still
    // hold it.
    if (s.status.phase == OnlinePhase::Waiting && !s.link) s.link = plat::netHost(s.status.port);
    if (s.link) pumpLink(s.options.page ? 0 : kPageWaitMs);
    else if (!s.options.page) plat::waitUntil(onlineNow(), kPageWaitMs);
    // Read after the pump, so the limits judge the phase its events led to. waitLimitMs counts
    // from beganMs, so a dropped joiner does not renew it, and 0 means no limit. A greeting that
    // runs out costs the host only that joiner, but ends the guest's session.
    const OnlinePhase phase = s.status.phase;
    const uint32_t now = onlineNow();
    const uint32_t since = now - s.phaseSinceMs;
    if (phase == OnlinePhase::Waiting && s.options.waitLimitMs && now - s.beganMs >= s.options.waitLimitMs)
        failOnline(OnlinePhase::NoPeer,
                   "nobody joined within " + std::to_string(s.options.waitLimitMs / 1000) + " s");
    else if (phase == OnlinePhase::Waiting && !s.link && since >= kRehostLimitMs)
        failOnline(OnlinePhase::NoPeer, "UDP port " + std::to_string(s.status.port) + " could not be had again");
    else if (phase == OnlinePhase::Connecting && now - s.beganMs >= kJoinLimitMs)
        failOnline(OnlinePhase::Unreachable, "no answer from the host within 10 s");
    else if (phase == OnlinePhase::Greeting && onlineHosting() && since >= kGreetingLimitMs)
        dropJoiner();
    else if (phase == OnlinePhase::Greeting && (since >= kGreetingLimitMs || now - s.beganMs >= kJoinLimitMs))
        failOnline(OnlinePhase::Unreachable, "no start from the host");
    // The phase is read anew because a limit above may just have changed it; the page sees a
    // failed session as well.
    if (s.options.page && s.status.phase != OnlinePhase::Playing) s.options.page(s.status);
}

void startCountingTraffic() {
    OnlineSession& s = session();
    const plat::NetStats n = plat::netStats(s.link);
    // The link's counters already hold the greeting's traffic, so their values here are the
    // baseline: 5000 bytes now and 12000 later are reported as 7000.
    s.sentAtStart = n.bytesSent;
    s.receivedAtStart = n.bytesReceived;
    s.trafficSinceMs = onlineNow();
    s.countingTraffic = true;
}

void noteLinkTraffic() {
    OnlineSession& s = session();
    if (!s.link || !s.countingTraffic) return;
    const plat::NetStats n = plat::netStats(s.link);
    s.status.stats.bytesSent = n.bytesSent - s.sentAtStart;
    s.status.stats.bytesReceived = n.bytesReceived - s.receivedAtStart;
    s.status.stats.trafficMs = onlineNow() - s.trafficSinceMs;
}

// The order matters: meetLeave still sends over the link, the counts are read from it next, and
// only then is it closed. The null pointer makes a second call do nothing.
void closeLink() {
    OnlineSession& s = session();
    if (!s.link) return;
    meetLeave();
    noteLinkTraffic();
    plat::netClose(s.link);
    s.link = nullptr;
}

}  // namespace vx
