// A game file that reaches past the platform door: the layout checks must
// name it. Only the layout tests read or compile it.
#include <SDL2/SDL.h>
#include <unistd.h>

#include "platform/common/surface.h"

namespace vx {

unsigned probeTicks() { return SDL_GetTicks() + unsigned(fsync(-1)); }

}  // namespace vx
