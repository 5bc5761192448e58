// F12: the shown picture saved as the first free vrillox-NNNN.png of the
// working directory, and a caption that says how it went.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/common/frame_convert.h"
#include "platform/common/png_writer.h"
#include "platform/common/surface.h"
#include "platform/sdl/sdl_backend.h"

namespace plat::sdl {

namespace {

void reportFailure(const std::string& name, int error) {
    const char* reason = error ? std::strerror(error) : "the file could not be written";
    std::fprintf(stderr, "vrillox: cannot save the picture as %s: %s\n", name.c_str(), reason);
    showCaption(std::string("Picture not saved: ") + reason, true, timeMs());
}

}  // namespace

int createScreenshotFile(int directory, std::string& name) {
    // Taking the name and creating the file are one step: a name that exists
    // in any form, a link to nowhere included, is passed over, never opened.
    for (int number = 1; number < INT_MAX; ++number) {
        char candidate[32];
        std::snprintf(candidate, sizeof candidate, "vrillox-%04d.png", number);
        name = candidate;
        const int fd = openat(directory, candidate, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

void saveScreenshot() {
    const Surface* picture = shownPicture();
    if (!picture) return;
    std::string name;
    const int fd = createScreenshotFile(AT_FDCWD, name);
    if (fd < 0) {
        reportFailure(name, errno);
        return;
    }
    const size_t count = size_t(picture->width) * size_t(picture->height);
    std::vector<uint8_t> rgb(count * 3);
    convertToRgb(picture->pixels.get(), count, displayPalette(), rgb.data());
    errno = 0;
    if (!writePngToDescriptor(fd, picture->width, picture->height, rgb.data())) {
        const int error = errno;
        // The file was made here a moment ago: a part-written picture goes.
        unlinkat(AT_FDCWD, name.c_str(), 0);
        reportFailure(name, error);
        return;
    }
    showCaption("Saved " + name, false, timeMs());
}

}  // namespace plat::sdl
