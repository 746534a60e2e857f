/*
 * Assembles stage files from encoded sections and runs the play point, mission and actor readers
 * on them, checking either the stage's tables or the exact termination text. The sections follow
 * each other as objects, play points, mission and actors, so a test for a later one writes empty
 * ones before it. terminationOf() gives the text a load ended with, and an empty string means that
 * it was read to the end. What the readers check against, such as the number of item types, the
 * game type and the components, has to be set on the stage before loading. Each case in a table
 * gets a StageFolder of its own, so no state passes between cases.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/PartTables.h"
#include "tests/unit/world/StageFileTestFixture.h"

using namespace stagefiletest;

namespace {

// The sections before the play points: an empty object section.
const std::string kNoObjects = word(0);

// Pairs a number of records with the whole text expected from terminationOf(), compared exactly.
struct CountCase {
    int count;
    const char* termination;  // empty: read
};

TEST(StageFilePlay, StartPointsTakeTheirAnglesInTenthsPitchFirst) {
    StageFolder f;
    // Item type 12 below has to lie under this number, or the reader would refuse the point.
    f.stage->numOfItemType = 40;
    // The last two arguments are pitch and yaw in degrees. The loader multiplies both by ten: 5
    // and 90 become 50 and 900.
    f.write({kNoObjects, playSection({playPoint(PLAY_POINT_START, 0, {1, 2, 3}, 5, 90),
                                      playPoint(PLAY_POINT_NETWORK_START, 0, {4, 5, 6}, -2, 180),
                                      playPoint(7, 0), playPoint(PLAY_POINT_ITEM, 12, {7, 8, 9}, 3, 45)})});
    f.stage->loadPlayInfoFrom("S.bfd");
    Stage& s = *f.stage;
    EXPECT_FLOAT_EQ(s.startPoint.position.z, 3);
    EXPECT_FLOAT_EQ(s.startPoint.pitch, 50);
    EXPECT_FLOAT_EQ(s.startPoint.yaw, 900);
    ASSERT_EQ(s.numOfMultiPlayStartPoint, 1);
    EXPECT_FLOAT_EQ(s.multiPlayStartPoint[0].yaw, 1800);
    ASSERT_EQ(s.numOfItemPoint, 1);  // the point of kind 7 is skipped
    EXPECT_EQ(s.itemPoint[0].type, 12);
    EXPECT_FLOAT_EQ(s.itemPoint[0].yaw, 450);
    EXPECT_EQ(s.itemPoint[0].state, 0);
    // No index is -1, so a freshly loaded stage has no item point marked as taken.
    EXPECT_EQ(s.lastTakenItemPoint, -1);
}

TEST(StageFilePlay, NetworkStartAndItemPointCountsEndAtTheirTables) {
    // 32 is the last count that fits and 33 the first that does not, so a shift of the limit by
    // one either way fails a case.
    const CountCase starts[] = {{0, ""}, {32, ""}, {33, "numOfMultiPlayStartPoint overflow(limit:32) in file Map/S.bfd - loadPlayInfoFrom()"}};
    for (const CountCase& c : starts) {
        StageFolder f;
        f.write({kNoObjects, playSection(std::vector<PlayPointRecord>(size_t(c.count), playPoint(PLAY_POINT_NETWORK_START)))});
        EXPECT_EQ(terminationOf([&] { f.stage->loadPlayInfoFrom("S.bfd"); }), c.termination) << c.count;
        // An empty text has the end byte as its first character. The table's count is compared
        // only when the reading was meant to succeed.
        if (!*c.termination) {
            EXPECT_EQ(f.stage->numOfMultiPlayStartPoint, c.count);
        }
    }
    const CountCase items[] = {{200, ""}, {201, "numOfItemPoint overflow(limit:200) in file Map/S.bfd - loadPlayInfoFrom()"}};
    for (const CountCase& c : items) {
        StageFolder f;
        // One known item type keeps the type check from ending the load before the count check is
        // reached.
        f.stage->numOfItemType = 1;
        f.write({kNoObjects, playSection(std::vector<PlayPointRecord>(size_t(c.count), playPoint(PLAY_POINT_ITEM)))});
        EXPECT_EQ(terminationOf([&] { f.stage->loadPlayInfoFrom("S.bfd"); }), c.termination) << c.count;
    }
    // A count the records do not back, or a negative one, ends the reading naming the file.
    const std::pair<int32_t, const char*> counts[] = {
        {-1, "invalid play point count(-1, limit:2147483647) in file Map/S.bfd - loadPlayInfoFrom()"},
        {3, "unexpected end of file Map/S.bfd - loadPlayInfoFrom()"}};
    for (const auto& [count, text] : counts) {
        StageFolder f;
        // The second argument of playSection() replaces the true number of records. For the count
        // of 3 the file has to end after its single record, so no ground section is written that
        // could supply further bytes.
        f.writeWithoutGround({kNoObjects, playSection({playPoint(PLAY_POINT_START)}, count)});
        EXPECT_EQ(terminationOf([&] { f.stage->loadPlayInfoFrom("S.bfd"); }), text);
    }
}

TEST(StageFilePlay, ItemTypesFollowTheGameTypeRulesInOrder) {
    // Each row gives the game type, the type in the file and the type expected after loading. In
    // game type 6 a 17 becomes 12 while 20 passes unchanged; in game type 2 a 12 is taken away,
    // which is stored as -1, and a 5 becomes 0. Game type 0 keeps 17 as it is. A -2 comes out as
    // -1 as well, so an empty point has a single value after loading.
    struct Case {
        int gameType;
        int type;
        int expected;
    } cases[] = {
        {6, 17, 12}, {6, 7, 3}, {6, 15, 10}, {6, 20, 20},  // ion-cannon arena
        {2, 12, -1}, {2, 5, 0},  {2, 31, -1}, {2, 23, 23}, // sudden death
        {4, 1, 2},   {8, 4, 5},  {10, 3, -1}, {10, 13, 13}, {0, 17, 17},
        {2, -1, -1}, {6, -1, -1}, {0, -2, -1},  // an empty point stays empty
    };
    for (const Case& c : cases) {
        StageFolder f;
        f.stage->numOfItemType = 40;
        holdItemsUpTo(*f.stage, kForcedItemCount);
        // The replacement happens while the points are read, so the game type has to be set before
        // the load.
        f.stage->setGameTypeBy(c.gameType);
        f.write({kNoObjects, playSection({playPoint(PLAY_POINT_ITEM, c.type)})});
        f.stage->loadPlayInfoFrom("S.bfd");
        EXPECT_EQ(f.stage->itemPoint[0].type, c.expected) << c.gameType << " " << c.type;
    }
}

TEST(StageFilePlay, ItemTypesAndWarpLinksMustNameWhatExists) {
    // The last argument of playPoint() is the warp link, an index into the item points. In the
    // first row points 0 and 1 link to each other, which is allowed though point 0 names one that
    // is read later, so links can be judged only against the full number of points. With two
    // points, link 2 is the first index past the end.
    struct Case {
        std::vector<PlayPointRecord> points;
        const char* termination;
    } cases[] = {
        {{playPoint(PLAY_POINT_ITEM, 24, {}, 0, 0, 1), playPoint(PLAY_POINT_ITEM, 24, {}, 0, 0, 0)}, ""},
        {{playPoint(PLAY_POINT_ITEM, 24, {}, 0, 0, 2), playPoint(PLAY_POINT_ITEM, 24, {}, 0, 0, 0)},
         "invalid warp link(2) of item point 0 in file Map/S.bfd - loadPlayInfoFrom()"},
        {{playPoint(PLAY_POINT_ITEM, 34, {}, 0, 0, -1)},
         "invalid warp link(-1) of item point 0 in file Map/S.bfd - loadPlayInfoFrom()"},
        {{playPoint(PLAY_POINT_ITEM, 38)}, "invalid item type(38) of item point 0 in file Map/S.bfd - loadPlayInfoFrom()"},
        {{playPoint(PLAY_POINT_START, 0, {std::numeric_limits<float>::quiet_NaN(), 0, 0})},
         "invalid play point 0 in file Map/S.bfd - loadPlayInfoFrom()"},
    };
    for (const Case& c : cases) {
        StageFolder f;
        // Valid types are 0 to 37, so the row with type 38 is the first one out of range.
        f.stage->numOfItemType = 38;
        f.write({kNoObjects, playSection(c.points)});
        EXPECT_EQ(terminationOf([&] { f.stage->loadPlayInfoFrom("S.bfd"); }), c.termination);
    }
}

TEST(StageFile, EveryReaderRefusesAnotherVersionWithTheGroundReadersText) {
    StageFolder f;
    f.write({kNoObjects, playSection({})});
    {
        // "r+b" opens the file without emptying it, so the version in the first four bytes is
        // overwritten and the rest stays as written.
        FILE* file = std::fopen(f.dir.file("Map/S.bfd").c_str(), "r+b");
        ASSERT_NE(file, nullptr);
        const std::string version = word(4612);
        std::fwrite(version.data(), 1, 4, file);
        // Closing flushes the buffered bytes; without it the readers below could still see the old
        // version.
        std::fclose(file);
    }
    // The three readers share this text: it names loadGroundInfoFrom() whichever of them was
    // called, and gives the file without its Map/ folder. A file that cannot be opened is reported
    // under the reader's own name instead.
    const std::string text = "incorrect file version, please remake the file S.bfd - loadGroundInfoFrom()";
    EXPECT_EQ(terminationOf([&] { f.stage->loadPlayInfoFrom("S.bfd"); }), text);
    EXPECT_EQ(terminationOf([&] { f.stage->loadMissionInfoFrom("S.bfd"); }), text);
    EXPECT_EQ(terminationOf([&] { f.stage->loadActorInfoFrom("S.bfd"); }), text);
    EXPECT_EQ(terminationOf([&] { f.stage->loadPlayInfoFrom("T.bfd"); }), "can not open file Map/T.bfd - loadPlayInfoFrom()");
}

TEST(StageFile, ANegativeSectionLengthIsRefused) {
    StageFolder f;
    f.write({});
    FILE* file = std::fopen(f.dir.file("Map/S.bfd").c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    // Bytes 4 to 7, right after the version, hold a section length.
    std::fseek(file, 4, SEEK_SET);
    std::string length = word(-8);
    // The length is stored scrambled byte by byte. Written plainly, it would not decode to the -8
    // that the expected text names.
    for (char& c : length) c = static_cast<char>(scrambleByte(static_cast<uint8_t>(c)));
    std::fwrite(length.data(), 1, 4, file);
    std::fclose(file);
    EXPECT_EQ(terminationOf([&] { f.stage->loadMissionInfoFrom("S.bfd"); }),
              "invalid section length(-8) in file Map/S.bfd - loadMissionInfoFrom()");
}

MissionCommand command(int opcode) {
    MissionCommand c{};
    c.opcode = opcode;
    return c;
}
// The 77 is a leftover that no test expects back: the loader has to work out each first command
// from the counts.
WayPoint point(int commands) { return WayPoint{{1, 2, 3}, commands, 77}; }
// As with the way point, the 99 must not survive. The radius is given in metres and defaults to 0.
Trigger trigger(int points, float radius = 0) { return Trigger{points, 99, 1, 2, 4.5f, radius, 0}; }

TEST(StageFileMission, FirstIndexesAreFilledAndRadiiSquaredInUnits) {
    StageFolder f;
    MissionCommand sound = command(COMMAND_SOUND);
    ASSERT_TRUE(sound.setTextOperand(1, "alarm"));
    // The counts have to add up exactly: 2 + 0 + 1 way point commands match the three commands,
    // and 2 + 1 trigger points match the three way points.
    f.write({kNoObjects, playSection({}),
             missionSection({command(0), command(1), sound}, {point(2), point(0), point(1)},
                            {trigger(2, 3.0f), trigger(1)})});
    f.stage->loadMissionInfoFrom("S.bfd");
    Stage& s = *f.stage;
    ASSERT_EQ(s.numOfMissionCommand, 3);
    EXPECT_EQ(s.missionCommand[2].textOperand(1), "alarm");
    ASSERT_EQ(s.numOfWayPoint, 3);
    EXPECT_EQ(s.wayPoint[0].firstCommand, 0);
    // First indexes are running sums of the counts before them: 0, 2, 2. The empty point 1 shares
    // its index with point 2, so a first index means nothing without its count.
    EXPECT_EQ(s.wayPoint[1].firstCommand, 2);
    EXPECT_EQ(s.wayPoint[2].firstCommand, 2);
    ASSERT_EQ(s.numOfTrigger, 2);
    EXPECT_EQ(s.trigger[1].firstWayPoint, 2);
    // A metre is 100 units, so the radius becomes 300 and its square 90000.
    EXPECT_FLOAT_EQ(s.trigger[0].radiusSquared, 90000.0f);  // 3 m
    EXPECT_FLOAT_EQ(s.trigger[0].time, 4.5f);
}

TEST(StageFileMission, CountsAndSumsAreChecked) {
    // Each refused row breaks one rule. In the first, the way points claim 2 commands where 1
    // exists. In the negative rows the sums agree, 2 - 1 = 1 and 3 - 1 = 2, so it is the check on
    // the single record that has to catch them. The rows made of bare counts carry no records: a
    // count beyond its table is refused before any record is read.
    struct Case {
        std::string mission;
        const char* termination;
    } cases[] = {
        {missionSection({command(0)}, {point(2)}, {trigger(1)}),
         "mismatch between total num of actor command(2 vs 1) in file Map/S.bfd-loadWayPointInfoFrom()"},
        {missionSection({}, {point(0), point(0)}, {trigger(1)}),
         "mismatch between total num of way point(1 vs 2) in file Map/S.bfd-loadTriggerInfoFrom()"},
        // Equal sums with a negative count: the second point's list would start past the commands.
        {missionSection({command(0)}, {point(2), point(-1)}, {trigger(2)}),
         "invalid way point 1 in file Map/S.bfd - loadWayPointInfoFrom()"},
        {missionSection({}, {point(0), point(0)}, {trigger(3), trigger(-1)}),
         "invalid trigger 1 in file Map/S.bfd - loadTriggerInfoFrom()"},
        {word(-1), "invalid command count(-1, limit:10000) in file Map/S.bfd - loadMissionInfoFrom()"},
        {word(10001), "invalid command count(10001, limit:10000) in file Map/S.bfd - loadMissionInfoFrom()"},
        {word(0) + word(1001), "invalid way point count(1001, limit:1000) in file Map/S.bfd - loadMissionInfoFrom()"},
        {word(0) + word(0) + word(201), "invalid trigger count(201, limit:200) in file Map/S.bfd - loadMissionInfoFrom()"},
        {missionSection({}, {}, {trigger(0, std::numeric_limits<float>::infinity())}),
         "invalid trigger 0 in file Map/S.bfd - loadTriggerInfoFrom()"},
    };
    for (const Case& c : cases) {
        StageFolder f;
        f.write({kNoObjects, playSection({}), c.mission});
        EXPECT_EQ(terminationOf([&] { f.stage->loadMissionInfoFrom("S.bfd"); }), c.termination);
    }
    {
        StageFolder f;
        // One command is promised and the file ends there, so the reader has to notice the missing
        // bytes.
        f.writeWithoutGround({kNoObjects, playSection({}), word(1)});
        EXPECT_EQ(terminationOf([&] { f.stage->loadMissionInfoFrom("S.bfd"); }),
                  "unexpected end of file Map/S.bfd - loadMissionInfoFrom()");
    }
    // Full tables read.
    StageFolder f;
    std::vector<MissionCommand> commands(10000, command(3));
    std::vector<WayPoint> points(1000, point(0));
    // All 10000 commands hang on the last way point and all 1000 way points on the first trigger,
    // so both sums match. The points before the last are empty, which leaves its first command at
    // 0.
    points[999].commandCount = 10000;
    std::vector<Trigger> triggers(200, trigger(0));
    triggers[0].wayPointCount = 1000;
    f.write({kNoObjects, playSection({}), missionSection(commands, points, triggers)});
    EXPECT_EQ(terminationOf([&] { f.stage->loadMissionInfoFrom("S.bfd"); }), "");
    EXPECT_EQ(f.stage->wayPoint[999].firstCommand, 0);
}

ActorSpawnInfo spawn(int type, int kind = 0) {
    ActorSpawnInfo s{};
    s.actorType = type;
    s.computerKind = kind;
    s.armor = 100;
    return s;
}

TEST(StageFileActors, ComputerPlayersAreAppliedFromRecordOne) {
    StageFolder f;
    // Components 0 to 3 exist, so the part 3 and item 3 used below are the highest valid indexes.
    f.giveComponents(4);
    // The arguments after the name are the character, the team, the part index, the item for slot
    // 0 and the item for slot 4.
    f.write({kNoObjects, playSection({}), missionSection({}, {}, {}),
             actorSection({actorTypeInfo("Me", 0, 0, 1, 1), actorTypeInfo("Red", 5, 1, 3, 2, 3)},
                          {spawn(0), spawn(1, 0), spawn(1, 2)})});
    f.stage->loadActorInfoFrom("S.bfd");
    Stage& s = *f.stage;
    EXPECT_EQ(s.numOfActorType, 2);
    EXPECT_EQ(s.actorType[0].isUsed, 0);  // the local player's record is not applied
    const ActorType& red = s.actorType[1];
    EXPECT_EQ(red.isUsed, 1);
    EXPECT_STREQ(red.name, "Red");
    // The stored index is one less than the 5 in the file.
    EXPECT_EQ(red.characterIndex, 4);
    EXPECT_EQ(red.team, 1);
    EXPECT_EQ(red.partIndex[0], 3);
    EXPECT_STREQ(red.partName[4], "P3");
    // Slots 0 and 4 kept, the others emptied.
    EXPECT_EQ(red.itemIndex[0], 2);
    EXPECT_EQ(red.itemIndex[4], 3);
    for (int slot : {1, 2, 3, 5}) EXPECT_EQ(red.itemIndex[slot], -1) << slot;
    // Character 4's preset: hue 45, saturation 0.8, value 0.3 and 0.2.
    EXPECT_EQ(red.paintHue[0], static_cast<int8_t>((45 + 180) * 0.7083333f - 128));
    EXPECT_EQ(red.paintValue[9], static_cast<int8_t>(0.2f * 128));
    EXPECT_STREQ(red.partShapeManager[2].textureSuffix(), "_T1");
    EXPECT_EQ(s.numOfActorSpawnInfo, 3);
    // A spawn of actor type 0 keeps kind 0. Spawns of type 1 come out as 1 whether the file said 0
    // or 2, so the file's kind does not decide it.
    EXPECT_EQ(s.actorSpawnInfo[0].computerKind, 0);
    EXPECT_EQ(s.actorSpawnInfo[1].computerKind, 1);
    EXPECT_EQ(s.actorSpawnInfo[2].computerKind, 1);
    EXPECT_EQ(red.hasEmblem, 1);
    EXPECT_EQ(red.emblemSendPosition, 384);
    EXPECT_EQ(s.actorType[2].hasEmblem, 0);
}

// Record 0 belongs to the local player and is counted but not applied, so a single record leaves
// slot 1 unused.
TEST(StageFileActors, OneRecordSetsNoComputerPlayer) {
    StageFolder f;
    f.giveComponents(1);
    f.write({kNoObjects, playSection({}), missionSection({}, {}, {}), actorSection({actorTypeInfo("Me", 0, 0, 0, 0)}, {})});
    f.stage->loadActorInfoFrom("S.bfd");
    EXPECT_EQ(f.stage->numOfActorType, 1);
    EXPECT_EQ(f.stage->actorType[1].isUsed, 0);
}

TEST(StageFileActors, AnArenaForcesItsLoadout) {
    for (int gameType : {2, 10}) {
        StageFolder f;
        // Enough components for the forced items 22 and 23 as well as for the 7 and 8 of the file.
        f.giveComponents(40);
        f.stage->setGameTypeBy(gameType);
        f.write({kNoObjects, playSection({}), missionSection({}, {}, {}),
                 actorSection({actorTypeInfo("Me", 0, 0, 0, 0), actorTypeInfo("Red", 1, 1, 0, 7, 8)}, {})});
        f.stage->loadActorInfoFrom("S.bfd");
        const ActorType& red = f.stage->actorType[1];
        // The file asks for item 7 here, and the game type overrides it.
        EXPECT_EQ(red.itemIndex[0], gameType == 2 ? 3 : 22) << gameType;
        // The item setter forces the gladiator pair into slot 1 after the loader emptied it.
        EXPECT_EQ(red.itemIndex[1], gameType == 10 ? 23 : -1) << gameType;
        // Slot 4 is included: the 8 from the file, which would be kept in an ordinary game, is
        // gone too.
        for (int slot = 2; slot < 6; ++slot) EXPECT_EQ(red.itemIndex[slot], -1) << gameType << " " << slot;
    }
}

// A computer player's part or kept item beyond the component database names the stage file and
// the database; what the loader drops (record 0, the items a computer player does not keep)
// and what the game type forces are not the stage file's to answer for.
TEST(StageFileActors, AComputerPlayersComponentsMustBeInTheDatabase) {
    const std::string database = componentDatabasePath();
    // Builds the full text for one bad index. The 3 in it is the number given to giveComponents()
    // below, so the valid indexes are 0 to 2.
    auto beyond = [&](const char* what, int index) {
        return std::string("invalid ") + what + "Index(" + std::to_string(index) + ") of actor type 1 in file " +
               "Map/S.bfd, beyond the 3 of file " + database + " - loadActorInfoFrom()";
    };
    ActorTypeInfo legs = actorTypeInfo("Red", 1, 1, 0, 0);
    // Only this part is out of range, which shows that each part is checked and reported under its
    // own name, not just the first.
    legs.parts[3] = 3;
    ActorTypeInfo unreadable = actorTypeInfo("Me", 0, 0, 99, 99);
    ActorTypeInfo dropped = actorTypeInfo("Red", 1, 1, 0, 0);
    // Slot 2 is one of the slots that are emptied for a computer player, so even 1000 must do no
    // harm there.
    dropped.items[2] = 1000;
    // The first four rows fail on a part or on an item in slot 0 or 4; index 3 is the first one
    // beyond the database. The last three are read: the bad indexes lie in record 0, in a dropped
    // slot, or in items that game type 8 replaces.
    struct Case {
        int gameType;
        ActorTypeInfo record0, record1;
        std::string termination;
    } cases[] = {
        {0, actorTypeInfo("Me", 0, 0, 0, 0), actorTypeInfo("Red", 1, 1, 3, 0), beyond("head", 3)},
        {0, actorTypeInfo("Me", 0, 0, 0, 0), legs, beyond("leg", 3)},
        {0, actorTypeInfo("Me", 0, 0, 0, 0), actorTypeInfo("Red", 1, 1, 0, 0, 7), beyond("item", 7)},
        {0, actorTypeInfo("Me", 0, 0, 0, 0), actorTypeInfo("Red", 1, 1, 0, 3), beyond("item", 3)},
        {0, unreadable, actorTypeInfo("Red", 1, 1, 0, 2), ""},
        {0, actorTypeInfo("Me", 0, 0, 0, 0), dropped, ""},
        {8, actorTypeInfo("Me", 0, 0, 0, 0), actorTypeInfo("Red", 1, 1, 0, 500, 500), ""},
    };
    for (const Case& c : cases) {
        StageFolder f;
        f.giveComponents(3);
        holdItemsUpTo(*f.stage, c.gameType == 0 ? 3 : kForcedItemCount);
        // The game type has to be known before the load, because it decides whether the file's
        // items are checked or replaced.
        f.stage->setGameTypeBy(c.gameType);
        f.write({kNoObjects, playSection({}), missionSection({}, {}, {}), actorSection({c.record0, c.record1}, {})});
        EXPECT_EQ(terminationOf([&] { f.stage->loadActorInfoFrom("S.bfd"); }), c.termination) << c.termination;
    }
}

TEST(StageFileActors, CountsAndIndexesAreChecked) {
    const std::vector<ActorTypeInfo> one = {actorTypeInfo("Me", 0, 0, 0, 0)};
    // The first row fills both tables, 16 types and 100 spawns, and is read; the next ones go one
    // past each limit or below zero. spawn(1) names a second type where only one exists. Character
    // numbers 11, -1 and the smallest int are refused; the last is there because one is subtracted
    // from a character number, which would overflow if it were done before the range check. Record
    // 0 is checked like the others, though it is never applied.
    struct Case {
        std::string actors;
        const char* termination;
    } cases[] = {
        {actorSection(std::vector<ActorTypeInfo>(16, one[0]), std::vector<ActorSpawnInfo>(100, spawn(0))), ""},
        {actorSection(std::vector<ActorTypeInfo>(17, one[0]), {}),
         "invalid actor type count(17, limit:16) in file Map/S.bfd - loadActorInfoFrom()"},
        {actorSection(one, {}, -1), "invalid actor type count(-1, limit:16) in file Map/S.bfd - loadActorInfoFrom()"},
        {actorSection(one, std::vector<ActorSpawnInfo>(101, spawn(0))),
         "invalid actor spawn count(101, limit:100) in file Map/S.bfd - loadActorInfoFrom()"},
        {actorSection(one, {spawn(1)}), "invalid actor spawn 0 in file Map/S.bfd - loadActorInfoFrom()"},
        {actorSection({actorTypeInfo("Me", 11, 0, 0, 0)}, {}), "invalid actor type 0 in file Map/S.bfd - loadActorInfoFrom()"},
        {actorSection({actorTypeInfo("Me", INT32_MIN, 0, 0, 0)}, {}),
         "invalid actor type 0 in file Map/S.bfd - loadActorInfoFrom()"},
        {actorSection({actorTypeInfo("Me", -1, 0, 0, 0)}, {}), "invalid actor type 0 in file Map/S.bfd - loadActorInfoFrom()"},
        {actorSection({actorTypeInfo("Me", 0, 100, 0, 0)}, {}), "invalid actor type 0 in file Map/S.bfd - loadActorInfoFrom()"},
    };
    for (const Case& c : cases) {
        StageFolder f;
        f.giveComponents(1);
        f.write({kNoObjects, playSection({}), missionSection({}, {}, {}), c.actors});
        EXPECT_EQ(terminationOf([&] { f.stage->loadActorInfoFrom("S.bfd"); }), c.termination);
    }
    {
        StageFolder f;
        // The smallest int as the third argument leaves the true number of types in place, as the
        // expected text shows: no type count is refused. The 2 claims one more spawn than was
        // written.
        f.writeWithoutGround({kNoObjects, playSection({}), missionSection({}, {}, {}), actorSection(one, {spawn(0)}, INT32_MIN, 2)});
        EXPECT_EQ(terminationOf([&] { f.stage->loadActorInfoFrom("S.bfd"); }),
                  "unexpected end of file Map/S.bfd - loadActorInfoFrom()");
    }
    // A name without its end is cut at 31 characters.
    StageFolder f;
    f.giveComponents(1);
    std::string section = actorSection({one[0], actorTypeInfo("x", 0, 0, 0, 0)}, {});
    // Skips the 4-byte count, the whole of record 0 and the 8 bytes before the name in record 1,
    // then fills all 32 name bytes so that no end byte is left. Record 1 is used because record 0
    // is not applied.
    std::memset(section.data() + 4 + kActorTypeInfoSize + 8, 'n', 32);
    f.write({kNoObjects, playSection({}), missionSection({}, {}, {}), section});
    f.stage->loadActorInfoFrom("S.bfd");
    EXPECT_EQ(std::string(f.stage->actorType[1].name), std::string(31, 'n'));
}

}  // namespace
