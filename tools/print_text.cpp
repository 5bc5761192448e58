/*
 * Writes a text to stdout, flushing at once so that an error held back by buffering still counts,
 * and returns the outcome as exit code.
 */
#include "tools/print_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vx {

int printText(const char* program, const char* text, const char* what) {
    errno = 0;
    bool written = std::fputs(text, stdout) >= 0;
    written = std::fflush(stdout) == 0 && written;
    if (written) return 0;
    std::fprintf(stderr, "%s: cannot write the %s text: %s\n", program, what,
                 errno ? std::strerror(errno) : "the output failed");
    return 1;
}

}  // namespace vx
