#include "engine/MathFunction.h"
#include "tests/unit/battle/BattleFixture.h"

namespace {
constexpr float kWall = 20000.0f;  // the box's walls stand at x and z = +-kWall

// A loaded battle in a walled box: the floor at y 0 and four walls 20000 high at x and z =
// +-20000 facing in, inside an area of +-25000 (height 0 to 30000). The start point stands 100
// units in front of the wall at z = -20000 and looks away from it; four network start points
// stand around the middle.
class BattleCamera : public BattleConsole {
protected:
    void SetUp() override {
        BattleConsole::SetUp();
        console->startPlayBy(0, 0);
        Stage& s = console->stage;
        s.areaMin = {-25000.0f, 0.0f, -25000.0f};
        s.areaMax = {25000.0f, 30000.0f, 25000.0f};
        s.moveAreaMin = s.areaMin;
        s.moveAreaMax = s.areaMax;
        CollisionVolume& v = s.collisionVolume;
        v.setBy(s.areaMin, s.areaMax, 2, 2, 1, 500.0f, 16, 3);
        const float w = kWall, h = kWall;
        quad({-w, 0, -w}, {-w, 0, w}, {w, 0, w}, {w, 0, -w});    // floor, facing up
        quad({-w, 0, -w}, {w, 0, -w}, {w, h, -w}, {-w, h, -w});  // z = -w, facing +z
        quad({-w, 0, w}, {-w, h, w}, {w, h, w}, {w, 0, w});      // z = +w, facing -z
        quad({-w, 0, -w}, {-w, h, -w}, {-w, h, w}, {-w, 0, w});  // x = -w, facing +x
        quad({w, 0, -w}, {w, 0, w}, {w, h, w}, {w, h, -w});      // x = +w, facing -x
        s.startPoint = {{0.0f, 1000.0f, -kWall + 100.0f}, 0.0f, 0.0f};
        const Vector3 net[4] = {{-10000, 1000, -10000}, {10000, 1000, -10000}, {10000, 1000, 10000}, {-10000, 1000, 10000}};
        for (int i = 0; i < 4; ++i) s.multiPlayStartPoint[i] = {net[i], 0.0f, 1800.0f};
        s.numOfMultiPlayStartPoint = 4;
        console->isStageLoaded = 1;
        console->modeFrameCount = 0;
        console->processGameMode_init();  // the battle's reset
        console->frameTime = 0.02f;
    }

    void quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
        CollisionVolume& v = console->stage.collisionVolume;
        ASSERT_NE(v.addPlaneBy(0, a, b, c, nullptr, -1, -1, -1, -1), nullptr);
        ASSERT_NE(v.addPlaneBy(0, a, c, d, nullptr, -1, -1, -1, -1), nullptr);
    }

    // A player's mech in its slot: a set-up without parts on a team, at a place.
    Actor& addPlayer(int slot, Vector3 at, float yaw = 0.0f, int team = 0) {
        Stage& s = console->stage;
        s.setActorTypeBy(slot, "P", 0, team, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
        EXPECT_EQ(s.addActorBy(slot, -1, slot, ActorInit{slot, 0, at, 0.0f, yaw}), slot);
        Actor& a = s.actorPool[slot];
        a.team = team;
        return a;
    }

    // The local mech placed in view mode v, its camera placed for one frame.
    Vector3 chaseCameraOf(Vector3 at, float yaw, int view) {
        addPlayer(0, at, yaw);
        console->isLocalActorPlaced = 1;
        console->requestedViewMode = view;
        console->placeCamera();
        return console->freeCamera.position;
    }

    const Vector3& camera() const { return console->freeCamera.position; }
};

void expectNear(const Vector3& a, const Vector3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
}  // namespace

TEST_F(BattleCamera, TheChaseCameraSitsItsDistanceBehindThePivotOrAtTheWall) {
    struct Row {
        const char* name;
        Vector3 at;
        float yaw;
        int view;
        Vector3 camera;
    } rows[] = {
        {"view 2 in the open", {0, 1000, 0}, 0.0f, 2, {0, 1425, -300}},
        {"view 3 in the open", {0, 1000, 0}, 0.0f, 3, {0, 1425, -3000}},
        {"view 2 turned a quarter", {0, 1000, 0}, 900.0f, 2, {-300, 1425, 0}},
        // The wall stands 100 behind: within 300 of the pivot, the camera stays at the hit.
        {"view 2 with the wall 100 behind", {0, 1000, -kWall + 100.0f}, 0.0f, 2, {0, 1425, -kWall}},
        {"view 3 with the wall 2000 behind", {0, 1000, -kWall + 2000.0f}, 0.0f, 3, {0, 1425, -kWall + 300.0f}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        expectNear(chaseCameraOf(r.at, r.yaw, r.view), r.camera, 0.05f);
        EXPECT_EQ(console->viewMode, r.view);
        Vector3 ahead{0.0f, 0.0f, 1.0f};
        ahead.rotateBy(2, int(r.yaw));
        expectNear(console->freeCamera.direction, ahead, 1e-5f);
        console->stage.removeActorBy(0);
    }
}

TEST_F(BattleCamera, TheCockpitViewLooksOutOfThePivotWithoutAWeapon) {
    expectNear(chaseCameraOf({0, 1000, 0}, 0.0f, 1), {0, 1150, 0}, 0.05f);
    console->controlCamera();
    EXPECT_EQ(console->stage.cameraActorIndex, 0);  // its body is not drawn
    EXPECT_EQ(console->cameraMode, 1);
}

TEST_F(BattleCamera, TheFreeCameraFliesFromTheStartPointAndNeverLeavesTheBox) {
    Console& c = *console;
    EXPECT_EQ(camera(), c.stage.startPoint.position);
    EXPECT_EQ(c.cameraMode, 0);
    // Frames of free flight with the given commands, the camera inside the area after each.
    auto fly = [&](int frames, int forward, int up, int booster) {
        for (int frame = 0; frame < frames; ++frame) {
            c.clearCommands();
            c.commands.moveForward = forward;
            c.commands.moveUp = up;
            c.commands.booster = booster;
            c.controlCamera();
            c.placeCamera();
            ASSERT_LE(camera().x, c.stage.areaMax.x);
            ASSERT_LE(camera().y, c.stage.areaMax.y);
        }
    };
    // Forward for a second: 40 a frame; the free camera looks along -z at yaw 0, into the wall
    // 100 behind the start point, which holds the sphere 500 off it.
    fly(50, 1, 0, 0);
    EXPECT_NEAR(camera().z, -kWall + 500.0f, 1.0f);
    EXPECT_NEAR(camera().x, 0.0f, 1.0f);
    // Climbing with the booster for a long time ends at the top of the area.
    fly(400, 0, 1, 1);
    EXPECT_EQ(camera().y, c.stage.areaMax.y);
    // Over the walls, along +x with the booster: out to the area's edge, never past it.
    c.freeCamera.yaw = 2700.0f;  // (0, 0, -1) turned to +x
    fly(400, 1, 0, 1);
    EXPECT_EQ(camera().x, c.stage.areaMax.x);
}

TEST_F(BattleCamera, TheFreeCameraTurnsWithTheMouseWithinItsPitch) {
    Console& c = *console;
    c.clearCommands();
    c.commands.pitchDelta = 100000.0f;
    c.commands.turnDelta = -100.0f;
    c.controlCamera();
    EXPECT_EQ(c.freeCamera.pitch, -890.0f);
    // d = 90 / 60 x 0.02 x 75 = 2.25 tenths a unit: 225 tenths to the right, wrapped.
    EXPECT_NEAR(c.freeCamera.yaw, 3600.0f - 225.0f, 1e-2f);
}

TEST_F(BattleCamera, SpectatorCyclingGoesBackToTheFreeCameraAfterTheLastPlayer) {
    Console& c = *console;
    addPlayer(0, {0, 1000, 0});
    addPlayer(3, {5000, 1000, 0});
    addPlayer(5, {-5000, 1000, 0}, 0.0f, -1);  // a spectator is never followed
    c.frameTime = 0.5f;
    auto frame = [&] {
        c.clearCommands();
        c.chooseSpectatorView();
    };
    std::vector<int> followed;
    for (int i = 0; i < 120; ++i) {
        frame();
        if (followed.empty() || followed.back() != c.followedPlayer) followed.push_back(c.followedPlayer);
    }
    // Every 14 s the next player; after the last one the free camera, and again from slot 0.
    ASSERT_GE(followed.size(), 5u);
    EXPECT_EQ(followed[0], -1);
    EXPECT_EQ(followed[1], 0);
    EXPECT_EQ(followed[2], 3);
    EXPECT_EQ(followed[3], -1);
    EXPECT_EQ(followed[4], 0);
    EXPECT_GE(c.spectatorPreset, 0);

    // A left click moves on at once and holds the cycling for the rest of the battle.
    c.followedPlayer = -1;
    c.followTimer = 0.0f;
    c.clearCommands();
    c.commands.nextPlayer = 1;
    c.followHold = 1;
    c.chooseSpectatorView();
    EXPECT_EQ(c.followedPlayer, 0);
    for (int i = 0; i < 100; ++i) frame();
    EXPECT_EQ(c.followedPlayer, 0);
    EXPECT_EQ(c.followTimer, 0.0f);

    // A main-row digit follows that player; one who turns spectator is dropped.
    c.clearCommands();
    c.commands.digitKey = 3;
    c.chooseSpectatorView();
    EXPECT_EQ(c.followedPlayer, 3);
    c.stage.actorPool[3].team = -1;
    frame();
    EXPECT_EQ(c.followedPlayer, -1);
}

TEST_F(BattleCamera, ThePresetChangesEverySevenSecondsUnlessTheSpectatorChose) {
    Console& c = *console;
    addPlayer(0, {0, 1000, 0});
    c.followedPlayer = 0;
    c.spectatorPreset = 1;
    c.followHold = 1;
    c.frameTime = 0.5f;
    randomCounter = 0;
    int changes = 0;
    for (int i = 0; i < 60; ++i) {
        c.clearCommands();
        const float before = c.presetTimer;
        c.chooseSpectatorView();
        changes += c.presetTimer < before;
    }
    EXPECT_EQ(changes, 3);  // in 30 s: at 7.5, 15 and 22.5
    c.presetHold = 1;
    c.spectatorPreset = 4;
    c.clearCommands();
    c.commands.nextPreset = 1;
    c.chooseSpectatorView();
    EXPECT_EQ(c.spectatorPreset, 5);
    for (int i = 0; i < 60; ++i) {
        c.clearCommands();
        c.chooseSpectatorView();
    }
    EXPECT_EQ(c.spectatorPreset, 5);
    c.spectatorPreset = 9;
    c.clearCommands();
    c.commands.nextPreset = 1;
    c.chooseSpectatorView();
    EXPECT_EQ(c.spectatorPreset, 0);
}

TEST_F(BattleCamera, TheResultViewHoldsTheLastDestroyedMechTwoSecondsThenTheLeader) {
    Console& c = *console;
    addPlayer(0, {0, 1000, 0});
    Actor& fallen = addPlayer(3, {8000, 1000, 8000}, 0.0f, 3);
    Actor& leader = addPlayer(5, {-8000, 1000, 8000}, 0.0f, 5);
    c.localPlayerIndex = 0;
    leader.frags = 9;
    c.electKing();
    ASSERT_EQ(c.rankOrder[0], 5);
    fallen.lifeState = LIFE_DESTROYED;
    fallen.lastAttacker = -1;
    c.stage.lastKilledActorIndex = 3;
    c.isLocalActorPlaced = 1;
    c.resultPhase = 1;
    // The result view pivots on the mech itself, preset 9: 1800 behind along +z's opposite.
    c.resultTimer = 9.0f;
    c.placeCamera();
    EXPECT_EQ(c.viewMode, 9);
    expectNear(camera(), {8000, 1000, 8000 - 1800}, 0.05f);
    c.resultTimer = 7.9f;  // 2.1 s into the result phase
    c.placeCamera();
    expectNear(camera(), {-8000, 1000, 8000 - 1800}, 0.05f);
    // A time-limit end never shows the fallen mech.
    c.timeLimit = 1;
    c.stage.missionTime = 60;
    c.resultTimer = 9.5f;
    c.placeCamera();
    expectNear(camera(), {-8000, 1000, 8000 - 1800}, 0.05f);
}

TEST_F(BattleCamera, TheResultViewNeverSitsInsideTheWinnerNearAWall) {
    struct Row {
        const char* name;
        Vector3 at;
        bool shelf;  // a second wall 700 in front of the winner, at z = -kWall + 1300
        Vector3 camera;
        float lookZ;
    } rows[] = {
        {"open ground", {0, 1000, 0}, false, {0, 1000, -1800}, 1.0f},
        // 1800 + 300 fit before the wall: the usual side.
        {"the wall 2100 behind", {0, 1000, -kWall + 2100.0f}, false, {0, 1000, -kWall + 300.0f}, 1.0f},
        // The wall pull would leave the camera 300 from the centre: it looks from the open side.
        {"the wall 600 behind", {0, 1000, -kWall + 600.0f}, false, {0, 1000, -kWall + 2400.0f}, -1.0f},
        // Walls close on both sides: the roomier side, a radius out.
        {"walls on both sides", {0, 1000, -kWall + 600.0f}, true, {0, 1000, -kWall + 1100.0f}, -1.0f},
    };
    Console& c = *console;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.shelf) {
            const float z = -kWall + 1300.0f;
            quad({-kWall, 0, z}, {-kWall, kWall, z}, {kWall, kWall, z}, {kWall, 0, z});  // facing -z
        }
        Actor& winner = addPlayer(0, r.at);
        c.localPlayerIndex = 0;
        c.electKing();
        c.isLocalActorPlaced = 1;
        c.resultPhase = 1;
        c.resultTimer = 5.0f;
        c.placeCamera();
        EXPECT_EQ(c.viewMode, 9);
        expectNear(camera(), r.camera, 0.05f);
        EXPECT_GE((camera() - winner.current.position).length(), winner.radius - 0.05f);
        expectNear(c.freeCamera.direction, {0.0f, 0.0f, r.lookZ}, 1e-5f);
        c.stage.removeActorBy(0);
    }
}

TEST_F(BattleCamera, TheKillerViewLooksFromBehindTheFallenMechAndNeedsAKillerInUse) {
    Console& c = *console;
    Actor& local = addPlayer(0, {0, 1000, 0});
    addPlayer(2, {0, 1000, 10000});
    c.isLocalActorPlaced = 1;
    c.requestedViewMode = 2;
    local.lifeState = LIFE_DESTROYED;
    local.lastAttacker = 2;
    c.lookAtPoint = {0, 1000, 0};
    c.placeCamera();
    // 2 radii back from the head point (here the position) away from the killer, then 300 in.
    expectNear(camera(), {0, 1000, -700}, 0.05f);
    expectNear(c.lookAtPoint, {0, 1000, 5000}, 0.05f);
    EXPECT_GT(c.freeCamera.direction.z, 0.0f);

    // A killer whose slot is free gives the ordinary chase view.
    local.lastAttacker = 7;
    c.placeCamera();
    expectNear(camera(), {0, 1425, -300}, 0.05f);
    // The killer standing on the head point: no direction to take, nothing becomes NaN.
    local.lastAttacker = 2;
    c.stage.actorPool[2].current.position = local.current.position;
    c.lookAtPoint = local.current.position;
    c.placeCamera();
    EXPECT_TRUE(std::isfinite(camera().x) && std::isfinite(c.freeCamera.direction.x));
}

TEST_F(BattleCamera, TheTwoPlayerViewKeepsItsDirectionWhenBothPointsMeet) {
    Console& c = *console;
    addPlayer(0, {0, 1000, 0});
    addPlayer(1, {0, 1000, 0});
    c.followedPlayer = 0;
    c.spectatorPreset = 1;
    c.freeCamera.direction = {0.0f, 0.0f, 1.0f};
    c.placeCamera();
    EXPECT_TRUE(std::isfinite(c.freeCamera.direction.x) && std::isfinite(c.freeCamera.direction.y) &&
                std::isfinite(c.freeCamera.direction.z));
    EXPECT_TRUE(std::isfinite(camera().x));
    // Apart, the camera stands beyond the followed one, looking at the middle.
    c.stage.actorPool[1].current.position = {4000, 1000, 0};
    c.placeCamera();
    expectNear(c.lookAtPoint, {2000, 1000, 0}, 0.05f);
    EXPECT_LT(camera().x, 0.0f);
    EXPECT_GT(c.freeCamera.direction.x, 0.0f);
}
