/*
 * Probes each candidate address from the ENet host's own socket and keeps the first one that
 * answers with the right token. A host is attached first, then startPunching resets the state and
 * sends the first round; punchingTurn has to be called repeatedly to resend and to time out.
 * Probes and answers come in through the intercept, so the host must also be serviced meanwhile.
 */
#include "platform/common/net_punch.h"

#include <arpa/inet.h>

#include <cstring>
#include <utility>
#include <vector>

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kMagic[4] = {'V', 'X', 'P', 'N'};
enum : uint8_t { kProbe = 1, kAnswer = 2 };
constexpr size_t kPunchBytes = 13;  // magic, kind, token
constexpr auto kProbeEvery = std::chrono::milliseconds(100);

// The intercept is given only the host, and this table leads it to the Punching. Both pointers are
// borrowed, so detach before either is freed.
std::vector<std::pair<ENetHost*, Punching*>> attached;

Punching* punchingOf(ENetHost* host) {
    for (auto& [h, p] : attached)
        if (h == host) return p;
    return nullptr;
}

void sendPunch(ENetHost* host, const ENetAddress& to, uint8_t kind, uint64_t token) {
    uint8_t bytes[kPunchBytes];
    std::memcpy(bytes, kMagic, sizeof kMagic);
    bytes[4] = kind;
    // Lowest byte first whatever the machine's byte order: token 0x0102 puts 02 in bytes[5] and 01
    // in bytes[6].
    for (int i = 0; i < 8; ++i) bytes[5 + i] = uint8_t(token >> (8 * i));
    ENetBuffer buffer{};
    buffer.data = bytes;
    buffer.dataLength = sizeof bytes;
    enet_socket_send(host->socket, &to, &buffer, 1);
}

// ENet keeps the host in network byte order but the port in the machine's, so only the host is
// swapped.
NetAddress fromEnet(const ENetAddress& a) { return {ntohl(a.host), a.port}; }

bool same(const NetAddress& a, const NetAddress& b) { return a.ip == b.ip && a.port == b.port; }

// A punch datagram is taken aside whatever it carries; everything else is ENet's.
int ENET_CALLBACK intercept(ENetHost* host, ENetEvent*) {
    // Returning 0 leaves the datagram to ENet, 1 consumes it. The exact length also keeps the
    // reads below, up to byte 12, inside the data.
    if (host->receivedDataLength != kPunchBytes || std::memcmp(host->receivedData, kMagic, sizeof kMagic) != 0)
        return 0;
    Punching* p = punchingOf(host);
    if (!p || !p->answering) return 1;
    uint64_t token = 0;
    for (int i = 0; i < 8; ++i) token |= uint64_t(host->receivedData[5 + i]) << (8 * i);
    if (token != p->token) return 1;
    const NetAddress from = fromEnet(host->receivedAddress);
    const uint8_t kind = host->receivedData[4];
    if (kind == kProbe) {
        // Answered where it came from: behind some routers that is the only
        // way back.
        sendPunch(host, host->receivedAddress, kAnswer, token);
        bool known = false;
        for (int i = 0; i < p->count; ++i) known = known || same(p->candidates[i], from);
        if (!known && p->count < kPunchCandidates) p->candidates[p->count++] = from;
    } else if (kind == kAnswer && p->trying && !p->found) {
        // The first answer wins and ends the probes; answering stays on, so the other side can
        // still get its own answer.
        p->found = true;
        p->foundAt = from;
        p->trying = false;
    }
    return 1;
}

}  // namespace

ENetAddress enetAddress(const NetAddress& address) {
    ENetAddress a{};
    a.host = htonl(address.ip);
    a.port = address.port;
    return a;
}

void attachPunching(ENetHost* host, Punching* punching) {
    // Keeps one entry per host, so attaching again replaces the old Punching.
    detachPunching(host);
    attached.emplace_back(host, punching);
    host->intercept = intercept;
}

void detachPunching(ENetHost* host) {
    for (size_t i = 0; i < attached.size(); ++i)
        if (attached[i].first == host) {
            attached.erase(attached.begin() + std::ptrdiff_t(i));
            return;
        }
}

void startPunching(ENetHost* host, Punching& p, const NetAddress* candidates, int count, uint64_t token) {
    p = Punching{};
    p.answering = p.trying = true;
    p.token = token;
    for (int i = 0; i < count && p.count < kPunchCandidates; ++i)
        if (candidates[i].ip && candidates[i].port) p.candidates[p.count++] = candidates[i];
    p.started = Clock::now();
    // Set back one interval, so the call below sends the first round at once.
    p.lastSent = p.started - kProbeEvery;
    punchingTurn(host, p);
}

void punchingTurn(ENetHost* host, Punching& p) {
    if (!p.trying) return;
    const Clock::time_point now = Clock::now();
    if (now - p.started >= std::chrono::milliseconds(kNetPunchMs)) {
        // An answer that comes after this no longer counts, though probes are still answered.
        p.trying = false;
        return;
    }
    if (now - p.lastSent < kProbeEvery) return;
    p.lastSent = now;
    for (int i = 0; i < p.count; ++i) sendPunch(host, enetAddress(p.candidates[i]), kProbe, p.token);
}

// The address is written only on Found, and the pointer may be null. A Punching that was never
// started reads as Failed.
NetPunchResult punchingResult(const Punching& p, NetAddress* found) {
    if (p.found) {
        if (found) *found = p.foundAt;
        return NetPunchResult::Found;
    }
    return p.trying ? NetPunchResult::Trying : NetPunchResult::Failed;
}

}  // namespace plat
