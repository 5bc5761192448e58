// Puts every global of the game back to its start-of-program value.
#pragma once

namespace vx {

void resetAllState();

}  // namespace vx
