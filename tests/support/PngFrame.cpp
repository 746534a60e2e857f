/*
 * Reads captured PNG frames into memory for tests to measure, and copies frames aside. Only 8-bit
 * RGB is accepted; readPng decodes row by row into one packed buffer, which Frame's pixel tests
 * then index.
 */
#include "tests/support/PngFrame.h"

#include <png.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/ProgramRun.h"

double Frame::litShare() const {
    long lit = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) lit += !dark(x, y);
    return static_cast<double>(lit) / (width * height);
}

bool readPng(const std::string& path, Frame& frame) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // libpng reports an error by jumping back here, which skips the block and leaves ok false;
    // frame may by then have its new size and some rows.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_read_info(png, info);
        if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8) {
            frame.width = static_cast<int>(png_get_image_width(png, info));
            frame.height = static_cast<int>(png_get_image_height(png, info));
            frame.rgb.resize(static_cast<size_t>(frame.width * frame.height * 3));
            for (int y = 0; y < frame.height; ++y)
                png_read_row(png, frame.rgb.data() + static_cast<size_t>(y * frame.width * 3), nullptr);
            ok = true;
        }
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    std::fclose(f);
    return ok;
}

void keepForInspection(const std::string& frame, const std::string& name) {
    // With binDir() at build/bin this is build/test-frames. Errors go to ec and are dropped, so a
    // failed copy fails no test.
    const std::filesystem::path dir = std::filesystem::path(binDir()).parent_path() / "test-frames";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::copy_file(frame, dir / name, std::filesystem::copy_options::overwrite_existing, ec);
}
