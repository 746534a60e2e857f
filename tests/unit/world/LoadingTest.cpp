#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/MathFunction.h"

#include "net/PacketChannel.h"
#include "net/SessionLayer.h"
#include "net/SessionMessages.h"
#include "platform/base/Counter.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "shell/MapInfo.h"
#include "shell/ScreenState.h"
#include "tests/support/WorldFiles.h"
#include "tests/unit/world/WorldTestSupport.h"
#include "tests/unit/world/StageGroundFixture.h"
#include "world/BattleRuntime.h"
#include "world/GameSettings.h"
#include "world/LoadingDisplay.h"
#include "world/VirtualKeys.h"

namespace {
int statusSends = 0;

// The loading process on a recording device, its clock moving 1/30 s a read so the fades end.
class Loading : public ConsoleWorld {
protected:
    void SetUp() override {
        ConsoleWorld::SetUp();
        platform::setCounterSource({[] { return uint64_t{3000}; }, [this](uint64_t& v) {
                                        v = (clock += 100);
                                        return true;
                                    }});
        loadingClock.clear();
        // The loading display as a fresh game has it: an earlier load's status line would
        // draw a line of its own.
        loadingStatusText[0] = '\0';
        loadingElapsed = loadingFade = 0.0f;
        loadingTextureId = -1;
        savedMapCount = mapCount;
        mapCount = 2;
        std::snprintf(mapInfo[0].name, sizeof mapInfo[0].name, "Dunes");
        mapInfo[1].name[0] = '\0';
        statusSends = 0;
        battleRuntime = BattleRuntime{};
        battleRuntime.sendStatusBy = [](Console&, int slot) { statusSends += slot == 0; };
        gameSettings = GameSettings{};
        std::snprintf(gameSettings.title, sizeof gameSettings.title, "Sunday league");
        gameSettings.fragLimit = 20;
        gameSettings.timeLimit = 10;
        std::vector<std::string> names = groundtest::groundTextureNames();
        for (int i = 0; i < 10; ++i) names.push_back("Texture\\0" + std::to_string(i));
        for (const char* n : {"Texture\\Item_damagemap_ani0", "Texture\\Item_booster_ani0",
                              "Texture\\Item_shield_ani0", "Iftex/Cylinder"})
            names.push_back(n);
        for (int i = 0; i < 8; ++i) names.push_back("Texture/Crosshair/Crosshair" + std::to_string(i));
        names.push_back("Stage\\DUNES\\Clan");  // the actor section's clan texture
        textures = std::make_unique<ShapeTextures>(names);
        std::filesystem::create_directories(dir.file("Map"));
        qorvdata::GroundSectionSource ground = groundtest::section();
        ground.settings.mapNumber = 0;
        ground.settings.areaMin = {-10000.0f, -10000.0f, -10000.0f};  // one collision cell on each axis
        std::string error;
        ASSERT_TRUE(qorvdata::writeStageFileWithGround(dir.file("Map/Dunes.bfd"), emptyStageSections(), ground, error))
            << error;
        make();
    }
    void TearDown() override {
        releaseEscape();
        battleRuntime = BattleRuntime{};
        platform::setCounterSource({});
        mapCount = savedMapCount;
        pnInit(0);
        gapCount = 0;
        ConsoleWorld::TearDown();
        textures.reset();
    }

    void pressEscape() { platform::input::handleEvent(platform::input::makeKeyEvent(1, true)); }
    void releaseEscape() {
        platform::input::handleEvent(platform::input::makeKeyEvent(1, false));
        resetVirtualKeyLatches();
    }

    void writeAutoPlay(const std::string& name, int32_t version, int32_t map, int32_t gameType) {
        std::filesystem::create_directories(dir.file("AutoPlay"));
        AutoPlayHeader h{};
        h.version = version;
        h.origin = 1;
        h.map = map;
        std::snprintf(h.title, sizeof h.title, "Replay title");
        h.gameType = gameType;
        h.fragLimit = 15;
        h.timeLimit = 5;
        FILE* f = std::fopen(dir.file("AutoPlay/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(writeAutoPlayHeader(h, f));
        std::fclose(f);
        demoCount = 1;
        std::snprintf(demoList[0].name, sizeof demoList[0].name, "%s", name.c_str());
        demoList[0].marked = 1;
    }

    // Starts a play and enters loading as the battle's logic does for kinds 0 and 1.
    void start(int role, int kind) {
        console->startPlayBy(role, kind);
        demoCount = 0;
        console->mode = 1;
        console->modeFrameCount = 0;
    }

    // A pass entering loading starts it again at step 0.
    int stepOfNextPass() const { return console->modeFrameCount == 0 ? 0 : console->loadingStep; }

    // The step each pass ran, until loading is left or the bound is reached.
    std::vector<int> runSteps(int bound = 40) {
        std::vector<int> steps;
        for (int i = 0; i < bound && console->mode == 1; ++i) {
            steps.push_back(stepOfNextPass());
            console->processMode();
        }
        return steps;
    }

    int presents() const {
        int n = 0;
        for (const std::string& call : textures->gl.device.calls()) n += call == "present";
        return n;
    }

    std::unique_ptr<ShapeTextures> textures;
    uint64_t clock = 0;
    int savedMapCount = 0;
};
}  // namespace

TEST_F(Loading, StepsFollowThePlayKindsTable) {
    struct Row {
        int role, kind;
        std::vector<int> steps;
        int mode;
    } rows[] = {
        {0, 0, {0, 2, 3, 4, 5, 6, 7, 8}, 2},
        {0, 1, {0, 2, 3, 4, 5, 6, 7, 8}, 2},
        {0, 3, {0, 1, 2, 3, 4, 5, 6, 8}, 4},  // a replay has no mission to load
    };
    for (const Row& r : rows) {
        if (r.kind == 3) writeAutoPlay("demo.ape", kAutoPlayVersion, 0, 12);
        start(r.role, r.kind);
        std::vector<int> steps;
        const std::string stop = terminationOf([&] { steps = runSteps(); });
        ASSERT_EQ(stop, "") << r.kind;
        EXPECT_EQ(steps, r.steps) << r.kind;
        EXPECT_EQ(console->mode, r.mode) << r.kind;
        EXPECT_EQ(console->isStageLoaded, 1);
        EXPECT_EQ(console->modeFrameCount, 0);
        EXPECT_EQ(progressHandler, nullptr);
        EXPECT_STREQ(console->stageName, "Dunes");
        EXPECT_STREQ(console->stage.stageName, "DUNES");
    }
    // The auto-play header took over the game's settings.
    EXPECT_STREQ(gameSettings.title, "Replay title");
    EXPECT_EQ(gameSettings.fragLimit, 15);
    EXPECT_EQ(GameOrigin, 1);
    EXPECT_EQ(console->stage.gameType, 12);
    EXPECT_EQ(console->stage.isKingOfTheHill, 1);
    EXPECT_NE(console->autoPlayFile, nullptr);  // left open for the replay
    EXPECT_EQ(console->autoPlayVersion, kAutoPlayVersion);
}

TEST_F(Loading, AHostSendsItsStatusOnEveryPassButStepOne) {
    start(0, 1);
    console->localPlayerIndex = 0;
    pnInit(1);
    runSteps();
    EXPECT_EQ(statusSends, 8);  // steps 0 and 2 to 8
    statusSends = 0;
    start(0, 1);
    console->localPlayerIndex = 0;
    pnInit(0);  // a host that may not send yet sends nothing
    runSteps();
    EXPECT_EQ(statusSends, 0);
}

TEST_F(Loading, EscapeLeavesAfterTheStepsWork) {
    for (int step : {0, 2, 3, 4, 5, 6, 7}) {
        start(0, 0);
        while (stepOfNextPass() != step) console->processMode();
        pressEscape();
        EXPECT_EQ(console->processMode(), 0) << step;
        EXPECT_EQ(console->loadingStep, step == 0 ? 2 : step + 1) << "the step's work is done: " << step;
        EXPECT_EQ(progressHandler, nullptr);
        releaseEscape();
    }
}

// A stage loaded again without a new play (a retry, the next map) is left by an Escape pressed
// while it loads, not by one pressed and let go in the battle before.
TEST_F(Loading, OnlyAnEscapeOfTheLoadingItselfLeavesIt) {
    for (const bool duringTheLoading : {false, true}) {
        SCOPED_TRACE(duringTheLoading);
        start(0, 0);
        runSteps();
        ASSERT_EQ(console->mode, 2);
        // The battle's Escape, pressed and let go, and the battle's next pass of events.
        pressEscape();
        platform::input::handleEvent(platform::input::makeKeyEvent(1, false));
        platform::input::beginEventPass();
        console->mode = 1;
        console->modeFrameCount = 0;
        if (duringTheLoading) {
            console->processMode();
            pressEscape();
        }
        runSteps();
        EXPECT_EQ(console->mode, duringTheLoading ? 0 : 2);
        releaseEscape();
    }
}

TEST_F(Loading, AnAutoPlayMapWithoutAStageLeavesWithoutAFade) {
    for (int map : {1, 77, -1}) {
        writeAutoPlay("nostage.ape", kAutoPlayVersion, map, 0);
        start(0, 3);
        console->processMode();  // step 0 with its fade-in
        textures->gl.device.forget();
        EXPECT_EQ(console->loadingStep, 1);
        const int counted = console->modeFrameCount;
        EXPECT_EQ(console->processMode(), 0) << map;
        EXPECT_EQ(console->modeFrameCount, counted) << "the pass is not counted";
        EXPECT_EQ(presents(), 1) << "the step's frame, no fade-out";
        EXPECT_EQ(isAutoPlayStageMissing, 1);
        EXPECT_EQ(progressHandler, nullptr);
    }
}

TEST_F(Loading, AnAutoPlayFileOfAnotherVersionOrMissingEndsTheProgram) {
    writeAutoPlay("old.ape", 4612, 0, 0);
    start(0, 3);
    EXPECT_EQ(terminationOf([&] { console->processMode(); }),
              "incorrect file version, remove the file AutoPlay/old.ape - processLoadingMode()");
    EXPECT_EQ(console->autoPlayVersion, 4612);
    writeAutoPlay("gone.ape", kAutoPlayVersion, 0, 0);
    std::filesystem::remove(dir.file("AutoPlay/gone.ape"));
    start(0, 3);
    EXPECT_EQ(terminationOf([&] { console->processMode(); }),
              "can't open file AutoPlay/gone.ape - processAutoPlayMode()");
}

TEST_F(Loading, AJoinerGivesUpAfterFiveSecondsWithoutASendSlot) {
    start(1, 1);
    console->isWaitingForStageInfo = 1;
    console->frameTime = 1.0f;
    pnInit(0);
    const std::vector<int> steps = runSteps();
    EXPECT_EQ(steps, (std::vector<int>{0, 2, 2, 2, 2, 2, 2}));  // 1, 2, ... 6 s: above 5 leaves
    EXPECT_EQ(console->mode, 0);
    EXPECT_FLOAT_EQ(console->stageInfoWaitTime, 6.0f);
    start(1, 1);
    EXPECT_EQ(console->stageInfoWaitTime, 0.0f);  // a new play starts the sum again
}

// A joiner holding its slot waits for the host's stage for as long as the host keeps the
// session, and leaves as soon as the host closes it or its link goes.
TEST_F(Loading, AJoinerWaitingForTheStageLeavesWhenTheHostCloses) {
    start(1, 1);
    console->isWaitingForStageInfo = 1;
    console->frameTime = 1.0f;
    networkActive = 1;
    pnInit(1);
    ASSERT_EQ(pnIsSendEnabled(), 1);
    const std::vector<int> steps = runSteps(20);
    EXPECT_EQ(steps.back(), 2);
    EXPECT_EQ(console->mode, 1) << "twenty seconds with a slot and an open session: it waits";
    sessionClosed = 1;
    console->processMode();
    sessionClosed = 0;
    networkActive = 0;
    EXPECT_EQ(console->mode, 0);
}

// While a joiner waits for the host's information, records arrive one a pass, the lost ones
// skipped in the numbering: the wait ends once the gaps in the host's records add up to 128;
// another sender's gaps are that sender's own.
TEST_F(Loading, AJoinerLeavesOnceOneHundredTwentyEightGapsOfTheHostAddUp) {
    const struct {
        int slot;
        int lostOfTen;
        int leavesAfter;  // passes; 0: stays
    } cases[] = {{0, 0, 0}, {0, 3, 431}, {0, 9, 144}, {1, 9, 0}};  // the pass that brings the 128th gap
    for (const auto& c : cases) {
        start(1, 1);
        console->isWaitingForStageInfo = 1;
        console->frameTime = 0.001f;  // the five-second wait stays far
        clearPlayerSlots();
        networkActive = 1;
        pnInit(1);
        int sequence = 0;
        int passes = 0;
        for (; passes < 600 && console->mode == 1; ++passes) {
            PlayerSlot& slot = playerSlots[c.slot];
            slot.active = 1;
            slot.dpid = 101;
            slot.waiting = 1;
            slot.size = 64;
            sequence = (sequence + (passes % 10 < c.lostOfTen ? 2 : 1)) & 127;
            slot.data[0] = static_cast<uint8_t>(sequence);
            slot.data[1] = 0xff;  // no message type: only the numbering counts
            console->processMode();
        }
        networkActive = 0;
        clearPlayerSlots();
        EXPECT_EQ(console->mode == 0, c.leavesAfter > 0) << "slot " << c.slot << ", " << c.lostOfTen << " lost of ten";
        if (c.leavesAfter > 0) {
            EXPECT_EQ(passes, c.leavesAfter) << c.lostOfTen << " lost of ten";
        }
    }
}

TEST_F(Loading, PlayKindsWithoutANextStepEndTheProgram) {
    start(0, 2);
    console->mode = 1;
    console->loadingStep = 2;
    console->modeFrameCount = 3;
    EXPECT_EQ(terminationOf([&] { console->processMode(); }),
              "next submode not defined(W2:P1:S2) - processLoadingMode()");
    console->playKind = 7;
    console->loadingStep = 4;
    EXPECT_EQ(terminationOf([&] { console->processMode(); }),
              "next submode not defined(W7:P1:S4) - processLoadingMode()");
}

TEST_F(Loading, FadesBlockUntilTheirSecondHasRun) {
    start(0, 0);
    console->processMode();
    // 1/30 s a read: the fade's frames until it reaches 1.0, then the fade-in leaves no veil.
    EXPECT_GE(presents(), 30);
    EXPECT_LE(presents(), 32);
    EXPECT_GE(loadingFade, 1.0f);
}

TEST_F(Loading, OneFrameIsTheTubeUnderThePlaysInformation) {
    ASSERT_TRUE(loadMathFunctionTableFrom(buildMathFunctionTableBytes()));
    loadingConsole = console.get();
    std::snprintf(loadingStatusText, sizeof loadingStatusText, ".load zone information");
    struct Row {
        int kind;
        std::vector<int> rows;  // text tops on the 640 x 480 screen, the status line last
    } rows[] = {{0, {102, 134, 166, 198, 246}}, {1, {102, 134, 166, 198, 230, 278}}};
    for (const Row& r : rows) {
        console->playKind = r.kind;
        textures->gl.device.forget();
        drawLoadingScreenBy(0.25f);
        const auto& draws = textures->gl.device.draws();
        ASSERT_EQ(draws.size(), 1 + r.rows.size()) << r.kind;

        // 18 quads as triangle pairs a b c, c d a around the z axis at radius 400.
        const auto& tube = draws[0].vertices;
        ASSERT_EQ(tube.size(), 18u * 6);
        for (int k = 0; k < 18; ++k) {
            const auto* q = &tube[k * 6];
            const platform::render::Vertex corners[4] = {q[0], q[1], q[2], q[4]};
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(std::hypot(corners[c].x, corners[c].y), 400.0f, 0.01f) << k;
                EXPECT_FLOAT_EQ(corners[c].z, c < 2 ? 0.0f : -25132.742f) << k;
                EXPECT_FLOAT_EQ(corners[c].u, (c == 0 || c == 3 ? k : k + 1) / 18.0f) << k;
                EXPECT_FLOAT_EQ(corners[c].v, c < 2 ? 0.25f : 10.25f) << k;
            }
            const float first = std::atan2(-corners[0].x, corners[0].y);  // 0 at (0, 400), growing
            EXPECT_NEAR(std::remainder(first - k * (3.14159265f / 9), 2 * 3.14159265f), 0.0f, 1e-4f) << k;
            EXPECT_EQ(q[3].x, q[2].x);
            EXPECT_EQ(q[5].x, q[0].x);
        }
        EXPECT_NEAR(tube[0].x, tube[17 * 6 + 1].x, 0.01f) << "the tube closes";

        // Each text line, yellow then the grey status line, at x 150 from its row down.
        for (size_t line = 0; line < r.rows.size(); ++line) {
            const auto& vertices = draws[1 + line].vertices;
            float top = -1e9f, left = 1e9f;
            for (const auto& v : vertices) {
                top = std::max(top, v.y);
                left = std::min(left, v.x);
            }
            EXPECT_EQ(480.0f - top, r.rows[line]) << r.kind << " line " << line;
            EXPECT_EQ(left, 150.0f);
            EXPECT_EQ(vertices[0].color, line + 1 < r.rows.size() ? 0xFFFFFF00u : 0xFF7F7F7Fu);
        }
    }
}

TEST_F(Loading, WhileWaitingTheZoneAndTypeAreOnReceiving) {
    loadingConsole = console.get();
    console->playKind = 0;
    console->isWaitingForStageInfo = 1;
    textures->gl.device.forget();
    drawLoadingScreenBy(0.0f);
    // One glyph a character, spaces too.
    ASSERT_EQ(textures->gl.device.draws().size(), 5u);
    EXPECT_EQ(textures->gl.device.draws()[1].vertices.size(), 6u * std::strlen("ZONE: ON RECEIVING"));
    EXPECT_EQ(textures->gl.device.draws()[2].vertices.size(), 6u * std::strlen("PLAY TYPE: ON RECEIVING"));
}

TEST_F(Loading, AConsoleDeletedInTheMiddleOfALoadIsLetGo) {
    start(0, 0);
    console->processMode();
    ASSERT_EQ(loadingConsole, console.get());
    ASSERT_NE(progressHandler, nullptr);
    console.reset();
    EXPECT_EQ(loadingConsole, nullptr);
    EXPECT_EQ(progressHandler, nullptr);  // a report outside loading draws nothing
}
