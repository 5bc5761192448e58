// The game's values at the end of a headless run, as one JSON object.
#pragma once

namespace vx {

bool writeStateJson(const char* path);

}  // namespace vx
