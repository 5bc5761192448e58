// The message queue of a backend with a real keyboard: each key press keeps
// the characters it typed until translateMessage turns them into WM_CHAR.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/platform.h"

namespace plat {

struct MessageQueue {
    struct Queued {
        Message message;
        char text[8];  // the characters this key press typed
    };
    std::deque<Queued> entries;
    char takenText[8] = {};  // of the key-down take returned last
    bool quitPosted = false;
    int exitCode = 0;

    void push(uint32_t message, uint64_t wParam, int64_t lParam);
    // Typed text belongs to the key press that typed it; text without such a
    // press comes as WM_CHAR at once. Only printable ASCII is kept.
    void pushText(const char* text);
    bool pending() const { return quitPosted || !entries.empty(); }
    // getMessage, translateMessage and postQuitMessage as the platform API says.
    bool take(Message& out);
    void translate(const Message& message);
    void postQuit(int code);
};

}  // namespace plat
