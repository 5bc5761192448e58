// The table the build generates from the art and sound programs' output.
#pragma once

#include <cstddef>

namespace plat {

struct EmbeddedResource {
    const char* name;
    const char* type;
    const unsigned char* data;
    size_t size;
};
extern const EmbeddedResource kEmbeddedResources[];
extern const size_t kEmbeddedResourceCount;

}  // namespace plat
