// The real link between two machines, on ENet. Channel 0 carries reliable packets,
// channel 1 unreliable ones. A joining machine counts as connected only once
// the host has welcomed it with the first reliable packet, so one that the host
// turns away (it has its peer already) hears "refused", never "connected".
// A meeting link also holds a peer for the server, whose events are kept
// apart from the peer's until they are asked for.
#include <enet/enet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <net/if.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

#include "platform/common/net_enet.h"
#include "platform/common/net_punch.h"

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kChannels = 2;
constexpr enet_uint8 kReliableChannel = 0;
constexpr enet_uint8 kUnreliableChannel = 1;
// Room for the peer, for others being turned away, and for connects ENet has
// answered and waits to hear acknowledged: each holds a slot, some 30 s if
// the answer is never acknowledged.
constexpr size_t kHostSlots = 32;
// While fewer slots than this are free, the oldest half-open one is dropped:
// connects from many ports at any rate still leave the guest a slot, and the
// guest's own is acknowledged within a round trip.
constexpr size_t kSpareSlots = 8;
// The connect request's data: a stray ENet program is turned away.
constexpr enet_uint32 kConnectData = 0x56524C58;
constexpr uint8_t kWelcome[4] = {'V', 'R', 'L', 'X'};
// The reason a peer's disconnect carries; ENet's own timeouts carry 0.
constexpr enet_uint32 kClosedData = 1;
constexpr enet_uint32 kRefusedData = 2;

// Meeting: joining through a server, not yet told where the host is.
enum class State { Waiting, Meeting, Connecting, Welcomed, Ended };
// A joiner that meets keeps slots for the server and the host besides
// strangers being turned away.
constexpr size_t kMeetingJoinSlots = 8;
// A connect to the server not answered by then is asked again, afresh: the
// server answers each connect once, so a lost answer is never sent again.
constexpr uint32_t kServerRetryMs = 1000;

uint32_t elapsedMs(Clock::time_point since) {
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

bool startEnet() {
    static const bool started = enet_initialize() == 0;
    return started;
}

// A host's slot whose connect ENet has answered and not yet seen acknowledged.
struct HalfOpen {
    bool open = false;
    enet_uint32 connectID = 0;  // whose: a slot freed and taken again within one call is new
    Clock::time_point since;
};

struct EnetLink : NetLink {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;  // the one we talk to: the host joined, or the first to join
    bool hosting = false;
    State state = State::Waiting;
    ENetPacket* delivered = nullptr;  // the packet the last event pointed to
    uint64_t bytesSent = 0, bytesReceived = 0, packetsSent = 0, packetsReceived = 0;
    Clock::time_point started = Clock::now();
    Clock::time_point lastReceived = started;
    HalfOpen halfOpen[kHostSlots];
    // The peer's events that came while the server's were asked for.
    struct Held {
        NetEvent event;
        ENetPacket* packet;
    };
    std::deque<Held> peerHeld;
    ENetPeer* server = nullptr;
    bool serverConnected = false;
    ENetAddress serverAddress{};
    enet_uint32 serverData = 0;
    Clock::time_point serverSince{}, serverAsked{};
    struct ServerHeld {
        NetEventKind kind;
        bool reliable;
        std::vector<uint8_t> data;
    };
    std::deque<ServerHeld> serverHeld;
    std::vector<uint8_t> serverDelivered;
    Punching punching;
};

// ENet's counters are 32 bits: they are moved into ours as they grow.
void collectCounts(EnetLink* link) {
    ENetHost* h = link->host;
    link->bytesSent += h->totalSentData;
    link->bytesReceived += h->totalReceivedData;
    link->packetsSent += h->totalSentPackets;
    link->packetsReceived += h->totalReceivedPackets;
    h->totalSentData = h->totalReceivedData = h->totalSentPackets = h->totalReceivedPackets = 0;
}

void releaseDelivered(EnetLink* link) {
    if (link->delivered) enet_packet_destroy(link->delivered);
    link->delivered = nullptr;
}

ENetHost* createHost(const ENetAddress* address, size_t slots) {
    if (!startEnet()) return nullptr;
    ENetHost* host = enet_host_create(address, slots, kChannels, 0, 0);
    if (!host) return nullptr;
    host->maximumPacketSize = kNetMaxPacketSize;
    host->maximumWaitingData = 2 * kNetMaxPacketSize;
    return host;
}

void setTimeout(ENetPeer* peer, enet_uint32 timeoutMs, enet_uint32 mostMs) {
    enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, timeoutMs, mostMs);
}

// Input must never be held back: ENet's throttle would drop unreliable
// packets whenever the round trip grows. The server's peer carries relayed
// input too.
void noThrottle(ENetPeer* peer) {
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
}

NetEvent welcomed(EnetLink* link) {
    setTimeout(link->peer, kNetPeerTimeoutMs, kNetPeerTimeoutMostMs);
    noThrottle(link->peer);
    link->state = State::Welcomed;
    link->lastReceived = Clock::now();
    NetEvent event;
    event.kind = NetEventKind::Connected;
    return event;
}

NetEvent ended(EnetLink* link, NetEventKind kind) {
    link->state = State::Ended;
    NetEvent event;
    event.kind = kind;
    return event;
}

void holdForServer(EnetLink* link, NetEventKind kind, const ENetPacket* packet, bool reliable) {
    if (link->serverHeld.size() >= kNetMaxEventsHeld) return;
    EnetLink::ServerHeld held{kind, reliable, {}};
    if (packet) held.data.assign(packet->data, packet->data + packet->dataLength);
    link->serverHeld.push_back(std::move(held));
}

void takeServerEvent(EnetLink* link, const ENetEvent& e) {
    switch (e.type) {
    case ENET_EVENT_TYPE_CONNECT:
        link->serverConnected = true;
        setTimeout(link->server, kNetPeerTimeoutMs, kNetPeerTimeoutMostMs);
        noThrottle(link->server);
        holdForServer(link, NetEventKind::Connected, nullptr, false);
        break;
    case ENET_EVENT_TYPE_RECEIVE:
        holdForServer(link, NetEventKind::Received, e.packet, e.channelID == kReliableChannel);
        enet_packet_destroy(e.packet);
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        link->server = nullptr;
        holdForServer(link,
                      !link->serverConnected ? NetEventKind::Unreachable
                      : e.data == 0          ? NetEventKind::Lost
                                             : NetEventKind::Closed,
                      nullptr, false);
        link->serverConnected = false;
        break;
    case ENET_EVENT_TYPE_NONE: break;
    }
}

// Whether the ENet event becomes the caller's; out is then what it sees.
bool handle(EnetLink* link, const ENetEvent& e, NetEvent& out) {
    if (e.peer && e.peer == link->server) {
        takeServerEvent(link, e);
        return false;
    }
    const bool ours = e.peer && e.peer == link->peer;
    switch (e.type) {
    case ENET_EVENT_TYPE_CONNECT:
        if (ours) return false;  // joining: the welcome makes it connected
        if (link->hosting && link->state == State::Waiting && e.data == kConnectData) {
            link->peer = e.peer;
            ENetPacket* welcome = enet_packet_create(kWelcome, sizeof kWelcome, ENET_PACKET_FLAG_RELIABLE);
            if (!welcome || enet_peer_send(e.peer, kReliableChannel, welcome) < 0) {
                if (welcome) enet_packet_destroy(welcome);
                enet_peer_disconnect_now(e.peer, kRefusedData);
                link->peer = nullptr;
                return false;
            }
            out = welcomed(link);
            enet_host_flush(link->host);
            return true;
        }
        enet_peer_disconnect(e.peer, kRefusedData);
        return false;
    case ENET_EVENT_TYPE_RECEIVE:
        if (ours && link->state == State::Connecting) {
            const bool welcome = e.channelID == kReliableChannel && e.packet->dataLength == sizeof kWelcome &&
                                 std::memcmp(e.packet->data, kWelcome, sizeof kWelcome) == 0;
            enet_packet_destroy(e.packet);
            if (!welcome) return false;  // unreliable packets racing the welcome
            out = welcomed(link);
            return true;
        }
        if (!ours || link->state != State::Welcomed) {
            enet_packet_destroy(e.packet);
            return false;
        }
        link->delivered = e.packet;
        link->lastReceived = Clock::now();
        out.kind = NetEventKind::Received;
        out.data = e.packet->data;
        out.size = e.packet->dataLength;
        out.reliable = e.channelID == kReliableChannel;
        return true;
    case ENET_EVENT_TYPE_DISCONNECT:
        if (!ours || link->state == State::Ended) return false;
        link->peer = nullptr;  // ENet has reset it
        if (link->state == State::Connecting) {
            out = ended(link, e.data == kRefusedData ? NetEventKind::Refused : NetEventKind::Unreachable);
        } else {
            out = ended(link, e.data == kClosedData ? NetEventKind::Closed : NetEventKind::Lost);
        }
        return true;
    case ENET_EVENT_TYPE_NONE: break;
    }
    return false;
}

// Strangers cannot keep the guest out: a connect with another value is
// refused at once, and the oldest half-open one goes while too few slots are
// free.
void sweepHalfOpen(EnetLink* link) {
    const Clock::time_point now = Clock::now();
    ENetHost* host = link->host;
    size_t freeSlots = 0;
    for (size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer* p = &host->peers[i];
        HalfOpen& half = link->halfOpen[i];
        if (p->state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) {
            if (!half.open || half.connectID != p->connectID) half = {true, p->connectID, now};
            if (p->eventData != kConnectData) enet_peer_disconnect_now(p, kRefusedData);
        }
        half.open = p->state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT;
        freeSlots += p->state == ENET_PEER_STATE_DISCONNECTED;
    }
    for (; freeSlots < kSpareSlots; ++freeSlots) {
        HalfOpen* oldest = nullptr;
        for (HalfOpen& half : link->halfOpen)
            if (half.open && (!oldest || half.since < oldest->since)) oldest = &half;
        if (!oldest) return;
        enet_peer_reset(&host->peers[oldest - link->halfOpen]);
        oldest->open = false;
    }
}

// Until the server has answered: a fresh connect every second, and
// unreachable once a connect's time has passed since the first.
void askServerAgain(EnetLink* link) {
    if (!link->server || link->serverConnected || elapsedMs(link->serverAsked) < kServerRetryMs) return;
    enet_peer_reset(link->server);
    link->server = nullptr;
    if (elapsedMs(link->serverSince) >= kNetConnectTimeoutMs) {
        holdForServer(link, NetEventKind::Unreachable, nullptr, false);
        return;
    }
    link->server = enet_host_connect(link->host, &link->serverAddress, kChannels, link->serverData);
    link->serverAsked = Clock::now();
    if (!link->server) {
        holdForServer(link, NetEventKind::Unreachable, nullptr, false);
        return;
    }
    setTimeout(link->server, kNetConnectTimeoutMs, kNetConnectTimeoutMs);
    enet_host_flush(link->host);
}

// Serves ENet until take accepts an event, the time is up, or it has been
// called kNetMaxEventsPerService times. ENet fails a call for each datagram
// larger than its buffer, having read it: what waits behind it is read on
// (a socket failed for good costs the calls, and the silence then tells).
template <class Take>
bool serveUntil(EnetLink* link, uint32_t timeoutMs, Take take) {
    const Clock::time_point start = Clock::now();
    for (int turn = 0; turn < kNetMaxEventsPerService; ++turn) {
        const uint32_t spent = elapsedMs(start);
        ENetEvent e{};
        punchingTurn(link->host, link->punching);
        askServerAgain(link);
        // Probes are due every 100 ms: a longer wait is cut to that.
        uint32_t wait = spent < timeoutMs ? timeoutMs - spent : 0;
        if (link->punching.trying) wait = std::min<uint32_t>(wait, 20);
        const int got = enet_host_service(link->host, &e, wait);
        collectCounts(link);
        if (link->hosting) sweepHalfOpen(link);
        if (got == 0 && elapsedMs(start) >= timeoutMs) return false;
        if (got > 0 && take(e)) return true;
    }
    return false;
}

NetEvent enetService(NetLink* base, uint32_t timeoutMs) {
    auto* link = static_cast<EnetLink*>(base);
    NetEvent out;
    releaseDelivered(link);
    if (!link->peerHeld.empty()) {
        out = link->peerHeld.front().event;
        link->delivered = link->peerHeld.front().packet;
        link->peerHeld.pop_front();
        return out;
    }
    if (serveUntil(link, timeoutMs, [&](const ENetEvent& e) { return handle(link, e, out); })) return out;
    // The welcome too must come within the time a connect has.
    if (link->state == State::Connecting && elapsedMs(link->started) >= kNetConnectTimeoutMs) {
        enet_peer_reset(link->peer);
        link->peer = nullptr;
        return ended(link, NetEventKind::Unreachable);
    }
    return out;
}

bool sendTo(EnetLink* link, ENetPeer* peer, const uint8_t* data, size_t size, bool reliable) {
    if (size > kNetMaxPacketSize) return false;
    ENetPacket* packet =
        enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
    if (!packet) return false;
    if (enet_peer_send(peer, reliable ? kReliableChannel : kUnreliableChannel, packet) < 0) {
        enet_packet_destroy(packet);
        return false;
    }
    enet_host_flush(link->host);
    collectCounts(link);
    return true;
}

bool enetSend(NetLink* base, const uint8_t* data, size_t size, bool reliable) {
    auto* link = static_cast<EnetLink*>(base);
    return link->state == State::Welcomed && link->peer && sendTo(link, link->peer, data, size, reliable);
}

NetEvent enetServerService(NetLink* base, uint32_t timeoutMs) {
    auto* link = static_cast<EnetLink*>(base);
    link->serverDelivered.clear();
    if (link->serverHeld.empty()) {
        serveUntil(link, timeoutMs, [&](const ENetEvent& e) {
            ENetPacket* before = link->delivered;
            link->delivered = nullptr;
            NetEvent out;
            if (handle(link, e, out)) {
                if (link->peerHeld.size() < kNetMaxEventsHeld) link->peerHeld.push_back({out, link->delivered});
                else if (link->delivered) enet_packet_destroy(link->delivered);
            }
            link->delivered = before;
            return !link->serverHeld.empty();
        });
    }
    NetEvent out;
    if (link->serverHeld.empty()) return out;
    EnetLink::ServerHeld& held = link->serverHeld.front();
    link->serverDelivered.swap(held.data);
    out.kind = held.kind;
    out.reliable = held.reliable;
    out.data = link->serverDelivered.data();
    out.size = link->serverDelivered.size();
    link->serverHeld.pop_front();
    return out;
}

bool enetServerSend(NetLink* base, const uint8_t* data, size_t size, bool reliable) {
    auto* link = static_cast<EnetLink*>(base);
    return link->server && link->serverConnected && sendTo(link, link->server, data, size, reliable);
}

NetStats enetStats(NetLink* base) {
    auto* link = static_cast<EnetLink*>(base);
    NetStats stats{};
    collectCounts(link);
    stats.bytesSent = link->bytesSent;
    stats.bytesReceived = link->bytesReceived;
    stats.packetsSent = link->packetsSent;
    stats.packetsReceived = link->packetsReceived;
    stats.roundTripMs = link->peer ? link->peer->roundTripTime : 0;
    stats.msSinceReceived = elapsedMs(link->lastReceived);
    return stats;
}

uint16_t enetLocalPort(const NetLink* base) {
    const auto* link = static_cast<const EnetLink*>(base);
    ENetAddress address{};
    if (enet_socket_get_address(link->host->socket, &address) != 0) return 0;
    return address.port;
}

void enetClose(NetLink* base) {
    auto* link = static_cast<EnetLink*>(base);
    releaseDelivered(link);
    for (EnetLink::Held& held : link->peerHeld)
        if (held.packet) enet_packet_destroy(held.packet);
    const bool peerToWait = link->state == State::Welcomed && link->peer;
    if (peerToWait) enet_peer_disconnect_later(link->peer, kClosedData);
    else if (link->state == State::Connecting && link->peer) enet_peer_disconnect_now(link->peer, kClosedData);
    // What is queued for the server (a goodbye) goes before the disconnect.
    if (link->server && link->serverConnected) enet_peer_disconnect_later(link->server, kClosedData);
    else if (link->server) enet_peer_reset(link->server);
    if (peerToWait || (link->server && link->serverConnected)) {
        bool peerGone = !peerToWait, serverGone = !link->server;
        serveUntil(link, kNetCloseWaitMs, [&](const ENetEvent& e) {
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
            if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
                peerGone = peerGone || e.peer == link->peer;
                serverGone = serverGone || e.peer == link->server;
            }
            return peerGone && serverGone;
        });
    }
    detachPunching(link->host);
    enet_host_destroy(link->host);
    delete link;
}

constexpr NetLinkKind kEnetKind = {enetService,  enetSend,        enetStats, enetLocalPort,
                                   enetClose,    enetServerService, enetServerSend};

EnetLink* meetingLink(NetLink* link) {
    return link && link->kind == &kEnetKind && static_cast<EnetLink*>(link)->server ? static_cast<EnetLink*>(link)
                                                                                     : nullptr;
}

// The server's peer on a new link's host; false when the name does not resolve.
bool connectServer(EnetLink* link, const char* server, uint16_t serverPort, uint32_t connectData) {
    ENetAddress& address = link->serverAddress;
    if (!server || enet_address_set_host(&address, server) != 0) return false;
    address.port = serverPort;
    link->serverData = connectData;
    link->server = enet_host_connect(link->host, &address, kChannels, connectData);
    if (!link->server) return false;
    link->serverSince = link->serverAsked = Clock::now();
    setTimeout(link->server, kNetConnectTimeoutMs, kNetConnectTimeoutMs);
    attachPunching(link->host, &link->punching);
    enet_host_flush(link->host);
    return true;
}

}  // namespace

NetLink* enetHost(uint16_t port) {
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    ENetHost* host = createHost(&address, kHostSlots);
    if (!host) return nullptr;
    auto* link = new (std::nothrow) EnetLink;
    if (!link) {
        enet_host_destroy(host);
        return nullptr;
    }
    link->kind = &kEnetKind;
    link->host = host;
    link->hosting = true;
    return link;
}

NetLink* enetJoin(const char* hostName, uint16_t port) {
    ENetAddress address{};
    if (!hostName || !startEnet() || enet_address_set_host(&address, hostName) != 0) return nullptr;
    address.port = port;
    ENetHost* host = createHost(nullptr, 1);
    if (!host) return nullptr;
    ENetPeer* peer = enet_host_connect(host, &address, kChannels, kConnectData);
    auto* link = peer ? new (std::nothrow) EnetLink : nullptr;
    if (!link) {
        enet_host_destroy(host);
        return nullptr;
    }
    setTimeout(peer, kNetConnectTimeoutMs, kNetConnectTimeoutMs);
    link->kind = &kEnetKind;
    link->host = host;
    link->peer = peer;
    link->state = State::Connecting;
    enet_host_flush(host);
    return link;
}

NetLink* netHostMeeting(uint16_t port, const char* server, uint16_t serverPort, uint32_t connectData) {
    NetLink* base = enetHost(port);
    if (!base) return nullptr;
    if (!connectServer(static_cast<EnetLink*>(base), server, serverPort, connectData)) {
        enetClose(base);
        return nullptr;
    }
    return base;
}

NetLink* netJoinMeeting(const char* server, uint16_t serverPort, uint32_t connectData) {
    if (!startEnet()) return nullptr;
    ENetHost* host = createHost(nullptr, kMeetingJoinSlots);
    auto* link = host ? new (std::nothrow) EnetLink : nullptr;
    if (!link) {
        if (host) enet_host_destroy(host);
        return nullptr;
    }
    link->kind = &kEnetKind;
    link->host = host;
    link->state = State::Meeting;
    if (!connectServer(link, server, serverPort, connectData)) {
        enetClose(link);
        return nullptr;
    }
    return link;
}

void netPunch(NetLink* base, const NetAddress* candidates, int count, uint64_t token) {
    if (EnetLink* link = meetingLink(base)) startPunching(link->host, link->punching, candidates, count, token);
}

NetPunchResult netPunchResult(NetLink* base, NetAddress* found) {
    EnetLink* link = meetingLink(base);
    return link ? punchingResult(link->punching, found) : NetPunchResult::Failed;
}

bool netConnectPeer(NetLink* base, const NetAddress& address) {
    EnetLink* link = meetingLink(base);
    if (!link || link->state != State::Meeting) return false;
    const ENetAddress to = enetAddress(address);
    link->peer = enet_host_connect(link->host, &to, kChannels, kConnectData);
    if (!link->peer) return false;
    setTimeout(link->peer, kNetConnectTimeoutMs, kNetConnectTimeoutMs);
    link->state = State::Connecting;
    link->started = Clock::now();
    enet_host_flush(link->host);
    return true;
}

int netLocalAddresses(char (*out)[16], int max) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    int count = 0;
    for (const ifaddrs* a = list; a && count < max; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP) ||
            (a->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        char text[16] = {};
        if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
        bool seen = false;
        for (int i = 0; i < count; ++i) seen = seen || std::strcmp(out[i], text) == 0;
        if (!seen) std::memcpy(out[count++], text, sizeof text);
    }
    freeifaddrs(list);
    return count;
}

}  // namespace plat
