#pragma once
#include <string>
#include <vector>

namespace qorvdata {

struct MapInfoSource {
    std::string name;         // the stage's file name, at most 32 bytes
    std::string description;  // at most 80 bytes
};

// mapinfo.dat: header (byte 50 = 26), count, and per map its name and description with
// every text byte complemented.
bool buildMapInfo(const std::vector<MapInfoSource>& maps, std::string& out, std::string& error);

// The lobbies show a map's text in a box of two lines of 29 characters: the text broken at
// blanks into such lines, joined by the interface's line break "|". False when it needs more.
inline constexpr size_t kMapTextLineChars = 29;
inline constexpr int kMapTextLines = 2;
bool wrapMapText(const std::string& text, std::string& out);

// Rows "index | name | description" of a source, indices 0, 1, 2 ... in order; descriptions
// are wrapped for the lobbies' box.
bool readMapInfoSource(const std::string& text, std::vector<MapInfoSource>& out, std::string& error);

}  // namespace qorvdata
