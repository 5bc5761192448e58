// Up to two joysticks or game controllers, reported as the multimedia
// joystick messages: positions on 0..65535, button 1 as JOY_BUTTON1.
// Hot-plug: a device plugged in later takes the first free captured slot, one
// pulled out frees its slot; either way WM_CREATE is sent again so that the
// window procedure captures anew and the present flags follow the devices.
#include "platform/sdl/sdl_backend.h"

namespace plat {

namespace {

enum Direction { kLeft, kRight, kUp, kDown };

struct Slot {
    bool captured = false;  // the game asked for this joystick
    SDL_JoystickID id = -1;
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr;  // when the device is one
    int32_t axisX = 32768;
    int32_t axisY = 32768;
    bool pad[4] = {};  // D-pad or hat
    uint32_t buttons = 0;
};
Slot slots[2];

constexpr uint32_t kMoveMessage[2] = {MM_JOY1MOVE, MM_JOY2MOVE};
constexpr uint32_t kDownMessage[2] = {MM_JOY1BUTTONDOWN, MM_JOY2BUTTONDOWN};
constexpr uint32_t kUpMessage[2] = {MM_JOY1BUTTONUP, MM_JOY2BUTTONUP};

bool inUse(SDL_JoystickID id) { return slots[0].id == id || slots[1].id == id; }

int slotOf(SDL_JoystickID id) {
    for (int i = 0; i < 2; ++i)
        if (slots[i].joystick && slots[i].id == id) return i;
    return -1;
}

void close(Slot& slot) {
    if (slot.controller) SDL_GameControllerClose(slot.controller);
    else if (slot.joystick) SDL_JoystickClose(slot.joystick);
    const bool captured = slot.captured;
    slot = Slot{};
    slot.captured = captured;
}

bool open(Slot& slot, int device) {
    if (SDL_IsGameController(device)) slot.controller = SDL_GameControllerOpen(device);
    slot.joystick = slot.controller ? SDL_GameControllerGetJoystick(slot.controller) : SDL_JoystickOpen(device);
    if (!slot.joystick) return false;
    slot.id = SDL_JoystickInstanceID(slot.joystick);
    return true;
}

// The first attached device that no slot holds yet.
bool openFree(Slot& slot) {
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return false;
    for (int device = 0; device < SDL_NumJoysticks(); ++device)
        if (!inUse(SDL_JoystickGetDeviceInstanceID(device)) && open(slot, device)) return true;
    return false;
}

int32_t toPosition(Sint16 value) { return int32_t(value) + 32768; }

// The D-pad overrides the stick while it is held.
void sendMove(int index) {
    const Slot& s = slots[index];
    const int32_t x = s.pad[kLeft] ? 0 : s.pad[kRight] ? 65535 : s.axisX;
    const int32_t y = s.pad[kUp] ? 0 : s.pad[kDown] ? 65535 : s.axisY;
    sdl::queueMessage(kMoveMessage[index], 0, int64_t(uint32_t(x) | uint32_t(y) << 16));
}

void setButton(int index, int button, bool down) {
    if (button < 0 || button >= 32) return;
    Slot& s = slots[index];
    const uint32_t bit = 1u << button;
    s.buttons = down ? s.buttons | bit : s.buttons & ~bit;
    sdl::queueMessage(down ? kDownMessage[index] : kUpMessage[index], s.buttons, 0);
}

void setHat(int index, Uint8 hat) {
    Slot& s = slots[index];
    s.pad[kLeft] = hat & SDL_HAT_LEFT;
    s.pad[kRight] = hat & SDL_HAT_RIGHT;
    s.pad[kUp] = hat & SDL_HAT_UP;
    s.pad[kDown] = hat & SDL_HAT_DOWN;
    sendMove(index);
}

int controllerButton(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return 0;  // JOY_BUTTON1: fire
    case SDL_CONTROLLER_BUTTON_B: return 1;
    case SDL_CONTROLLER_BUTTON_X: return 2;
    case SDL_CONTROLLER_BUTTON_Y: return 3;
    default: return -1;
    }
}

void controllerButtonEvent(int index, Uint8 button, bool down) {
    Slot& s = slots[index];
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: s.pad[kLeft] = down; sendMove(index); return;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: s.pad[kRight] = down; sendMove(index); return;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: s.pad[kUp] = down; sendMove(index); return;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: s.pad[kDown] = down; sendMove(index); return;
    default: setButton(index, controllerButton(button), down); return;
    }
}

// The window procedure captures anew, which clears every joystick record; the
// pads still attached then report what they hold, so a direction or button
// held through another pad's plugging is not forgotten.
void recapture() {
    sdl::queueMessage(WM_CREATE, 0, 0);
    for (int index = 0; index < 2; ++index) {
        if (!slots[index].joystick) continue;
        sendMove(index);
        if (slots[index].buttons) sdl::queueMessage(kDownMessage[index], slots[index].buttons, 0);
    }
}

void deviceAdded(int device) {
    if (inUse(SDL_JoystickGetDeviceInstanceID(device))) return;
    for (Slot& slot : slots)
        if (slot.captured && !slot.joystick) {
            if (open(slot, device)) recapture();
            return;
        }
}

void deviceRemoved(SDL_JoystickID id) {
    const int index = slotOf(id);
    if (index < 0) return;
    close(slots[index]);
    recapture();
}

}  // namespace

bool captureJoystick(int index) {
    if (index < 0 || index > 1) return false;
    Slot& slot = slots[index];
    slot.captured = true;
    return slot.joystick || openFree(slot);
}

void releaseJoystick(int index) {
    if (index < 0 || index > 1) return;
    close(slots[index]);
    slots[index].captured = false;
}

namespace sdl {

void closeJoysticks() {
    releaseJoystick(0);
    releaseJoystick(1);
}

void handleJoystickEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_JOYDEVICEADDED: deviceAdded(event.jdevice.which); return;
    case SDL_JOYDEVICEREMOVED: deviceRemoved(event.jdevice.which); return;
    default: break;
    }
    // A controller also sends the plain joystick events of its device; only
    // its controller events count.
    int index = -1;
    switch (event.type) {
    case SDL_JOYAXISMOTION:
        index = slotOf(event.jaxis.which);
        if (index < 0 || slots[index].controller || event.jaxis.axis > 1) return;
        (event.jaxis.axis == 0 ? slots[index].axisX : slots[index].axisY) = toPosition(event.jaxis.value);
        sendMove(index);
        return;
    case SDL_JOYHATMOTION:
        index = slotOf(event.jhat.which);
        if (index >= 0 && !slots[index].controller && event.jhat.hat == 0) setHat(index, event.jhat.value);
        return;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        index = slotOf(event.jbutton.which);
        if (index >= 0 && !slots[index].controller)
            setButton(index, event.jbutton.button, event.type == SDL_JOYBUTTONDOWN);
        return;
    case SDL_CONTROLLERAXISMOTION:
        index = slotOf(event.caxis.which);
        if (index < 0) return;
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) slots[index].axisX = toPosition(event.caxis.value);
        else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) slots[index].axisY = toPosition(event.caxis.value);
        else return;
        sendMove(index);
        return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        index = slotOf(event.cbutton.which);
        if (index >= 0) controllerButtonEvent(index, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
        return;
    default: return;
    }
}

}  // namespace sdl

}  // namespace plat
