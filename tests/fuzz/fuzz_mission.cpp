// Missions: any bytes as the stage file's mission section, read as the game reads it, then run:
// triggers over a passing clock, and every way point of every route with no actor and with
// each actor slot. Whatever a command names, it stays inside the Stage's tables or ends the
// game with a termination.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/ByteOrder.h"
#include "engine/Scrambler.h"
#include "tests/fuzz/FuzzSupport.h"
#include "world/Stage.h"

namespace {

Stage* stage;

int input = -1;  // Map/F.bfd, written again for each input

// The stage file of the input: empty object and play point sections, then the input as the
// mission section.
void writeStage(const uint8_t* data, size_t size) {
    std::string file(4, '\0');
    storeI32(reinterpret_cast<unsigned char*>(file.data()), kStageFileVersion);
    auto put = [&](int32_t v) {
        unsigned char b[4];
        storeI32(b, v);
        for (unsigned char c : b) file += static_cast<char>(scrambleByte(c));
    };
    put(4), put(0), put(4), put(0), put(static_cast<int32_t>(size));
    static const std::array<char, 256> stored = [] {
        std::array<char, 256> t{};
        for (int b = 0; b < 256; ++b) t[static_cast<size_t>(b)] = static_cast<char>(scrambleByte(static_cast<uint8_t>(b)));
        return t;
    }();
    const size_t head = file.size();
    file.resize(head + size);
    for (size_t i = 0; i < size; ++i) file[head + i] = stored[data[i]];
    if (!fuzzWriteFile(input, {file})) std::abort();
}

void check(const Stage& s) {
    if (s.sceneType == 1 && s.isScenePausing != 1) __builtin_trap();
    if (s.missionMessageRing.writeCount < s.missionMessageRing.readCount) __builtin_trap();
    if (s.objectCount != 2) __builtin_trap();
    if (s.suspendedActorIndex < -1 || s.suspendedActorIndex >= Stage::kActorCount) __builtin_trap();
    for (int slot = 0; slot < s.actorPool.count; ++slot) {
        const Actor& a = s.actorPool[slot];
        if (!s.actorPool.isUsed(slot)) continue;
        if (a.path != -1 &&
            (a.path < 0 || a.path >= s.numOfTrigger || a.point < 0 || a.point >= s.trigger[a.path].wayPointCount))
            __builtin_trap();
        if (a.waitFlag < -1 || a.waitFlag >= s.numOfTrigger) __builtin_trap();
        if (a.lookAtActor < -1 || a.lookAtActor >= Stage::kActorCount || a.followActor < -1 ||
            a.followActor >= Stage::kActorCount)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzKeepPathsAbsolute(argc, argv);
    // Each input is written over the one stage file, in a folder kept in memory where it can be.
    static FuzzGameFolder folder("mission");
    if (chdir(folder.root.c_str()) != 0) std::abort();
    mkdir("Map", 0755);
    input = fuzzOpenInputFile("Map/F.bfd");
    if (input < 0) std::abort();
    fuzzInstallHooks();
    stage = new Stage;
    try {
        stage->initBy("Stage", "Map", "Texture", "Shape", "Skeleton", "Actor", "Bullet", "Effect", "Scene");
    } catch (const FuzzTerminated&) {
        std::abort();
    }
    stage->setStageNameBy("F");
    for (int i = 0; i < 3; ++i) stage->missionSpeaker[i].isValid = stage->missionText[i].isValid = 1;
    // Computer players of a type with no parts and two weapons: item 1 in slots 0 and 4.
    stage->actorItemInfo.count = 2;
    for (auto& record : stage->actorItemInfo.records) std::memset(record.bytes, 0, sizeof record.bytes);
    stage->setActorTypeBy(0, "Local", 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    stage->setActorTypeBy(1, "Red", 0, 1, -1, -1, -1, -1, -1, 1, -1, -1, -1, 1, -1);
    stage->numOfActorSpawnInfo = 3;
    for (int i = 1; i < 3; ++i) {
        stage->actorSpawnInfo[i] = {};
        stage->actorSpawnInfo[i].actorType = 1;
        stage->actorSpawnInfo[i].computerKind = 1;
        stage->actorSpawnInfo[i].armor = 100;
    }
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
        // The local player and two computer players.
        s.removeAllActors();
        s.suspendActorBy(-1, -1, 0);
        s.addLocalActorBy(0, -1, 0, ActorInit{0, 0, {0, 0, 0}, 0, 0});
        s.spawnActorBy(1, s.actorSpawnInfo[1]);
        s.spawnActorBy(2, s.actorSpawnInfo[2]);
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
        for (int actor : {-1, 0, 1, 2, 99})
            for (int t = 0; t < s.numOfTrigger; ++t)
                for (int w = -1; w <= s.trigger[t].wayPointCount; ++w) {
                    s.processCommandBy(actor, t, w);
                    check(s);
                }
    } catch (const FuzzTerminated&) {
    }
    return 0;
}
