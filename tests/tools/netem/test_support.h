// What the network tests share: plain UDP sockets on loopback, and the relay
// vrillox-netem run as a child that always ends with the test.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace vx::testing {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

inline sockaddr_in loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

// A UDP socket bound to 127.0.0.1 on any free port.
class UdpSocket {
public:
    UdpSocket() {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_in a = loopback(0);
        bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    }
    ~UdpSocket() { close(fd_); }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    uint16_t port() const {
        sockaddr_in a{};
        socklen_t n = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        return ntohs(a.sin_port);
    }
    bool sendTo(uint16_t port, const std::vector<uint8_t>& bytes) const {
        const sockaddr_in a = loopback(port);
        return sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a) ==
               ssize_t(bytes.size());
    }
    // One datagram within timeoutMs; false if none came. from gets its port.
    bool receive(std::vector<uint8_t>& bytes, int timeoutMs, uint16_t* from = nullptr) const {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        bytes.resize(65536);
        sockaddr_in a{};
        socklen_t n = sizeof a;
        const ssize_t got = recvfrom(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), &n);
        if (got < 0) return false;
        bytes.resize(size_t(got));
        if (from) *from = ntohs(a.sin_port);
        return true;
    }

private:
    int fd_ = -1;
};

// vrillox-netem with the given options after --listen 0; its port is read
// from its first line. The destructor stops it if it is still running.
class Netem {
public:
    explicit Netem(const std::vector<std::string>& options) {
        std::vector<std::string> args = {VRILLOX_NETEM, "--listen", "0"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (posix_spawn(&pid_, VRILLOX_NETEM, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        output_ = out[0];
        const std::string first = readLine(5000);
        unsigned p = 0;
        if (std::sscanf(first.c_str(), "listening on 127.0.0.1:%u", &p) == 1) port_ = uint16_t(p);
    }
    ~Netem() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) close(output_);
    }
    Netem(const Netem&) = delete;
    Netem& operator=(const Netem&) = delete;

    uint16_t port() const { return port_; }

    // Waits up to timeoutMs for it to end by itself; true if it did, with exit code 0.
    bool waitForExit(int timeoutMs) {
        const Clock::time_point start = Clock::now();
        while (!exited_ && msSince(start) < timeoutMs) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                exitedCleanly_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        return exited_ && exitedCleanly_;
    }
    // Asks it to stop, as a test that is done with it does.
    bool stop(int timeoutMs) {
        if (pid_ > 0 && !exited_) kill(pid_, SIGTERM);
        return waitForExit(timeoutMs);
    }
    // What it printed after its first line, once it has ended.
    std::string rest() {
        std::string text;
        for (std::string line; !(line = readLine(1000)).empty();) text += line + "\n";
        return text;
    }

private:
    std::string readLine(int timeoutMs) {
        std::string line;
        const Clock::time_point start = Clock::now();
        char c = 0;
        while (msSince(start) < timeoutMs) {
            pollfd p{output_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            if (read(output_, &c, 1) != 1 || c == '\n') break;
            line += c;
        }
        return line;
    }

    pid_t pid_ = -1;
    int output_ = -1;
    uint16_t port_ = 0;
    bool exited_ = false;
    bool exitedCleanly_ = false;
};

}  // namespace vx::testing
