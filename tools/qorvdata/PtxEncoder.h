#pragma once
#include <cstdint>
#include <string>

namespace qorvdata {

// Codes width x height pixels of red, green, blue, alpha (top row first) as a PTX image:
// format 130 with the alpha plane when withAlpha, else 129. Width and height are multiples of
// 8 with at most 65536 pixels; quality is in percent (100 = the standard table).
// Returns false and sets error when the image cannot be coded or the coded planes do not fit
// in the 65536 bytes a reader takes.
bool encodePtx(const uint8_t* rgba, int width, int height, bool withAlpha, int quality, std::string& out,
               std::string& error);

// The same at the highest quality from `quality` down, in steps of 10, whose planes fit.
bool encodePtxFitting(const uint8_t* rgba, int width, int height, bool withAlpha, int quality, std::string& out,
                      std::string& error, int* usedQuality = nullptr);

}  // namespace qorvdata
