// What the SDL backend's files share: the window and the event pump's hooks.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/common/overlay.h"
#include "platform/platform.h"

namespace plat::sdl {

SDL_Window* window();
// Whether anybody can see the window: SDL's offscreen and dummy drivers make
// windows that show nothing.
bool windowSeen();
// Alt+Enter: desktop fullscreen or the resizable window.
void toggleFullscreen();
// A lost render device or target: the surfaces report the loss.
void renderReset(bool deviceLost);
// The picture on the screen (the primary), null before the display exists.
const Surface* shownPicture();
// Shows the primary again, with what the platform draws over it; Failed
// while there is no display.
Result present();
// The picture pixel under a point of the window (mouse coordinates).
bool pictureAt(int x, int y, int* pictureX, int* pictureY);

// F12: the shown picture as a numbered PNG in the working directory.
void saveScreenshot();
// Creates the first free vrillox-NNNN.png (four digits or more) in the
// directory exclusively: nothing there is replaced and no link is followed.
// The open descriptor, or -1 with errno when a name could not be made; name
// is the one made or tried last.
int createScreenshotFile(int directory, std::string& name);

// Joystick events and hot-plug, turned into MM_JOY* messages.
void handleJoystickEvent(const SDL_Event& event);
void closeJoysticks();

void queueMessage(uint32_t message, uint64_t wParam, int64_t lParam);

}  // namespace plat::sdl
