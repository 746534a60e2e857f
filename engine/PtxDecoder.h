#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// PTX image decoding. The output buffer receives width x height pixels, top row first:
// red, green, blue for format 129 (kind 2), red, green, blue, alpha for format 130 (kind 3).
// It must hold ptxMaxImageBytes, the largest image there is.
constexpr size_t ptxMaxImageBytes = 65536 * 4;

// Builds the range-limiting and colour tables and the factors for quality 100.
void initPtxTables();
// Recomputes the dequantisation factors; -1 leaves them.
void setPtxQualityBy(int quality);

// Both end the process with exit code -1 after a report on standard error when the file
// cannot be opened or is not a PTX image this decoder reads.
void loadPtxFrom(const char* path, unsigned char* buffer, int* kind, int* width, int* height);
// From an open file at its current position (an archive positioned at an item).
void readPtxFrom(FILE* file, unsigned char* buffer, int* kind, int* width, int* height);

// From an open file at its current position, without ending the process: null on success,
// else the error text, so that the caller reports which file and image it was.
const char* decodePtxFrom(FILE* file, unsigned char* buffer, int* kind, int* width, int* height);

// The decoding itself, from a whole image in memory (header and coded planes; coded data past
// 65536 bytes is not read). Null on success, else the error text the readers report.
const char* decodePtxBy(const uint8_t* data, size_t size, unsigned char* buffer, size_t bufferSize, int* kind,
                        int* width, int* height);
