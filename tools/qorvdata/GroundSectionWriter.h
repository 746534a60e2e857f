#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Light.h"
#include "world/GroundSectionFormat.h"

namespace qorvdata {

struct GroundLayerSource {
    GroundLayerInfo info{};
    // 256 x 256 RGB, row after row; empty writes a black picture.
    std::vector<unsigned char> picture;
};

// What a stage file's ground section holds; the settings' layer count is taken from layers.
struct GroundSectionSource {
    std::string textureFolder;
    float viewRange = 0.0f;
    const Light* light = nullptr;  // none writes an empty light block
    GroundSettingsInfo settings{};
    std::vector<GroundLayerSource> layers;
};

// Refuses what the game's reader refuses (a folder of 256 bytes or more, more than four layers,
// a layer it cannot build, a picture of the wrong size), with the reason in error.
bool checkGroundSection(const GroundSectionSource& source, std::string& error);
// The section through the scrambler at the file's position.
bool writeGroundSection(FILE* file, const GroundSectionSource& source, std::string& error);

// A whole stage file whose sections 1 to 4 are given as their plain bytes (empty: a section
// of length 0), for fixtures and seeds.
bool writeStageFileWithGround(const std::string& path, const std::vector<std::string>& sections,
                              const GroundSectionSource& ground, std::string& error);

}  // namespace qorvdata
