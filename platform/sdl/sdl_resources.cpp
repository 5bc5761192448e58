// The player's program finds exactly what the build embedded.
#include "platform/common/resources.h"
#include "platform/platform.h"

namespace plat {

bool findResource(const char* name, const char* type, ResourceData* out) {
    return findEmbeddedResource(name, type, out);
}

}  // namespace plat
