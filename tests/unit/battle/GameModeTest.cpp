/*
 * Checks how a play is set up and how its frames run, through startPlayBy and processGameMode. The
 * set-up copies global settings, the saved hangar selection and the ladder character into the
 * console, so the fixture puts those globals into a known state before each test. Tests of running
 * frames skip the set-up by writing the mode, frame count and loaded flag themselves, and two of
 * them move time by hand. The result of processGameMode tells where the play stands: 1 after the
 * set-up, 2 while the battle goes on and 0 when it is left.
 */
#include <cstring>

#include "engine/Music.h"
#include "net/LadderCharacter.h"
#include "net/PacketChannel.h"
#include "platform/base/Counter.h"
#include "shell/CustomMapSet.h"
#include "shell/HangarSelection.h"
#include "shell/InterfaceText.h"
#include "shell/MapInfo.h"
#include "shell/ScreenState.h"
#include "shell/SkirmishInfo.h"
#include "tests/unit/battle/BattleFixture.h"
#include "world/GameSettings.h"

namespace {
// A counter of 1000 ticks a second that the test moves by hand.
struct ManualCounter {
    uint64_t now = 5000;
    // The source reads now through the captured this, so a change to the field shows at the next
    // reading; adding 50 means 0.05 seconds. The object must stay where it is while it is
    // installed.
    ManualCounter() {
        platform::setCounterSource({[] { return uint64_t{1000}; }, [this](uint64_t& v) {
                                        v = now;
                                        return true;
                                    }});
    }
    // Takes the source out again, as the captured pointer would otherwise outlive the object.
    ~ManualCounter() { platform::setCounterSource({}); }
};

class GameMode : public BattleConsole {
protected:
    void SetUp() override {
        BattleConsole::SetUp();
        // Any play that isn't meant to be a ladder game runs with this value; the ladder test sets
        // 2.
        GameOrigin = 3;
        gameSettings = GameSettings{};
        ladderCharacter = LadderCharacter{};
        savedCharacterIndex = 0;
        resetHangarSelection();
        for (CustomMapEntry& e : customMapSet) e = {};
        // mapCount is a global that other tests share, so TearDown puts it back.
        savedMapCount = mapCount;
        mapCount = 10;
        for (int i = 0; i < kMaxSkirmishStages; ++i) {
            skirmishRows[i] = SkirmishRow{};
            // Each row gets its own limits, so a value taken from the wrong row shows: row 3 has
            // type 3, time 8 and frags 13. The type wraps at 14, which gives row 14 type 0.
            skirmishRows[i].value[SKIRMISH_GAME_TYPE] = i % 14;
            skirmishRows[i].value[SKIRMISH_TIME_LIMIT] = 5 + i;
            skirmishRows[i].value[SKIRMISH_FRAG_LIMIT] = 10 + i;
        }
    }
    void TearDown() override {
        mapCount = savedMapCount;
        GameOrigin = 0;
        BattleConsole::TearDown();
    }

    // The battle's first frame of a play, which runs the set-up before loading.
    int startBattle(int role, int kind) {
        // Role 0 is the host or single player and 1 a joining station; kind 0 is single play and 1
        // a network game. The one frame run here does the set-up and stops short of loading.
        console->startPlayBy(role, kind);
        return console->processGameMode();
    }

    int savedMapCount = 0;
};

// rfind with position 0 matches only at the start of the name, so this finds calls that begin with
// draw or clear.
bool drewAnything(const platform::render::RecordingDevice& device) {
    for (const std::string& call : device.calls())
        if (call.rfind("draw", 0) == 0 || call.rfind("clear", 0) == 0) return true;
    return false;
}
}  // namespace

TEST_F(GameMode, TheFirstFrameOfAPlaySetsItUpAndGoesToLoadingWithoutDrawing) {
    gameSettings.map = 3;
    // Drops the calls made while the fixture was set up, so that only this frame's drawing counts.
    gl.device.forget();
    EXPECT_EQ(startBattle(0, 0), 1);
    EXPECT_EQ(console->mode, 1);
    EXPECT_EQ(console->modeFrameCount, 0);  // loading starts at its first step
    EXPECT_FALSE(drewAnything(gl.device));
    EXPECT_EQ(console->mapCycleCount, 15);
}

TEST_F(GameMode, AFrameCarriesThePlayClockAndCountsTheTimersDown) {
    ManualCounter counter;
    console->startPlayBy(0, 0);
    console->isStageLoaded = 1;
    // A count past zero keeps out the set-up of a battle's first frame, which would reset the play
    // clock and the timers under test.
    console->modeFrameCount = 1;
    // Takes the present count as the starting point, so the frame below measures just the 50 ticks
    // added.
    console->timeSync.getFrameTime();
    // The frame time is the mean of this ring. Filled with 0.05, it stays at 0.05 when the new
    // sample of 0.05 goes in.
    for (float& sample : console->frameTimeRing) sample = 0.05f;
    // 0.99 + 0.05 = 1.04, so one whole second moves into playTime and 0.04 stays behind.
    console->playTimeFraction = 0.99f;
    // Less than one frame is left on this timer, so it must stop at zero and not go to -0.02.
    console->messageBoxTimer = 0.03f;
    console->centerMessageTimer = 1.0f;
    console->chatGuardTimer = 0.0f;
    counter.now += 50;
    EXPECT_EQ(console->processGameMode(), 2);
    EXPECT_FLOAT_EQ(console->frameTime, 0.05f);
    EXPECT_EQ(console->playTime, 1);
    EXPECT_NEAR(console->playTimeFraction, 0.04f, 1e-5f);
    EXPECT_EQ(console->messageBoxTimer, 0.0f);
    EXPECT_NEAR(console->centerMessageTimer, 0.95f, 1e-6f);
    EXPECT_EQ(console->chatGuardTimer, 0.0f);
    EXPECT_EQ(console->modeFrameCount, 2);
    EXPECT_TRUE(drewAnything(gl.device));

    // A stall of half a second adds a fifteenth to the ring of ten.
    counter.now += 500;
    // The half second is cut to 1/15 before it replaces one of the ten samples, so the mean rises
    // by about 0.0017. Uncut it would rise by 0.045.
    const float before = console->frameTime;
    console->processGameMode();
    EXPECT_NEAR(console->frameTime, before + (1.0f / 15.0f - 0.05f) / 10.0f, 1e-6f);
}

TEST_F(GameMode, ALeaveRequestThatOutlivesTheFrameLeavesTheStageAndStopsTheMusic) {
    writeFile("music.mp3", "ID3");
    console->startPlayBy(0, 0);
    console->isStageLoaded = 1;
    console->modeFrameCount = 1;
    ASSERT_EQ(playMusicBy("music.mp3"), 1);
    // The music has to be playing beforehand, or the check after the frame would pass without
    // anything being stopped.
    ASSERT_TRUE(sink.musicOpen);
    // The game is over and its leave time has run out: the logic asks to leave.
    console->gameEnded = 1;
    // With the game ended and no leave time left, the frame returns 0 instead of 2.
    console->leaveTimer = 0.0f;
    EXPECT_EQ(console->processGameMode(), 0);
    EXPECT_FALSE(sink.musicOpen);
}

TEST_F(GameMode, SinglePlayCyclesTheFifteenSkirmishStagesFromTheChosenOne) {
    gameSettings.map = 3;
    gameSettings.fragLimit = 7;
    gameSettings.timeLimit = 4;
    // Starts at 0 so that the 1 checked below can only come from the set-up.
    gameSettings.useCustomMaps = 0;
    // Starts closed to show that a new play opens the session again.
    sessionClosed = 1;
    std::snprintf(console->localPlayerName, sizeof console->localPlayerName, "ACE");
    savedCharacterIndex = 5;
    startBattle(0, 0);
    EXPECT_EQ(console->mapCycleCount, 15);
    EXPECT_EQ(console->mapCycleIndex, 3);
    for (int i = 0; i < 15; ++i) {
        // The cycle keeps the order of the skirmish rows, and the chosen map only sets the place
        // to start from. Entry 14 has type 0, time limit 19 and frag limit 24.
        EXPECT_EQ(console->mapCycle[i].map, i);
        EXPECT_EQ(console->mapCycle[i].gameType, i % 14);
        EXPECT_EQ(console->mapCycle[i].timeLimit, 5 + i);
        EXPECT_EQ(console->mapCycle[i].fragLimit, 10 + i);
    }
    EXPECT_EQ(console->stage.gameType, 3);
    EXPECT_EQ(console->isWaitingForStageInfo, 0);
    // The first battle takes its limits from the settings, 7 and 4, not the 13 and 8 of row 3; its
    // game type does come from the row.
    EXPECT_EQ(console->fragLimit, 7);
    EXPECT_EQ(console->timeLimit, 4);
    EXPECT_EQ(console->localPlayerIndex, 0);
    EXPECT_EQ(console->stage.localActorIndex, 0);
    EXPECT_STREQ(console->stage.actorType[0].name, "ACE");
    EXPECT_EQ(console->localCharacterIndex, 5);
    EXPECT_EQ(console->localLevel, 1);
    EXPECT_EQ(console->localExperience, 0);
    EXPECT_EQ(console->rankingPinned, 0);
    EXPECT_EQ(gameSettings.useCustomMaps, 1);  // a recording's header carries it
    EXPECT_EQ(pnIsSessionClosed(), 0);
    EXPECT_EQ(console->isLadderGame, 0);
}

TEST_F(GameMode, AHostCyclesTheCustomMapsThatAreOnWithTheGameTypeOrTheirOwn) {
    // The first value says whether the map is on and the second is its own game type. Map 8 is off
    // and must not turn up in the cycle.
    customMapSet[3] = {1, 5};
    customMapSet[7] = {1, 9};
    customMapSet[8] = {0, 4};
    // Game type 14 leaves each map its own type, so maps 3 and 7 play 5 and 9. Type 2 overrides
    // both. With custom maps off, only the map from the settings is cycled.
    struct Row {
        int gameType;
        int custom;
        MapCycleEntry first, second;
        int count;
    } rows[] = {
        {14, 1, {3, 5, 20, 15}, {7, 9, 20, 15}, 2},
        {2, 1, {3, 2, 20, 15}, {7, 2, 20, 15}, 2},
        {6, 0, {4, 6, 20, 15}, {4, 6, 20, 15}, 1},
    };
    for (const Row& r : rows) {
        // Written anew for each row, because the set-up replaces the chosen map with the first one
        // of the cycle.
        gameSettings.map = 4;
        gameSettings.gameType = r.gameType;
        gameSettings.useCustomMaps = r.custom;
        gameSettings.fragLimit = 20;
        gameSettings.timeLimit = 15;
        startBattle(0, 1);
        ASSERT_EQ(console->mapCycleCount, r.count) << r.gameType;
        const MapCycleEntry* cycle = console->mapCycle;
        EXPECT_EQ(cycle[0].map, r.first.map);
        EXPECT_EQ(cycle[0].gameType, r.first.gameType);
        EXPECT_EQ(cycle[0].fragLimit, 20);
        EXPECT_EQ(cycle[0].timeLimit, 15);
        // In a cycle of one map this is the first entry again, so the last row lists the same
        // entry twice, and the next map is the map itself.
        EXPECT_EQ(cycle[r.count - 1].map, r.second.map);
        EXPECT_EQ(cycle[r.count - 1].gameType, r.second.gameType);
        EXPECT_EQ(console->mapCycleIndex, 0);
        EXPECT_EQ(gameSettings.map, r.first.map);
        EXPECT_EQ(console->nextMapIndex, r.second.map);
        EXPECT_EQ(console->nextGameType, r.second.gameType);
        EXPECT_EQ(console->stage.gameType, r.first.gameType);
        EXPECT_EQ(pnIsSendEnabled(), 1);
        EXPECT_EQ(console->localPlayerIndex, 0);
        EXPECT_EQ(console->stage.actorPool[0].actorType, 0);
        EXPECT_EQ(console->rankingPinned, 1);
        EXPECT_EQ(console->isWaitingForStageInfo, 0);
    }
}

TEST_F(GameMode, AJoiningStationWaitsForItsSlotAndTheHostsMap) {
    // A real map number at the start shows that the joiner drops its own choice; -1 stands until
    // the host's map is known.
    gameSettings.map = 6;
    startBattle(1, 1);
    EXPECT_EQ(console->localPlayerIndex, -1);
    EXPECT_EQ(gameSettings.map, -1);
    EXPECT_EQ(console->nextMapIndex, -1);
    EXPECT_EQ(console->nextGameType, -1);
    EXPECT_EQ(console->mapCycleCount, 0);
    EXPECT_EQ(console->isWaitingForStageInfo, 1);
    // A joiner without a slot keeps its sending off, while a host has it on from the set-up.
    EXPECT_EQ(pnIsSendEnabled(), 0);
    EXPECT_EQ(console->rankingPinned, 1);
}

TEST_F(GameMode, ALadderGameCountsTheGameAndTakesItsLevelFromThePoints) {
    GameOrigin = 2;
    ladderCharacter.points = 0;
    ladderCharacter.games = 4;
    startBattle(0, 1);
    EXPECT_EQ(console->isLadderGame, 1);
    EXPECT_EQ(console->stage.isLadderGame, 1);
    EXPECT_EQ(console->ladderReportTimer, 300.0f);
    // The game is counted at its start, before loading, so 4 becomes 5 however the battle ends.
    EXPECT_EQ(ladderCharacter.games, 5);
    // No points give the lowest standing here: level 1 with no experience.
    EXPECT_EQ(console->localLevel, 1);
    EXPECT_EQ(console->localExperience, 0);
}

TEST_F(GameMode, TheSavedSelectionBecomesTheLocalSetUpWithTwoPaintZonesAPart) {
    HangarSelection& s = savedSelection;
    // Parts, weapons and items get separate ranges of numbers, so a value that lands in the wrong
    // slot can be told from its neighbours.
    for (int p = 0; p < kHangarPartCount; ++p) s.parts[p] = p + 1;
    for (int w = 0; w < kHangarWeaponSlots; ++w) s.weapons[w] = 10 + w;
    s.items[0] = 20;
    s.items[1] = -1;
    for (int p = 0; p < kHangarPaintRows; ++p)
        for (int v = 0; v < kHangarPaintValues; ++v) s.paint[p][v] = static_cast<float>(p * 10 + v) / 100.0f;
    startBattle(0, 0);
    for (int p = 0; p < 5; ++p) EXPECT_EQ(console->localPartIndex[p], p + 1);
    // The four weapons fill slots 0 to 3 and the items follow from slot 4. An item of -1 is
    // carried over as it is.
    EXPECT_EQ(console->localItemIndex[0], 10);
    EXPECT_EQ(console->localItemIndex[3], 13);
    EXPECT_EQ(console->localItemIndex[4], 20);
    EXPECT_EQ(console->localItemIndex[5], -1);
    // Zone 2 of part 3 lands at index 7.
    EXPECT_FLOAT_EQ(console->localPaintHue[7], 0.33f);
    // A paint row holds hue, saturation and value of zone 1, then the same three of zone 2. Zone 2
    // of part 3 thus starts at value 3: (3 * 10 + 3) / 100 = 0.33, then 0.34 and 0.35.
    EXPECT_FLOAT_EQ(console->localPaintSaturation[7], 0.34f);
    EXPECT_FLOAT_EQ(console->localPaintValue[7], 0.35f);
    // Index 6 is zone 1 of the same part, as the index is part * 2 plus 0 or 1.
    EXPECT_FLOAT_EQ(console->localPaintSaturation[6], 0.31f);
}

TEST_F(GameMode, EachBattleStartsFromTheStartPointWithTheLoadingTimeLeftOut) {
    ManualCounter counter;
    startBattle(0, 0);
    Console& c = *console;
    c.stage.startPoint = {{100.0f, 2000.0f, -300.0f}, 50.0f, 1800.0f};
    // This and the lines below leave the marks of an earlier battle, each different from what the
    // set-up must write, so a field it forgets fails its check.
    c.workingCameraPresets[2].distance = 1.0f;
    c.viewMode = 3;
    c.followedPlayer = 4;
    c.isLocalActorPlaced = 1;
    c.chatMode = 1;
    c.resultPhase = 1;
    c.gameEnded = 1;
    c.playTime = 40;
    menuCursorX = 10;
    // An open text entry must be closed by the set-up too, together with the chat mode.
    openGameTextEntry(0, 0, 56);
    ASSERT_EQ(textEntryActive, 1);

    counter.now += 5000;  // the loading took five seconds
    c.isStageLoaded = 1;
    c.mode = 2;
    // Mode 2 at frame count 0 is the battle's first frame. It does the set-up and then runs on as
    // a normal frame in the same call.
    c.modeFrameCount = 0;
    c.processGameMode();
    EXPECT_EQ(c.freeCamera.position, (Vector3{100.0f, 2000.0f, -300.0f}));
    EXPECT_EQ(c.freeCamera.pitch, 50.0f);
    EXPECT_EQ(c.freeCamera.yaw, 1800.0f);
    EXPECT_EQ(c.workingCameraPresets[2].distance, 300.0f);
    EXPECT_EQ(c.viewMode, 1);
    EXPECT_EQ(c.requestedViewMode, 1);
    EXPECT_EQ(c.followedPlayer, -1);
    EXPECT_EQ(c.spectatorPreset, -1);
    EXPECT_EQ(c.isLocalActorPlaced, 0);
    EXPECT_EQ(c.chatMode, 0);
    EXPECT_EQ(textEntryActive, 0);
    EXPECT_EQ(c.resultPhase, 0);
    EXPECT_EQ(c.gameEnded, 0);
    EXPECT_EQ(c.playTime, 0);
    EXPECT_EQ(c.localTeam, -1);
    EXPECT_FLOAT_EQ(c.statusTimer, 3.0f - c.frameTime) << "the status clock starts over, then runs in the frame";
    EXPECT_EQ(menuCursorX, 320);
    EXPECT_EQ(menuCursorY, 240);
    // The frame after the set-up took the time since it, not the five seconds of loading.
    EXPECT_EQ(c.frameTimeRing[(c.frameTimeIndex + 9) % 10], 0.0f);
}
