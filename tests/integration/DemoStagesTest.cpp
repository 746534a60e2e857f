// The demo stages load through the game's own readers from the assembled game folder, with
// the databases and textures the build packed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "tests/integration/DemoFolder.h"
#include "world/Console.h"

namespace {

TEST_F(DemoFolder, TheDatabasesAreReadAtConstruction) {
    const Stage& stage = console->stage;
    EXPECT_EQ(stage.actorHeadInfo.count, 20);
    EXPECT_EQ(stage.actorItemInfo.count, 37);
    EXPECT_GE(stage.numOfItemType, 38);
    ASSERT_NE(stage.itemTypeInfo[0].model, nullptr);  // the ammunition cell's shape
    EXPECT_EQ(stage.itemTypeInfo[6].model, nullptr);  // an empty type
    EXPECT_TRUE(errors.boxes().empty());
}

TEST_F(DemoFolder, ArenaHasItsStartsItemsAndWarpPair) {
    load("Arena");
    const Stage& stage = console->stage;
    EXPECT_EQ(stage.mapNumber, 15);
    EXPECT_EQ(stage.numOfMultiPlayStartPoint, 16);
    EXPECT_GE(stage.numOfItemPoint, 24);
    std::set<int> categories;
    int warps = 0;
    for (int i = 0; i < stage.numOfItemPoint; ++i) {
        const ItemPoint& p = stage.itemPoint[i];
        categories.insert(p.type / 10);
        if (p.type == 24) {
            ++warps;
            EXPECT_EQ(stage.itemPoint[p.link].link, i);  // linked both ways
        }
    }
    EXPECT_EQ(categories.size(), 4u);
    EXPECT_EQ(warps, 2);
    EXPECT_EQ(stage.numOfActorType, 1);  // the local player's place only
    EXPECT_EQ(stage.sphereType, 1);
    EXPECT_EQ(stage.skyType, 2);
    EXPECT_EQ(stage.floorType, 2);
    EXPECT_EQ(stage.groundLayerCount, 1);
    EXPECT_EQ(objectFlags(), 31);  // a flare, an invisible blocker, no planes, near and timed
    EXPECT_TRUE(errors.reports().empty());
}

// The maps the reserved room titles select load as network stages of their own numbers.
TEST_F(DemoFolder, TheHiddenMapsHaveStages) {
    const struct {
        const char* name;
        int map;
    } hidden[] = {{"Lodge", 22}, {"Hall", 23}, {"Vault", 24}};
    for (const auto& h : hidden) {
        load(h.name);
        EXPECT_EQ(console->stage.mapNumber, h.map) << h.name;
        EXPECT_EQ(console->stage.numOfMultiPlayStartPoint, 16) << h.name;
        EXPECT_TRUE(errors.reports().empty()) << h.name;
    }
}

TEST_F(DemoFolder, DunesHasItsComputerPlayerAndMission) {
    load("Dunes");
    const Stage& stage = console->stage;
    EXPECT_EQ(stage.mapNumber, 0);
    EXPECT_EQ(stage.numOfMultiPlayStartPoint, 16);  // a full network game
    EXPECT_EQ(stage.numOfActorType, 4);
    EXPECT_EQ(stage.actorType[1].characterIndex, 4);  // skirmish stage 0's red player
    EXPECT_EQ(stage.actorType[1].isUsed, 1);
    ASSERT_EQ(stage.numOfActorSpawnInfo, 4);  // the player's place and the mission's three raiders
    // The ranking names a computer player by its type: the raiders are told apart.
    std::set<std::string> names;
    for (int r = 1; r < 4; ++r) {
        EXPECT_EQ(stage.actorSpawnInfo[r].computerKind, 1) << r;
        const int type = stage.actorSpawnInfo[r].actorType;
        ASSERT_TRUE(type > 0 && type < Stage::kActorTypeCount) << r;
        names.insert(stage.actorType[type].name);
    }
    EXPECT_EQ(names.size(), 3u);
    std::set<int> opcodes;
    for (int i = 0; i < stage.numOfMissionCommand; ++i) opcodes.insert(stage.missionCommand[i].opcode);
    for (int opcode : {COMMAND_ENABLE_TRIGGER, COMMAND_FIRE_TRIGGER, COMMAND_SPAWN, COMMAND_PATH, COMMAND_WAIT,
                       COMMAND_WAIT_FOR_TRIGGER, COMMAND_SPEED, COMMAND_ANIMATE_OBJECT, COMMAND_SHOW_OBJECT,
                       COMMAND_HIDE_OBJECT, COMMAND_SOUND, COMMAND_MESSAGE})
        EXPECT_EQ(opcodes.count(opcode), 1u) << opcode;
    EXPECT_EQ(stage.sphereType, 2);
    EXPECT_EQ(stage.sideType, 2);
    EXPECT_EQ(stage.floorType, 1);
    EXPECT_EQ(stage.groundLayerCount, 2);  // the floor and the drifting sand, no canopy
    EXPECT_EQ(objectFlags(), 31);
    EXPECT_TRUE(errors.reports().empty());
}

}  // namespace
