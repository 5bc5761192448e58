// What the browser backend's files share. The page's own script calls in
// through the functions marked for export in each file; the backend calls out
// through web_library.js.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace plat::web {

// ---------------------------------------------------------------- pacing
// The browser calls the loop when a timer set to the due time of the wait
// the last frame asked for (waitUntil) fires: a turn runs only once that
// wait has passed, as the desktop's loop sleeps it.
bool turnDue();
// Milliseconds from `from` (performance.now()) until the next turn is due;
// 0 on the virtual clock, which runs the frames back to back.
double msUntilDue(double from);
// The test mode: the clock stands still but for the waits, which jump it,
// as the headless clock does; every browser frame runs one game frame.
void useVirtualClock();
bool virtualClock();

// ---------------------------------------------------------------- messages
void queueMessage(uint32_t message, uint64_t wParam, int64_t lParam);
// Scripted messages of the test mode, released before the frame they name.
void scriptMessage(uint32_t frame, const Message& message);
// Whether the message box is open: the game's turns wait until it closes.
bool boxOpen();

// ---------------------------------------------------------------- display
// Shows the primary again with the overlay; false without a display.
bool present();
// Frames presented so far, which is also the number of the next frame.
uint32_t frameCount();
// Numbers the next frame (a recording goes on from its first frame).
void setFrameCount(uint32_t frame);
// Called with its number after each frame presented.
using PresentHook = void (*)(uint32_t frame);
void setPresentHook(PresentHook hook);
// The picture shown last, 640 x 480 indices with pitch 640, and its palette.
bool shownPicture(const uint8_t** pixels, const PaletteEntry** palette);
void toggleFullscreen();

// F12: the shown picture as a PNG the browser downloads.
void saveScreenshot();

// ---------------------------------------------------------------- devices
// Reads the gamepads: hot-plug and what changed become messages.
void pollPads();
// Mixes what the audio output will play next.
void pumpSound();

// The browser's key names as the desktop's virtual-key codes: `key` is the
// character or name the layout gives (KeyboardEvent.key), `code` the
// position (KeyboardEvent.code). 0 for a key the game has no code for.
uint32_t virtualKey(const std::string& key, const std::string& code);

}  // namespace plat::web
