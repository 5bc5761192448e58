// The page's events become the window messages the game's procedure takes,
// keys with the desktop's virtual-key codes; and the message box, which the
// browser cannot wait on: it stays over the picture, and the game's turns
// wait, until Return, Escape or its OK closes it.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/common/message_queue.h"
#include "platform/common/overlay.h"
#include "platform/web/web_backend.h"

namespace plat {

namespace {

struct Scripted {
    uint32_t frame;
    Message message;
};

struct Messages {
    MessageQueue queue;
    std::vector<Scripted> script;  // in frame order
    size_t scriptNext = 0;
    bool box = false;
};
Messages messages;

// The test mode's script for the frame about to run, once the queue is empty.
void releaseScript() {
    if (!messages.queue.entries.empty()) return;
    const uint32_t frame = web::frameCount();
    while (messages.scriptNext < messages.script.size() && messages.script[messages.scriptNext].frame <= frame) {
        const Message& m = messages.script[messages.scriptNext++].message;
        messages.queue.push(m.message, m.wParam, m.lParam);
    }
}

// The open box has the keyboard: a fresh Return or Escape closes it; other
// presses are its own, releases still reach the game, so no key stays held.
bool boxTakesKey(bool down, uint32_t vk, bool repeat) {
    if (!messages.box) return false;
    if (down && !repeat && (vk == VK_RETURN || vk == VK_ESCAPE)) {
        messages.box = false;
        closeBox();
        web::present();
    }
    return down;
}

}  // namespace

bool peekMessage() {
    releaseScript();
    return messages.queue.pending();
}

bool getMessage(Message& out) { return messages.queue.take(out); }
void translateMessage(const Message& message) { messages.queue.translate(message); }
void postQuitMessage(int exitCode) { messages.queue.postQuit(exitCode); }

void messageBox(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    openBox(caption, text);
    messages.box = web::present();
    if (!messages.box) closeBox();
}

void setLinkText(const char* text) { setOverlayLinkText(text); }

namespace web {

void queueMessage(uint32_t message, uint64_t wParam, int64_t lParam) { messages.queue.push(message, wParam, lParam); }

void scriptMessage(uint32_t frame, const Message& message) {
    const auto at = std::upper_bound(messages.script.begin() + long(messages.scriptNext), messages.script.end(), frame,
                                     [](uint32_t f, const Scripted& s) { return f < s.frame; });
    messages.script.insert(at, {frame, message});
}

bool boxOpen() { return messages.box; }

}  // namespace web

}  // namespace plat

// ---------------------------------------------------------------- from the page

extern "C" {

// A key of the page. text: the printable character it types, 0 for none.
// Answers whether the game took the key, so that the page keeps it from the browser.
EMSCRIPTEN_KEEPALIVE int vxKey(int down, const char* key, const char* code, int repeat, int alt, int text) {
    using namespace plat;
    const std::string name = key;
    // Keys of the program, not of the game: the game never sees them.
    if (name == "F12") {
        if (down && !repeat) web::saveScreenshot();
        return 1;
    }
    if (name == "F11" && hasLinkLines()) {
        if (down && !repeat) toggleLinkLines();
        return 1;
    }
    if (name == "Enter" && alt) {
        if (down && !repeat) web::toggleFullscreen();
        return 1;
    }
    // System keys on the desktop: Alt must not resume a pause nor count as the last key.
    if (name == "Alt" || name == "AltGraph" || name == "F10") return 1;
    const uint32_t vk = web::virtualKey(name, code);
    if (!vk) return 0;
    if (boxTakesKey(down, vk, repeat)) return 1;
    // lParam as Windows fills it: repeat count, previous state, transition.
    int64_t lParam = 1;
    if (!down) lParam |= int64_t(3) << 30;
    else if (repeat) lParam |= int64_t(1) << 30;
    web::queueMessage(down ? WM_KEYDOWN : WM_KEYUP, vk, lParam);
    if (down && text) {
        const char typed[2] = {char(text), 0};
        messages.queue.pushText(typed);
    }
    return 1;
}

// The test mode's script: message before frame, as vrillox-headless --script.
EMSCRIPTEN_KEEPALIVE void vxScriptMessage(uint32_t frame, uint32_t message, uint32_t code) {
    plat::web::scriptMessage(frame, {message, code, 0});
}

EMSCRIPTEN_KEEPALIVE void vxFocusLost() { plat::web::queueMessage(plat::WM_KILLFOCUS, 0, 0); }

// A click at picture pixel (x, y): the box's OK closes the box.
EMSCRIPTEN_KEEPALIVE void vxClick(int x, int y) {
    using namespace plat;
    if (!messages.box) return;
    const OverlayRect b = boxButton();
    if (x < b.x || y < b.y || x >= b.x + b.w || y >= b.y + b.h) return;
    messages.box = false;
    closeBox();
    web::present();
}

}  // extern "C"
