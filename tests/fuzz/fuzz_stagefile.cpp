// Stage files: any bytes as sections 1 to 4 give objects, play points, a mission and computer
// players within the Stage's tables, with every index they carry inside what it indexes, or a
// termination. The objects' manager holds no meshes: a named model ends the run there.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/ByteOrder.h"
#include "tests/fuzz/FuzzSupport.h"
#include "world/Stage.h"
#include "world/StageFileFormat.h"

namespace {

Stage* stage;
int input = -1;  // Map/F.bfd: the readers only read it

void checkPlayPoints(const Stage& s);
void checkMission(const Stage& s);

// What a reader that returned left: a termination ends the game, whatever it left half read.
void checkLoaded(int reader) {
    const Stage& s = *stage;
    if (reader == 0) checkPlayPoints(s);
    if (reader == 1) checkMission(s);
    if (reader == 3 && (s.objectCount < 0 || s.objectCount > kObjectCapacity ||
                        s.objectShadingColorCount > Stage::kObjectShadingColorCapacity))
        __builtin_trap();
    if (reader == 2 && (s.numOfActorType < 0 || s.numOfActorType > kActorTypeInfoCapacity ||
                        s.numOfActorSpawnInfo < 0 || s.numOfActorSpawnInfo > kActorSpawnCapacity))
        __builtin_trap();
    for (int i = 0; reader == 2 && i < s.numOfActorSpawnInfo; ++i)
        if (s.actorSpawnInfo[i].actorType < 0 || s.actorSpawnInfo[i].actorType >= s.numOfActorType) __builtin_trap();
}

void checkPlayPoints(const Stage& s) {
    if (s.numOfMultiPlayStartPoint < 0 || s.numOfMultiPlayStartPoint > kMultiPlayStartCapacity ||
        s.numOfItemPoint < 0 || s.numOfItemPoint > kItemPointCapacity)
        __builtin_trap();
    for (int i = 0; i < s.numOfItemPoint; ++i) {
        const ItemPoint& p = s.itemPoint[i];
        if (p.type < -1 || p.type >= s.numOfItemType) __builtin_trap();
        if ((p.type == 24 || p.type == 34) && (p.link < 0 || p.link >= s.numOfItemPoint)) __builtin_trap();
    }
}

void checkMission(const Stage& s) {
    if (s.numOfMissionCommand < 0 || s.numOfMissionCommand > kMissionCommandCapacity || s.numOfWayPoint < 0 ||
        s.numOfWayPoint > kWayPointCapacity || s.numOfTrigger < 0 || s.numOfTrigger > kTriggerCapacity)
        __builtin_trap();
    for (int i = 0; i < s.numOfWayPoint; ++i) {
        const WayPoint& w = s.wayPoint[i];
        if (w.firstCommand < 0 || w.commandCount < 0 || w.firstCommand + w.commandCount > s.numOfMissionCommand)
            __builtin_trap();
    }
    for (int i = 0; i < s.numOfTrigger; ++i) {
        const Trigger& t = s.trigger[i];
        if (t.firstWayPoint < 0 || t.wayPointCount < 0 || t.firstWayPoint + t.wayPointCount > s.numOfWayPoint)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzKeepPathsAbsolute(argc, argv);
    // Each input is written as the stage file: the folder is kept in memory where it can be.
    static FuzzGameFolder folder("stagefile");
    if (chdir(folder.root.c_str()) != 0) std::abort();
    mkdir("Map", 0755);
    input = fuzzOpenInputFile("Map/F.bfd");
    if (input < 0) std::abort();
    stage = new Stage;
    std::snprintf(stage->mapFolder, sizeof stage->mapFolder, "Map");
    stage->setStageNameBy("F");
    stage->numOfItemType = 38;
    // A database of two records a part table and the items every arena type forces: the
    // computer players' part and item indexes meet it, and any game type can be set up.
    auto fill = [](auto& table, int count) {
        table.count = count;
        for (auto& record : table.records) std::memset(record.bytes, 0, sizeof record.bytes);
    };
    fill(stage->actorHeadInfo, 2);
    fill(stage->actorChestInfo, 2);
    fill(stage->actorArmInfo, 2);
    fill(stage->actorLegInfo, 2);
    fill(stage->actorBoosterInfo, 2);
    fill(stage->actorItemInfo, kForcedItemCount);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzInstallHooks();
    // The first byte picks the game type, whose rules the item points and loadouts follow, and
    // the second the reader: an input costs one read of its file.
    if (size < 2) return 0;
    stage->setGameTypeBy(data[0] % 14);
    const int reader = data[1] % 4;
    unsigned char version[4];
    storeI32(version, kStageFileVersion);
    if (!fuzzWriteFile(
            input, {{reinterpret_cast<const char*>(version), 4}, {reinterpret_cast<const char*>(data + 2), size - 2}}))
        return 0;
    try {
        if (reader == 0) stage->loadPlayInfoFrom("F.bfd");
        if (reader == 1) stage->loadMissionInfoFrom("F.bfd");
        if (reader == 2) stage->loadActorInfoFrom("F.bfd");
        if (reader == 3) stage->loadObjectInfoFrom("F.bfd", 0);
    } catch (const FuzzTerminated&) {
        return 0;
    }
    checkLoaded(reader);
    return 0;
}
