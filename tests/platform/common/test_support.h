// Files for tests: bytes in and out, and a check run without root's rights;
// the ends of a link, which keep what they were handed.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vx::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes fileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const char* path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Runs the check as user nobody (65534), whom file modes bind, in a child
// when the test runs as root; the check itself answers whether all held.
// The working directory must let nobody in.
inline bool asNobody(const std::function<bool()>& check) {
    if (geteuid() != 0) return check();
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const bool dropped = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
        _exit(dropped && check() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Got {
    plat::NetEventKind kind;
    Bytes data;
    bool reliable;
    uint32_t atMs;  // plat::timeMs() when it was handed over
};

// One end of a link in the test, closed when the test ends.
struct End {
    plat::NetLink* link = nullptr;
    std::vector<Got> got;
    End() = default;
    explicit End(plat::NetLink* l) : link(l) {}
    ~End() { plat::netClose(link); }
    End(const End&) = delete;
    End& operator=(const End&) = delete;

    void service(uint32_t ms) {
        for (int i = 0; i < 256; ++i) {
            const plat::NetEvent e = plat::netService(link, i == 0 ? ms : 0);
            if (e.kind == plat::NetEventKind::None) break;
            got.push_back({e.kind, Bytes(e.data, e.data + e.size), e.reliable, plat::timeMs()});
        }
    }
    int count(plat::NetEventKind kind) const {
        int n = 0;
        for (const Got& g : got) n += g.kind == kind;
        return n;
    }
    std::vector<Got> received(bool reliable) const {
        std::vector<Got> out;
        for (const Got& g : got)
            if (g.kind == plat::NetEventKind::Received && g.reliable == reliable) out.push_back(g);
        return out;
    }
    bool send(const std::string& text, bool reliable) {
        return plat::netSend(link, reinterpret_cast<const uint8_t*>(text.data()), text.size(), reliable);
    }
};

// A host just made: its own port, which nobody else can have, and nobody yet to send to.
inline void expectLoneHost(const End& host, uint16_t& port) {
    ASSERT_NE(host.link, nullptr);
    port = plat::netLocalPort(host.link);
    ASSERT_NE(port, 0);
    EXPECT_EQ(plat::netHost(port), nullptr) << "a port in use cannot be had twice";
    const uint8_t early[] = {'e', 'a', 'r', 'l', 'y'};
    EXPECT_FALSE(plat::netSend(host.link, early, sizeof early, true)) << "nobody to send to yet";
}

inline std::string text(const Got& g) { return std::string(g.data.begin(), g.data.end()); }

inline std::string label(const char* prefix, size_t n) {
    std::string s = prefix;
    s += std::to_string(n);  // appended, not added: g++ 12 misreads "x" + to_string as an overlap
    return s;
}

}  // namespace vx::testing
