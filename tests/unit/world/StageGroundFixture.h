#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ErrorCapture.h"
#include "tests/support/ShapeTextures.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/GroundSectionWriter.h"
#include "world/Stage.h"

namespace groundtest {

// Every texture name a ground section in folder "T" may ask for.
inline std::vector<std::string> groundTextureNames() {
    std::vector<std::string> names = {"T/SphereCeiling", "T/SphereEast",  "T/SphereSouth",   "T/SphereWest",
                                      "T/SphereNorth",   "T/SphereFloor", "T/SkyOuterLayer", "T/SkyInnerLayer"};
    for (int i = 1; i <= 6; ++i) names.push_back("T/SideLayer" + std::to_string(i));
    for (int i = 1; i <= 16; ++i) names.push_back((i < 10 ? "T/FloorAni0" : "T/FloorAni") + std::to_string(i));
    for (int i = 0; i < 4; ++i) names.push_back("T/Ground" + std::to_string(i) + "Map");
    return names;
}

inline GroundLayerInfo layerInfo(int type, int nx, int nz, int skirt = 0) {
    GroundLayerInfo info{};
    info.type = type;
    info.origin = {-1000.0f, 0.0f, -1000.0f};
    info.nx = nx;
    info.nz = nz;
    info.cellSize = 500.0f;
    info.heightScale = 2.0f;
    info.textureSize = 1000.0f;
    info.skirt = skirt;
    return info;
}

inline qorvdata::GroundSectionSource section() {
    qorvdata::GroundSectionSource s;
    s.textureFolder = "T";
    s.viewRange = 1500.0f;
    s.settings.areaMin = {-10000.0f, 0.0f, -10000.0f};
    s.settings.areaMax = {10000.0f, 10000.0f, 10000.0f};
    s.settings.mapNumber = 7;
    return s;
}

// A game folder with the ground textures, a Map folder and a Stage (without its set-up) whose
// map and texture folders point there.
struct GroundFolder {
    TempDir dir;
    ScopedChdir cd{dir.path()};
    ShapeTextures textures{groundTextureNames()};
    ErrorCapture errors;
    std::unique_ptr<Stage> stage = std::make_unique<Stage>();

    GroundFolder() {
        progressHandler = nullptr;  // outside loading the reports draw nothing
        std::snprintf(stage->mapFolder, sizeof stage->mapFolder, "Map");
        std::string mkdir = dir.file("Map");
        std::filesystem::create_directories(mkdir);
    }
    // Writes Map/NAME.bfd with the given first four sections and the ground section.
    void write(const std::string& name, const qorvdata::GroundSectionSource& ground,
               const std::vector<std::string>& sections = {}) {
        std::string error;
        ASSERT_TRUE(qorvdata::writeStageFileWithGround(dir.file("Map/" + name), sections, ground, error)) << error;
    }
};

}  // namespace groundtest
