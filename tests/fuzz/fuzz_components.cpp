// Data/Component.dat: any bytes give six tables within their capacity whose every record has
// its texts ended and its lists within their room, or a termination.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/fuzz/FuzzSupport.h"
#include "world/Stage.h"

namespace {

Stage* stage;

template <typename Record>
void checkTable(const ComponentTable<Record>& table, const ModelListLayout& layout) {
    if (table.count < 0 || table.count > kComponentTableCapacity) __builtin_trap();
    for (int i = 0; i < table.count; ++i) {
        const Record& r = table.records[i];
        if (!std::memchr(r.bytes, 0, 64)) __builtin_trap();
        for (int v = 0; v < layout.variantCount; ++v) {
            UnitPartInfo parts[20];
            UnitPoseInfo poses[2];
            const int n = readModelPartsBy(r, layout, v, parts);
            if (n < 0 || n > layout.partCapacity || readModelPosesBy(r, layout, v, poses) > layout.poseCapacity)
                __builtin_trap();
            for (int p = 0; p < n; ++p)
                if (!std::memchr(parts[p].shapeName, 0, 64)) __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzKeepPathsAbsolute(argc, argv);
    stage = new Stage;
    return 0;
}

// The input is the file's bytes, read from memory as the game reads the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzInstallHooks();
    FILE* f = fuzzOpenBytes(data, size);
    if (!f) return 0;
    try {
        stage->loadActorComponentInfoFrom(f, "Data/Component.dat");
    } catch (const FuzzTerminated&) {
        std::fclose(f);
        return 0;
    }
    std::fclose(f);
    checkTable(stage->actorHeadInfo, headWord::model);
    checkTable(stage->actorChestInfo, chestWord::model);
    checkTable(stage->actorArmInfo, armWord::model);
    checkTable(stage->actorLegInfo, legWord::model);
    checkTable(stage->actorBoosterInfo, boosterWord::model);
    checkTable(stage->actorItemInfo, itemWord::model);
    checkTable(stage->actorItemInfo, itemWord::secondModel);
    return 0;
}
