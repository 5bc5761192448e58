// Up to two gamepads of the Gamepad API, reported as the multimedia joystick
// messages, as the desktop reports its joysticks: positions on 0..65535, the
// first face button as JOY_BUTTON1, the D-pad over the stick. The API is read
// once a turn; hot-plug works as on the desktop: a pad plugged in takes the
// first free captured slot, one pulled out frees its slot, and either way
// WM_CREATE is sent again so that the window procedure captures anew.
#include "platform/web/web_backend.h"

extern "C" {
// web_library.js: fills the state of the browser's pad `index` (connected,
// x, y on 0..65535, face buttons as bits, D-pad bits left, right, up, down);
// false when there is no pad there.
int vxPadRead(int index, int32_t* state);
// How many places the browser's pad list has.
int vxPadPlaces();
}

namespace plat {

namespace {

enum Direction { kLeft = 1, kRight = 2, kUp = 4, kDown = 8 };

struct Pad {
    int32_t x = 32768, y = 32768;
    uint32_t buttons = 0;
    uint32_t dpad = 0;
};

struct Slot {
    bool captured = false;  // the game asked for this joystick
    int place = -1;         // the browser's pad, -1 for none
    Pad seen;               // what the game was told last
};
Slot slots[2];

constexpr uint32_t kMoveMessage[2] = {MM_JOY1MOVE, MM_JOY2MOVE};
constexpr uint32_t kDownMessage[2] = {MM_JOY1BUTTONDOWN, MM_JOY2BUTTONDOWN};
constexpr uint32_t kUpMessage[2] = {MM_JOY1BUTTONUP, MM_JOY2BUTTONUP};

bool read(int place, Pad& pad) {
    int32_t s[5] = {};
    if (!vxPadRead(place, s) || !s[0]) return false;
    pad = {s[1], s[2], uint32_t(s[3]), uint32_t(s[4])};
    return true;
}

bool held(int place) { return slots[0].place == place || slots[1].place == place; }

void sendMove(int index, const Pad& p) {
    const int32_t x = p.dpad & kLeft ? 0 : p.dpad & kRight ? 65535 : p.x;
    const int32_t y = p.dpad & kUp ? 0 : p.dpad & kDown ? 65535 : p.y;
    web::queueMessage(kMoveMessage[index], 0, int64_t(uint32_t(x) | uint32_t(y) << 16));
}

// Button by button, as a device reports them, each message with all held.
void sendButtons(int index, uint32_t from, uint32_t to) {
    for (uint32_t bit = 1, now = from; bit; bit <<= 1) {
        if ((from ^ to) & bit) {
            now ^= bit;
            web::queueMessage(to & bit ? kDownMessage[index] : kUpMessage[index], now, 0);
        }
    }
}

// The window procedure captures anew, which clears every joystick record; the
// pads still attached then report what they hold.
void recapture() {
    web::queueMessage(WM_CREATE, 0, 0);
    for (int index = 0; index < 2; ++index) {
        if (slots[index].place < 0) continue;
        sendMove(index, slots[index].seen);
        if (slots[index].seen.buttons) web::queueMessage(kDownMessage[index], slots[index].seen.buttons, 0);
    }
}

bool openFree(Slot& slot) {
    for (int place = 0; place < vxPadPlaces(); ++place) {
        Pad pad;
        if (!held(place) && read(place, pad)) {
            slot.place = place;
            slot.seen = pad;
            return true;
        }
    }
    return false;
}

}  // namespace

bool captureJoystick(int index) {
    if (index < 0 || index > 1) return false;
    slots[index].captured = true;
    return slots[index].place >= 0 || openFree(slots[index]);
}

void releaseJoystick(int index) {
    if (index < 0 || index > 1) return;
    slots[index] = Slot{};
}

namespace web {

void pollPads() {
    bool plugged = false;
    for (int index = 0; index < 2; ++index) {
        Slot& slot = slots[index];
        Pad now;
        if (slot.place >= 0 && !read(slot.place, now)) {
            slot.place = -1;
            slot.seen = Pad{};
            plugged = true;
        } else if (slot.place >= 0) {
            if (now.x != slot.seen.x || now.y != slot.seen.y || now.dpad != slot.seen.dpad) sendMove(index, now);
            sendButtons(index, slot.seen.buttons, now.buttons);
            slot.seen = now;
        } else if (slot.captured && openFree(slot)) {
            plugged = true;
        }
    }
    if (plugged) recapture();
}

}  // namespace web

}  // namespace plat
