// Input tables the window procedure fills and the frame reads.
#pragma once

#include <cstdint>

#include "core/game_status.h"

namespace vx {

enum : int32_t {
    ACTION_LEFT = 0,
    ACTION_RIGHT = 1,
    ACTION_THRUST = 2,
    ACTION_FULL_STOP = 3,
    ACTION_FIRE = 4,
};
constexpr int32_t kActionCount = 5;

// [action][player]: action by action, player one first.
extern uint32_t KeyBindings[kActionCount][kMaxPlayers];
extern int32_t ActionHeld[kActionCount][kMaxPlayers];
extern int32_t FunctionKeyHeld[6];  // F1..F6
extern uint32_t LastKeyDown;

struct JoystickRecord {
    int32_t x;
    int32_t y;
    uint8_t fire;
    uint8_t left;
    uint8_t right;
    uint8_t up;
    uint8_t down;
    uint8_t present;
    uint8_t unused[2];  // no padding, so that snapshots compare byte for byte
};
extern JoystickRecord JoystickState[kMaxPlayers];

struct NameEditorRecord {
    char editBuffer[64];
    char enteredName[64];
    int32_t cursor;
    int32_t done;
    int32_t maxLength;
};
extern NameEditorRecord NameEditor;

void setDefaultKeyBindings();
// Whether player p's action is on, by key or by joystick.
bool actionActive(int32_t player, int32_t action);
void resetInputState();

}  // namespace vx
