#pragma once
#include <cstdint>
#include <string>

namespace qorvdata {

// A 24-bit uncompressed BMP of width x height pixels given top row first, depth 3 (red, green,
// blue) or 4 (red, green, blue, alpha; alpha is dropped). Rows are stored bottom row first,
// padded to four bytes.
std::string encodeBmp(const uint8_t* pixels, int width, int height, int depth);

}  // namespace qorvdata
