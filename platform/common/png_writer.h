// PNG files for the platform itself: a picture written through a descriptor
// the caller has opened, so that the caller decides how the file is made.
#pragma once

#include <cstdint>

namespace plat {

// Writes the RGB picture (3 bytes a pixel, rows top-down) into the open file
// and closes the descriptor in every case. False, with errno set where the
// system gave one, when the picture could not be written.
bool writePngToDescriptor(int fd, int width, int height, const uint8_t* rgb);

}  // namespace plat
