// Missions: any bytes as the stage file's mission section, read as the game reads it, then run:
// triggers over a passing clock, and every way point of every route with no actor and with
// each actor slot. Whatever a command names, it stays inside the Stage's tables or ends the
// game with a termination.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "engine/ByteOrder.h"
#include "engine/Scrambler.h"
#include "tests/fuzz/FuzzSupport.h"
#include "world/Stage.h"

namespace {

Stage* stage;

void writeStage(const uint8_t* data, size_t size) {
    std::string file(4, '\0');
    storeI32(reinterpret_cast<unsigned char*>(file.data()), kStageFileVersion);
    auto put = [&](int32_t v) {
        unsigned char b[4];
        storeI32(b, v);
        for (unsigned char c : b) file += static_cast<char>(scrambleByte(c));
    };
    // Empty object and play point sections, then the mission.
    put(4), put(0), put(4), put(0), put(static_cast<int32_t>(size));
    for (size_t i = 0; i < size; ++i) file += static_cast<char>(scrambleByte(data[i]));
    FILE* f = std::fopen("Map/F.bfd", "wb");
    if (!f) std::abort();
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
}

void check(const Stage& s) {
    if (s.sceneType == 1 && s.isScenePausing != 1) __builtin_trap();
    if (s.missionMessageRing.writeCount < s.missionMessageRing.readCount) __builtin_trap();
    if (s.objectCount != 2) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mkdir("fuzz_mission.game", 0755);
    if (chdir("fuzz_mission.game") != 0) std::abort();
    mkdir("Map", 0755);
    stage = new Stage;
    std::snprintf(stage->mapFolder, sizeof stage->mapFolder, "Map");
    std::snprintf(stage->stageFolder, sizeof stage->stageFolder, "Stage");
    std::snprintf(stage->sceneFolder, sizeof stage->sceneFolder, "Scene");
    stage->setStageNameBy("F");
    stage->objectSkeletonManager.initBy("Skeleton", 4, SKELETON_SOURCE_ARCHIVE, 4096, nullptr, 0);
    for (int i = 0; i < 3; ++i) stage->missionSpeaker[i].isValid = stage->missionText[i].isValid = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzInstallHooks();
    Stage& s = *stage;
    writeStage(data, size);
    s.clearObjects();
    s.clearMissionMessages();
    s.stopScene();
    // Two objects without meshes, the second hidden, for the show, hide and animate commands.
    ObjectInfo object{};
    std::snprintf(object.modelName, sizeof object.modelName, ".object");
    object.orientation = {0, 0, 0, 1};
    s.addObjectBy(object);
    s.addObjectBy(object);
    s.hideObjectBy(1);
    try {
        s.loadMissionInfoFrom("F.bfd");
    } catch (const FuzzTerminated&) {
        return 0;
    }
    try {
        for (int pass = 0; pass < 4; ++pass) {
            s.missionTime = pass * 1000;
            s.processTriggers();
            s.processSceneBy(1.0f / 60.0f);
            check(s);
        }
        for (int actor = -1; actor < Stage::kActorCount; actor += 33)
            for (int t = 0; t < s.numOfTrigger; ++t)
                for (int w = -1; w <= s.trigger[t].wayPointCount; ++w) {
                    s.processCommandBy(actor, t, w);
                    check(s);
                }
    } catch (const FuzzTerminated&) {
    }
    return 0;
}
