// The online session as the other machine sees it: one machine of this
// program, host or guest, on the headless backend's virtual network, and a
// raw link whose datagrams the input spells out. Byte 0: bit 0 the machine
// under test joins (else it hosts), bit 1 the input ends with the raw link
// closed (else gone quiet), bits 2-5 its input delay, bits 6-7 its frame
// limit. Byte 1: the line, bits 0-2 its delay, 3-5 its loss, 6-7 its copies.
// Then chunks, each  u8 tag | u8 wait | u16 length | that many bytes:
//   tag bits 2-7: turns of the machine under test first;
//   wait: then the clock moves wait * wait / 4 ms;
//   tag bits 0-1: then 0 the bytes go unreliable, 1 reliable, 2 the start of
//   a fresh program goes, the bytes its changes (u24 offset | u8 xor each),
//   3 the bytes are local messages or calls of the machine under test
//   (u8 what | u8 wParam | u32 lParam each; kLocalCodes says what).
// After the chunks the machine takes turns, 100 ms apart, until its session
// is over: a session whose other machine left or fell quiet must end. It
// keeps the replay of a desync and the host's hiscores where it runs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/random.h"
#include "display/display.h"
#include "frames/frame_loop.h"
#include "frames/game_state.h"
#include "frames/game_state_bounds.h"
#include "frames/window_proc.h"
#include "net/packets.h"
#include "online/online_session.h"
#include "online/rollback_frames.h"
#include "platform/headless.h"
#include "recordings/game_recorder.h"
#include "shell/reset.h"

namespace {

constexpr uint16_t kPort = 27183;
constexpr uint32_t kWaitLimitMs = 5000;
constexpr uint32_t kFrameLimits[4] = {0, 16, 64, 200};
constexpr uint32_t kLineDelayMs = 10;
constexpr uint32_t kLineLossBasisPoints = 500;
constexpr uint32_t kLineCopiesPercent[4] = {0, 10, 25, 50};
// Enough for a game to start and be played a while; more only slows the search.
constexpr uint32_t kMaxChunkTurns = 2048;
constexpr uint32_t kTailStepMs = 100;
// The longest limit a session keeps (10 s) at one turn a step, and more.
constexpr uint32_t kTailTurns = 400;
constexpr int kPeerEventsPerDrain = 256;

// A sprite sheet of one pixel: nothing here looks at the pictures, and
// stretching it onto the sheet is quick.
constexpr uint8_t kSheet[62] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 58, 0, 0, 0,
                                40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 4, 0, 0, 0,
                                0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                0x20, 0x40, 0x60, 0, 0, 0, 0, 0};

// The local messages an input may give, then two calls: leaveOnline, endOnlineNotice.
const uint32_t kLocalCodes[] = {plat::WM_KEYDOWN,   plat::WM_KEYUP,          plat::WM_CHAR,
                                plat::MM_JOY1MOVE,  plat::MM_JOY1BUTTONDOWN, plat::MM_JOY1BUTTONUP,
                                plat::WM_KILLFOCUS, plat::WM_CREATE,         plat::WM_DESTROY};
constexpr uint8_t kLocalCodeCount = sizeof kLocalCodes / sizeof kLocalCodes[0];

plat::NetLink* peer = nullptr;
std::vector<uint8_t> freshStart;
vx::Packet packet;
std::vector<uint8_t> bytes;

void check(bool holds) {
    if (!holds) std::abort();
}

bool sessionOver() {
    const vx::OnlinePhase p = vx::onlineStatus().phase;
    return p == vx::OnlinePhase::Off || p == vx::OnlinePhase::Ended || p >= vx::OnlinePhase::NoPeer;
}

// Takes what reaches the raw link, so that it answers and resends as a peer does.
void drainPeer() {
    for (int i = 0; peer && i < kPeerEventsPerDrain; ++i)
        if (plat::netService(peer, 0).kind == plat::NetEventKind::None) return;
}

void checkSession() {
    const vx::OnlineStatus& s = vx::onlineStatus();
    check(s.phase >= vx::OnlinePhase::Off && s.phase <= vx::OnlinePhase::Desync);
    check(s.confirmed <= s.frame);
    // Every frame not yet confirmed may have to run again from its slot.
    check(s.frame - s.confirmed <= vx::kRollbackSlots);
    // A program that quits has let its devices and map go: no frame runs again.
    if (!vx::programQuitting()) check(vx::gameStateOutOfBounds().empty());
}

void turn() {
    vx::onlineTurn();
    drainPeer();
    checkSession();
}

void sendStart(const uint8_t* changes, size_t size) {
    std::vector<uint8_t> start = freshStart;
    for (size_t i = 0; i + 4 <= size; i += 4) {
        const size_t at = size_t(changes[i] | changes[i + 1] << 8 | changes[i + 2] << 16) % start.size();
        start[at] ^= changes[i + 3];
    }
    packet.kind = vx::PacketKind::Start;
    packet.start = {start.data(), start.size()};
    check(vx::encodePacket(packet, bytes));
    plat::netSend(peer, bytes.data(), bytes.size(), true);
}

void localCalls(const uint8_t* data, size_t size) {
    for (size_t i = 0; i + 6 <= size; i += 6) {
        const uint8_t what = data[i] % (kLocalCodeCount + 2);
        if (what == kLocalCodeCount) {
            vx::leaveOnline();
        } else if (what == kLocalCodeCount + 1) {
            vx::endOnlineNotice();
        } else {
            const uint32_t lParam = uint32_t(data[i + 2] | data[i + 3] << 8 | data[i + 4] << 16) |
                                    uint32_t(data[i + 5]) << 24;
            vx::onlineMessage({kLocalCodes[what], data[i + 1], int64_t(int32_t(lParam))});
        }
        checkSession();
    }
}

bool begin(uint8_t how, uint8_t line) {
    plat::headless::reset();
    vx::resetAllState();
    plat::headless::overrideResource("SPRITES", "BITMAP", kSheet, sizeof kSheet);
    check(vx::InitDisplay(vx::WindowProc));
    vx::SelectDrawTarget(1);
    vx::ClearDrawTarget();
    // The display seeds the generator from the date; an input must replay.
    vx::seedRandom(1);
    // A file for each game played would only fill the scratch folder.
    vx::recordGames(false);
    vx::saveGameState(freshStart);

    plat::headless::VirtualLine virtualLine;
    for (plat::headless::VirtualWay* way : {&virtualLine.toHost, &virtualLine.toJoiner}) {
        way->delayMs = (line & 7) * kLineDelayMs;
        way->jitterMs = way->delayMs / 2;
        way->lossBasisPoints = (line >> 3 & 7) * kLineLossBasisPoints;
        way->duplicatePercent = kLineCopiesPercent[line >> 6];
    }
    plat::headless::setVirtualNetwork(virtualLine);

    vx::OnlineOptions options;
    options.inputDelay = how >> 2 & 15;
    options.gameVersion = vx::gameVersion();
    options.waitLimitMs = kWaitLimitMs;
    options.frameLimit = kFrameLimits[how >> 6];
    const bool joining = how & 1;
    options.writesHiscores = !joining;
    if (joining) {
        peer = plat::netHost(kPort);
        check(peer && vx::joinOnline("virtual", kPort, options));
    } else {
        check(vx::hostOnline(kPort, options));
        peer = plat::netJoin("virtual", kPort);
        check(peer);
    }
    return how & 2;
}

void finish() {
    if (peer) plat::netClose(peer);
    peer = nullptr;
    vx::resetAllState();
    plat::headless::reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const bool closesAtEnd = begin(data[0], data[1]);
    size_t at = 2;
    uint32_t turns = 0;
    while (at + 4 <= size && turns < kMaxChunkTurns) {
        const uint8_t tag = data[at], wait = data[at + 1];
        const size_t length = std::min<size_t>(size_t(data[at + 2] | data[at + 3] << 8), size - at - 4);
        const uint8_t* body = data + at + 4;
        at += 4 + length;
        for (uint32_t t = 0; t < uint32_t(tag >> 2) && turns < kMaxChunkTurns; ++t, ++turns) turn();
        plat::headless::advanceClock(uint32_t(wait) * wait / 4);
        drainPeer();
        switch (tag & 3) {
        case 0:
        case 1: plat::netSend(peer, body, length, tag & 1); break;
        case 2: sendStart(body, length); break;
        case 3: localCalls(body, length); break;
        }
    }

    if (closesAtEnd) {
        plat::netClose(peer);
        peer = nullptr;
    }
    for (uint32_t t = 0; t < kTailTurns && !sessionOver(); ++t) {
        plat::headless::advanceClock(kTailStepMs);
        turn();
    }
    check(sessionOver());
    // As the notice's page does once it is read; a program that quits reads none.
    if (!vx::programQuitting()) {
        vx::endOnlineNotice();
        checkSession();
    }
    finish();
    return 0;
}
