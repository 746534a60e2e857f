/*
 * Exercises a Console built in a temporary folder: its state after construction, the help text,
 * frame timing, play start-up, mode dispatch, command clearing, local player setters, name keeping
 * and preview dragging. Tests first prepare whatever the constructor reads, then call make(), then
 * drive the Console and inspect its public fields. Several of them also change globals such as the
 * demo list, the battle runtime, the pointer state or the counter source. Those outlive the
 * fixture, so such a test puts them back before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "platform/base/Counter.h"
#include "tests/support/RecordingGl.h"
#include "tests/support/TempDir.h"
#include "tests/support/WorldFiles.h"
#include "world/BattleRuntime.h"
#include "world/Console.h"
#include "shell/MenuMouse.h"
#include "world/GameSettings.h"

namespace {
// A Console made in a folder of its own, which is the game folder for the test.
struct ConsoleFixture : ::testing::Test {
    TempDir dir;
    ScopedChdir chdir{dir.path()};
    std::unique_ptr<Console> console;

    // Construction is a separate step so that a test can first write files such as Help.txt or
    // install a counter source. The databases are written before the Console is made.
    void make() {
        writeEmptyWorldDatabases(dir.path());
        console = std::make_unique<Console>();
    }
    void writeFile(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before a following make().
        std::ofstream(dir.file(name), std::ios::binary) << bytes;
    }
    std::string readFile(const std::string& name) {
        std::ifstream in(dir.file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

int presentsOf(const platform::render::RecordingDevice& device) {
    int n = 0;
    for (const std::string& call : device.calls()) n += call == "present";
    return n;
}
}  // namespace

TEST_F(ConsoleFixture, ConstructionLeavesNoPlayAndWritesEmptyChatMacros) {
    make();
    EXPECT_EQ(console->networkRole, -1);
    EXPECT_EQ(console->playKind, -1);
    EXPECT_EQ(console->followedPlayer, -1);
    EXPECT_EQ(console->cameraOption, 1);
    EXPECT_EQ(console->stage.isInitialised, 1);
    EXPECT_EQ(console->viewVolume.owned, 0);  // carved from the Console's own block
    EXPECT_EQ(console->cameraPresets[0].distance, 1800.0f);
    EXPECT_EQ(console->cameraPresets[0].kind, 1);
    EXPECT_EQ(console->cameraPresets[6].pitch, 50.0f);
    EXPECT_EQ(console->cameraPresets[5].yaw, -900.0f);
    EXPECT_EQ(console->cameraPresets[9].isYawAbsolute, 1);
    EXPECT_EQ(console->workingCameraPresets[3].distance, 3000.0f);
    for (const auto& line : console->helpText) EXPECT_STREQ(line, "");
    // The expected file is 5700 zero bytes, so blank macros are stored at full length and not as
    // an empty file.
    EXPECT_EQ(readFile("Chat.scp"), std::string(5700, '\0'));
}

TEST_F(ConsoleFixture, HelpLinesAreCutAt62CharactersLessTheLineEnd) {
    // The 70 x's plus their line end take two reads: 62 characters, then the remaining 8 with the
    // line end. Each read loses its last character, so 61 + 8 = 69 x's survive.
    writeFile("Help.txt", "first\n" + std::string(70, 'x') + "\n\nlast");
    make();
    EXPECT_STREQ(console->helpText[0], "first");
    EXPECT_EQ(std::string(console->helpText[1]), std::string(61, 'x'));  // 62 read, the last dropped
    EXPECT_EQ(std::string(console->helpText[2]), std::string(8, 'x'));  // the rest, its line end dropped
    EXPECT_STREQ(console->helpText[3], "");
    EXPECT_STREQ(console->helpText[4], "las");  // no line end: its last character goes
    EXPECT_STREQ(console->helpText[5], "");
}

TEST_F(ConsoleFixture, FrameTimeIsTheMeanOfTenDeltas) {
    uint64_t counter = 0;
    // The source runs at 1000 ticks per second, so adding 100 to the counter means 0.1 s. The
    // lambda holds a reference to the local counter.
    platform::setCounterSource({[] { return uint64_t{1000}; }, [&](uint64_t& v) {
                                    v = counter;
                                    return true;
                                }});
    make();
    console->timeSync.maxFrameSeconds = 0.5f;
    // The other nine slots hold 1/30 s, so the mean is (9/30 + 0) / 10 = 0.03.
    EXPECT_NEAR(console->updateFrameTime(), 0.9f / 30.0f, 1e-6);  // the first delta is 0
    console->frameTimeRing[0] = 1.0f / 30.0f;
    // Rewinding the index makes the next delta land in slot 0: (9/30 + 0.1) / 10 = 0.04.
    console->frameTimeIndex = 0;
    counter += 100;
    EXPECT_NEAR(console->updateFrameTime(), 0.9f * (1.0f / 30.0f) + 0.01f, 1e-6);
    EXPECT_EQ(console->frameTimeIndex, 1);
    // 2000 ticks are 2 s, which maxFrameSeconds cuts to 0.5 before the value enters slot 1.
    counter += 2000;  // a stall counts as the clamp
    console->updateFrameTime();
    EXPECT_FLOAT_EQ(console->frameTimeRing[1], 0.5f);
    // The source must be removed before the counter it refers to goes out of scope.
    platform::setCounterSource({});
}

TEST_F(ConsoleFixture, PlayKindsStartTheirModes) {
    make();
    struct Row {
        int role, kind;
        int mode, localPlayer;
    } rows[] = {{0, 0, 2, 0}, {1, 1, 2, -1}, {0, 1, 2, -1}, {0, 2, 3, 0}, {0, 3, 1, -1}};
    for (const Row& r : rows) {
        // Stale values are planted anew for each row, so the checks below prove that startPlayBy
        // resets them and does not merely find them untouched.
        console->isStageLoaded = 1;
        console->commands.weaponSlot = 4;
        console->commands.digitKey = 7;
        console->fragLimit = 9;
        console->startPlayBy(r.role, r.kind);
        EXPECT_EQ(console->mode, r.mode) << r.kind;
        EXPECT_EQ(console->localPlayerIndex, r.localPlayer) << r.kind;
        EXPECT_EQ(console->networkRole, r.role);
        EXPECT_EQ(console->modeFrameCount, 0);
        EXPECT_EQ(console->isStageLoaded, 0);
        EXPECT_EQ(console->fragLimit, 0);
        EXPECT_EQ(console->endCode, -1);
        EXPECT_EQ(console->ladderReportTimer, 300.0f);
        EXPECT_EQ(console->statusTimer, 3.0f);
        EXPECT_EQ(console->entryTimer, 15.0f);
        EXPECT_EQ(console->commands.weaponSlot, -1);
        // This differs from clearCommands, which sets digitKey to -1 as well.
        EXPECT_EQ(console->commands.digitKey, 7);  // the 43rd value keeps its value
        EXPECT_EQ(console->preferredTeam, -1);
        EXPECT_EQ(console->freeCamera.direction, (Vector3{0, 0, -1}));
    }
    // The last row was kind 3, which has no local player, so the stage has no local actor either.
    EXPECT_EQ(console->stage.localActorIndex, -1);
    console->startPlayBy(0, 2);  // the showroom: actor 0 is local and silent
    EXPECT_EQ(console->stage.localActorIndex, 0);
    EXPECT_EQ(console->stage.silentActorIndex, 0);
    EXPECT_EQ(console->stage.gameType, 0);
}

TEST_F(ConsoleFixture, AutoPlayListTakesTheMarkedDemosInOrderUpToAHundred) {
    make();
    demoCount = 300;
    for (int i = 0; i < demoCount; ++i) {
        std::snprintf(demoList[i].name, sizeof demoList[i].name, "demo%03d.ape", i);
        // Odd entries are marked, 150 of the 300. List entry k is therefore demo 2k + 1, and the
        // hundredth, k = 99, is demo199.
        demoList[i].marked = i % 2;
    }
    console->startPlayBy(0, 3);
    EXPECT_EQ(console->autoPlayCount, 100);
    EXPECT_STREQ(console->autoPlayList[0], "demo001.ape");
    EXPECT_STREQ(console->autoPlayList[99], "demo199.ape");
    // With nothing marked, a second start must bring the count back to 0 and not keep the earlier
    // hundred.
    for (int i = 0; i < demoCount; ++i) demoList[i].marked = 0;
    console->startPlayBy(0, 3);
    EXPECT_EQ(console->autoPlayCount, 0);
    demoCount = 0;
}

TEST_F(ConsoleFixture, ModesPresentByTheirRules) {
    make();
    RecordingGl gl;
    // Being static, the variable can be read by the lambdas without a capture, and each row
    // changes what the drivers return.
    static int nextMode = 0;
    battleRuntime.processGameMode = [](Console&) { return nextMode; };
    battleRuntime.processShowroomMode = [](Console&) { return nextMode; };
    battleRuntime.processAutoPlayMode = [](Console&) { return nextMode; };
    struct Row {
        int mode, loaded, next, presents;
    } rows[] = {{2, 0, 1, 0}, {2, 1, 2, 1}, {3, 0, 3, 1}, {4, 0, 0, 1}, {7, 0, 7, 0}, {0, 0, 0, 0}};
    // Mode 2 presents only once the stage is loaded, while mode 3 presents without it. Mode 4
    // presents even when the next mode is 0, and modes 7 and 0 present nothing.
    for (const Row& r : rows) {
        // Dropping the recorded calls makes the count belong to this row alone.
        gl.device.forget();
        console->mode = r.mode;
        console->isStageLoaded = r.loaded;
        nextMode = r.next;
        EXPECT_EQ(console->processMode(), r.next) << r.mode;
        EXPECT_EQ(presentsOf(gl.device), r.presents) << r.mode;
    }
    // A default BattleRuntime has no drivers, which sets up the check below and also removes this
    // test's lambdas from the global.
    battleRuntime = BattleRuntime{};
    console->mode = 2;
    EXPECT_EQ(console->processMode(), 0);  // an empty driver leaves the stage
}

TEST_F(ConsoleFixture, ClearCommandsLeavesTheTwoSelectorsAtNone) {
    make();
    console->commands.moveForward = 1;
    console->commands.turnDelta = 3.0f;
    console->commands.nextPreset = 1;
    console->clearCommands();
    EXPECT_EQ(console->commands.moveForward, 0);
    EXPECT_EQ(console->commands.turnDelta, 0.0f);
    EXPECT_EQ(console->commands.nextPreset, 0);
    EXPECT_EQ(console->commands.weaponSlot, -1);
    EXPECT_EQ(console->commands.digitKey, -1);
    // The selectors are the 11th and 43rd numbered values after the cursor pair.
    const int32_t* values = &console->commands.fixedAltitude;
    // These two checks fix the memory layout: inserting, removing or resizing a field between
    // fixedAltitude and either selector shifts its index and fails here.
    EXPECT_EQ(&values[10], &console->commands.weaponSlot);
    EXPECT_EQ(&values[42], &console->commands.digitKey);
}

TEST_F(ConsoleFixture, TheLocalPlayerKeepsSixteenCharactersAndReachesItsTypeOnlyWithASlot) {
    make();
    console->localPlayerIndex = -1;
    // The text has 20 characters, so the last four are cut and 16 remain.
    console->setLocalPlayerNameBy("Twenty characters!!!");
    console->setLocalPlayerTeamBy(1);
    EXPECT_STREQ(console->localPlayerName, "Twenty character");
    EXPECT_EQ(console->localTeam, 1);
    for (const ActorType& t : console->stage.actorType) EXPECT_STREQ(t.name, "");
    EXPECT_EQ(console->stage.numOfActorType, 0);
    console->localPlayerIndex = 3;
    console->setLocalPlayerNameBy("Han");
    console->setLocalPlayerCharacterBy(5);
    console->setLocalPlayerTeamBy(0);
    EXPECT_STREQ(console->stage.actorType[3].name, "Han");
    EXPECT_EQ(console->stage.actorType[3].characterIndex, 5);
    EXPECT_EQ(console->stage.actorType[3].team, 0);
}

TEST_F(ConsoleFixture, PlayerNamesSurviveAMapChange) {
    make();
    for (int i = 0; i < 16; ++i) std::snprintf(console->stage.actorPool[i].name, 64, "pilot %d", i);
    // The names must be saved before the two clearing calls. Restoring writes them to the actor
    // pool and to the actor types, although only the pool was filled above.
    console->savePlayerNames();
    console->stage.clearPlayerSetups();
    console->stage.resetPlayers();
    console->restorePlayerNames();
    EXPECT_STREQ(console->stage.actorPool[15].name, "pilot 15");
    EXPECT_STREQ(console->stage.actorType[15].name, "pilot 15");
    EXPECT_STREQ(console->stage.actorType[0].name, "pilot 0");
}

TEST_F(ConsoleFixture, TheRightButtonTurnsThePreviewByThePointersOffset) {
    make();
    struct Row {
        int held, x, y, angle;
        float turn, pitch;
    } rows[] = {
        {128, 320, 240, 0, 0.0f, 0.0f},        // centred: no turn
        {128, 480, 240, 0, 900.0f, 0.0f},      // a quarter of the width right: a quarter turn
        {128, 480, 360, -900, -1800.0f, 445.0f},  // an angle of -900 counts as 2700
        {128, 160, 0, 3700, -1000.0f, -890.0f},
        {0, 0, 0, 0, -1000.0f, -890.0f},        // released: everything stays
    };
    // A full turn is 3600 units. The turn is 3600 * (x - 320) / 640 less the given angle wrapped
    // into one turn: for x = 480 and -900 that is 900 - 2700 = -1800, and for x = 160 and 3700 it
    // is -900 - 100 = -1000. The pitch is 1780 * (y - 240) / 480, so y = 360 gives 445 and the top
    // edge -890.
    for (const Row& r : rows) {
        rightButtonDown = r.held;
        menuCursorX = r.x;
        menuCursorY = r.y;
        console->dragPreviewBy(r.angle, 640, 480);
        EXPECT_FLOAT_EQ(console->previewTurnAngle, r.turn) << r.x << "," << r.y;
        EXPECT_FLOAT_EQ(console->previewPitchBy(480), r.pitch) << r.x << "," << r.y;
    }
    // The released row had the pointer at 0, yet the last held position is kept.
    EXPECT_EQ(console->previewDragX, 160);
    rightButtonDown = 0;
}
