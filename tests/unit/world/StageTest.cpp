/*
 * Tests how a Stage is initialised, takes on the rules of a game type and resets its player data.
 * The tests drive a Stage through its setters and read its fields directly. Game types depend on
 * the item table: setGameTypeBy compares the items a type forces with actorItemInfo.count, so the
 * count has to be in place first. Player data lives both in the actorType entries and in the
 * actorPool actors that refer to them by index, and the last tests follow a change through both.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "tests/support/ErrorCapture.h"
#include "world/ComponentRecords.h"
#include "world/Stage.h"
#include "world/StageFileFormat.h"

namespace {
// The nine names all differ, so a mixed-up argument can be told apart: the fourth must come back
// as shapeFolder.
std::unique_ptr<Stage> initialisedStage() {
    auto stage = std::make_unique<Stage>();
    stage->initBy("Stage", "Map", "Texture", "Shape", "Skeleton", "Actor", "Bullet", "Effect", "Scene");
    return stage;
}
}  // namespace

TEST(StageSetUp, InitLeavesNoPlayerAndTheWholeAreaOpen) {
    auto s = initialisedStage();
    EXPECT_EQ(s->isInitialised, 1);
    // Slot 0 is a real actor, so "none" has to be -1; an index merely zeroed would point at that
    // actor.
    for (int index : {s->localActorIndex, s->cameraActorIndex, s->silentActorIndex, s->lastKilledActorIndex,
                      s->suspendedActorIndex, s->spareActorIndex})
        EXPECT_EQ(index, -1);
    EXPECT_EQ(s->numOfActorType, 0);
    for (const ActorType& t : s->actorType) EXPECT_EQ(t.isUsed, 0);
    EXPECT_EQ(s->areaMin, (Vector3{-100000, -100000, -100000}));
    EXPECT_EQ(s->areaMax, (Vector3{100000, 100000, 100000}));
    EXPECT_EQ(s->kingActorIndex, -1);
    EXPECT_EQ(s->lastTakenItemPoint, -1);
    EXPECT_EQ(s->hudTable[49], -1);
    EXPECT_STREQ(s->shapeFolder, "Shape");
    // One white ambient for the stage, ambient and a white directional for the actors.
    EXPECT_EQ(s->stageLight.count, 1);
    EXPECT_EQ(s->actorLight.count, 2);
    EXPECT_EQ(s->actorLight.factorPool[1].kind, LIGHT_DIRECTIONAL);
}

TEST(StageSetUp, StageNameIsKeptUpperCaseWithBackslashes) {
    auto s = std::make_unique<Stage>();  // far too large for the stack
    s->setStageNameBy("maps/dunes/Dunes_b");
    EXPECT_STREQ(s->stageName, "MAPS\\DUNES\\DUNES_B");
}

TEST(StageSetUp, GameTypesSetTheirRuleFlags) {
    // The columns after type are flags in the order the comparison below lists them. A type can
    // raise more than one: type 3 sets both isTeamGame and isSuddenDeath.
    struct Row {
        int type;
        int team, sudden, shotgun, ion, rocket, gladiator, king, platoon;
    } rows[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0},  {1, 1, 0, 0, 0, 0, 0, 0, 0},  {3, 1, 1, 0, 0, 0, 0, 0, 0},
        {4, 0, 0, 1, 0, 0, 0, 0, 0},  {7, 1, 0, 0, 1, 0, 0, 0, 0},  {9, 1, 0, 0, 0, 1, 0, 0, 0},
        {10, 0, 0, 0, 0, 0, 1, 0, 0}, {12, 0, 0, 0, 0, 0, 0, 1, 0}, {13, 1, 0, 0, 0, 0, 0, 0, 1},
        {14, 0, 0, 0, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    auto stage = std::make_unique<Stage>();
    Stage& s = *stage;
    s.actorItemInfo.count = kForcedItemCount;  // the arena types' weapons are known
    for (const Row& r : rows) {
        // Type 12 raises isKingOfTheHill, so each row of another type also proves that a new type
        // clears the flag left by the one before.
        s.setGameTypeBy(12);
        s.setGameTypeBy(r.type);
        // The number is kept as given, even -1, which raises no flag.
        EXPECT_EQ(s.gameType, r.type);
        EXPECT_EQ((std::vector<int>{s.isTeamGame, s.isSuddenDeath, s.isShotgunArena, s.isIonCannonArena,
                                    s.isRocketArena, s.isGladiator, s.isKingOfTheHill, s.isPlatoon}),
                  (std::vector<int>{r.team, r.sudden, r.shotgun, r.ion, r.rocket, r.gladiator, r.king, r.platoon}))
            << "type " << r.type;
    }
}

// The items an arena type forces on every mech must be in the item table: a game type set up,
// or a component database read during a play, without them ends the game naming the database.
TEST(StageSetUp, AnArenaTypeNeedsTheItemsItForces) {
    // Rows sit on both sides of a limit. Type 2 needs index 3, so 3 items (indices 0 to 2) fail
    // and 4 pass; type 7 needs index 36, so 36 items fail and 37 pass.
    struct Row {
        int type;
        int items;
        const char* termination;  // "" none
    } rows[] = {
        {0, 0, ""},
        {12, 0, ""},
        {2, 4, ""},
        {2, 3, "invalid itemIndex(3) of game type 2, beyond the 3 of file %s - setGameTypeBy()"},
        {5, 5, "invalid itemIndex(5) of game type 5, beyond the 5 of file %s - setGameTypeBy()"},
        {7, 36, "invalid itemIndex(36) of game type 7, beyond the 36 of file %s - setGameTypeBy()"},
        {7, 37, ""},
        {8, 25, "invalid itemIndex(25) of game type 8, beyond the 25 of file %s - setGameTypeBy()"},
        {11, 23, "invalid itemIndex(23) of game type 11, beyond the 23 of file %s - setGameTypeBy()"},
        {10, 24, ""},
    };
    auto stage = std::make_unique<Stage>();
    Stage& s = *stage;
    for (const Row& r : rows) {
        // Type 0 forces no item, so it can be set whatever count the previous row left behind.
        s.setGameTypeBy(0);
        s.actorItemInfo.count = r.items;
        char text[200] = "";
        // Rows without a message leave text empty, which is the result expected of terminationOf
        // when the call returns normally.
        if (r.termination[0]) std::snprintf(text, sizeof text, r.termination, componentDatabasePath());
        EXPECT_EQ(terminationOf([&] { s.setGameTypeBy(r.type); }), text) << r.type << " " << r.items;
    }
}

TEST(StageResets, PlayerSetupsKeepNamesAndResetPlayersClearsThem) {
    auto s = initialisedStage();
    s->setActorTypeNameBy(2, "Raven");
    s->setActorTypeCharacterBy(2, 4);
    s->setActorTypeTeamBy(2, 1);
    s->useActorTypeBy(2);
    // An empty part slot is -1, not 0, so a real index is stored here for the reset to remove.
    s->actorType[2].partIndex[0] = 3;
    std::snprintf(s->actorPool[2].name, sizeof s->actorPool[2].name, "Raven");
    s->actorPool[2].frags = 7;
    s->actorPool[2].isKing = 1;
    s->teamFragCount[1] = 9;

    s->clearPlayerSetups();
    EXPECT_STREQ(s->actorType[2].name, "Raven");
    EXPECT_EQ(s->actorType[2].characterIndex, 4);
    // Team 0 is a real team, so a cleared team is -1, the same value that makes a spectator in the
    // next test.
    EXPECT_EQ(s->actorType[2].team, -1);
    EXPECT_EQ(s->actorType[2].isUsed, 0);
    EXPECT_EQ(s->actorType[2].partIndex[0], -1);
    EXPECT_STREQ(s->actorPool[2].name, "Raven");
    EXPECT_EQ(s->actorPool[2].frags, 0);
    EXPECT_EQ(s->actorPool[2].isKing, 0);
    EXPECT_EQ(s->teamFragCount[1], 0);
    EXPECT_EQ(s->numOfActorType, 0);

    s->resetPlayers();
    EXPECT_STREQ(s->actorType[2].name, "");
    EXPECT_EQ(s->actorType[2].characterIndex, 0);
    EXPECT_STREQ(s->actorPool[2].name, "");
    EXPECT_EQ(s->actorPool[2].actorType, -1);
    // The reset position is the pixel count, one past the last pixel, rather than 0, the first
    // one.
    EXPECT_EQ(s->actorType[2].emblemSendPosition, ActorType::kEmblemPixelCount);
}

TEST(StageActorTypes, SettersRaiseTheCountAndReachTheTypesActors) {
    auto s = initialisedStage();
    s->actorPool.takeAt(5);
    // Slot and type differ on purpose: actor 5 is tied to type 3 by this field alone, so a setter
    // that took the type index for the slot would miss it.
    s->actorPool[5].actorType = 3;
    s->actorPool[5].lifeState = 1;
    s->setActorTypeNameBy(3, "A twenty-character name that is longer than the type holds in its sixty-four bytes");
    // The count is the highest index set plus one, 3 + 1 = 4, although types 0 to 2 were never
    // touched.
    EXPECT_EQ(s->numOfActorType, 4);
    EXPECT_EQ(std::strlen(s->actorType[3].name), 63u);
    EXPECT_STREQ(s->actorPool[5].name, s->actorType[3].name);
    // Cleared by hand so that the 1 expected below can come only from the team change.
    s->isPlayerListChanged = 0;
    s->setActorTypeTeamBy(3, -1);
    EXPECT_EQ(s->actorPool[5].team, -1);
    EXPECT_EQ(s->actorPool[5].lifeState, 0);  // a spectator leaves play
    EXPECT_EQ(s->isPlayerListChanged, 1);
    // Index 16 lies outside the type table and must be ignored; had it been accepted, the count
    // would have risen to 17.
    s->setActorTypeNameBy(16, "outside");
    EXPECT_EQ(s->numOfActorType, 4);
}
