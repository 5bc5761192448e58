// A meeting server on loopback and small clients of the tests' own that
// speak its protocol over ENet, all served from the test's one thread. The
// server's clock stands still but where a test moves it, so every limit that
// counts time falls where the test says.
#pragma once

#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/meet_packets.h"
#include "tools/meet/meet_server.h"

namespace vx::meet_test {

using Bytes = std::vector<uint8_t>;

inline uint64_t steadyMs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// A message as a client got it, its bytes its own.
struct Got {
    MeetMessage message;
    Bytes bytes;
    uint8_t channel = 0;
    Bytes payload() const { return Bytes(message.data, message.data + message.size); }
};

class Client {
public:
    // Connects from the given loopback address to the server's port.
    Client(uint16_t port, const char* from = "127.0.0.1", uint32_t connectData = kMeetConnectData) {
        ENetAddress local{};
        enet_address_set_host_ip(&local, from);
        host = enet_host_create(&local, 1, 2, 0, 0);
        ENetAddress server{};
        enet_address_set_host_ip(&server, "127.0.0.1");
        server.port = port;
        if (host) {
            host->maximumPacketSize = kMeetMaxRelayPayload + 1;
            peer = enet_host_connect(host, &server, 2, connectData);
            enet_host_flush(host);
        }
    }
    ~Client() {
        if (host) enet_host_destroy(host);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void service() {
        if (!host || !serviced) return;
        ENetEvent e{};
        for (int i = 0; i < 1000 && enet_host_service(host, &e, 0) > 0; ++i) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (e.type == ENET_EVENT_TYPE_DISCONNECT) closed = true;
            if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
            Got got;
            got.bytes.assign(e.packet->data, e.packet->data + e.packet->dataLength);
            got.channel = e.channelID;
            enet_packet_destroy(e.packet);
            if (!decodeMeet(got.bytes.data(), got.bytes.size(), got.message)) {
                ADD_FAILURE() << "the server sent bytes that are no message";
                continue;
            }
            // The data pointer must point into our own copy.
            if (got.message.size) got.message.data = got.bytes.data() + (got.bytes.size() - got.message.size);
            inbox.push_back(std::move(got));
        }
    }

    void send(const MeetMessage& m, bool reliable = true) {
        Bytes bytes;
        ASSERT_TRUE(encodeMeet(m, bytes));
        sendBytes(bytes, reliable);
    }
    void sendBytes(const Bytes& bytes, bool reliable = true) {
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                                reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
        enet_peer_send(peer, reliable ? 0 : 1, packet);
        enet_host_flush(host);
    }
    uint16_t localPort() const {
        ENetAddress a{};
        enet_socket_get_address(host->socket, &a);
        return a.port;
    }
    // The first message of that kind in the inbox, taken out; null if none.
    std::unique_ptr<Got> take(MeetKind kind) {
        for (auto it = inbox.begin(); it != inbox.end(); ++it) {
            if (it->message.kind != kind) continue;
            auto got = std::make_unique<Got>(std::move(*it));
            inbox.erase(it);
            return got;
        }
        return nullptr;
    }

    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false, closed = false;
    bool serviced = true;  // false: the client stops answering, as a spoofed address would
    std::deque<Got> inbox;
};

inline MeetMessage registerMessage(const char* version = "1.0.0") {
    MeetMessage m;
    m.kind = MeetKind::Register;
    m.protocol = kMeetProtocolVersion;
    std::snprintf(m.version, sizeof m.version, "%s", version);
    return m;
}

inline MeetMessage codeMessage(MeetKind kind, const char* code) {
    MeetMessage m;
    m.kind = kind;
    m.protocol = kMeetProtocolVersion;
    std::memcpy(m.code, code, kMeetCodeLength);
    return m;
}

inline MeetMessage plain(MeetKind kind, uint64_t number = 0) {
    MeetMessage m;
    m.kind = kind;
    m.number = number;
    return m;
}

inline MeetMessage withData(MeetKind kind, const Bytes& data) {
    MeetMessage m;
    m.kind = kind;
    m.data = data.data();
    m.size = data.size();
    return m;
}

// Limits with room for the many attempts of one test from one address.
inline MeetLimits roomy() {
    MeetLimits l;
    l.attemptsPerMinute = 6000;
    l.attemptBurst = 1000;
    return l;
}

class MeetServerTest : public ::testing::Test {
protected:
    void start(const MeetLimits& limits = MeetLimits{}) {
        server = std::make_unique<MeetServer>(limits, [this] { return nowMs; }, nullptr);
        ASSERT_TRUE(server->open("127.0.0.1", 0));
        port = server->port();
    }
    void TearDown() override {
        clients.clear();
        server.reset();
    }

    Client& connect(const char* from = "127.0.0.1", uint32_t connectData = kMeetConnectData) {
        clients.push_back(std::make_unique<Client>(port, from, connectData));
        return *clients.back();
    }

    // Serves the server and every client until done() holds, at most ms of
    // real time; whether it came to hold.
    bool pump(const std::function<bool()>& done, int ms = 2000) {
        const uint64_t until = steadyMs() + uint64_t(ms);
        for (int turn = 0; turn < 100000 && steadyMs() < until; ++turn) {
            server->serve(1);
            for (auto& c : clients) c->service();
            if (done()) return true;
        }
        return done();
    }
    void pumpFor(int ms) {
        pump([] { return false; }, ms);
    }

    std::unique_ptr<Got> waitFor(Client& c, MeetKind kind, int ms = 2000) {
        std::unique_ptr<Got> got;
        pump([&] { return bool(got = c.take(kind)); }, ms);
        return got;
    }

    // Connects, sends the first message, answers the check; the server's
    // answer to the first message is then on its way.
    bool greet(Client& c, const MeetMessage& first) {
        if (!pump([&] { return c.connected; })) return false;
        c.send(first);
        auto check = waitFor(c, MeetKind::Check);
        if (!check) return false;
        c.send(plain(MeetKind::Proof, check->message.number));
        return true;
    }

    // A host with a code: the code, or empty if none came.
    std::string host(Client& c) {
        if (!greet(c, registerMessage())) return "";
        auto got = waitFor(c, MeetKind::Registered);
        return got ? std::string(got->message.code) : "";
    }

    // The refusal a first message on a fresh connection gets; -1 if none.
    int refusalOf(const MeetMessage& first, const char* from = "127.0.0.1") {
        Client& c = connect(from);
        if (!greet(c, first)) return -1;
        auto got = waitFor(c, MeetKind::Refused);
        return got ? int(got->message.reason) : -1;
    }

    std::unique_ptr<MeetServer> server;
    uint16_t port = 0;
    uint64_t nowMs = 1000000;
    std::vector<std::unique_ptr<Client>> clients;
};

}  // namespace vx::meet_test
