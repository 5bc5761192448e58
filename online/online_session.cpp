// The session's face to the main loop: it starts hosting or joining, hands
// each turn to the phase's piece (the link protocol before play, the rollback
// driver in play), and gives the game back to the local loop at the end.
#include "online/online_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/input_tables.h"
#include "core/screen.h"
#include "core/game_status.h"
#include "frames/frame_loop.h"
#include "frames/game_state.h"
#include "frames/window_proc.h"
#include "online/link_protocol.h"
#include "online/rollback_driver.h"
#include "online/rollback_frames.h"
#include "online/session_record.h"

namespace vx {

namespace {


OnlineSession& session() { return onlineSession; }

// A null link returns before anything is reset, so a failed start leaves the present session's
// state as it was.
bool begin(plat::NetLink* link, bool host, uint16_t port, const OnlineOptions& options) {
    if (!link) return false;
    // Must come before the link is stored: it closes the link the session holds and replaces the
    // whole session, which would take the new link with it.
    resetOnlineState();
    OnlineSession& s = session();
    s.link = link;
    s.options = options;
    // A negative delay asks for one to be chosen: -1 sets choosesDelay and starts at
    // kDefaultInputDelay, 2 frames. A given delay is kept up to kNetMaxInputDelay, so 0 stays 0.
    s.choosesDelay = options.inputDelay < 0;
    s.options.inputDelay = s.choosesDelay ? int32_t(kDefaultInputDelay)
                                          : std::min<int32_t>(options.inputDelay, kNetMaxInputDelay);
    s.status.hosting = host;
    // A host may ask for port 0, any free one, so the port really bound is read back from the
    // link.
    s.status.port = host ? plat::netLocalPort(link) : port;
    s.status.inputDelay = uint32_t(s.options.inputDelay);
    std::snprintf(s.status.ourVersion, sizeof s.status.ourVersion, "%s", options.gameVersion);
    setOnlinePhase(host ? OnlinePhase::Waiting : OnlinePhase::Connecting);
    s.beganMs = s.phaseSinceMs;
    return true;
}

// The game goes on alone here: the host from the last frame both had, the
// guest from its own state of before the session; at a title, with no key
// of the other machine held.
void goLocal() {
    OnlineSession& s = session();
    // A recorded start tells that a game began. Without one, as when waiting is given up, only the
    // link and the phase are cleared.
    const bool started = !s.recording.start.empty();
    if (started && onlineHosting()) {
        keepConfirmedGame();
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
    setOnlinePhase(OnlinePhase::Off);
}

// The lines a player may show with F11, a few times a second while the game
// is played; none once it is not.
void showLinkLines() {
    OnlineSession& s = session();
    // Out of play the text is cleared once: linkTextSet then stays false and later turns leave it
    // alone. A false flag also lets the first call in play through without waiting for the
    // interval.
    if (!onlineInGame(s.status.phase)) {
        if (s.linkTextSet) plat::setLinkText("");
        s.linkTextSet = false;
        return;
    }
    if (s.linkTextSet && onlineNow() - s.linkTextMs < kLinkLinesEveryMs) return;
    plat::setLinkText(linkLines(s.status).c_str());
    s.linkTextSet = true;
    s.linkTextMs = onlineNow();
}

}  // namespace

bool hostOnline(uint16_t port, const OnlineOptions& options) {
    return begin(plat::netHost(port), true, port, options);
}

bool joinOnline(const char* host, uint16_t port, const OnlineOptions& options) {
    return begin(plat::netJoin(host, port), false, port, options);
}

bool hostOnlineMeeting(uint16_t port, const char* server, uint16_t serverPort, const OnlineOptions& options) {
    if (!begin(plat::netHostMeeting(port, server, serverPort, kMeetConnectData), true, port, options)) return false;
    // Follows begin, which resets the session. A host passes no code, as the server gives it one.
    beginMeeting(server, serverPort, nullptr);
    return true;
}

bool joinOnlineMeeting(const char* code, const char* server, uint16_t serverPort, const OnlineOptions& options) {
    // The code is checked first, so a malformed one returns false before any link is opened.
    if (!isMeetCode(code) ||
        !begin(plat::netJoinMeeting(server, serverPort, kMeetConnectData), false, serverPort, options))
        return false;
    beginMeeting(server, serverPort, code);
    return true;
}

const OnlineStatus& onlineStatus() { return session().status; }

// True in Ended and after a failure too, so the session keeps the loop's messages and turns until
// goLocal sets Off.
bool onlineActive() { return session().status.phase != OnlinePhase::Off; }

void onlineMessage(const plat::Message& m) {
    OnlineSession& s = session();
    if (m.message == plat::WM_DESTROY) {
        // Closing the window ends the program here; the other hears Bye.
        if (s.link && s.helloSent) sendBye(ByeReason::Quit);
        closeLink();
        setOnlinePhase(OnlinePhase::Off);
        QuitProgram();
        return;
    }
    // Outside play the page gets the message, except in Ending, where it is dropped.
    if (s.status.phase != OnlinePhase::Playing) {
        if (s.options.pageMessage && s.status.phase != OnlinePhase::Ending) s.options.pageMessage(m);
        return;
    }
    takeOwnMessage(m);
}

// meetTurn comes first and the phase is read after it, so a change it makes is acted on in the
// same turn.
void onlineTurn() {
    meetTurn();
    switch (session().status.phase) {
    case OnlinePhase::Off: return;
    case OnlinePhase::Waiting:
    case OnlinePhase::Connecting:
    case OnlinePhase::Greeting: greetingTurn(); break;
    case OnlinePhase::Playing:
    case OnlinePhase::Ending: playingTurn(); break;
    default:
        // Ended and the failures run no frame; without a page the turn waits, so the main loop
        // does not spin.
        if (session().options.page) session().options.page(session().status);
        else plat::waitUntil(onlineNow(), kPageWaitMs);
        break;
    }
    showLinkLines();
}

std::string linkLines(const OnlineStatus& status) {
    const OnlineStats& t = status.stats;
    const double seconds = t.playedMs / 1000.0;
    const double trafficSeconds = t.trafficMs / 1000.0;
    char text[360];
    const int path = std::snprintf(text, sizeof text, "%s", !status.met ? ""
                                                          : status.relayed ? "link relayed by the server\n"
                                                                           : "link direct\n");
    // Writes on from where the path line ended. Rates are per second: 3 rollbacks in 6000 ms show
    // as 0.5, and 90000 bytes in 30000 ms as 3.0 kB/s. A time of zero shows 0.0 instead of being
    // divided by.
    std::snprintf(text + path, sizeof text - size_t(path),
                  "round trip %u ms\ninput delay %u frames here, %u there\nrollbacks %.1f a second, longest %u "
                  "frames\nstalls %u, %u ms in all\nsent %.1f kB/s, received %.1f kB/s",
                  unsigned(t.roundTripMs), unsigned(status.inputDelay), unsigned(status.peerInputDelay),
                  seconds > 0 ? t.rollbacks / seconds : 0.0, unsigned(t.longestRollback), unsigned(t.stalls),
                  unsigned(t.stalledMs), trafficSeconds > 0 ? double(t.bytesSent) / 1000 / trafficSeconds : 0.0,
                  trafficSeconds > 0 ? double(t.bytesReceived) / 1000 / trafficSeconds : 0.0);
    return text;
}

void leaveOnline() {
    OnlineSession& s = session();
    if (s.link && s.helloSent) sendBye(ByeReason::Quit);
    goLocal();
}

// Does nothing while waiting, joining or playing, so a stray call cannot cut off a running
// session.
void endOnlineNotice() {
    if (onlineFailed(session().status.phase) || session().status.phase == OnlinePhase::Ended) goLocal();
}

const OnlineRecording& onlineRecording() { return session().recording; }

void resetOnlineState() {
    // Closes the old session's link while it is still known; the assignment below forgets it.
    closeLink();
    plat::setLinkText("");
    onlineSession = OnlineSession{};
    resetRollbackFrames();
}

}  // namespace vx
