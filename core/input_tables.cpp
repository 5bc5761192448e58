// The input tables, their default bindings and the one question the frame
// asks of them.
#include "core/input_tables.h"

#include <cstring>

#include "platform/platform.h"

namespace vx {

namespace {

// The rows must stand in the order of the ACTION_ values, as the table is copied whole and indexed
// by them.
constexpr uint32_t kDefaultBindings[kActionCount][kMaxPlayers] = {
    {plat::VK_LEFT, plat::VK_NUMPAD4},
    {plat::VK_RIGHT, plat::VK_NUMPAD6},
    {plat::VK_UP, plat::VK_NUMPAD8},
    {plat::VK_DOWN, plat::VK_NUMPAD5},
    {plat::VK_CONTROL, plat::VK_DELETE},
};

// The rest of editBuffer is filled with zeros, so it starts as the terminated string "_".
constexpr NameEditorRecord kNameEditorStart = {{'_'}, {}, 0, 0, 25};

}  // namespace

uint32_t KeyBindings[kActionCount][kMaxPlayers];
int32_t ActionHeld[kActionCount][kMaxPlayers];
int32_t FunctionKeyHeld[6];
uint32_t LastKeyDown;
JoystickRecord JoystickState[kMaxPlayers];
NameEditorRecord NameEditor = kNameEditorStart;

void setDefaultKeyBindings() { std::memcpy(KeyBindings, kDefaultBindings, sizeof KeyBindings); }

// The bindings hold the defaults from program start.
namespace {
// The initialiser runs the copy for its side effect. Until then the bindings are zero, so static
// initialisers elsewhere cannot count on them.
[[maybe_unused]] const bool kBindingsAtStart = (setDefaultKeyBindings(), true);
}

bool actionActive(int32_t player, int32_t action) {
    // A held key decides at once, whether or not a joystick is present. Both indices must be in
    // range, as neither is tested.
    if (ActionHeld[action][player]) return true;
    const JoystickRecord& j = JoystickState[player];
    if (!j.present) return false;
    switch (action) {
    case ACTION_LEFT: return j.left;
    case ACTION_RIGHT: return j.right;
    case ACTION_THRUST: return j.up;
    case ACTION_FULL_STOP: return j.down;
    case ACTION_FIRE: return j.fire;
    default: return false;
    }
}

void resetInputState() {
    // Bindings the player has changed are lost here too, not just the held keys.
    setDefaultKeyBindings();
    std::memset(ActionHeld, 0, sizeof ActionHeld);
    std::memset(FunctionKeyHeld, 0, sizeof FunctionKeyHeld);
    LastKeyDown = 0;
    std::memset(JoystickState, 0, sizeof JoystickState);
    NameEditor = kNameEditorStart;
}

}  // namespace vx
