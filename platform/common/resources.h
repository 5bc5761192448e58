// The resources compiled into the program, as both backends find them.
#pragma once

#include "platform/platform.h"

namespace plat {

bool findEmbeddedResource(const char* name, const char* type, ResourceData* out);

}  // namespace plat
