// The bounds every value of the game keeps in play. A snapshot from outside,
// the start of a replay, is played only when it keeps them: then no table is
// indexed past its end and no sum or count overflows. The soak checks them
// after every frame.
#pragma once

#include <string>

namespace vx {

// Empty when every bound holds; otherwise the first value out of its bounds,
// and where.
std::string gameStateOutOfBounds();

}  // namespace vx
