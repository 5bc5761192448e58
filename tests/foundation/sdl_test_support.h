// What the SDL backend's tests share: a window procedure that records, the
// main loop's turn over every pending message, and SDL events made by hand.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/platform.h"

inline std::vector<plat::Message> dispatched;

inline void record(uint32_t message, uint64_t wParam, int64_t lParam) {
    dispatched.push_back({message, wParam, lParam});
}

// Every pending message, through translate and dispatch as the main loop does.
inline std::vector<plat::Message> drain() {
    dispatched.clear();
    SDL_PumpEvents();
    while (plat::peekMessage()) {
        plat::Message message;
        if (!plat::getMessage(message)) break;
        plat::translateMessage(message);
        plat::dispatchMessage(message);
    }
    return dispatched;
}

inline SDL_Event keyEvent(bool down, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = 0, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

inline SDL_Event textEvent(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    return event;
}
