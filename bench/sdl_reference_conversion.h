// SDL's own 8-bit to ARGB8888 surface blit, the yardstick the present
// benchmark holds our palette conversion against.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace bench {

class SdlReferenceConversion {
public:
    SdlReferenceConversion(int width, int height);
    ~SdlReferenceConversion();
    SdlReferenceConversion(const SdlReferenceConversion&) = delete;
    SdlReferenceConversion& operator=(const SdlReferenceConversion&) = delete;
    bool valid() const;
    // The 8-bit picture the game would draw into, and its row length.
    uint8_t* indices();
    int32_t pitch() const;
    void setPalette(const plat::PaletteEntry palette[256]);
    // One blit; returns the ARGB pixels.
    const void* convert();

private:
    struct Surfaces;
    Surfaces* surfaces_;
};

}  // namespace bench
