// F12: the shown picture as a PNG that the browser downloads, numbered as on
// the desktop, and a caption that says how it went.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/frame_convert.h"
#include "platform/common/overlay.h"
#include "platform/common/png_writer.h"
#include "platform/web/web_backend.h"

extern "C" {
// web_library.js: offers the bytes as a download of that name.
int vxWebDownload(const char* name, const uint8_t* data, int size);
}

namespace plat::web {

namespace {

// The picture is written through the browser's memory file system, which
// the page's storage never sees.
constexpr const char* kScratch = "/tmp/screenshot.png";

int shotsTaken = 0;

void notSaved(const std::string& reason) {
    std::fprintf(stderr, "vrillox: cannot save the picture: %s\n", reason.c_str());
    showCaption("Picture not saved: " + reason, true, timeMs());
}

}  // namespace

void saveScreenshot() {
    const uint8_t* pixels = nullptr;
    const PaletteEntry* palette = nullptr;
    if (!shownPicture(&pixels, &palette)) return;
    const size_t count = size_t(640) * 480;
    std::vector<uint8_t> rgb(count * 3);
    convertToRgb(pixels, count, palette, rgb.data());
    const int fd = ::open(kScratch, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        notSaved(std::strerror(errno));
        return;
    }
    errno = 0;
    const bool written = writePngToDescriptor(fd, 640, 480, rgb.data());
    std::vector<uint8_t> png;
    std::string reason;
    const bool read = written && readFile(kScratch, size_t(64) << 20, png, reason) == FileRead::Read;
    const int error = errno;
    ::unlink(kScratch);
    if (!written || !read) {
        notSaved(!written ? (error ? std::strerror(error) : "the picture could not be written") : reason);
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "vrillox-%04d.png", shotsTaken + 1);
    if (!vxWebDownload(name, png.data(), int(png.size()))) {
        notSaved("the browser refused the download");
        return;
    }
    ++shotsTaken;
    showCaption(std::string("Saved ") + name, false, timeMs());
}

}  // namespace plat::web
