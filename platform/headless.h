// What tests and vrillox-headless see of the headless backend: a virtual
// clock, scripted messages, the presented frames and the boxes shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace plat::headless {

// Back to the start: clock, queue, script, frames, boxes, hooks, failures, call
// counts, and the sound device with its log.
void reset();

// The virtual clock only moves when waitUntil reaches a deadline or when told;
// it starts well away from 0, as a machine's uptime would.
constexpr uint32_t kClockStart = 100000;
void setClock(uint32_t ms);
void advanceClock(uint32_t ms);  // e.g. a handler that takes 40 ms
// From now on the clock follows the machine's, `speed` times as fast, and a
// wait takes real time (online play, where the network's delays are real);
// 0 goes back to the virtual clock, standing where it is.
void setRealClock(double speed);

// The message is queued before frame `frame` runs (frame 0 is the first
// RunFrame), so it is handled before that frame.
void scriptMessage(uint32_t frame, const Message& message);
// What the window's close button does: queues WM_DESTROY.
void closeWindow();

// Called once per frame number just before the main loop runs that frame.
using FrameHook = void (*)(uint32_t frame);
void setBeforeFrameHook(FrameHook hook);
// Called after a frame was presented, with its frame number.
void setPresentHook(FrameHook hook);

// Number of flips so far, which is also the number of the next frame.
uint32_t frameCount();
// Numbers the next frame, for a run that goes on from a recording of another.
void setFrameCount(uint32_t frame);
// The last presented picture, 640 x 480 indices with pitch 640, and the
// palette it was shown through; false before the first presented frame.
bool presentedFrame(const uint8_t** pixels, PaletteEntry palette[256]);
// The last presented picture converted through its palette to RGB.
bool presentedRgb(std::vector<uint8_t>& rgb);

// Every surface reports SurfaceLost until restored, as after a lost display.
void loseSurfaces();

// Simulated failures of the set-up steps.
void setWindowFails(bool fails);
void setDisplayFails(bool fails);
// How many joysticks captureJoystick finds (0 to 2).
void setJoysticksAttached(int count);

struct RecordedBox {
    std::string text;
    std::string caption;
};
const std::vector<RecordedBox>& messageBoxes();

// Test seam: the lines of the last text pass as textOut drew them (the
// characters up to count or a NUL; empty lines are left out), with the text
// colour and font cell in force. Each beginText starts a new list (a reset
// does not clear it).
struct TextLine {
    int x;
    int y;
    std::string text;
    uint8_t red, green, blue;
    int cellHeight;
    int cellWidth;
};
const std::vector<TextLine>& lastTextPass();

// Test seam: how often the calls a run makes only once, at its end, were made.
struct EndOfRunCalls {
    int displayReleases;
    int joystickReleases[2];
    int cursorShows;
    int quitPosts;
};
const EndOfRunCalls& endOfRunCalls();

// Resource overrides for findResource on this backend: hidden, or replaced by
// data that must outlive its use.
void hideResource(const char* name, const char* type);
void overrideResource(const char* name, const char* type, const uint8_t* data, size_t size);
void clearResourceOverrides();

}  // namespace plat::headless
