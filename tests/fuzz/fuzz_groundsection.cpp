// Ground sections of stage files: any bytes after the four sections before it give a loaded
// ground within the Stage's bounds or a termination.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/FileHelpers.h"
#include "engine/Scrambler.h"
#include "engine/Texture.h"
#include "engine/TextureManager.h"
#include "tests/fuzz/FuzzSupport.h"
#include "world/Stage.h"

namespace {

Stage* stage;

// A texture archive naming every image a section in folder "F" (the seeds' folder) asks for; the
// images themselves are never read while loading (see the one-slot set below).
void writeTextureArchive() {
    std::vector<std::string> names = {"F/SphereCeiling", "F/SphereEast",  "F/SphereSouth",   "F/SphereWest",
                                      "F/SphereNorth",   "F/SphereFloor", "F/SkyOuterLayer", "F/SkyInnerLayer"};
    char name[64];
    for (int i = 1; i <= 6; ++i) names.push_back("F/SideLayer" + std::to_string(i));
    for (int i = 1; i <= 16; ++i) {
        std::snprintf(name, sizeof name, "F/FloorAni%02d", i);
        names.push_back(name);
    }
    for (int i = 0; i < 4; ++i) names.push_back("F/Ground" + std::to_string(i) + "Map");
    for (std::string& n : names) {
        std::snprintf(name, sizeof name, "%s", n.c_str());
        toUpperPath(name);
        n = name;
    }
    std::sort(names.begin(), names.end());
    std::string bytes(4 + names.size() * 68, '\0');
    storeI32(reinterpret_cast<unsigned char*>(&bytes[0]), int32_t(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        std::memcpy(&bytes[4 + i * 68], names[i].data(), names[i].size());
        storeI32(reinterpret_cast<unsigned char*>(&bytes[4 + i * 68 + 64]), int32_t(bytes.size()));
    }
    mkdir("Data", 0755);
    if (!fuzzWriteFile("Data/Image0.dat", {bytes})) std::abort();
}

int input = -1;  // Map/F.bfd, written again for each input

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzKeepPathsAbsolute(argc, argv);
    // A game folder of its own, kept in memory where it can be.
    static FuzzGameFolder folder("groundsection");
    if (chdir(folder.root.c_str()) != 0) std::abort();
    writeTextureArchive();
    mkdir("Map", 0755);
    input = fuzzOpenInputFile("Map/F.bfd");
    if (input < 0) std::abort();
    static Texture set;
    set.initBy(".", 1, textureSourceArchive, 64, 64, 0, 0);  // one slot: nothing loads when named
    static TextureManager manager;
    manager.initBy(&set, nullptr, nullptr, nullptr, nullptr, nullptr);
    textureManager = &manager;
    stage = new Stage;
    std::snprintf(stage->mapFolder, sizeof stage->mapFolder, "Map");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzInstallHooks();
    // The version and four empty sections before the input, written over the one stage file.
    static const std::string prefix = [] {
        unsigned char bytes[20] = {};
        storeI32(bytes, 4609);
        for (int i = 4; i < 20; ++i) bytes[i] = scrambleByte(0);
        return std::string(reinterpret_cast<char*>(bytes), sizeof bytes);
    }();
    if (!fuzzWriteFile(input, {prefix, {reinterpret_cast<const char*>(data), size}})) return 0;
    try {
        stage->loadGroundInfoFrom("F.bfd");
        if (stage->groundLayerCount < 0 || stage->groundLayerCount > kGroundLayerLimit ||
            stage->layerDataHeap.used > LayerDataHeap::kCapacity ||
            stage->groundShape.partCount != stage->groundLayerCount)
            __builtin_trap();
    } catch (const FuzzTerminated&) {
    }
    return 0;
}
