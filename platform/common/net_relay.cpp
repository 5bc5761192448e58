// A link to the peer through the meeting server, for when no direct path
// forms: each packet rides in the server's relay message, which the game's
// codec wraps, behind a byte of this link's own that tells the opening, a
// packet and the goodbye apart. The session on top cannot tell it from the
// direct link: reliable packets stay reliable through the server's own links.
#include <chrono>
#include <deque>
#include <new>
#include <vector>

#include "platform/common/net_link.h"

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

// An open end answers each opening it hears, so that one lost in the server
// costs only the next try.
enum : uint8_t { kOpening = 'O', kOpened = 'A', kPacket = 'P', kBye = 'B' };
// Until the peer's end is open, the opening is said again this often: the
// server forwards nothing to a peer that has not opened its end yet.
constexpr auto kOpeningEvery = std::chrono::milliseconds(200);

enum class State { Opening, Open, Ended };

struct Ready {
    NetEventKind kind;
    bool reliable;
    std::vector<uint8_t> data;
};

struct RelayLink : NetLink {
    NetLink* meeting = nullptr;
    NetRelayCodec codec{};
    State state = State::Opening;
    bool peerOpened = false;
    Clock::time_point started = Clock::now(), openingSent{}, lastReceived = started;
    std::deque<Ready> peerReady, serverReady;
    std::vector<uint8_t> delivered, serverDelivered, message, payload;
};

uint32_t elapsedMs(Clock::time_point since) {
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

bool sendWrapped(RelayLink* link, uint8_t kind, const uint8_t* data, size_t size, bool reliable) {
    link->payload.assign(1, kind);
    link->payload.insert(link->payload.end(), data, data + size);
    return link->codec.wrap(link->payload.data(), link->payload.size(), link->message) &&
           netServerSend(link->meeting, link->message.data(), link->message.size(), reliable);
}

void ready(std::deque<Ready>& queue, NetEventKind kind, bool reliable, const uint8_t* data, size_t size) {
    if (queue.size() >= kNetMaxEventsHeld) return;
    queue.push_back({kind, reliable, std::vector<uint8_t>(data, data + size)});
}

void open(RelayLink* link) {
    link->state = State::Open;
    // The peer may still be opening: it hears ours once more.
    sendWrapped(link, kOpening, nullptr, 0, true);
    link->lastReceived = Clock::now();
    ready(link->peerReady, NetEventKind::Connected, false, nullptr, 0);
}

// One of the server's events, sorted to the peer's side or the server's.
void take(RelayLink* link, const NetEvent& e) {
    const uint8_t* inner = nullptr;
    size_t size = 0;
    if (e.kind == NetEventKind::Received && link->codec.unwrap(e.data, e.size, &inner, &size)) {
        if (size == 0 || link->state == State::Ended) return;
        const bool opening = inner[0] == kOpening || inner[0] == kOpened;
        if (opening && link->state == State::Opening) open(link);
        else if (inner[0] == kOpening && link->state == State::Open) sendWrapped(link, kOpened, nullptr, 0, false);
        else if (inner[0] == kPacket && link->state == State::Open) {
            link->lastReceived = Clock::now();
            ready(link->peerReady, NetEventKind::Received, e.reliable, inner + 1, size - 1);
        } else if (inner[0] == kBye && link->state == State::Open) {
            link->state = State::Ended;
            ready(link->peerReady, NetEventKind::Closed, false, nullptr, 0);
        }
        return;
    }
    const bool peerGone = e.kind == NetEventKind::Received && link->codec.ended(e.data, e.size);
    if (peerGone && link->state != State::Ended) {
        ready(link->peerReady, link->state == State::Open ? NetEventKind::Closed : NetEventKind::Unreachable, false,
              nullptr, 0);
        link->state = State::Ended;
        return;
    }
    ready(link->serverReady, e.kind, e.reliable, e.data, e.size);
    const bool serverGone =
        e.kind == NetEventKind::Lost || e.kind == NetEventKind::Closed || e.kind == NetEventKind::Unreachable;
    if (serverGone && link->state != State::Ended) {
        ready(link->peerReady, link->state == State::Open ? NetEventKind::Lost : NetEventKind::Unreachable, false,
              nullptr, 0);
        link->state = State::Ended;
    }
}

// Reads the server until the side asked for has something, or the time is up.
void pump(RelayLink* link, uint32_t timeoutMs, const std::deque<Ready>& wanted) {
    const Clock::time_point start = Clock::now();
    for (int turn = 0; turn < kNetMaxEventsPerService && wanted.empty(); ++turn) {
        if (link->state == State::Opening && link->peerOpened) {
            open(link);
            break;
        }
        if (link->state == State::Opening && Clock::now() - link->openingSent >= kOpeningEvery) {
            link->openingSent = Clock::now();
            sendWrapped(link, kOpening, nullptr, 0, false);
        }
        const uint32_t spent = elapsedMs(start);
        uint32_t wait = spent < timeoutMs ? timeoutMs - spent : 0;
        if (link->state == State::Opening && wait > 50) wait = 50;
        const NetEvent e = netServerService(link->meeting, wait);
        if (e.kind == NetEventKind::None) {
            if (elapsedMs(start) >= timeoutMs) break;
            continue;
        }
        take(link, e);
    }
    if (link->state == State::Opening && elapsedMs(link->started) >= kNetConnectTimeoutMs) {
        link->state = State::Ended;
        ready(link->peerReady, NetEventKind::Unreachable, false, nullptr, 0);
    }
}

NetEvent pop(std::deque<Ready>& queue, std::vector<uint8_t>& delivered) {
    NetEvent out;
    if (queue.empty()) return out;
    delivered.swap(queue.front().data);
    out.kind = queue.front().kind;
    out.reliable = queue.front().reliable;
    out.data = delivered.data();
    out.size = delivered.size();
    queue.pop_front();
    return out;
}

NetEvent relayService(NetLink* base, uint32_t timeoutMs) {
    auto* link = static_cast<RelayLink*>(base);
    link->delivered.clear();
    if (link->peerReady.empty()) pump(link, timeoutMs, link->peerReady);
    return pop(link->peerReady, link->delivered);
}

NetEvent relayServerService(NetLink* base, uint32_t timeoutMs) {
    auto* link = static_cast<RelayLink*>(base);
    link->serverDelivered.clear();
    if (link->serverReady.empty()) pump(link, timeoutMs, link->serverReady);
    return pop(link->serverReady, link->serverDelivered);
}

bool relaySend(NetLink* base, const uint8_t* data, size_t size, bool reliable) {
    auto* link = static_cast<RelayLink*>(base);
    return link->state == State::Open && size < kNetMaxPacketSize && sendWrapped(link, kPacket, data, size, reliable);
}

bool relayServerSend(NetLink* base, const uint8_t* data, size_t size, bool reliable) {
    return netServerSend(static_cast<RelayLink*>(base)->meeting, data, size, reliable);
}

NetStats relayStats(NetLink* base) {
    auto* link = static_cast<RelayLink*>(base);
    NetStats stats = netStats(link->meeting);
    stats.msSinceReceived = elapsedMs(link->lastReceived);
    return stats;
}

uint16_t relayLocalPort(const NetLink* base) { return netLocalPort(static_cast<const RelayLink*>(base)->meeting); }

void relayClose(NetLink* base) {
    auto* link = static_cast<RelayLink*>(base);
    if (link->state == State::Open) sendWrapped(link, kBye, nullptr, 0, true);
    netClose(link->meeting);
    delete link;
}

constexpr NetLinkKind kRelayKind = {relayService, relaySend,          relayStats,     relayLocalPort,
                                    relayClose,   relayServerService, relayServerSend};

}  // namespace

NetLink* netRelay(NetLink* meeting, const NetRelayCodec& codec, bool peerOpened) {
    if (!meeting || !codec.wrap || !codec.unwrap || !codec.ended) return nullptr;
    auto* link = new (std::nothrow) RelayLink;
    if (!link) return nullptr;
    link->kind = &kRelayKind;
    link->meeting = meeting;
    link->codec = codec;
    link->peerOpened = peerOpened;
    link->openingSent = link->started - kOpeningEvery;
    return link;
}

bool netRelayOpening(const NetRelayCodec& codec, const uint8_t* message, size_t size) {
    const uint8_t* inner = nullptr;
    size_t innerSize = 0;
    return codec.unwrap && codec.unwrap(message, size, &inner, &innerSize) && innerSize >= 1 && inner[0] == kOpening;
}

}  // namespace plat
