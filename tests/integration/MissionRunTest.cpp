// The skirmish stage's mission played headless: Dunes loaded by the Console's loading process
// on the demo folder, the local mech at the start, two minutes of 1/60 s passes in the battle
// frame's order, and the mech put down at the gate at 30 s. The sounds go to a recording sink.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/MathFunction.h"
#include "engine/SoundBuffer.h"
#include "engine/SoundSettings.h"
#include "engine/SoundTable.h"
#include "platform/audio/RecordingSoundSink.h"
#include "platform/base/Counter.h"
#include "shell/CharacterProfiles.h"
#include "shell/HangarSelection.h"
#include "shell/InterfaceText.h"
#include "shell/MapInfo.h"
#include "tests/support/DemoGameData.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/GameFolder.h"
#include "tests/support/RecordingGl.h"
#include "tests/support/TempDir.h"
#include "world/Console.h"
#include "world/GameSettings.h"
#include "world/LoadingDisplay.h"

namespace {

using Sink = platform::audio::RecordingSoundSink;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kPasses = 7200;
constexpr int kGatePass = 1800;

// A trigger or object of the stage, found by what only it has.
int triggerNearBy(const Stage& s, const Vector3& at) {
    for (int t = 0; t < s.numOfTrigger; ++t) {
        const Trigger& trigger = s.trigger[t];
        if (trigger.wayPointCount < 1 || !(trigger.conditionFlags & TRIGGER_ON_PROXIMITY)) continue;
        const Vector3 d = s.wayPoint[trigger.firstWayPoint].position - at;
        if (dotProduct(d, d) < trigger.radiusSquared) return t;
    }
    return -1;
}

class MissionRun : public ::testing::Test {
protected:
    void SetUp() override {
        makeGameFolderCopy(folder, {}, {"Chat.scp"});
        chdir = std::make_unique<ScopedChdir>(folder);
        // The loading display's clock moves 1/50 s a read.
        platform::setCounterSource({[] { return uint64_t{1000000}; },
                                    [this](uint64_t& v) {
                                        v = (clock += 20000);
                                        return true;
                                    }});
        initMathFunction();
        ASSERT_TRUE(loadMapInfo("initdata/"));
        ASSERT_TRUE(loadCharacterProfiles("initdata/", 2));
        initInterfaceText();
        soundSettings = SoundSettings{100, 100, 1, 0};
        platform::audio::setSinkOverride(&sink);
        ASSERT_EQ(initSound(), 1);
        initSoundTable("Data/Sound.dat", 100);
        data = std::make_unique<DemoGameData>();
        resetHangarSelection();
        console = std::make_unique<Console>();
    }
    void TearDown() override {
        progressHandler = nullptr;
        loadingConsole = nullptr;
        console.reset();
        data.reset();
        releaseSoundTable();
        releaseSound();
        platform::audio::setSinkOverride(nullptr);
        platform::setCounterSource({});
        chdir.reset();
    }

    // Loads a stage through the Console's loading steps, as the battle's first pass starts it.
    void loadStage(const char* name) {
        int map = -1;
        for (int i = 0; i < mapCount; ++i)
            if (std::strcmp(mapInfo[i].name, name) == 0) map = i;
        ASSERT_GE(map, 0);
        gameSettings.map = map;
        gameSettings.gameType = 0;
        console->startPlayBy(0, 0);
        console->setStageNameBy(name);
        console->mode = 1;
        console->modeFrameCount = 0;
        for (int step = 0; step < 200 && console->mode == 1; ++step) console->processMode();
        ASSERT_EQ(console->mode, 2);
    }

    TempDir dir;
    std::string folder = dir.file("game");
    std::unique_ptr<ScopedChdir> chdir;
    ErrorCapture errors;
    RecordingGl gl;
    Sink sink;
    uint64_t clock = 0;
    std::unique_ptr<DemoGameData> data;
    std::unique_ptr<Console> console;
};

TEST_F(MissionRun, DunesSpawnsItsRaidersWalksTheRouteAndOpensTheHatchAtTheGate) {
    ASSERT_NO_FATAL_FAILURE(loadStage("Dunes"));
    Stage& s = console->stage;
    const HangarSelection& pick = savedSelection;
    s.setActorTypeBy(0, "MISSION", 0, 0, pick.parts[0], pick.parts[1], pick.parts[2], pick.parts[3], pick.parts[4],
                     pick.weapons[0], pick.weapons[1], pick.weapons[2], pick.weapons[3], pick.items[0], pick.items[1]);
    const StartPoint& start = s.startPoint;
    ASSERT_EQ(s.addLocalActorBy(0, -1, 0, ActorInit{0, 0, start.position, start.pitch, start.yaw}), 0);

    // What the mission names: the gate's trigger, the route the raider is sent on, the hatch.
    const Vector3 gate{0.0f, 600.0f, 13000.0f};
    const int gateTrigger = triggerNearBy(s, gate);
    ASSERT_GE(gateTrigger, 0);
    int hatch = -1;
    for (int i = 0; i < s.objectCount; ++i)
        if (std::strcmp(s.objectTypeName[s.objectPool[i].type], "OBJECT\\HATCH") == 0) hatch = i;
    ASSERT_GE(hatch, 0);

    int redAt = -1, blueAt = -1, gateAt = -1, hatchAt = -1, alarmAt = -1;
    int routeOfRed = -1;
    std::vector<int> reached;  // the route's points, as the raider passes them
    int lastPoint = -1;
    Vector3 heldAt{};
    int heldFrom = -1, heldTo = -1;
    sink.clearEvents();
    const std::string end = terminationOf([&] {
        for (int pass = 0; pass < kPasses; ++pass) {
            if (pass == kGatePass) {
                Actor& local = s.actorPool[0];
                local.current.position = local.next.position = gate;
                local.velocity = Vector3::zero;
            }
            s.animateBackgroundBy(kFrame);
            s.processActors(kFrame);
            s.processBullets(kFrame);
            s.processEffects(kFrame);
            s.processItemStateBy(kFrame);
            s.processDynamicLights();
            s.processObjects(kFrame);
            s.processSceneBy(kFrame);

            if (redAt < 0 && s.isActorUsedBy(1)) {
                redAt = pass;
                routeOfRed = s.actorPool[1].path;
            }
            if (blueAt < 0 && s.isActorUsedBy(2)) blueAt = pass;
            if (gateAt < 0 && s.firedThisPass[gateTrigger]) gateAt = pass;
            if (hatchAt < 0 && s.objectPool[hatch].phaseSpeed != 0.0f) hatchAt = pass;
            if (alarmAt < 0 && !sink.eventsOf(Sink::Kind::create).empty()) alarmAt = pass;
            // Table sounds were made at start-up: a set made now is a stage sound.
            sink.clearEvents();
            if (s.isActorUsedBy(1)) {
                const Actor& red = s.actorPool[1];
                // A point is passed when the next one becomes the goal.
                if (red.path == routeOfRed && red.point != lastPoint) {
                    if (red.point > 0) reached.push_back(red.point - 1);
                    lastPoint = red.point;
                }
                if (red.waitFlag >= 0 && heldFrom < 0) {
                    heldFrom = pass;
                    heldAt = red.current.position;
                }
                if (heldFrom >= 0 && heldTo < 0 && red.waitFlag < 0) heldTo = pass;
            }
        }
    });
    ASSERT_EQ(end, "") << "the mission ran without a termination";

    // The raider comes with the mission clock's third second, onto its route.
    // (The clock sums 1/60 s in single precision: the third second may end a pass late.)
    EXPECT_NEAR(redAt * kFrame, 3.0f, 1.5f * kFrame);
    EXPECT_GE(routeOfRed, 0);
    EXPECT_EQ(s.actorPool[1].computerKind, 1);
    // It walks the route in order and holds at its east end until the gate was reached.
    ASSERT_GE(reached.size(), 3u);
    EXPECT_EQ(std::vector<int>(reached.begin(), reached.begin() + 3), (std::vector<int>{0, 1, 2}));
    EXPECT_GT(heldFrom, redAt);
    EXPECT_LT(heldFrom, kGatePass) << "it reached the east end before the local mech reached the gate";
    EXPECT_NEAR(heldAt.x, 15000.0f, 1000.0f);
    EXPECT_GT(heldTo, kGatePass);
    EXPECT_LT(heldTo, kGatePass + 10);
    // The gate fires in the pass the mech stands there: the hatch and the alarm with it.
    EXPECT_EQ(gateAt, kGatePass);
    EXPECT_EQ(hatchAt, kGatePass);
    EXPECT_EQ(alarmAt, kGatePass);
    EXPECT_EQ(s.objectPool[hatch].phase, 1.0f) << "the hatch stands open";
    // The second raider comes at 60 s.
    EXPECT_NEAR(blueAt * kFrame, 60.0f, 1.5f * kFrame);
    EXPECT_TRUE(errors.boxes().empty());
}

}  // namespace
