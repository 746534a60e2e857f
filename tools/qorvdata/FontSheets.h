#pragma once
#include <string>
#include <vector>

// The four 256 x 256 interface font sheets, rendered from the system's Debian fonts: white
// pixels whose alpha is the glyph coverage, glyphs placed in the cells the game cuts.
namespace qorvdata {

struct FontSheet {
    const char* name;            // texture name, "iftex/..."
    std::vector<unsigned char> rgba;  // 256 x 256 x 4, top row first
};

// False with the reason in error when a font cannot be opened or lacks a glyph.
bool renderFontSheets(std::vector<FontSheet>& sheets, std::string& error);

}  // namespace qorvdata
