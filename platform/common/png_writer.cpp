// PNG files through libpng: screenshots and previews.
#include "platform/common/png_writer.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>

#include "platform/platform.h"

namespace plat {

namespace {

// Writes the picture and closes the file, whatever happens.
bool writeAndClose(FILE* file, int width, int height, const uint8_t* rgb) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = false;  // survives the longjmp of a libpng error
    // libpng reports an error by jumping back here with a nonzero value, so the writing is
    // skipped, ok stays false and the cleanup below still runs.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Rows are packed without padding: at width 640, row 2 starts at byte 3840.
        for (int y = 0; y < height; ++y) png_write_row(png, rgb + size_t(y) * size_t(width) * 3);
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // The close comes first so that ok cannot short-circuit it, and buffered bytes that fail to
    // reach the file turn the result false.
    return (std::fclose(file) == 0) && ok;
}

}  // namespace

bool writePng(const char* path, int width, int height, const uint8_t* rgb) {
    if (!path || !rgb || width <= 0 || height <= 0) return false;
    FILE* file = std::fopen(path, "wb");
    return file && writeAndClose(file, width, height, rgb);
}

bool writePngToDescriptor(int fd, int width, int height, const uint8_t* rgb) {
    FILE* file = rgb && width > 0 && height > 0 ? fdopen(fd, "wb") : nullptr;
    // Without a stream the descriptor still has to be closed here; once fdopen succeeds, the
    // stream owns it and fclose closes it.
    if (!file) {
        ::close(fd);
        return false;
    }
    return writeAndClose(file, width, height, rgb);
}

}  // namespace plat
