// What tests and vrillox-headless see of the headless backend: a virtual
// clock, scripted messages, the presented frames, the boxes shown and a
// virtual network.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace plat::headless {

// Back to the start: clock, queue, script, frames, boxes, hooks, failures, call
// counts, the sound device with its log, and the real network (as
// endVirtualNetwork).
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
// Called after a frame was presented, with its frame number (not when its
// picture is shown again: flipAgain).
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
// The link's lines as the game last set them (setLinkText).
const std::string& linkText();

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

// Test seam: a network inside this process. While it is on, netHost and
// netJoin make virtual links that meet by port (any name reaches the host on
// the port; port 0 hosts on a free one), and their datagrams cross a line
// timed by plat::timeMs(). They keep the real link's promises and its
// timeouts: a peer is lost when the link has waited 3 s for an answer and
// heard nothing for 3 s, or waited 10 s. netService hands over what is due;
// with nothing due it waits (plat::waitUntil) until the next datagram of any
// link is due or timeoutMs has passed, whichever is first, then returns: two
// links serviced in turn each see every datagram at its time. netClose
// returns at once; the goodbye goes on for up to 1 s of the clock while other
// links are serviced, and holds the port until then.
//
// Each way of the line draws four numbers a, b, c, d for each datagram it
// carries, in the order they are sent, from a splitmix64 generator with state
// seed * 2 (towards the host) or seed * 2 + 1 (towards the joiner). A datagram
// is lost when a % 10000 is below lossBasisPoints; otherwise it is due
// delayMs + (b % (2 * jitterMs + 1)) - jitterMs after it was sent (never
// before), and when c % 100 is below duplicatePercent a copy is due after the
// same rule drawn with d.
struct VirtualWay {
    uint32_t delayMs = 0;
    uint32_t jitterMs = 0;
    uint32_t lossBasisPoints = 0;  // hundredths of a percent: 2000 loses 20 %
    uint32_t duplicatePercent = 0;
    bool cut = false;  // carries nothing: what is sent, and what was on its way when it is due
};
struct VirtualLine {
    uint64_t seed = 1;
    VirtualWay toHost;    // from a joining link to the host
    VirtualWay toJoiner;  // from a hosting link to the one it took or turns away
};
// Turns the virtual network on, or gives it a new line from now on (the
// seed starts both ways' draws again); what is on its way keeps its time.
void setVirtualNetwork(const VirtualLine& line);
// Back to real links. Every virtual link is dropped: it hears, sends and
// hands over nothing more, and netClose frees it.
void endVirtualNetwork();

}  // namespace plat::headless
