// What must hold after every frame of any game, checked by the soak.
#pragma once

#include <string>

namespace vx {

// Remembers which hiscore tables are sorted now: a table loaded unsorted from
// a file stays as it was found, so only the sorted ones must stay sorted.
void noteInvariantStart();
// Empty when everything holds; otherwise what is wrong and where.
std::string invariantViolation();

}  // namespace vx
