/*
 * Counts presented frames and writes every K-th one to disk as a PNG. One shared state holds the
 * folder, the interval and the count; it is filled from the environment on the first frame unless
 * setFrameCapture came first. Each frame is counted and published, and when one is due its pixels
 * are fetched through the caller's callback, checked for size and handed to writePng. An empty
 * folder name is the off switch, and a failed folder or file sets it.
 */
#include "platform/window/FrameCapture.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/GamePath.h"
#include "platform/base/RunProgress.h"

namespace platform {
namespace {
struct CaptureState {
    bool configured = false;
    std::string dir;
    int every = 1;
    uint64_t presented = 0;
};

CaptureState& state() {
    static CaptureState s;
    return s;
}

void configureFromEnvironment() {
    CaptureState& s = state();
    // Set before the early return, so the environment is read once even when capture is not asked
    // for.
    s.configured = true;
    const char* dir = std::getenv("QORV_CAPTURE");
    if (!dir || !*dir) return;
    s.dir = dir;
    if (const char* every = std::getenv("QORV_CAPTURE_EVERY")) {
        char* end = nullptr;
        long k = std::strtol(every, &end, 10);
        // The whole word must be a number: "5" gives 5, while "5x", "0" and an empty value leave
        // the interval at 1.
        if (end != every && *end == '\0' && k >= 1 && k <= 1000000) {
            s.every = static_cast<int>(k);
        } else {
            std::fprintf(stderr, "QORV_CAPTURE_EVERY: '%s' is not a count of frames; capturing every frame\n", every);
        }
    }
    if (::mkdir(s.dir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "QORV_CAPTURE: cannot make %s: %s; no frames are captured\n", s.dir.c_str(),
                     std::strerror(errno));
        s.dir.clear();
    }
}

struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriter() {
        // libpng takes a null info pointer here, which covers a failure between the two create
        // calls.
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};
}  // namespace

bool writePng(const std::string& path, const uint8_t* rgb, int width, int height) {
    if (!rgb || width <= 0 || height <= 0) return false;
    // Written beside the target and renamed, so a reader never sees half a picture; any
    // failure leaves no temporary behind.
    AtomicFileWriter out(path);
    if (!out.file()) return false;
    {
        PngWriter w;
        w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (!w.png) return false;
        w.info = png_create_info_struct(w.png);
        if (!w.info) return false;
        // libpng reports errors by jumping back here, so this must stand before the calls that
        // write. w is complete by now and unchanged afterwards, so its destructor frees both
        // structs on this return.
        if (setjmp(png_jmpbuf(w.png))) return false;
        png_init_io(w.png, out.file());
        png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(w.png, 1);
        png_write_info(w.png, w.info);
        // The row offset is computed in size_t, as y * width * 3 could overflow an int for a large
        // picture.
        for (int y = 0; y < height; ++y)
            png_write_row(w.png, const_cast<png_bytep>(rgb + static_cast<size_t>(y) * static_cast<size_t>(width) * 3));
        png_write_end(w.png, nullptr);
    }
    return out.commit();
}

void setFrameCapture(const std::string& dir, int every) {
    CaptureState& s = state();
    s.configured = true;
    s.dir = dir;
    s.every = every >= 1 ? every : 1;
    s.presented = 0;
}

void notePresentedFrame(const FrameReadBack& readBack) {
    CaptureState& s = state();
    if (!s.configured) configureFromEnvironment();
    ++s.presented;
    publishFrameCount(s.presented);
    // The count has already gone up, so with an interval of 3 the frames written are 3, 6, 9.
    // Other frames return before the costly read-back.
    if (s.dir.empty() || s.presented % static_cast<uint64_t>(s.every) != 0 || !readBack) return;
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    if (!readBack(rgb, width, height) || width <= 0 || height <= 0 ||
        rgb.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
        std::fprintf(stderr, "QORV_CAPTURE: frame %llu could not be read back\n",
                     static_cast<unsigned long long>(s.presented));
        return;
    }
    // Just large enough: 7 characters, up to 20 digits of a 64-bit count, 4 for the ending and the
    // terminator make 32.
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06llu.png", static_cast<unsigned long long>(s.presented));
    if (!writePng(s.dir + name, rgb.data(), width, height)) {
        std::fprintf(stderr, "QORV_CAPTURE: cannot write %s%s; no further frames are captured\n", s.dir.c_str(), name);
        s.dir.clear();
    }
}

}  // namespace platform
