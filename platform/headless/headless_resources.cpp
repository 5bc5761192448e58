// Resource lookup for tests: the embedded table with overrides on top.
#include <cstring>

#include "platform/common/resources.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace plat {

namespace {

// The name, type and data pointers are kept as given and not copied, so what they point to has to
// stay valid until the override is replaced or cleared.
struct Override {
    const char* name;
    const char* type;
    const uint8_t* data;  // nullptr: the resource is hidden
    size_t size;
};
constexpr int kMaxOverrides = 8;
Override overrides[kMaxOverrides] = {};
int overrideCount = 0;

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Rewrites the entry in place when the pair is already there, so a name and type occur at most
// once and the first match in findResource is the only one. A new pair is added only while fewer
// than eight are held.
void setOverride(const char* name, const char* type, const uint8_t* data, size_t size) {
    for (int i = 0; i < overrideCount; ++i)
        if (same(overrides[i].name, name) && same(overrides[i].type, type)) {
            overrides[i] = {name, type, data, size};
            return;
        }
    if (overrideCount < kMaxOverrides) overrides[overrideCount++] = {name, type, data, size};
}

}  // namespace

bool findResource(const char* name, const char* type, ResourceData* out) {
    if (!name || !type) return false;
    for (int i = 0; i < overrideCount; ++i)
        if (same(overrides[i].name, name) && same(overrides[i].type, type)) {
            // A hidden resource ends the search here, before the embedded table could answer, and
            // leaves out untouched.
            if (!overrides[i].data) return false;
            *out = {overrides[i].data, overrides[i].size};
            return true;
        }
    return findEmbeddedResource(name, type, out);
}

namespace headless {

void hideResource(const char* name, const char* type) { setOverride(name, type, nullptr, 0); }

void overrideResource(const char* name, const char* type, const uint8_t* data, size_t size) {
    setOverride(name, type, data, size);
}

// Lookups stop at the count, so old entries need no wiping.
void clearResourceOverrides() { overrideCount = 0; }

}  // namespace headless

}  // namespace plat
