// The page that takes a new binding for every action of both players.
#pragma once

#include <cstdint>

namespace vx {

void redefineKeysFrame();

// Kept between frames.
extern int32_t keysDefined;    // bindings taken on this visit, 0..9
extern int32_t previousKey;    // the LastKeyDown value already dealt with

void resetRedefineKeysPage();

}  // namespace vx
