// The headless backend's links: the real ones, or virtual ones while a test
// has the virtual network on. A virtual link keeps the real one's promises on
// a line that loses, copies and reorders, as ENet keeps them: every reliable
// item is answered and sent again, its timeout doubled each time, until the
// answer comes. The first reliable item of a joiner asks in, that of a host
// welcomes it, and the last one of either says goodbye, so that all three
// keep their places in order.
//
// A peer is given up by the rule the real link is configured with: when the
// link has waited for an answer 3 s while hearing nothing, or 10 s in any
// case. The wait counts from the last answer, or from the sending of the
// oldest item still unanswered if that came later; ENet counts from the last
// resend of one item, which on a line losing half of everything ends a link
// that is answered all the time, once one item's doubled timeouts pass 3 s.
#include <algorithm>
#include <deque>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "platform/common/net_enet.h"
#include "platform/headless.h"

namespace plat {

namespace {

using Bytes = std::vector<uint8_t>;

// ENet's figures, so that a virtual link is as quick and as patient as a real one.
constexpr uint32_t kFirstRoundTripMs = 500;  // the guess before anything was measured
constexpr uint32_t kPingIntervalMs = 500;    // a quiet peer is asked after this long
constexpr uint64_t kHeaderBytes = 12;       // what a datagram carries besides the packet
constexpr uint32_t kFirstFreePort = 49152;  // where port 0 starts looking

enum class Item : uint8_t { Connect, Welcome, Data, Ping, Bye };  // what a reliable datagram carries
// Refuse turns a joiner away; Reset is a joiner's goodbye before it was welcomed.
enum class Kind : uint8_t { Reliable, Unreliable, Ack, Refuse, Reset };
enum Way : uint8_t { kToHost, kToJoiner };

struct Datagram {
    uint32_t dueMs = 0;
    uint64_t order = 0;  // of those due at once, the first sent comes first
    uint16_t from = 0, to = 0;
    Way way = kToHost;
    Kind kind = Kind::Reliable;
    Item item = Item::Data;
    uint32_t sequence = 0;
    uint32_t sentMs = 0;  // Reliable: when this copy left; Ack: that time, given back
    Bytes payload;
};

struct Unanswered {
    uint32_t sequence;
    Item item;
    Bytes payload;
    uint32_t firstSentMs, sentMs;
    uint32_t timeoutMs;
};

struct Ready {
    NetEventKind kind;
    bool reliable;
    Bytes data;
};

enum class State { Waiting, Connecting, Welcomed, Closing, Ended };

struct VirtualLink : NetLink {
    uint16_t port = 0;
    uint16_t peerPort = 0;  // the host joined, or the joiner taken; 0: none
    bool hosting = false;
    bool attached = true;  // false once the network it was on has ended
    State state = State::Waiting;
    uint32_t itemsSent = 0;
    std::deque<Unanswered> unanswered;
    uint32_t itemsReleased = 0;  // of the peer's, handed on in order
    std::map<uint32_t, std::pair<Item, Bytes>> early;  // come before one still missing
    uint32_t unreliableSent = 0, unreliableTaken = 0;
    std::deque<Ready> ready;
    Bytes delivered;  // what the last event pointed to
    uint32_t roundTripMs = kFirstRoundTripMs, roundTripVarianceMs = 0;
    uint32_t timeoutMs = kNetConnectTimeoutMs, timeoutMostMs = kNetConnectTimeoutMs;
    // heard: anything from the peer; answered: the last acknowledgement;
    // received: the last packet handed over, for the stats.
    uint32_t startedMs = 0, heardMs = 0, answeredMs = 0, receivedMs = 0, closingSinceMs = 0;
    uint64_t bytesSent = 0, bytesReceived = 0, packetsSent = 0, packetsReceived = 0;
};

struct VirtualNetwork {
    bool on = false;
    headless::VirtualLine line;
    uint64_t draws[2] = {};
    uint64_t datagramsSent = 0;
    std::vector<VirtualLink*> links;  // all that hold a port; the closing ones belong to the network
    std::vector<Datagram> onTheWay;
};
VirtualNetwork network;

uint64_t splitmix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

const headless::VirtualWay& lineWay(Way way) { return way == kToHost ? network.line.toHost : network.line.toJoiner; }

uint32_t lagMs(const headless::VirtualWay& way, uint64_t draw) {
    auto ms = int64_t(way.delayMs);
    if (way.jitterMs) ms += int64_t(draw % (2 * uint64_t(way.jitterMs) + 1)) - int64_t(way.jitterMs);
    return uint32_t(std::max<int64_t>(ms, 0));
}

bool earlier(uint32_t a, uint32_t b) { return int32_t(a - b) < 0; }

VirtualLink* holder(uint16_t port) {
    for (VirtualLink* link : network.links)
        if (link->port == port) return link;
    return nullptr;
}

// A joiner never takes the port it joins, though nobody may hold it yet.
uint16_t freePort(uint16_t besides) {
    for (uint32_t port = kFirstFreePort; port <= 0xFFFF; ++port)
        if (port != besides && !holder(uint16_t(port))) return uint16_t(port);
    return 0;
}

Datagram datagram(const VirtualLink& link, Kind kind, uint16_t to) {
    Datagram d;
    d.from = link.port;
    d.to = to;
    d.way = link.hosting ? kToJoiner : kToHost;
    d.kind = kind;
    return d;
}

void transmit(VirtualLink& link, Datagram d) {
    ++link.packetsSent;
    link.bytesSent += kHeaderBytes + d.payload.size();
    uint64_t& draws = network.draws[d.way];
    const uint64_t lost = splitmix64(draws), lag = splitmix64(draws);
    const uint64_t copied = splitmix64(draws), copyLag = splitmix64(draws);
    const headless::VirtualWay& way = lineWay(d.way);
    if (way.cut || lost % 10000 < way.lossBasisPoints) return;
    const uint32_t now = timeMs();
    d.dueMs = now + lagMs(way, lag);
    d.order = network.datagramsSent++;
    if (copied % 100 < way.duplicatePercent) {
        Datagram copy = d;
        copy.dueMs = now + lagMs(way, copyLag);
        copy.order = network.datagramsSent++;
        network.onTheWay.push_back(std::move(copy));
    }
    network.onTheWay.push_back(std::move(d));
}

void sendAgain(VirtualLink& link, Unanswered& u) {
    u.sentMs = timeMs();
    Datagram d = datagram(link, Kind::Reliable, link.peerPort);
    d.item = u.item;
    d.sequence = u.sequence;
    d.sentMs = u.sentMs;
    d.payload = u.payload;
    transmit(link, std::move(d));
}

void sendItem(VirtualLink& link, Item item, Bytes payload) {
    const uint32_t timeoutMs = link.roundTripMs + 4 * link.roundTripVarianceMs;
    link.unanswered.push_back({++link.itemsSent, item, std::move(payload), timeMs(), 0, timeoutMs});
    sendAgain(link, link.unanswered.back());
}

// ENet's running means: an eighth of the way to each sample, the variation a
// quarter of its distance, in whole milliseconds.
void measureRoundTrip(VirtualLink& link, uint32_t sampleMs) {
    link.roundTripVarianceMs -= link.roundTripVarianceMs / 4;
    if (sampleMs >= link.roundTripMs) {
        link.roundTripMs += (sampleMs - link.roundTripMs) / 8;
        link.roundTripVarianceMs += (sampleMs - link.roundTripMs) / 4;
    } else {
        link.roundTripMs -= (link.roundTripMs - sampleMs) / 8;
        link.roundTripVarianceMs += (link.roundTripMs - sampleMs) / 4;
    }
}

void welcome(VirtualLink& link) {
    link.state = State::Welcomed;
    link.timeoutMs = kNetPeerTimeoutMs;
    link.timeoutMostMs = kNetPeerTimeoutMostMs;
    link.ready.push_back({NetEventKind::Connected, false, {}});
}

// None: a closing link that is done.
void end(VirtualLink& link, NetEventKind kind) {
    link.state = State::Ended;
    link.unanswered.clear();
    link.early.clear();
    if (kind != NetEventKind::None) link.ready.push_back({kind, false, {}});
}

void release(VirtualLink& link) {
    for (auto next = link.early.find(link.itemsReleased + 1); next != link.early.end();
         next = link.early.find(link.itemsReleased + 1)) {
        auto [item, payload] = std::move(next->second);
        link.early.erase(next);
        ++link.itemsReleased;
        if (item == Item::Welcome && link.state == State::Connecting) welcome(link);
        if (item == Item::Data && link.state == State::Welcomed)
            link.ready.push_back({NetEventKind::Received, true, std::move(payload)});
        if (item == Item::Bye && link.state == State::Welcomed) return end(link, NetEventKind::Closed);
    }
}

void answered(VirtualLink& link, const Datagram& d) {
    const uint32_t now = timeMs();
    link.answeredMs = now;
    measureRoundTrip(link, now - d.sentMs);
    std::erase_if(link.unanswered, [&](const Unanswered& u) { return u.sequence == d.sequence; });
    if (link.state == State::Closing && link.unanswered.empty()) end(link, NetEventKind::None);
}

void take(VirtualLink& link, Datagram& d) {
    ++link.packetsReceived;
    link.bytesReceived += kHeaderBytes + d.payload.size();
    if (link.state == State::Ended) return;
    if (!link.peerPort || d.from != link.peerPort) {
        // A stranger: a host answers its asking in, nothing else of it counts.
        if (!link.hosting || d.kind != Kind::Reliable || d.item != Item::Connect) return;
        if (link.state != State::Waiting) return transmit(link, datagram(link, Kind::Refuse, d.from));
        link.peerPort = d.from;
        welcome(link);
        sendItem(link, Item::Welcome, {});
    }
    link.heardMs = timeMs();
    switch (d.kind) {
    case Kind::Reliable: {
        Datagram ack = datagram(link, Kind::Ack, link.peerPort);
        ack.sequence = d.sequence;
        ack.sentMs = d.sentMs;
        transmit(link, std::move(ack));
        const bool fresh = d.sequence > link.itemsReleased &&
                           link.early.emplace(d.sequence, std::pair(d.item, std::move(d.payload))).second;
        if (fresh) release(link);
        break;
    }
    case Kind::Unreliable:
        if (link.state != State::Welcomed || d.sequence <= link.unreliableTaken) break;
        link.unreliableTaken = d.sequence;
        link.ready.push_back({NetEventKind::Received, false, std::move(d.payload)});
        break;
    case Kind::Ack: answered(link, d); break;
    case Kind::Refuse:
        if (link.state == State::Connecting) end(link, NetEventKind::Refused);
        break;
    case Kind::Reset:
        if (link.state == State::Welcomed) end(link, NetEventKind::Closed);
        break;
    }
}

// The timeout rule, the resends, the deadlines and the ping of a quiet peer.
void keepTime(VirtualLink& link) {
    if (link.state == State::Waiting || link.state == State::Ended) return;
    const uint32_t now = timeMs();
    if (!link.unanswered.empty()) {
        const uint32_t oldest = link.unanswered.front().firstSentMs;
        const uint32_t waitedMs = now - (earlier(link.answeredMs, oldest) ? oldest : link.answeredMs);
        if (waitedMs >= link.timeoutMostMs || (waitedMs >= link.timeoutMs && now - link.heardMs >= link.timeoutMs)) {
            const bool joining = link.state == State::Connecting;
            return end(link, link.state == State::Closing ? NetEventKind::None
                             : joining                    ? NetEventKind::Unreachable
                                                          : NetEventKind::Lost);
        }
    }
    for (Unanswered& u : link.unanswered) {
        if (now - u.sentMs < u.timeoutMs) continue;
        u.timeoutMs *= 2;
        sendAgain(link, u);
    }
    // The welcome too must come within the time a connect has.
    if (link.state == State::Connecting && now - link.startedMs >= kNetConnectTimeoutMs)
        return end(link, NetEventKind::Unreachable);
    if (link.state == State::Closing && now - link.closingSinceMs >= kNetCloseWaitMs)
        return end(link, NetEventKind::None);
    if (link.state == State::Welcomed && link.unanswered.empty() && now - link.heardMs >= kPingIntervalMs)
        sendItem(link, Item::Ping, {});
}

// The next datagram for the link that is due, in the order of the line;
// false when there is none.
bool takeDue(VirtualLink& link, Datagram& out) {
    const uint32_t now = timeMs();
    for (;;) {
        auto next = network.onTheWay.end();
        for (auto d = network.onTheWay.begin(); d != network.onTheWay.end(); ++d) {
            if (d->to != link.port || earlier(now, d->dueMs)) continue;
            if (next == network.onTheWay.end() || earlier(d->dueMs, next->dueMs) ||
                (d->dueMs == next->dueMs && d->order < next->order))
                next = d;
        }
        if (next == network.onTheWay.end()) return false;
        out = std::move(*next);
        network.onTheWay.erase(next);
        if (!lineWay(out.way).cut) return true;
    }
}

// What the rest of the network does by now: datagrams due for nobody are
// lost, and the closing links go on saying goodbye.
void settle() {
    const uint32_t now = timeMs();
    std::erase_if(network.onTheWay, [now](const Datagram& d) { return !earlier(now, d.dueMs) && !holder(d.to); });
    for (size_t i = 0; i < network.links.size();) {
        VirtualLink* link = network.links[i];
        if (link->state == State::Closing) {
            Datagram d;
            for (int turn = 0; turn < kNetMaxEventsPerService && link->state == State::Closing; ++turn) {
                if (!takeDue(*link, d)) break;
                take(*link, d);
            }
            keepTime(*link);
            if (link->state != State::Closing) {
                network.links.erase(network.links.begin() + long(i));
                delete link;
                continue;
            }
        }
        ++i;
    }
}

void waitForNextDatagram(uint32_t timeoutMs) {
    const uint32_t now = timeMs();
    uint32_t waitMs = timeoutMs;
    for (const Datagram& d : network.onTheWay) {
        const auto aheadMs = int32_t(d.dueMs - now);
        if (aheadMs > 0) waitMs = std::min(waitMs, uint32_t(aheadMs));
    }
    waitUntil(now, waitMs);
}

NetEvent hand(VirtualLink& link) {
    Ready r = std::move(link.ready.front());
    link.ready.pop_front();
    link.delivered = std::move(r.data);
    NetEvent event;
    event.kind = r.kind;
    if (r.kind == NetEventKind::Connected || r.kind == NetEventKind::Received) link.receivedMs = timeMs();
    if (r.kind == NetEventKind::Received) {
        event.data = link.delivered.data();
        event.size = link.delivered.size();
        event.reliable = r.reliable;
    }
    return event;
}

NetEvent virtualService(NetLink* base, uint32_t timeoutMs) {
    auto& link = *static_cast<VirtualLink*>(base);
    link.delivered.clear();
    if (!link.attached) return {};
    settle();
    bool waited = false;
    for (int turn = 0; turn < kNetMaxEventsPerService; ++turn) {
        if (!link.ready.empty()) return hand(link);
        Datagram d;
        if (takeDue(link, d)) {
            take(link, d);
            continue;
        }
        keepTime(link);
        if (!link.ready.empty()) continue;
        if (waited || timeoutMs == 0) break;
        waitForNextDatagram(timeoutMs);
        waited = true;
        settle();
    }
    return {};
}

bool virtualSend(NetLink* base, const uint8_t* data, size_t size, bool reliable) {
    auto& link = *static_cast<VirtualLink*>(base);
    if (link.state != State::Welcomed || size > kNetMaxPacketSize) return false;
    Bytes payload(data, data + size);
    if (reliable) {
        sendItem(link, Item::Data, std::move(payload));
        return true;
    }
    Datagram d = datagram(link, Kind::Unreliable, link.peerPort);
    d.sequence = ++link.unreliableSent;
    d.payload = std::move(payload);
    transmit(link, std::move(d));
    return true;
}

NetStats virtualStats(NetLink* base) {
    const auto& link = *static_cast<const VirtualLink*>(base);
    NetStats stats{};
    stats.bytesSent = link.bytesSent;
    stats.bytesReceived = link.bytesReceived;
    stats.packetsSent = link.packetsSent;
    stats.packetsReceived = link.packetsReceived;
    const bool peered = link.state == State::Connecting || link.state == State::Welcomed;
    stats.roundTripMs = peered ? link.roundTripMs : 0;
    stats.msSinceReceived = timeMs() - link.receivedMs;
    return stats;
}

uint16_t virtualLocalPort(const NetLink* base) { return static_cast<const VirtualLink*>(base)->port; }

void detach(VirtualLink* link) {
    std::erase(network.links, link);
    link->attached = false;
}

void virtualClose(NetLink* base) {
    auto* link = static_cast<VirtualLink*>(base);
    if (link->attached && link->state == State::Welcomed) {
        // The network frees it once the goodbye is answered or given up.
        link->state = State::Closing;
        link->closingSinceMs = timeMs();
        link->ready.clear();
        link->delivered.clear();
        sendItem(*link, Item::Bye, {});
        return;
    }
    if (link->attached && link->state == State::Connecting)
        transmit(*link, datagram(*link, Kind::Reset, link->peerPort));
    detach(link);
    delete link;
}

constexpr NetLinkKind kVirtualKind = {virtualService, virtualSend, virtualStats, virtualLocalPort, virtualClose,
                                      nullptr,        nullptr};

VirtualLink* attach(uint16_t port, bool hosting) {
    auto* link = new (std::nothrow) VirtualLink;
    if (!link) return nullptr;
    link->kind = &kVirtualKind;
    link->port = port;
    link->hosting = hosting;
    link->startedMs = link->heardMs = link->answeredMs = link->receivedMs = timeMs();
    network.links.push_back(link);
    return link;
}

NetLink* virtualHost(uint16_t port) {
    if (port == 0) port = freePort(0);
    if (port == 0 || holder(port)) return nullptr;
    return attach(port, true);
}

NetLink* virtualJoin(const char* name, uint16_t port) {
    const uint16_t own = freePort(port);
    if (!name || !*name || own == 0) return nullptr;
    VirtualLink* link = attach(own, false);
    if (!link) return nullptr;
    link->state = State::Connecting;
    link->peerPort = port;
    sendItem(*link, Item::Connect, {});
    return link;
}

}  // namespace

NetLink* netHost(uint16_t port) { return network.on ? virtualHost(port) : enetHost(port); }
NetLink* netJoin(const char* host, uint16_t port) {
    return network.on ? virtualJoin(host, port) : enetJoin(host, port);
}

namespace headless {

void setVirtualNetwork(const VirtualLine& line) {
    network.on = true;
    network.line = line;
    network.draws[kToHost] = line.seed * 2;
    network.draws[kToJoiner] = line.seed * 2 + 1;
}

void endVirtualNetwork() {
    for (VirtualLink* link : network.links) {
        if (link->state == State::Closing) {
            delete link;
            continue;
        }
        link->attached = false;
        end(*link, NetEventKind::None);
        link->ready.clear();
    }
    network = VirtualNetwork{};
}

}  // namespace headless

}  // namespace plat
