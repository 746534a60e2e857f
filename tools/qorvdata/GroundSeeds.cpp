// Seed ground sections for the fuzz target, as they follow the stage file's first four sections:
// a background without layers, small floor and ceiling layers with a skirt, and a damaged count.
#include <cstdio>
#include <string>

#include "GroundSectionWriter.h"
#include "Registry.h"
#include "engine/ByteOrder.h"
#include "engine/Scrambler.h"

namespace {

// The folder whose textures the fuzz target provides.
constexpr const char* kSeedFolder = "F";

// fclose stands first in the final test, so the file is closed even when the section was refused;
// a refused source leaves an empty file behind.
bool writeSeed(const std::string& path, const qorvdata::GroundSectionSource& source) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::string error;
    bool ok = qorvdata::writeGroundSection(f, source, error);
    if (!ok) std::fprintf(stderr, "qorvdata: %s\n", error.c_str());
    return std::fclose(f) == 0 && ok;
}

// A layer of nx by nz cells has (nx + 1) by (nz + 1) corners, hence the inclusive loops: 4 by 3
// cells paint 20 pixels in the picture's top-left corner, and the rest stays black.
qorvdata::GroundLayerSource seedLayer(int type, int nx, int nz, int skirt) {
    qorvdata::GroundLayerSource layer;
    layer.info.type = type;
    layer.info.origin = {-1000.0f, type == GROUND_LAYER_CEILING ? 3000.0f : 0.0f, -1000.0f};
    layer.info.nx = nx;
    layer.info.nz = nz;
    layer.info.cellSize = 500.0f;
    layer.info.heightScale = 4.0f;
    layer.info.textureSize = 2000.0f;
    layer.info.skirt = skirt;
    layer.picture.assign(kHeightPictureSize, 0);
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) {
            // Rows are a full picture side apart, not nx + 1. With a side of 256, corner i = 4, j
            // = 3 starts at byte (3 * 256 + 4) * 3 = 2316 and gets the grey 4 * 37 + 3 * 11 = 181.
            unsigned char* p = &layer.picture[size_t((j * kHeightPictureSide + i) * 3)];
            p[0] = p[1] = p[2] = static_cast<unsigned char>((i * 37 + j * 11) & 0xFF);
        }
    // Byte 3 is the red of the second pixel in the top row. That pixel was grey 37 and becomes
    // 200, 37, 37, so its channels no longer agree.
    layer.picture[3] = 200;  // one coloured pixel: a hole in the drawn cells
    return layer;
}

bool groundSeeds(const std::string& dir) {
    // The light is static and keeps its state between calls, so it is cleared before the two
    // factors are added.
    static Light light;
    light.clear();
    light.addAmbientFactorBy({64, 64, 64, 255});
    light.addDirectionalFactorBy({255, 240, 200, 255}, {-1.0f, -1.0f, 0.5f});

    qorvdata::GroundSectionSource source;
    source.textureFolder = std::string(kSeedFolder);
    source.viewRange = 20000.0f;
    source.light = &light;
    GroundSettingsInfo& s = source.settings;
    s.clearFlag = 1;
    s.clearColor = {0.2f, 0.3f, 0.6f, 1.0f};
    s.fogColor = {0.5f, 0.5f, 0.6f, 1.0f};
    s.fogStart = 10000.0f;
    s.fogEnd = 60000.0f;
    s.sphereType = SPHERE_BOX;
    s.skyType = SKY_OUTER_AND_INNER;
    s.sideType = SIDE_LOW;
    s.floorType = FLOOR_ANIMATED;
    s.areaMin = {-50000.0f, 0.0f, -50000.0f};
    s.areaMax = {50000.0f, 40000.0f, 50000.0f};
    s.moveAreaMin = s.areaMin;
    s.moveAreaMax = s.areaMax;
    s.unused = 1.0f;
    bool ok = writeSeed(dir + "/background", source);

    // s refers to source.settings, so these changes reach the next seed directly, and the colours,
    // fog and areas set above carry over.
    s.sphereType = SPHERE_BOX_WITH_FLOOR;
    s.skyType = SKY_OUTER;
    s.sideType = SIDE_HIGH;
    s.floorType = FLOOR_STILL;
    source.layers = {seedLayer(GROUND_LAYER_FLOOR, 4, 3, 1), seedLayer(GROUND_LAYER_CEILING, 2, 2, 0),
                     seedLayer(GROUND_LAYER_DECORATION, 1, 5, 1)};
    // The call stands before ok, so this seed is written even if the one before it failed.
    ok = writeSeed(dir + "/layers", source) && ok;

    // Five layers: a count the Stage cannot hold.
    source.layers.clear();
    std::string path = dir + "/toomanylayers";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::string error;
    // checkGroundSection refuses five layers, so a valid section without layers is written first
    // and its count is changed afterwards.
    ok = qorvdata::writeGroundSection(f, source, error) && ok;
    unsigned char count[4];
    storeI32(count, 5);
    // Without layers the section ends with the settings block, so four bytes back from the end is
    // that block's last word. The 5 overwrites it through the scrambler, and the file then claims
    // layers for which it holds no records.
    std::fseek(f, -4, SEEK_CUR);
    scrambledWrite(count, 4, 1, f);
    return std::fclose(f) == 0 && ok;
}

QORVDATA_REGISTER(qorvdata::SeedMaker{"groundsection", groundSeeds});

}  // namespace
