#pragma once
#include <cstdint>
#include <cstdio>

// Width of the widest run of pixels that one copy takes from a row.
constexpr int _SIZE_OF_ROW_BUFFER = 1024;

// Reads uncompressed 24-bit BMP files and copies clipped rectangles of the picture into a
// caller's pixel array (depth 3: red, green, blue; depth 4: red, green, blue, alpha).
class BMPRGBFile {
public:
    static constexpr int fileHeaderSize = 14;
    static constexpr int infoHeaderSize = 40;

    BMPRGBFile() = default;
    virtual ~BMPRGBFile();
    BMPRGBFile(const BMPRGBFile&) = delete;
    BMPRGBFile& operator=(const BMPRGBFile&) = delete;

    // The open file, or null when the path does not open. Malformed headers terminate.
    FILE* initBy(const char* path);
    // The same, but every failure gives null without a report.
    FILE* openBy(const char* path);
    void close();

    // Copies the picture's rectangle (sourceX, sourceY, width, height), y counted from the
    // picture's top row, to (destinationX, destinationY) of the buffer; fileOrder 0 stores the
    // rows top row first, 1 in the file's order (bottom row first from the destination row).
    void copyTo(unsigned char* buffer, int bufferWidth, int bufferHeight, int bufferDepth, int sourceX, int sourceY,
                int destinationX, int destinationY, int width, int height, int fileOrder);

    int getWidth() const { return imageWidth; }
    int getHeight() const { return imageHeight; }

private:
    enum class HeaderFault { none, fileHeader, infoHeader, notRgb, badSize, truncated };
    FILE* openAndCheck(const char* path, HeaderFault& fault);

    FILE* file = nullptr;
    uint8_t fileHeader[fileHeaderSize] = {};
    uint8_t infoHeader[infoHeaderSize] = {};
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    uint32_t pixelOffset = 0;
};
