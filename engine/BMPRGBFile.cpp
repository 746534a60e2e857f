/*
 * Opens a 24-bit BMP file, checks it and copies clipped rectangles of it straight from disk,
 * holding no more than one row in memory. Both ways of opening share one check, which records the
 * header fields and keeps the handle only when the whole picture is there; they differ in whether
 * a malformed file terminates the program or just gives null. Copying relies on those fields and
 * does nothing without an open file. The object owns the handle it returns and closes it on
 * reopening or destruction.
 */
#include "engine/BMPRGBFile.h"

#include <algorithm>

#include "engine/ByteOrder.h"
#include "engine/ClassTags.h"
#include "platform/base/GamePath.h"

namespace {
// Even a picture of this size both ways needs about 8.4e14 bytes, well within 64 bits.
constexpr int kMaxSide = 1 << 24;  // far beyond any picture; keeps the size arithmetic exact

// Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, stored as 16.
int64_t rowStride(int64_t width) { return (width * 3 + 3) & ~int64_t{3}; }
}  // namespace

static_assert(BMPRGBFile::fileHeaderSize == 14 && BMPRGBFile::infoHeaderSize == 40, "BMP header sizes");

BMPRGBFile::~BMPRGBFile() { close(); }

void BMPRGBFile::close() {
    if (file) std::fclose(file);
    file = nullptr;
}

// Any earlier file is closed first, so a failure leaves the object without one. A path that does
// not open gives null with the fault still none, which tells it from a malformed file.
FILE* BMPRGBFile::openAndCheck(const char* path, HeaderFault& fault) {
    close();
    fault = HeaderFault::none;
    FILE* f = platform::openGameFile(path ? path : "", "rb");
    if (!f) return nullptr;
    // The member is set only after the last check, so closing the local handle here leaves no
    // stale pointer behind.
    auto refuse = [&](HeaderFault why) -> FILE* {
        std::fclose(f);
        fault = why;
        return nullptr;
    };
    if (std::fread(fileHeader, 1, fileHeaderSize, f) != fileHeaderSize) return refuse(HeaderFault::fileHeader);
    if (std::fread(infoHeader, 1, infoHeaderSize, f) != infoHeaderSize) return refuse(HeaderFault::infoHeader);
    pixelOffset = loadU32(fileHeader + 10);
    imageWidth = static_cast<int32_t>(loadU32(infoHeader + 4));
    imageHeight = static_cast<int32_t>(loadU32(infoHeader + 8));
    if (loadU16(infoHeader + 14) != 24 || loadU32(infoHeader + 16) != 0) return refuse(HeaderFault::notRgb);
    // Top-down pictures (negative height) and empty ones are not read.
    if (imageWidth <= 0 || imageHeight <= 0 || imageWidth > kMaxSide || imageHeight > kMaxSide)
        return refuse(HeaderFault::badSize);
    // Every row must be there, so that a copy never reads past the end.
    if (std::fseek(f, 0, SEEK_END) != 0) return refuse(HeaderFault::truncated);
    long size = std::ftell(f);
    // A 5 x 2 picture whose pixels start at 54 needs 54 + 2 * 16 = 86 bytes; extra bytes at the
    // end are accepted.
    if (size < 0 || static_cast<int64_t>(pixelOffset) + rowStride(imageWidth) * imageHeight > size)
        return refuse(HeaderFault::truncated);
    file = f;
    return file;
}

FILE* BMPRGBFile::initBy(const char* path) {
    HeaderFault fault;
    FILE* f = openAndCheck(path, fault);
    // The fault cases need no break, because errorTermination does not return.
    switch (fault) {
        case HeaderFault::none:
            break;
        case HeaderFault::fileHeader:
            bmpRgbFileTag.errorTermination("can't read header-initBy()");
        case HeaderFault::infoHeader:
            bmpRgbFileTag.errorTermination("can't read info-initBy()");
        case HeaderFault::notRgb:
            bmpRgbFileTag.errorTermination("non-RGB format BMP file-initBy()");
        case HeaderFault::badSize:
            bmpRgbFileTag.errorTermination("invalid image size(%dx%d) %s-initBy()", imageWidth, imageHeight, path);
        case HeaderFault::truncated:
            bmpRgbFileTag.errorTermination("truncated BMP file %s-initBy()", path);
    }
    return f;
}

FILE* BMPRGBFile::openBy(const char* path) {
    HeaderFault fault;
    return openAndCheck(path, fault);
}

void BMPRGBFile::copyTo(unsigned char* buffer, int bufferWidth, int bufferHeight, int bufferDepth, int sourceX,
                        int sourceY, int destinationX, int destinationY, int width, int height, int fileOrder) {
    if (!file) return;
    // Widened to 64 bits so that the clipping sums cannot overflow, whatever the caller passes.
    int64_t sx = sourceX, sy = sourceY, dx = destinationX, dy = destinationY, w = width, h = height;
    // Against the picture.
    if (sx < 0) {
        // Columns cut on the left move the destination by as much: source -3, destination 10 and
        // width 20 become 0, 13 and 17.
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    if (sx >= imageWidth || sy >= imageHeight) return;
    w = std::min(w, imageWidth - sx);
    h = std::min(h, imageHeight - sy);
    // Against the buffer.
    if (dx >= bufferWidth || dy >= bufferHeight) return;
    w = std::min(w, bufferWidth - dx);
    h = std::min(h, bufferHeight - dy);
    // The width was limited with dx still negative, so taking the hidden part off now is exact:
    // for dx = -4 and a buffer 100 wide, 200 is first cut to 104, then to 100.
    if (dx < 0) {
        w += dx;
        sx -= dx;
        dx = 0;
    }
    if (dy < 0) {
        h += dy;
        sy -= dy;
        dy = 0;
    }
    if (w <= 0 || h <= 0) return;
    // The limit holds for the clipped width, so a wider request passes if no more than 1024 pixels
    // remain.
    if (w > _SIZE_OF_ROW_BUFFER)
        bmpRgbFileTag.errorTermination("temporary imageWidthA exceeds _SIZE_OF_ROW_BUFFER-copyTo()");

    uint8_t row[_SIZE_OF_ROW_BUFFER * 3];
    const int64_t stride = rowStride(imageWidth);
    // The file stores the bottom row first. In a picture 100 high, rows 10 to 29 from the top are
    // file rows 70 to 89.
    const int64_t firstFileRow = imageHeight - sy - h;
    for (int64_t i = 0; i < h; ++i) {
        int64_t position = pixelOffset + (firstFileRow + i) * stride + sx * 3;
        // A failed seek or read ends the copy quietly; rows already written stay in the buffer.
        if (std::fseek(file, static_cast<long>(position), SEEK_SET) != 0) return;
        if (std::fread(row, 3, static_cast<size_t>(w), file) != static_cast<size_t>(w)) return;
        if (bufferDepth != 3 && bufferDepth != 4) bmpRgbFileTag.errorTermination("invalid bufferDepthA-copyTo()");
        if (!buffer) return;
        // With dy = 5 and h = 20, the first file row goes to buffer row 24 in top-down order, or
        // to row 5 in file order.
        int64_t bufferRow = fileOrder ? dy + i : dy + h - 1 - i;
        unsigned char* out = buffer + (bufferRow * bufferWidth + dx) * bufferDepth;
        for (int64_t x = 0; x < w; ++x) {
            // BMP pixels are stored blue, green, red, so the outer two change places.
            out[0] = row[x * 3 + 2];
            out[1] = row[x * 3 + 1];
            out[2] = row[x * 3 + 0];
            if (bufferDepth == 4) out[3] = 255;
            out += bufferDepth;
        }
    }
}
