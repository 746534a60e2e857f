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

// Rows "index | name | description" of a source, indices 0, 1, 2 ... in order.
bool readMapInfoSource(const std::string& text, std::vector<MapInfoSource>& out, std::string& error);

}  // namespace qorvdata
