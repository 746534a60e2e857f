/*
 * Turns text sources into the game's binary files and reads them back through the game's own Stage
 * loaders, so writer and reader are held to the same layout. The component tests build the parts
 * and weapons database from a folder of text files; the stage tests start from the StageSource
 * fixture, whose five texts are written out, built into a StageBuild and encoded. The refusal
 * tests hand in one bad text at a time and expect a message that tells the cause.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "tests/support/ErrorCapture.h"
#include "tests/support/TempDir.h"
#include "tools/qorvdata/ComponentWriter.h"
#include "tools/qorvdata/StageWriter.h"
#include "world/Stage.h"

namespace {

// QORV_SOURCE_DIR must point at the source tree; without it the result is empty and the database
// test looks for /components at the root of the file system.
std::string contentDir() {
    const char* source = std::getenv("QORV_SOURCE_DIR");
    return source ? std::string(source) + "/content" : std::string();
}

qorvdata::NameCheck anyName() {
    return [](const std::string&) { return true; };
}

// Creates the folders on the way first, since an ofstream makes none. Binary mode keeps encoded
// bytes and line ends as they are given.
void write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ComponentWriter, TheDemoDatabaseHoldsEveryIndexTheGameNames) {
    std::string bytes, error;
    ASSERT_TRUE(qorvdata::buildComponentDatabase(contentDir() + "/components", anyName(), anyName(), bytes, error))
        << error;
    TempDir dir;
    // The loader is given the bare name C.dat, so the working folder has to be the one the
    // database is written to.
    ScopedChdir cd(dir.path());
    write(dir.file("C.dat"), bytes);
    auto stage = std::make_unique<Stage>();
    ASSERT_EQ(stage->loadActorComponentInfoFrom("C.dat"), 1);
    // The unlock tables' parts (the ladder's extra ones included) and items 0-36.
    EXPECT_GE(stage->actorHeadInfo.count, 20);
    EXPECT_GE(stage->actorChestInfo.count, 14);
    EXPECT_GE(stage->actorArmInfo.count, 18);
    EXPECT_GE(stage->actorLegInfo.count, 20);
    EXPECT_GE(stage->actorBoosterInfo.count, 16);
    ASSERT_GE(stage->actorItemInfo.count, 37);
    // The arenas' forced weapons use the ammunition their item rules leave.
    const std::pair<int, int> forced[] = {{3, 0}, {5, 1}, {36, 2}, {25, 3}};
    for (const auto& [item, ammo] : forced)
        EXPECT_EQ(stage->actorItemInfo.records[item].intAt(itemWord::ammoKind), ammo) << item;
    // A negative kind marks an item without ammunition; the loop below leaves these out when it
    // gathers the weapon kinds.
    for (int item = 27; item <= 35; ++item) EXPECT_LT(stage->actorItemInfo.records[item].intAt(itemWord::ammoKind), 0);
    std::set<int> kinds;
    for (int item = 0; item < 37; ++item) {
        const ActorItemInfo& r = stage->actorItemInfo.records[item];
        EXPECT_EQ(r.name()[4], ' ') << item;  // the five-character code
        if (r.intAt(itemWord::ammoKind) >= 0) kinds.insert(r.intAt(itemWord::weaponKind));
    }
    EXPECT_EQ(kinds.size(), 10u);  // weapons of every kind
    EXPECT_GT(stage->actorItemInfo.records[13].floatAt(itemWord::lockTime), 0.0f);
    EXPECT_GT(stage->actorItemInfo.records[13].floatAt(itemWord::homingRate), 0.0f);
    // A copied record keeps its model lists; the chest's mounts name its parts.
    UnitPartInfo parts[8];
    EXPECT_EQ(readModelPartsBy(stage->actorChestInfo.records[7], chestWord::model, kPartVariantFar, parts), 5);
    EXPECT_STREQ(parts[1].shapeName, "MECH\\CHEST2");
}

TEST(ComponentWriter, RefusesWithFileAndLine) {
    struct Case {
        const char* heads;
        const char* error;
    } cases[] = {
        {"head 0 \"HD00 A\"\n  weight 2\n  part all MISSING 1\n", "heads.txt:3: no shape MISSING in the build"},
        {"head 1 \"HD01 A\"\n", "heads.txt:1: record 1 out of order (expected 0)"},
        {"head 0 \"Sentry\"\n", "heads.txt:1: a name is a four-character code"},
        {"head 0 \"HD00 A\"\n  colour 3\n", "heads.txt:2: unknown field 'colour' of a head"},
        {"head 0 \"HD00 A\"\n  weight x\n", "heads.txt:2: 'x' is no finite number"},
        {"head 0 \"HD00 A\"\n  pose near P\n  pose near P\n  pose near P\n", "heads.txt:4: more than 2 poses"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The database is built from six files. The other five are left empty, so that only
        // heads.txt can give an error.
        for (const char* file : {"chests.txt", "arms.txt", "legs.txt", "boosters.txt", "weapons.txt"})
            write(dir.file(file), "");
        write(dir.file("heads.txt"), c.heads);
        std::string bytes, error;
        auto shapes = [](const std::string& name) { return name != "MISSING"; };
        EXPECT_FALSE(qorvdata::buildComponentDatabase(dir.path(), shapes, anyName(), bytes, error)) << c.heads;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // What the game's reader refuses: a chest mount past the chest's parts.
    TempDir dir;
    for (const char* file : {"heads.txt", "arms.txt", "legs.txt", "boosters.txt", "weapons.txt"}) write(dir.file(file), "");
    write(dir.file("chests.txt"), "chest 0 \"CH00 A\"\n  part all - 1\n  legMount 0 1\n");
    std::string bytes, error;
    EXPECT_FALSE(qorvdata::buildComponentDatabase(dir.path(), anyName(), anyName(), bytes, error));
    EXPECT_NE(error.find("chests.txt:1: mount part 1 is no part of the model"), std::string::npos) << error;
}

// A stage source folder of the five files; each test replaces what it looks at.
struct StageSource {
    TempDir dir;
    std::string ground =
        "folder S\nviewRange 20000\narea -20000 0 -20000 20000 20000 20000\nbackground box 0 sky 0 side 0 floor 0\n"
        "light ambient 10 20 30\nclan glow 0 0 0 255 255 255 1\n";
    std::string objects = "object @box BOX 0 0 0 yaw 90\nobject @door BOX 0 0 500 flags 16 trigger 1 animation Open\n";
    // Only item and warp lines become item points, counted from 0: the item is 0, @a is 1 and @b
    // is 2. @a may name @b although that line comes later.
    std::string points = "start 0 500 0 10 20\nnetstart 1 2 3 0 0\nitem 3 0 100 0\nwarp @a 24 0 0 1 5 90 @b\n"
                         "warp @b 24 0 0 2 0 270 @a\n";
    // Types and spawn records count from 1 in the built file, with an entry 0 ahead of them, so
    // one of each reads back as a count of 2.
    std::string actors = "actor 1 \"Red\" character 4 team 1 parts 1 1 1 1 1 items 2 -1 -1 -1 3 -1\n"
                         "spawn @red 1 100 600 100 0 90 armor 150\n";
    // Way points and commands lie in one run across all triggers: @go holds way point 0 with
    // commands 0 to 3, @route way points 1 and 2 with commands 4 and 5.
    std::string mission = "trigger @go enabled time 1\n  point 0 0 0\n    spawn @red\n    path @red @route 1\n"
                          "    animate @door Open 2 1\n    show @box\ntrigger @route\n  point 1 0 0\n    wait 2\n"
                          "  point 2 0 0\n    speed 50\n";

    // What the build may refer to: the shape BOX, one skeleton, item types 0 to 37 and part
    // records 0 to 3. Item 38 and part 4 are therefore the first numbers refused.
    qorvdata::StageCatalogue catalogue() const {
        qorvdata::StageCatalogue c;
        c.gameDir = dir.path();
        c.hasShape = [](const std::string& name) { return name == "BOX"; };
        c.hasSkeleton = [](const std::string& name) { return name == "STAGE\\TEST\\OPEN"; };
        c.hasTexture = [](const std::string&) { return false; };
        c.itemTypeNamed.assign(38, true);
        for (int& n : c.componentCounts) n = 4;
        return c;
    }
    // Writes all five texts afresh before building, so a test changes a member first and then
    // calls this. The name Test comes back in upper case in the stage's own names, as in
    // STAGE\TEST\CLAN.
    bool build(qorvdata::StageBuild& stage, std::string& error) const {
        const std::string folder = dir.file("Test");
        write(folder + "/ground.txt", ground);
        write(folder + "/objects.txt", objects);
        write(folder + "/points.txt", points);
        write(folder + "/actors.txt", actors);
        write(folder + "/mission.txt", mission);
        return qorvdata::buildStage(folder, "Test", 3, catalogue(), stage, error);
    }
};

TEST(StageWriter, AStageReadsBackThroughTheGamesReaders) {
    StageSource source;
    qorvdata::StageBuild build;
    std::string error, bytes;
    ASSERT_TRUE(source.build(build, error)) << error;
    ASSERT_TRUE(qorvdata::encodeStageFile(build, bytes, error)) << error;
    EXPECT_EQ(build.textures.size(), 1u);  // the clan texture
    EXPECT_EQ(build.textures[0].name, "STAGE\\TEST\\CLAN");
    EXPECT_EQ(build.ground.settings.mapNumber, 3);

    // The stage is loaded by relative path from Map/Test.bfd, so the working folder, mapFolder and
    // the file written here have to agree.
    ScopedChdir cd(source.dir.path());
    ErrorCapture errors;
    write(source.dir.file("Map/Test.bfd"), bytes);
    auto stage = std::make_unique<Stage>();
    std::snprintf(stage->mapFolder, sizeof stage->mapFolder, "Map");
    stage->setStageNameBy("Test");
    // The reader gets the same limits as the catalogue gave the writer: 38 item types and 4
    // records of each component.
    stage->numOfItemType = 38;
    for (auto* count : {&stage->actorHeadInfo.count, &stage->actorChestInfo.count, &stage->actorArmInfo.count,
                        &stage->actorLegInfo.count, &stage->actorBoosterInfo.count, &stage->actorItemInfo.count})
        *count = 4;
    stage->loadPlayInfoFrom("Test.bfd");
    // Start angles and yaws are held at ten times the value in the text: pitch 10 reads back as
    // 100, yaw 270 as 2700. The pitch 5 of warp @a stays 5.
    EXPECT_FLOAT_EQ(stage->startPoint.pitch, 100);
    EXPECT_FLOAT_EQ(stage->startPoint.yaw, 200);
    EXPECT_EQ(stage->numOfMultiPlayStartPoint, 1);
    ASSERT_EQ(stage->numOfItemPoint, 3);
    EXPECT_EQ(stage->itemPoint[1].link, 2);  // warp @a goes to @b, the third item point
    EXPECT_EQ(stage->itemPoint[2].link, 1);
    EXPECT_EQ(stage->itemPoint[1].pitchTenth, 5);
    EXPECT_FLOAT_EQ(stage->itemPoint[2].yaw, 2700);
    stage->loadMissionInfoFrom("Test.bfd");
    ASSERT_EQ(stage->numOfTrigger, 2);
    EXPECT_EQ(stage->numOfWayPoint, 3);
    ASSERT_EQ(stage->numOfMissionCommand, 6);
    EXPECT_EQ(stage->trigger[0].conditionFlags, TRIGGER_ON_TIME);
    EXPECT_EQ(stage->trigger[0].enabled, 1);
    EXPECT_EQ(stage->trigger[1].enabled, 0);
    // Spawn records count from 1 and triggers from 0, so @red and @route both come out as 1 here,
    // by different rules.
    const MissionCommand& path = stage->missionCommand[1];
    EXPECT_EQ(path.opcode, COMMAND_PATH);
    EXPECT_EQ(path.intOperand(1), 1);  // the spawn record's actor
    EXPECT_EQ(path.intOperand(2), 1);  // trigger @route
    EXPECT_EQ(path.intOperand(3), 1);
    // Operand 1 is the object @door, counted from 0. The text takes the words from 2 on, so the 2
    // and 1 that follow it in the source land at 10 and 11.
    const MissionCommand& animate = stage->missionCommand[2];
    EXPECT_EQ(animate.intOperand(1), 1);
    EXPECT_EQ(animate.textOperand(2), "Open");
    EXPECT_FLOAT_EQ(animate.floatOperand(10), 2.0f);
    EXPECT_EQ(animate.intOperand(11), 1);
    EXPECT_EQ(stage->wayPoint[2].firstCommand, 5);
    stage->loadActorInfoFrom("Test.bfd");
    EXPECT_EQ(stage->numOfActorType, 2);
    EXPECT_EQ(stage->actorType[1].characterIndex, 4);
    EXPECT_EQ(stage->actorType[1].itemIndex[4], 3);
    ASSERT_EQ(stage->numOfActorSpawnInfo, 2);
    EXPECT_EQ(stage->actorSpawnInfo[1].armor, 150);
    EXPECT_FLOAT_EQ(stage->actorSpawnInfo[1].yaw, 900);
    // The spawn line gives no kind, so this is the value used without one.
    EXPECT_EQ(stage->actorSpawnInfo[1].computerKind, 1);
}

TEST(StageWriter, ASeeThroughTextureIsClearWhereItsPatternIsTheFirstColour) {
    StageSource source;
    // The clouds run from 0 0 0 to 200 180 150 and the peak alpha is 150, so a texel halfway, with
    // red 100, should have alpha 75.
    source.ground += "texture Haze 64 64 clouds 0 0 0 200 180 150 3 alpha 150\n";
    qorvdata::StageBuild build;
    std::string error;
    ASSERT_TRUE(source.build(build, error)) << error;
    ASSERT_EQ(build.textures.size(), 2u);
    const qorvdata::DemoTexture& haze = build.textures[1];
    EXPECT_EQ(haze.name, "S\\HAZE");
    EXPECT_TRUE(haze.withAlpha);
    // A single flat colour could meet the ratio too; these make sure the pattern has both clear
    // and visible texels.
    bool clear = false, seen = false;
    for (size_t i = 0; i < haze.rgba.size(); i += 4) {
        const int red = haze.rgba[i], alpha = haze.rgba[i + 3];
        // The alpha follows the pattern: from 0 at the first colour to 150 at the second.
        ASSERT_NEAR(alpha, red * 150.0 / 200.0, 1.5) << i / 4;
        clear |= alpha == 0;
        seen |= alpha > 20;
    }
    EXPECT_TRUE(clear);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(build.textures[0].withAlpha) << "without the word a texture stays opaque";
}

TEST(StageWriter, RefusesWhatTheGameCannotUseWithFileAndLine) {
    // More item points than the battle's item-timer message holds.
    std::string manyItems = "start 0 0 0 0 0\n";
    for (int i = 0; i < 125; ++i) manyItems += "item 3 0 0 " + std::to_string(i) + "\n";
    struct Case {
        std::string StageSource::*file;
        std::string text;
        const char* error;
    } cases[] = {
        {&StageSource::ground, "folder S\nviewRange 1\narea 0 0 0 19999 30000 30000\n",
         "ground.txt:3: every axis of the area needs 20000 units"},
        {&StageSource::ground, "folder S\nviewRange 1\narea 0 0 0 220000 200000 440000\n",
         "ground.txt:3: the area makes more than 1000 collision cells"},
        {&StageSource::ground,
         "folder S\nviewRange 1\narea 0 0 0 30000 30000 30000\nbackground box 1 sky 0 side 0 floor 0\nclan glow 0 0 0 1 1 1 1\n",
         "the game asks for the texture S\\SPHERECEILING"},
        {&StageSource::ground, "folder S\nlayer floor 0 0 0 300 4 10 1 100\n", "ground.txt:2: bad layer cell count"},
        {&StageSource::ground, "folder S\ntexture Haze 64 64 clouds 0 0 0 9 9 9 3 alpha 256\n", "ground.txt:2: expected: alpha PEAK"},
        {&StageSource::ground, "folder S\ntexture Haze 64 64 clouds 0 0 0 9 9 9 3 beta 10\n", "ground.txt:2: expected: alpha PEAK"},
        {&StageSource::objects, "object CONE 0 0 0\n", "objects.txt:1: no shape CONE in the build"},
        {&StageSource::objects, "object BOX 0 0 0 flags 8\n", "objects.txt:1: an object started by actors or a timer needs"},
        {&StageSource::objects, "object BOX 0 0 0 flags 16 animation Close\n", "objects.txt:1: no skeleton Stage/TEST/Close"},
        {&StageSource::points, manyItems, "points.txt:126: more than 124 item points"},
        {&StageSource::points, "start 0 0 0 0 0\nwarp @a 24 0 0 0 0 0 @nowhere\n", "points.txt:2: no other item point @nowhere"},
        {&StageSource::points, "start 0 0 0 0 0\nitem 38 0 0 0\n", "points.txt:2: item type 38 is no type of Data/Item.dat"},
        {&StageSource::points, "netstart 0 0 0 0 0\n", "points.txt: a stage has one single-player start"},
        {&StageSource::mission, "trigger @t\n  point 0 0 0\n    explode @t\n", "mission.txt:3: unknown command 'explode'"},
        {&StageSource::mission, "trigger @t\n  point 0 0 0\n    sound a_name_longer_than_the_forty_three_bytes_a_text_has\n",
         "mission.txt:3: 'a_name_longer_than_the_forty_three_bytes_a_text_has' does not fit its operand words"},
        {&StageSource::mission, "trigger @t\n  point 0 0 0\n    follow @t 1\n", "mission.txt:3: the route has no way point 1"},
        {&StageSource::mission, "trigger @t\n  point 0 0 0\n    hide @nothing\n", "mission.txt:3: no object @nothing"},
        {&StageSource::actors, "actor 1 \"Red\" parts 4 0 0 0 0\n", "actors.txt:1: a part the database does not hold"},
        {&StageSource::actors, "actor 1 \"Red\" team 100\n", "actors.txt:1: teams are -1 to 99"},
        {&StageSource::actors, "actor 1 \"Red\"\nspawn 2 0 0 0 0 0\n", "actors.txt: spawn record 1 names no actor type"},
    };
    for (const Case& c : cases) {
        StageSource source;
        source.*c.file = c.text;
        // The default mission spawns @red, which the replaced actors no longer declare. An empty
        // mission keeps its own errors from mixing with the one looked for.
        if (c.file == &StageSource::actors || c.file == &StageSource::points) source.mission = "";
        qorvdata::StageBuild build;
        std::string error;
        EXPECT_FALSE(source.build(build, error)) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
