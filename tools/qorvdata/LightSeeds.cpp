// Seed light blocks for the fuzz target: an empty pool, a stage's usual lights and a damaged count.
#include <cstdio>
#include <string>

#include "Registry.h"
#include "engine/Scrambler.h"
#include "engine/Light.h"

namespace {
bool writeBlock(const std::string& path, const Light& light) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = writeLightBlock(light, f);
    return std::fclose(f) == 0 && ok;
}

bool lightSeeds(const std::string& dir) {
    static Light light;
    light.clear();
    light.changed = 0;
    bool ok = writeBlock(dir + "/empty", light);
    light.addAmbientFactorBy({64, 64, 64, 255});
    light.addDirectionalFactorBy({255, 255, 255, 255}, {-1, -1, -1});
    light.addPointFactorBy({255, 128, 0, 255}, 800.0f, {100, 50, -20});
    ok = writeBlock(dir + "/stage", light) && ok;
    // A count past the pool, as a damaged stage file may carry.
    std::string path = dir + "/toomany";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    unsigned char header[8] = {0xD0, 0x07, 0, 0, 0, 0, 0, 0};
    scrambledWrite(header, 1, sizeof header, f);
    return std::fclose(f) == 0 && ok;
}
QORVDATA_REGISTER(qorvdata::SeedMaker{"light", lightSeeds});
}  // namespace
