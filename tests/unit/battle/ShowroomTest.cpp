#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/base/Counter.h"
#include "tests/unit/battle/BattleFixture.h"
#include "world/VirtualKeys.h"

namespace {
namespace pin = platform::input;

constexpr int kParts = 4;
constexpr int kItems = 6;
constexpr float kFrame = 0.05f;

// Scan codes of the keys the showroom reads.
enum Scan : int {
    kEscape = 1, kDigit1 = 2, kDigit3 = 4, kW = 17, kLeftControl = 29, kLeftShift = 42, kZ = 44, kX = 45,
    kSpace = 57, kF1 = 59, kF2 = 60, kF4 = 62, kF6 = 64, kUp = 200, kLeft = 203,
};

// The showroom of slot 0 on a database of four records of every part and six items (items 3
// and 5 go on the shoulder), its clock stepping 1/20 s a frame.
class Showroom : public BattleConsole {
protected:
    void SetUp() override {
        BattleConsole::SetUp();
        platform::setCounterSource({[] { return uint64_t{1000}; }, [this](uint64_t& v) {
                                        v = (now += 50);
                                        return true;
                                    }});
        Stage& s = console->stage;
        auto fill = [](auto& table, int n) {
            table.count = n;
            for (int i = 0; i < n; ++i) {
                std::memset(table.records[i].bytes, 0, sizeof table.records[i].bytes);
                std::snprintf(reinterpret_cast<char*>(table.records[i].bytes), 64, "PART%02d", i);
            }
        };
        fill(s.actorHeadInfo, kParts);
        fill(s.actorChestInfo, kParts);
        fill(s.actorArmInfo, kParts);
        fill(s.actorLegInfo, kParts);
        fill(s.actorBoosterInfo, kParts);
        fill(s.actorItemInfo, kItems);
        s.actorItemInfo.records[3].setIntAt(itemWord::mount, 1);
        s.actorItemInfo.records[5].setIntAt(itemWord::mount, 2);
        // As the hangar starts its preview.
        console->startPlayBy(0, 2);
        console->setLocalPlayerBy("VIEWER", 0, 0, 0, 1, 2, 3, 1, 1, -1, -1, -1, -1, -1);
        s.respawnLocalActor();
        resetVirtualKeyLatches();
        ASSERT_TRUE(s.isActorUsedBy(0));
        // The empty records give no armour, and a mech without any falls.
        s.actorPool[0].armor = s.actorPool[0].armorMax = 1000;
        ASSERT_EQ(frame(), 3);  // the first frame sets the view up
        for (float& sample : console->frameTimeRing) sample = kFrame;
    }
    void TearDown() override {
        releaseAllKeys();
        platform::setCounterSource({});
        BattleConsole::TearDown();
    }

    int frame() {
        pin::beginEventPass();
        return console->runShowroomFrame();
    }
    Actor& mech() {
        EXPECT_TRUE(console->stage.actorPool[0].isAlive());
        return console->stage.actorPool[0];
    }
    const ActorType& type() { return console->stage.actorType[0]; }
    float distance() { return console->workingCameraPresets[console->viewMode].distance; }

    uint64_t now = 0;
};
}  // namespace

TEST_F(Showroom, ZoomStopsAtItsNearestAndTheResetLevelsCameraAndMech) {
    key(kLeftControl, true);
    key(kUp, true);
    float last = distance();
    for (int i = 0; i < 200; ++i) {
        frame();
        ASSERT_GE(distance(), 500.0f) << i;
        ASSERT_LE(distance(), last) << i;
        last = distance();
    }
    EXPECT_EQ(distance(), 500.0f);
    EXPECT_EQ(console->freeCamera.pitch, 0.0f) << "UP with CONTROL zooms, it does not tilt";
    key(kLeftControl, false);

    // UP alone tilts the camera, LEFT turns it, the mouse turns the mech.
    key(kLeft, true);
    for (int i = 0; i < 10; ++i) frame();
    key(kUp, false);
    key(kLeft, false);
    EXPECT_LT(console->freeCamera.pitch, 0.0f);
    EXPECT_GT(console->freeCamera.yaw, 1800.0f) << "turned left past 0";
    pin::handleEvent(pin::makeMotionEvent(40, 25));
    frame();
    EXPECT_EQ(console->commands.turnDelta, -40.0f);
    EXPECT_EQ(console->commands.pitchDelta, 25.0f);
    EXPECT_EQ(readCursor().x, glWindowGetWidth() / 2) << "the cursor goes back to the centre";
    mech().current.yaw = mech().next.yaw = 300.0f;
    mech().current.pitch = mech().next.pitch = 100.0f;

    key(kSpace, true);
    frame();
    key(kSpace, false);
    EXPECT_EQ(distance(), 2000.0f);
    EXPECT_EQ(console->freeCamera.pitch, 0.0f);
    EXPECT_EQ(console->freeCamera.yaw, 0.0f);
    EXPECT_EQ(mech().next.yaw, 0.0f);
    EXPECT_EQ(mech().next.pitch, 0.0f);
    // The orbit camera stands the distance from the mech and looks at it.
    const Vector3 offset = console->freeCamera.position - mech().current.position;
    EXPECT_NEAR(offset.length(), 2000.0f, 1.0f);
    EXPECT_NEAR((console->freeCamera.direction + offset).length(), 0.0f, 1.0f);
}

TEST_F(Showroom, PartCyclingStaysInsideEachTable) {
    struct Row {
        int selector;  // scan code of the F key held, 0 none
        int part;      // 0-4
        int start;
        int cycleKey;
        int expected;
    } rows[] = {
        {kF1, 0, 0, kZ, 0},           // the first head has none before it
        {kF1, 0, kParts - 1, kX, kParts - 1},  // nor the last after it
        {kF1, 0, 1, kZ, 0},
        {kF2, 1, 1, kX, 2},
        {kF4, 3, 2, kZ, 1},
        {0, 2, 1, kX, 1},  // no part selected
    };
    for (const Row& r : rows) {
        console->stage.setActorTypePartBy(0, r.part, r.start);
        if (r.selector) key(r.selector, true);
        key(r.cycleKey, true);
        frame();
        frame();  // a press counts once: held another frame it changes nothing more
        key(r.cycleKey, false);
        if (r.selector) key(r.selector, false);
        EXPECT_EQ(type().partIndex[r.part], r.expected) << r.part << " from " << r.start;
    }

    // Held with SHIFT, X steps every frame.
    console->stage.setActorTypePartBy(0, 0, 0);
    key(kF1, true);
    key(kLeftShift, true);
    key(kX, true);
    frame();
    frame();
    EXPECT_EQ(type().partIndex[0], 2);
    key(kX, false);
    key(kLeftShift, false);
    key(kF1, false);
}

TEST_F(Showroom, ItemCyclingPutsShoulderWeaponsInSlotFourAndShowsThem) {
    ASSERT_EQ(mech().weaponSlot, 0);
    ASSERT_EQ(type().itemIndex[0], 1);
    key(kF6, true);
    struct Row {
        int cycleKey;
        int slot;  // where the new item goes
        int item;
    } rows[] = {{kX, 0, 2}, {kX, 4, 3}, {kZ, 0, 2}, {kZ, 0, 1}, {kZ, 0, 0}, {kZ, 0, 0}};
    for (const Row& r : rows) {
        key(r.cycleKey, true);
        frame();
        key(r.cycleKey, false);
        for (int i = 0; i < 40; ++i) frame();  // the weapon change takes its time
        EXPECT_EQ(type().itemIndex[r.slot], r.item) << r.item;
        EXPECT_EQ(mech().weaponSlot, r.slot) << r.item;
    }
    key(kF6, false);
}

TEST_F(Showroom, WeaponSlotAmmunitionAndLeaving) {
    key(kDigit1, true);
    key(kDigit3, true);
    mech().ammoMax[0] = 100;
    mech().ammoMax[1] = 61;
    mech().ammoMax[3] = 8;
    for (int& a : mech().ammo) a = 0;
    EXPECT_EQ(frame(), 3);
    EXPECT_EQ(console->commands.weaponSlot, 2) << "the highest key held wins";
    EXPECT_EQ(mech().ammo[0], 50);
    EXPECT_EQ(mech().ammo[1], 30);
    EXPECT_EQ(mech().ammo[2], 0);
    EXPECT_EQ(mech().ammo[3], 4);
    key(kDigit1, false);
    key(kDigit3, false);
    frame();
    EXPECT_EQ(console->commands.weaponSlot, -1);

    // A frame: the sky-blue clear, then the grid's lines; ESCAPE tapped between two frames leaves.
    gl.device.forget();
    key(kEscape, true);
    pin::beginEventPass();
    key(kEscape, false);
    EXPECT_EQ(frame(), 0);
    ASSERT_FALSE(gl.device.clears().empty());
    const uint32_t sky = gl.device.clears()[0].argb;
    EXPECT_NEAR(int(sky >> 16 & 255), 26, 1);
    EXPECT_NEAR(int(sky >> 8 & 255), 128, 1);
    EXPECT_EQ(sky & 255, 255u);
    int lineVertices = 0;
    for (const auto& d : gl.device.draws())
        if (d.primitive == platform::render::Primitive::LineList) lineVertices += static_cast<int>(d.vertices.size());
    EXPECT_GT(lineVertices, 200) << "the grid around the mech";
    EXPECT_EQ(frame(), 3) << "the tap counted once";
}
