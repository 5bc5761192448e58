// The headless backend: the same API with a virtual clock, scripted messages,
// frames kept in memory and message boxes recorded instead of shown.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <thread>

#include "platform/common/frame_convert.h"
#include "platform/common/surface.h"
#include "platform/headless.h"
#include "platform/headless_sound.h"

namespace plat {

namespace {

// Runs a message-driven main loop without a window or screen, its progress held in one state
// object. peekMessage opens a frame: it calls the before-frame hook and moves the scripted
// messages now due into the queue, from which getMessage takes them and dispatchMessage passes
// them to the window procedure. flip then takes the frame's number, moves the count on, and keeps
// a copy of the picture with its palette; the new count is what lets the next frame open. The
// functions in the headless namespace steer this state and read it back.
struct Scripted {
    uint32_t frame;
    Message message;
};

using RealClock = std::chrono::steady_clock;

struct HeadlessState {
    uint32_t clock = headless::kClockStart;  // the virtual clock; with a real one, where it started
    double speed = 0;                         // 0: virtual
    RealClock::time_point realStart{};
    WindowProcedure procedure = nullptr;
    std::deque<Message> queue;
    std::vector<Scripted> script;  // kept in frame order
    // Entries before this index have been released.
    size_t scriptNext = 0;
    bool quitPosted = false;
    int exitCode = 0;
    uint32_t flips = 0;
    // Signed and wider than the frame number, so that -1 matches no frame and frame 0 opens too.
    int64_t openedFrame = -1;  // the last frame whose messages were released
    headless::FrameHook beforeFrame = nullptr;
    headless::FrameHook presented = nullptr;
    Surface* primary = nullptr;
    Surface* backBuffer = nullptr;
    std::vector<uint8_t> shownPixels;
    PaletteEntry shownPalette[256] = {};
    std::vector<headless::RecordedBox> boxes;
    std::string linkText;
    bool windowFails = false;
    bool displayFails = false;
    int joysticksAttached = 0;
    headless::EndOfRunCalls endOfRun{};
};
HeadlessState state;

// The frame about to run gets its scripted messages once the queue is empty.
void openFrame() {
    // Waiting messages are handled first, nothing is released after a quit, and a frame opens once
    // however often peekMessage is called.
    if (!state.queue.empty() || state.quitPosted || state.openedFrame == int64_t(state.flips)) return;
    // Marked before the hook runs, so a hook that calls peekMessage does not open the same frame
    // again.
    state.openedFrame = state.flips;
    if (state.beforeFrame) state.beforeFrame(state.flips);
    // Read after the hook, so what the hook scripts for this very frame still comes in it. The <=
    // also releases entries for frames that setFrameCount jumped over.
    while (state.scriptNext < state.script.size() && state.script[state.scriptNext].frame <= state.flips)
        state.queue.push_back(state.script[state.scriptNext++].message);
}

}  // namespace

// ---------------------------------------------------------------- window and messages

bool createWindow(const char*, WindowProcedure procedure) {
    if (state.windowFails) return false;
    state.procedure = procedure;
    if (procedure) procedure(WM_CREATE, 0, 0);
    return true;
}

void destroyWindow() { state.procedure = nullptr; }
void showCursor(bool show) {
    if (show) ++state.endOfRun.cursorShows;
}

bool peekMessage() {
    openFrame();
    return state.quitPosted || !state.queue.empty();
}

bool getMessage(Message& out) {
    // A posted quit overtakes what is still queued. An empty queue answers WM_QUIT as well instead
    // of blocking, so a loop has to ask peekMessage first.
    if (state.quitPosted || state.queue.empty()) {
        out = {WM_QUIT, uint64_t(state.exitCode), 0};
        return false;
    }
    out = state.queue.front();
    state.queue.pop_front();
    return true;
}

// Scripts give their characters as explicit char lines.
void translateMessage(const Message&) {}

void dispatchMessage(const Message& message) {
    if (state.procedure) state.procedure(message.message, message.wParam, message.lParam);
}

void postQuitMessage(int exitCode) {
    ++state.endOfRun.quitPosts;
    state.quitPosted = true;
    state.exitCode = exitCode;
}

void setLinkText(const char* text) { state.linkText = text ? text : ""; }

void messageBox(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    state.boxes.push_back({text, caption});
}

// ---------------------------------------------------------------- clock

uint32_t timeMs() {
    if (state.speed <= 0) return state.clock;
    const double ms = std::chrono::duration<double, std::milli>(RealClock::now() - state.realStart).count();
    // Going through 64 bits lets the clock wrap at 32 bits, where converting a too large double
    // directly would be undefined. At speed 4, 250 real ms move it by 1000.
    return state.clock + uint32_t(uint64_t(ms * state.speed));
}

void waitUntil(uint32_t mark, uint32_t delay) {
    if (state.speed <= 0) {
        // The unsigned difference holds across a wrap, and the clock is not turned back: with mark
        // 1000 and delay 16, a clock at 1010 moves to 1016 and one at 1020 stays.
        if (state.clock - mark < delay) state.clock = mark + delay;
        return;
    }
    // Each turn sleeps the rest, so the loop ends once the clock has got there.
    for (uint32_t passed = timeMs() - mark; passed < delay; passed = timeMs() - mark)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>((delay - passed) / state.speed));
}

// A calendar of its own, so that runs name their files alike on every machine.
// The 32-bit clock spans under 50 days: January and February of 2000.
DateTime localDateTime() {
    const uint32_t seconds = (state.clock - headless::kClockStart) / 1000;
    const auto day = int32_t(seconds / 86400);
    const auto inDay = int32_t(seconds % 86400);
    // Day 31 gives 31 - 30, the 1st of February; 3725 seconds into a day give 01:02:05.
    return {2000, day < 31 ? 1 : 2, day < 31 ? day + 1 : day - 30, inDay / 3600, inDay / 60 % 60, inDay % 60};
}

// ---------------------------------------------------------------- joysticks

bool captureJoystick(int index) { return index >= 0 && index < state.joysticksAttached; }
void releaseJoystick(int index) {
    if (index >= 0 && index < 2) ++state.endOfRun.joystickReleases[index];
}

// ---------------------------------------------------------------- display

bool createDisplay(int width, int height, Surface** primary, Surface** backBuffer) {
    // The simulated failure is tested first, so that no surfaces are created for it.
    if (state.displayFails || !createSurfacePair(width, height, primary, backBuffer)) return false;
    state.primary = *primary;
    state.backBuffer = *backBuffer;
    return true;
}

void releaseDisplay() {
    // Counted even when there is no display; reset comes this way too, but wipes the counts right
    // after.
    ++state.endOfRun.displayReleases;
    releaseSurface(state.primary);
    releaseSurface(state.backBuffer);
    // Cleared so that a second release does not free the surfaces again and show answers Failed.
    state.primary = state.backBuffer = nullptr;
}

namespace {

Result show(bool newFrame) {
    if (!state.primary || !state.backBuffer) return Result::Failed;
    // With flips at 7 a new picture is frame 7 and leaves 8. The count moves before the check for
    // lost surfaces, so a flip that ends in SurfaceLost still uses up its frame and the next one
    // can open.
    const uint32_t frame = newFrame ? state.flips++ : state.flips - 1;
    if (state.primary->lost || state.backBuffer->lost) return Result::SurfaceLost;
    swapSurfacePixels(state.primary, state.backBuffer);
    const uint8_t* pixels = state.primary->pixels.get();
    state.shownPixels.assign(pixels, pixels + size_t(state.primary->width) * size_t(state.primary->height));
    // The palette is copied along with the pixels, so later palette changes do not recolour the
    // kept picture.
    std::memcpy(state.shownPalette, displayPalette(), sizeof state.shownPalette);
    // Comes last, so that a hook calling presentedFrame gets the picture just shown.
    if (newFrame && state.presented) state.presented(frame);
    return Result::Ok;
}

}  // namespace

Result flip() { return show(true); }
Result flipAgain() { return show(false); }

// ---------------------------------------------------------------- test hooks

namespace headless {

void reset() {
    // Has to come before the state is overwritten, which would lose the pointers to the surfaces.
    releaseDisplay();
    state = HeadlessState{};
    clearResourceOverrides();
    resetHeadlessSound();
    endVirtualNetwork();
}

void setClock(uint32_t ms) {
    state.clock = ms;
    // Restarts the real time counted so far, so that a real clock goes on from ms.
    state.realStart = RealClock::now();
}
void advanceClock(uint32_t ms) { state.clock += ms; }

void setRealClock(double speed) {
    // Read while the old speed still applies; the clock then goes on from the same value without a
    // jump.
    state.clock = timeMs();
    state.realStart = RealClock::now();
    state.speed = speed > 0 ? speed : 0;
}

void scriptMessage(uint32_t frame, const Message& message) {
    // Only the part not yet released is searched, so an entry for a past frame is not lost before
    // scriptNext. Equal frames keep the order they were scripted in: with 3, 5, 5, 8 waiting, a
    // new 5 goes just before the 8.
    const auto at = std::upper_bound(state.script.begin() + long(state.scriptNext), state.script.end(), frame,
                                     [](uint32_t f, const Scripted& s) { return f < s.frame; });
    state.script.insert(at, {frame, message});
}

// Goes straight into the queue, so it is handled before the next frame opens.
void closeWindow() { state.queue.push_back({WM_DESTROY, 0, 0}); }

void setBeforeFrameHook(FrameHook hook) { state.beforeFrame = hook; }
void setPresentHook(FrameHook hook) { state.presented = hook; }

uint32_t frameCount() { return state.flips; }
void setFrameCount(uint32_t frame) { state.flips = frame; }

bool presentedFrame(const uint8_t** pixels, PaletteEntry palette[256]) {
    // Without a picture both outputs stay untouched. The pointer given out otherwise leads into
    // shownPixels and holds only until the next picture or a reset.
    if (state.shownPixels.empty()) return false;
    *pixels = state.shownPixels.data();
    std::memcpy(palette, state.shownPalette, sizeof state.shownPalette);
    return true;
}

bool presentedRgb(std::vector<uint8_t>& rgb) {
    if (state.shownPixels.empty()) return false;
    // Three bytes for each index: 640 x 480 pixels make 921600 bytes.
    rgb.resize(state.shownPixels.size() * 3);
    convertToRgb(state.shownPixels.data(), state.shownPixels.size(), state.shownPalette, rgb.data());
    return true;
}

void loseSurfaces() { markAllSurfacesLost(); }

void setWindowFails(bool fails) { state.windowFails = fails; }
void setDisplayFails(bool fails) { state.displayFails = fails; }
void setJoysticksAttached(int count) { state.joysticksAttached = count; }

// Refers to the live list, which grows with each box and is emptied by reset.
const std::vector<RecordedBox>& messageBoxes() { return state.boxes; }
const std::string& linkText() { return state.linkText; }

const EndOfRunCalls& endOfRunCalls() { return state.endOfRun; }

}  // namespace headless

}  // namespace plat
