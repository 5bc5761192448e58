// Resource lookup in the table the build embeds.
#include "platform/common/resources.h"

#include <cstring>

#include "platform/common/embedded_resources.h"

namespace plat {

bool findEmbeddedResource(const char* name, const char* type, ResourceData* out) {
    if (!name || !type) return false;
    // Name and type must both match exactly, case included, and the first such entry wins. A miss
    // leaves *out untouched.
    for (size_t i = 0; i < kEmbeddedResourceCount; ++i)
        if (std::strcmp(kEmbeddedResources[i].name, name) == 0 && std::strcmp(kEmbeddedResources[i].type, type) == 0) {
            *out = {kEmbeddedResources[i].data, kEmbeddedResources[i].size};
            return true;
        }
    return false;
}

}  // namespace plat
