// A picture of a whole generated world, for a person to look at.
#pragma once

#include <cstdint>

namespace vx {

// Builds the given stage (as the stage set-up would at that point of a game)
// and writes the whole map as a PNG, 4 pixels per cell: each cell's sprite
// scaled down, empty space black. Needs the display set up. False when the
// stage cannot be built or the file cannot be written.
bool writeMapPicture(int32_t stage, int32_t round, int32_t players, const char* path);

}  // namespace vx
