// BMP reading of arbitrary bytes: a file is refused or copied into the buffer, clipped.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/BMPRGBFile.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
constexpr int side = 64;
unsigned char buffer[side * side * 4];
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader opens a path: one file in memory, written over for each input.
    static const int fd = memfd_create("fuzz_bmp", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0) std::abort();
    if (!fuzzWriteFile(fd, {{reinterpret_cast<const char*>(data), size}})) return 0;
    BMPRGBFile bmp;
    if (bmp.openBy(path.c_str())) {
        // Rectangles that stay within the row buffer: every copy is clipped to the buffer.
        bmp.copyTo(buffer, side, side, 4, 0, 0, 0, 0, side, side, 0);
        bmp.copyTo(buffer, side, side, 3, -7, 5, 3, -9, side, side, 1);
        bmp.copyTo(buffer, side, side, 4, bmp.getWidth() - 3, bmp.getHeight() - 2, -1, 60, 40, 40, 0);
    }
    return 0;
}
