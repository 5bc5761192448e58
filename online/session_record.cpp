/*
 * Holds the session record the online code shares and moves it between phases, stamping when each
 * one began.
 */
#include "online/session_record.h"

#include <cstdio>

#include "online/link_protocol.h"
#include "online/rollback_driver.h"

namespace vx {

OnlineSession onlineSession;

uint32_t onlineNow() { return plat::timeMs(); }
bool onlineHosting() { return onlineSession.status.hosting; }
// Rests on the enum's order: NoPeer and every phase declared after it count as failures.
bool onlineFailed(OnlinePhase phase) { return phase >= OnlinePhase::NoPeer; }
bool onlineInGame(OnlinePhase phase) { return phase == OnlinePhase::Playing || phase == OnlinePhase::Ending; }

void setOnlinePhase(OnlinePhase phase) {
    onlineSession.status.phase = phase;
    onlineSession.phaseSinceMs = onlineNow();
}

void failOnline(OnlinePhase phase, const std::string& message) {
    OnlineSession& s = onlineSession;
    if (s.startMs) s.status.stats.playedMs = onlineNow() - s.startMs;
    noteLinkTraffic();
    std::snprintf(s.status.message, sizeof s.status.message, "%s", message.c_str());
    // Must run before the phase is set below, because it tests the phase the failure interrupted.
    if (s.status.hosting && onlineInGame(s.status.phase)) keepConfirmedGame();
    setOnlinePhase(phase);
}

}  // namespace vx
