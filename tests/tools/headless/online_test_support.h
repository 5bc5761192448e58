// Online sessions of vrillox-headless for tests and benchmarks: a host, the
// relay between, a guest, each a child process in a directory of its own, on
// loopback; every wait is bounded and every child ends with its owner.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/netem/test_support.h"

namespace vx::testing {

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// vrillox-headless run in `dir` with stdout and stderr in out.txt and err.txt.
class HeadlessChild {
public:
    HeadlessChild(const std::filesystem::path& dir, const std::vector<std::string>& options) : dir_(dir) {
        std::filesystem::create_directories(dir);
        std::vector<std::string> args = {VRILLOX_HEADLESS};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, VRILLOX_HEADLESS, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~HeadlessChild() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    HeadlessChild(const HeadlessChild&) = delete;
    HeadlessChild& operator=(const HeadlessChild&) = delete;

    pid_t pid() const { return pid_; }
    // The exit code once it has ended within timeoutMs; -1 if it has not
    // (it is killed then), -2 if it did not exit normally.
    int wait(int timeoutMs) {
        const Clock::time_point start = Clock::now();
        while (!exited_ && pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            } else if (msSince(start) >= timeoutMs) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                exited_ = true;
                code_ = -1;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return code_;
    }
    void killNow() {
        if (pid_ > 0 && !exited_) kill(pid_, SIGKILL);
    }
    // The port a host prints on its first line, waiting at most timeoutMs.
    uint16_t hostPort(int timeoutMs) const {
        const Clock::time_point start = Clock::now();
        while (msSince(start) < timeoutMs) {
            unsigned port = 0;
            if (std::sscanf(out().c_str(), "vrillox-headless: hosting on port %u", &port) == 1) return uint16_t(port);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }
    std::string out() const { return readText(dir_ / "out.txt"); }
    std::string err() const { return readText(dir_ / "err.txt"); }
    std::string file(const char* name) const { return readText(dir_ / name); }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int code_ = -1;
};

// The JSON state without the pacing value, which is each machine's own.
inline std::string withoutPacing(const std::string& json) {
    std::stringstream in(json), out;
    for (std::string line; std::getline(in, line);)
        if (line.find("\"FrameDelay\"") == std::string::npos) out << line << "\n";
    return out.str();
}

}  // namespace vx::testing
