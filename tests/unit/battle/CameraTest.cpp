#include <vector>

#include "battle/ConsolePlayback.h"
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

    // The local mech in slot 0 placed and ranked, its camera placed for a frame of the result
    // phase with the given seconds to go.
    void placeResultView(float secondsLeft) {
        Console& c = *console;
        c.localPlayerIndex = 0;
        c.electKing();
        c.isLocalActorPlaced = 1;
        c.resultPhase = 1;
        c.resultTimer = secondsLeft;
        c.placeCamera();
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
    // shelf: a second wall 700 in front of the winner; pocket: also side walls 700 to either side
    // of it; ledge: a floor 60 under the level of the winner's middle, behind it from 1000 on (the
    // walls stay for the rows after theirs).
    enum Walls { none, shelf, pocket, ledge };
    struct Row {
        const char* name;
        Vector3 at;
        Walls walls;
        bool exact;  // the camera and its look are known; else only that it stays in the pocket
        Vector3 camera, look;
    } rows[] = {
        {"open ground", {0, 1000, 0}, none, true, {0, 1000, -1800}, {0, 0, 1}},
        // 1800 + 300 fit before the wall: the usual side.
        {"the wall 2100 behind", {0, 1000, -kWall + 2100.0f}, none, true, {0, 1000, -kWall + 300.0f}, {0, 0, 1}},
        // The wall pull would leave the camera 300 from the centre: it looks from the open side.
        {"the wall 600 behind", {0, 1000, -kWall + 600.0f}, none, true, {0, 1000, -kWall + 2400.0f}, {0, 0, -1}},
        // Walls close in front and behind: it looks from across.
        {"walls on both sides", {0, 1000, -kWall + 600.0f}, shelf, true, {-1800, 1000, -kWall + 600.0f}, {1, 0, 0}},
        // No side has its distance: the roomiest one.
        {"in a pocket", {0, 1000, -kWall + 600.0f}, pocket, false, {}, {}},
        // The sight line runs clear over the ledge, but the near plane would cut into it.
        {"a ledge under the lens", {0, 1000, 0}, ledge, true, {0, 1000, 1800}, {0, 0, -1}},
    };
    Console& c = *console;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const float z = -kWall + 1300.0f;
        if (r.walls == ledge) quad({-kWall, 940, -kWall}, {-kWall, 940, -1000}, {kWall, 940, -1000}, {kWall, 940, -kWall});
        if (r.walls == shelf || r.walls == pocket) quad({-kWall, 0, z}, {-kWall, kWall, z}, {kWall, kWall, z}, {kWall, 0, z});  // facing -z
        if (r.walls == pocket) {
            quad({-700, 0, -kWall}, {-700, 0, z}, {-700, kWall, z}, {-700, kWall, -kWall});  // facing +x
            quad({700, 0, -kWall}, {700, kWall, -kWall}, {700, kWall, z}, {700, 0, z});      // facing -x
        }
        Actor& winner = addPlayer(0, r.at);
        placeResultView(5.0f);
        EXPECT_EQ(c.viewMode, 9);
        if (r.exact) {
            expectNear(camera(), r.camera, 0.05f);
            expectNear(c.freeCamera.direction, r.look, 1e-5f);
        } else {
            EXPECT_GT(camera().z, -kWall);
            EXPECT_LT(camera().z, z);
            EXPECT_GT(camera().x, -700.0f);
            EXPECT_LT(camera().x, 700.0f);
        }
        const Vector3 toWinner = winner.current.position - camera();
        EXPECT_GE(toWinner.length(), winner.radius - 0.05f);
        EXPECT_NEAR(dotProduct(toWinner, c.freeCamera.direction), toWinner.length(), 0.5f) << "it looks at the winner";
        c.resultPhase = 0;
        c.placeCamera();  // the result view ends
        c.stage.removeActorBy(0);
    }
}

// The winner in the open, other mechs about it: the result view looks from the first side
// (the preset's, the opposite, across, ...) that none of them stands in front of.
TEST_F(BattleCamera, TheResultViewLooksFromASideNoOtherMechHides) {
    struct Other {
        Vector3 at;
        bool alive;
    };
    struct Row {
        const char* name;
        std::vector<Other> others;
        Vector3 camera, look;
    } rows[] = {
        {"a mech half-way to the camera", {{{0, 1000, -900}, true}}, {0, 1000, 1800}, {0, 0, -1}},
        {"a mech just in front of the winner", {{{200, 1200, -700}, true}}, {0, 1000, 1800}, {0, 0, -1}},
        {"a mech at the lens, off the sight line", {{{600, 1000, -2200}, true}}, {0, 1000, 1800}, {0, 0, -1}},
        {"mechs on both sides", {{{0, 1000, -900}, true}, {{0, 1000, 1200}, true}}, {-1800, 1000, 0}, {1, 0, 0}},
        // Neither of these hides the winner: the preset's side.
        {"a mech beside the winner", {{{1500, 1000, 0}, true}}, {0, 1000, -1800}, {0, 0, 1}},
        {"a mech behind the winner", {{{0, 1000, 1500}, true}}, {0, 1000, -1800}, {0, 0, 1}},
        {"a mech far behind the camera", {{{0, 1000, -4500}, true}}, {0, 1000, -1800}, {0, 0, 1}},
        {"a wreck in front", {{{0, 1000, -900}, false}}, {0, 1000, -1800}, {0, 0, 1}},
    };
    Console& c = *console;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        addPlayer(0, {0, 1000, 0});
        for (size_t i = 0; i < r.others.size(); ++i) {
            Actor& other = addPlayer(int(i) + 1, r.others[i].at, 0.0f, 1);
            if (!r.others[i].alive) other.lifeState = LIFE_DESTROYED;
        }
        placeResultView(5.0f);
        expectNear(camera(), r.camera, 0.05f);
        expectNear(c.freeCamera.direction, r.look, 1e-5f);
        c.resultPhase = 0;
        c.placeCamera();
        for (size_t i = 0; i <= r.others.size(); ++i) c.stage.removeActorBy(int(i));
    }
}

// A side taken for a mech in the way stays while it is clear, so a mech that walks through the
// view turns the camera once; the next result view starts from the preset's side again.
TEST_F(BattleCamera, TheResultViewKeepsItsSideWhileItStaysClear) {
    Console& c = *console;
    addPlayer(0, {0, 1000, 0});
    Actor& walker = addPlayer(1, {0, 1000, -900}, 0.0f, 1);
    placeResultView(8.0f);
    expectNear(camera(), {0, 1000, 1800}, 0.05f);
    walker.current.position = {5000, 1000, -900};  // gone from the view
    c.resultTimer = 7.0f;
    c.placeCamera();
    expectNear(camera(), {0, 1000, 1800}, 0.05f);
    walker.current.position = {0, 1000, 900};  // now in the way of the kept side
    c.placeCamera();
    expectNear(camera(), {0, 1000, -1800}, 0.05f);
    walker.current.position = {0, 1000, -900};
    c.placeCamera();
    expectNear(camera(), {0, 1000, 1800}, 0.05f);
    // The phase ends with the other side kept; the next one, the way clear, starts afresh.
    c.resultPhase = 0;
    c.placeCamera();
    walker.current.position = {5000, 1000, 900};
    c.resultPhase = 1;
    c.resultTimer = 10.0f;
    c.placeCamera();
    expectNear(camera(), {0, 1000, -1800}, 0.05f);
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

// The two-player view stands beyond the followed mech, away from the other one; where a wall
// or the area's edge is there, the camera stays on the players' side of it. The replay's
// nearest-player camera is the same view.
TEST_F(BattleCamera, TheTwoPlayerViewStaysOnThePlayersSideOfAWall) {
    struct Row {
        const char* name;
        Vector3 followed, other;
        float areaMinZ;
        bool free;  // nothing in the way: the spot 3 radii beyond the followed one
    } rows[] = {
        {"in the open", {0, 1000, 0}, {4000, 1000, 0}, -25000.0f, true},
        {"a wall behind the followed", {0, 1000, -kWall + 500.0f}, {0, 1000, -kWall + 4500.0f}, -25000.0f, false},
        {"the area's edge behind", {0, 1000, -4000}, {0, 1000, 0}, -5000.0f, false},
    };
    Console& c = *console;
    for (const bool replay : {false, true}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            SCOPED_TRACE(replay ? "replay" : "battle");
            c.stage.areaMin.z = r.areaMinZ;
            const Actor& followed = addPlayer(0, r.followed);
            addPlayer(1, r.other);
            c.followedPlayer = 0;
            if (replay) {
                c.cameraMode = 1;
                c.viewMode = 1;
                placePlaybackCamera(c, 0.02f);
            } else {
                c.spectatorPreset = 1;
                c.placeCamera();
            }
            const Vector3 middle = (r.followed + r.other) * 0.5f;
            expectNear(c.lookAtPoint, middle, 0.05f);
            if (r.free) {
                EXPECT_NEAR((camera() - middle).length(), (r.followed - middle).length() + 3.0f * followed.radius, 0.5f);
            } else {
                EXPECT_GE(camera().z, r.areaMinZ);
                EXPECT_GT(camera().z, -kWall);
                EXPECT_LT(camera().z, r.followed.z) << "still beyond the followed one";
            }
            Vector3 hit{};
            EXPECT_EQ(c.stage.getLineHitBy(r.followed, camera(), hit), nullptr) << "no wall between";
            EXPECT_GT(dotProduct(c.freeCamera.direction, middle - camera()), 0.0f) << "it looks at the players";
            c.stage.removeActorBy(0);
            c.stage.removeActorBy(1);
        }
    }
}
