/*
 * Puts an online session on the window: it starts hosting or joining, draws the pages shown while
 * no frame of the game runs, and tells the player of failures. startOnlineWindow resets the
 * window's state, hands the session its callbacks and starts it; from then on the session calls
 * onPage on its idle turns and onPageMessage for local messages. If a hash file was asked for,
 * pictureOfRerun and pictureShown note picture hashes, which are written once their frames are
 * confirmed. All of this shares onlineWindow, reached through side, so it serves one session at a
 * time.
 */
#include "online/online_window.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/screen.h"
#include "display/display.h"
#include "display/picture_hash.h"
#include "platform/platform.h"
#include "screens/online_pages.h"
#include "screens/title_page.h"
#include "frames/frame_loop.h"
#include "recordings/game_recorder.h"
#include "frames/game_state.h"
#include "online/online_session.h"
#include "view/starfield.h"

namespace vx {

namespace {

// A notice takes no key in its first half second: a key held or hammered in
// play when the connection went must not dismiss what the player has not read.
constexpr uint32_t kNoticeDeafMs = 500;
// Characters of the host's name that the title's line holds.
constexpr size_t kTitleHostRoom = 20;

OnlineWindow& side = onlineWindow;

// The log is a ring of kHashSlots. A frame run again lands in its own slot and overwrites the
// earlier hash; the frame number kept beside it tells whether a later frame has taken the slot.
void noteHash(uint32_t frame, uint64_t hash) {
    const uint32_t slot = frame % kHashSlots;
    side.hashLog.frames[slot] = frame;
    side.hashLog.hashes[slot] = hash;
    side.hashLog.screens[slot] = GameScreen;
}

// A confirmed frame never runs again: the hash of its last run is final.
void writeConfirmedHashes() {
    FrameHashLog& log = side.hashLog;
    for (; log.written < onlineStatus().confirmed; ++log.written) {
        const uint32_t slot = log.written % kHashSlots;
        // A slot with another frame's number holds no hash for this one, so the frame gets no
        // line, though written still moves past it. With written at 10 and confirmed at 12, frames
        // 10 and 11 are tried.
        if (log.frames[slot] != log.written) continue;
        std::fprintf(log.file, "%u %016llx %d\n", unsigned(log.written), (unsigned long long)log.hashes[slot],
                     int(log.screens[slot]));
    }
    std::fflush(log.file);
}

// Only notes the hash, as another rerun may still replace it; pictureShown does the writing.
void pictureOfRerun(uint32_t frame, plat::Surface* drawn) { noteHash(frame, surfaceHash(drawn)); }

// The flip has moved the newest frame's picture to the primary surface.
void pictureShown(uint32_t frame) {
    // Noted before writing: if this frame is already confirmed, the write passes it for good, and
    // its hash must be in the slot by then.
    noteHash(frame, surfaceHash(primarySurface));
    writeConfirmedHashes();
}

// Phases in which no game can begin, after which onPage shows a box and quits. Lost and Desync are
// left out because their notices lead back to the title.
bool endsProgram(OnlinePhase phase) {
    switch (phase) {
    case OnlinePhase::NoPeer:
    case OnlinePhase::Unreachable:
    case OnlinePhase::Refused:
    case OnlinePhase::Mismatch:
    case OnlinePhase::BadStart: return true;
    default: return false;
    }
}

std::string peerName() {
    // A filled meetServer tells that host holds a game's code rather than a machine's name.
    if (side.meetServer[0]) return "game " + std::string(side.host) + " at " + side.meetServer;
    return std::string(side.host) + ":" + std::to_string(onlineStatus().port);
}

// The box of a failure that ends the program, in words for the player.
std::string failureText(const OnlineStatus& status) {
    switch (status.phase) {
    case OnlinePhase::Unreachable:
        if (status.met) return "Cannot join " + peerName() + ": " + status.message + ".";
        return "Cannot join " + peerName() + ": " + status.message +
               ".\nIs the game hosted there (vrillox --host), and does UDP port " + std::to_string(status.port) +
               "\nreach that machine through its firewall and router?";
    case OnlinePhase::Refused: return "Cannot join " + peerName() + ": " + status.message + ".";
    case OnlinePhase::Mismatch:
        return std::string("Version mismatch: this machine runs Vrillox ") + status.ourVersion +
               ",\nthe other machine runs " + (status.peerVersion[0] ? status.peerVersion : "another version") +
               ". Both players need the same version.";
    default: return std::string("The online game cannot start: ") + status.message + ".";
    }
}

void drawFailure(const OnlineStatus& status) {
    OnlineNotice notice{};
    // The notice holds bare pointers into these strings, so they must live until onlineNoticePage
    // returns.
    std::string lines[4];
    switch (status.phase) {
    case OnlinePhase::Unreachable:
    case OnlinePhase::Refused:
        notice.heading = "Cannot join";
        lines[0] = peerName();
        lines[1] = status.message;
        break;
    case OnlinePhase::Mismatch:
        notice.heading = "Version mismatch";
        lines[0] = std::string("This machine runs Vrillox ") + status.ourVersion + ",";
        lines[1] = std::string("the other machine runs ") +
                   (status.peerVersion[0] ? status.peerVersion : "another version") + ".";
        lines[2] = "Both players need the same version.";
        break;
    case OnlinePhase::Lost:
        notice.heading = "Connection lost";
        lines[0] = "The other machine has gone quiet or has left.";
        lines[1] = status.hosting ? "Your hiscores are kept." : "Your own hiscores were not touched.";
        // Lost and Desync get this footer because a key dismisses their notices; the failures that
        // end the program have none.
        notice.footer = "Press a key to go back to the title...";
        break;
    case OnlinePhase::Desync: {
        notice.heading = "The two games went apart (desync)";
        lines[0] = "Both machines stopped at frame " + std::to_string(status.desyncFrame) + ".";
        const bool kept = status.keptReplay[0] != 0;
        lines[2] = kept ? "The session so far is kept in" : "The session could not be kept as a replay.";
        if (kept) lines[3] = status.keptReplay;
        notice.footer = "Press a key to go back to the title...";
        break;
    }
    default:
        notice.heading = "The online game cannot start";
        lines[0] = status.message;
        break;
    }
    for (int i = 0; i < 4; ++i)
        if (!lines[i].empty()) notice.lines[i] = lines[i].c_str();
    onlineNoticePage(notice);
}

void drawPage(const OnlineStatus& status) {
    switch (status.phase) {
    case OnlinePhase::Waiting:
        if (status.met) hostCodePage(status.code, side.meetServer, side.pageTicks);
        else hostWaitingPage(side.addresses, side.addressCount, status.port);
        break;
    case OnlinePhase::Connecting: joinConnectingPage(side.host, status.port, side.pageTicks); break;
    case OnlinePhase::Greeting: {
        OnlineNotice notice{"Connected", {"Starting the game..."}, nullptr};
        onlineNoticePage(notice);
        break;
    }
    default: drawFailure(status); break;
    }
}

// Draws over the pages' own stars and gives the game back every value the
// drawing touched: the host's start must be a program that has run no frame.
void showPage(const OnlineStatus& status) {
    // The whole state is saved first and restored before PresentFrame, so that what initStarfield
    // changes on the first page is undone as well.
    saveGameState(side.gameState);
    if (side.pageStarsSet) {
        std::memcpy(starfield, side.pageStars, sizeof starfield);
    } else {
        initStarfield();
        side.pageStarsSet = true;
    }
    drawPage(status);
    // Kept before the restore, which brings back the game's own stars; taken later, the pages'
    // stars would be lost.
    std::memcpy(side.pageStars, starfield, sizeof starfield);
    restoreGameState(side.gameState.data(), side.gameState.size());
    PresentFrame();
    plat::waitUntil(side.pageMark, kPageFramePeriodMs);
    // The new mark is the present time, not the old mark plus a period, so a slow page delays the
    // next ones instead of making them hurry to catch up.
    side.pageMark = plat::timeMs();
    ClearDrawTarget();
    ++side.pageTicks;
}

void onPage(const OnlineStatus& status) {
    if (status.code[0] && status.hosting && !side.codeShown) {
        side.codeShown = true;
        std::printf("vrillox: code %s at %s\n", status.code, side.meetServer);
        std::fflush(stdout);
    }
    // phaseShownMs is stamped only when the phase changes; onPageMessage measures a notice's first
    // half second from it.
    if (status.phase != side.shownPhase) {
        side.shownPhase = status.phase;
        side.phaseShownMs = plat::timeMs();
    }
    showPage(status);
    if (endsProgram(status.phase)) {
        plat::messageBox(failureText(status).c_str(), kOnlineCaption);
        QuitProgram(1);
    }
}

bool freshPress(const plat::Message& m) {
    // Bit 30 of a WM_KEYDOWN's lParam is set when the key was already down, which marks a repeat.
    if (m.message == plat::WM_KEYDOWN) return !(m.lParam & (int64_t(1) << 30));
    return m.message == plat::MM_JOY1BUTTONDOWN || m.message == plat::MM_JOY2BUTTONDOWN;
}

void onPageMessage(const plat::Message& m) {
    const OnlineStatus& status = onlineStatus();
    if (!freshPress(m)) return;
    switch (status.phase) {
    case OnlinePhase::Waiting:
    case OnlinePhase::Connecting:
    case OnlinePhase::Greeting:
        // Before play only Escape counts, not a pad's button. leaveOnline goes first, so that Bye
        // can still be sent before the program quits.
        if (m.message == plat::WM_KEYDOWN && m.wParam == plat::VK_ESCAPE) {
            leaveOnline();
            QuitProgram(0);
        }
        break;
    case OnlinePhase::Lost:
    case OnlinePhase::Desync:
        // A press 499 ms after the notice appeared is ignored, one at 500 ms is taken. The title's
        // online line is emptied because the game is local again.
        if (plat::timeMs() - side.phaseShownMs >= kNoticeDeafMs) {
            endOnlineNotice();
            titleOnlineLine[0] = 0;
        }
        break;
    default: break;
    }
}

}  // namespace

OnlineWindow onlineWindow;

bool startOnlineWindow(const OnlineStart& start, std::string& failure) {
    resetOnlineWindowState();
    side.pageMark = plat::timeMs();
    std::snprintf(side.host, sizeof side.host, "%s", start.host ? start.host : "");
    OnlineOptions options;
    options.inputDelay = start.inputDelay;
    options.gameVersion = gameVersion();
    options.writesHiscores = start.hosting;
    options.page = onPage;
    options.relayOnly = start.relayOnly;
    options.pageMessage = onPageMessage;
    if (start.frameHashes) {
        // Opened before any link, so an unwritable file fails without taking a port.
        side.hashLog.file = std::fopen(start.frameHashes, "w");
        if (!side.hashLog.file) {
            failure = std::string("Cannot write ") + start.frameHashes + ".";
            return false;
        }
        options.picture = pictureOfRerun;
        options.shown = pictureShown;
    }
    if (start.meetServer) {
        std::snprintf(side.meetServer, sizeof side.meetServer, "%s:%u", start.meetServer, unsigned(start.meetPort));
        const bool begun = start.hosting ? hostOnlineMeeting(start.port, start.meetServer, start.meetPort, options)
                                         : joinOnlineMeeting(start.host, start.meetServer, start.meetPort, options);
        if (!begun) {
            // With a port given, either the port or the server's name may be the cause, so both
            // are named; a guest, or a host on port 0, hears only of the name.
            failure = start.hosting && start.port
                          ? "Cannot host on UDP port " + std::to_string(start.port) +
                                ", or no meeting server is known as " + start.meetServer + "."
                          : "Cannot meet through " + std::string(start.meetServer) + ": no machine of that name is known.";
            return false;
        }
        // Written ahead of any join; until play starts, the waiting pages are on screen instead of
        // the title.
        if (start.hosting) std::snprintf(titleOnlineLine, sizeof titleOnlineLine, "Online: host, the guest has joined");
        else std::snprintf(titleOnlineLine, sizeof titleOnlineLine, "Online: guest of game %s", start.host);
        return true;
    }
    if (start.hosting) {
        if (!hostOnline(start.port, options)) {
            failure = "Cannot host on UDP port " + std::to_string(start.port) +
                      ": it is in use by another program or not allowed here.";
            return false;
        }
        side.addressCount = plat::netLocalAddresses(side.addresses, kAddressesShown);
        std::snprintf(titleOnlineLine, sizeof titleOnlineLine, "Online: host, the guest has joined");
        // The port comes from the status, since start.port may be 0 for any free one.
        std::printf("vrillox: waiting for the other player on UDP port %u\n", unsigned(onlineStatus().port));
        std::fflush(stdout);
        return true;
    }
    if (!joinOnline(start.host, start.port, options)) {
        failure = std::string("Cannot join ") + side.host + ": no machine of that name is known.";
        return false;
    }
    std::snprintf(titleOnlineLine, sizeof titleOnlineLine, "Online: guest of %s",
                  fittedLine(joinTarget(side.host, start.port).c_str(), kTitleHostRoom).c_str());
    return true;
}

// Closes the file before the assignment forgets its handle. The slots get UINT32_MAX because a 0
// would pass for frame 0, and writeConfirmedHashes could write a hash that was never noted.
void resetOnlineWindowState() {
    if (side.hashLog.file) std::fclose(side.hashLog.file);
    side = OnlineWindow{};
    // No frame has a slot yet.
    for (uint32_t& frame : side.hashLog.frames) frame = UINT32_MAX;
}

}  // namespace vx
