// What the SDL backend's files share: the window and the event pump's hooks.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/platform.h"

namespace plat::sdl {

SDL_Window* window();
// Alt+Enter: desktop fullscreen or the resizable window.
void toggleFullscreen();
// A lost render device or target: the surfaces report the loss.
void renderReset(bool deviceLost);
// F12: the shown picture as a numbered PNG in the working directory.
void saveScreenshot();

// Joystick events and hot-plug, turned into MM_JOY* messages.
void handleJoystickEvent(const SDL_Event& event);
void closeJoysticks();

void queueMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace plat::sdl
