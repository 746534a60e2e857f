#pragma once
#include <string>
#include <vector>

// A captured frame read back from its PNG: 8-bit RGB, top row first.
struct Frame {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[static_cast<size_t>((y * width + x) * 3)]; }
    bool dark(int x, int y) const {
        const unsigned char* p = at(x, y);
        return p[0] < 16 && p[1] < 16 && p[2] < 16;
    }
    double litShare() const;
    // Pixels of the rectangle (edges included) for which the test holds.
    template <typename Test>
    int count(int x1, int y1, int x2, int y2, Test test) const {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += test(at(x, y)) ? 1 : 0;
        return n;
    }
};

// An 8-bit RGB PNG as the frame capture writes it; false for any other file.
bool readPng(const std::string& path, Frame& frame);

// Copies a frame beside the build (test-frames/NAME) for a look at what the game showed.
void keepForInspection(const std::string& frame, const std::string& name);
