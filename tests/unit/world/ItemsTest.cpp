/*
 * Exercises the stage's item points: collecting, respawning, warping and drawing. The tests place
 * actors and points on a stage by hand, run processItemStateBy for a chosen time, then read the
 * result back from the actor, the point, the recorded sounds or the error reports. Nothing moves
 * an actor between passes, so a test that needs movement writes the current position itself.
 * Drawing is checked through the quads and elements that renderItems leaves in the view volume.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/SettingsRecords.h"
#include "tests/unit/world/CombatFixture.h"

namespace {

// Item types 0-39 with a respawn time of 10 s and the sounds 11 (respawn) and 12 (pick-up);
// the local player (slot 0) and a computer player (slot 1), both simulated here.
class Items : public CombatWorld {
protected:
    void SetUp() override {
        CombatWorld::SetUp();
        Stage& s = stage();
        s.numOfItemType = 40;
        for (int t = 0; t < 40; ++t) {
            ItemTypeInfo& type = s.itemTypeInfo[t];
            // Zeroing must come before the three setters, which write into the same image; every
            // other word of it then reads 0.
            std::memset(type.image.bytes, 0, sizeof type.image.bytes);
            type.image.setIntAt(itemTypeWord::respawnSound, 11);
            type.image.setIntAt(itemTypeWord::pickupSound, 12);
            type.image.setFloatAt(itemTypeWord::respawnTime, 10.0f);
            type.model = nullptr;
        }
        place(0, 0, {10000, 500, 10000});
        place(1, 1, {10300, 500, 10200}, 1);
        for (int slot : {0, 1}) {
            actor(slot).flags = 0;
            // A maximum of 100 leaves room for the largest gain tested: 50 + 40 = 90.
            for (int k = 0; k < 4; ++k) actor(slot).ammoMax[k] = 100;
        }
        // The returned list is dropped here because tests compare the whole list with the sounds
        // they expect, so none from the set-up may remain.
        soundsPlayed();
    }
    // Overwrites the whole point, so state, timer and yaw start at zero on each call. The point
    // count only grows: writing point 0 again leaves a point 1 in place. The link is the index of
    // the point a warp leads to, with -1 for none. The returned reference points into the stage's
    // array, so it shows what later passes do.
    ItemPoint& point(int i, int type, Vector3 at, int link = -1) {
        Stage& s = stage();
        s.numOfItemPoint = std::max(s.numOfItemPoint, i + 1);
        ItemPoint& p = s.itemPoint[i];
        p = ItemPoint{type, link, 0, at, 0.0f, 0.0f, 0, 0.0f};
        return p;
    }
};

TEST_F(Items, WhatEachTypeGives) {
    struct Row {
        int type;
        const char* text;
        bool (*check)(const Actor&);
    } rows[] = {
        {0, "+1 30MM CELL", [](const Actor& a) { return a.ammo[0] == 51; }},
        {1, "+40 30MM CELLS", [](const Actor& a) { return a.ammo[0] == 90; }},
        {2, "+40 60MM CELLS", [](const Actor& a) { return a.ammo[1] == 90; }},
        {3, "+40 E-PACK CELLS", [](const Actor& a) { return a.ammo[2] == 90; }},
        {4, "+15 MISSILE CELLS", [](const Actor& a) { return a.ammo[3] == 65; }},
        {5, "+5 MISSILE CELLS", [](const Actor& a) { return a.ammo[3] == 55; }},
        {13, "+100 ARMOR", [](const Actor& a) { return a.armor == 150; }},
        {16, "+25 SHIELD", [](const Actor& a) { return a.shield == 75; }},
        {20, "DAMAGE AMP", [](const Actor& a) { return a.powerUpClock[POWER_DAMAGE_AMP] == 30.0f; }},
        {31, "CLOAKING FIELD", [](const Actor& a) { return a.powerUpClock[POWER_CLOAKING_FIELD] == 30.0f; }},
        {23, "OVERED BOOSTER", [](const Actor& a) { return a.powerUpClock[POWER_OVERED_BOOSTER] == 30.0f; }},
        {37, "GRAVITY ARMOR", [](const Actor& a) { return a.powerUpClock[POWER_GRAVITY_ARMOR] == 30.0f; }},
    };
    for (const Row& r : rows) {
        Actor& a = actor(0);
        // Every row starts from the same 50s, so each expected value is 50 plus the gain, such as
        // 50 + 25 = 75 for the shield. The armour maximum of 150 is just reached by +100.
        for (int k = 0; k < 4; ++k) a.ammo[k] = 50;
        a.armor = 50;
        a.armorMax = 150;
        a.shield = 50;
        a.shieldMax = 100;
        for (float& clock : a.powerUpClock) clock = 0.0f;
        ItemPoint& p = point(0, r.type, a.current.position);
        // Reset for each row, since only the types from 20 up are expected to record the point
        // they were taken from; the others must leave -1.
        stage().lastTakenItemPoint = -1;
        stage().processItemStateBy(0.1f);
        EXPECT_TRUE(r.check(a)) << r.type;
        EXPECT_STREQ(a.noticeText, r.text) << r.type;
        EXPECT_EQ(a.noticeClock, 0.0f);
        EXPECT_EQ(p.state, 1) << r.type;
        EXPECT_EQ(p.timer, 0.1f);
        EXPECT_EQ(stage().lastTakenItemPoint, r.type >= 20 ? 0 : -1) << r.type;
    }
    // One pick-up sound for each row and no other sound: the parentheses build a vector of as many
    // 12s as there are rows.
    EXPECT_EQ(soundsPlayed(), std::vector<int>(std::size(rows), 12));
}

// Two mechs on one point: the first alive one in slot order is its only collector in a frame.
// A full collector leaves a pack where it is; a dead one is no collector.
TEST_F(Items, OnlyTheFirstAliveActorOnAPointCollectsIt) {
    const struct {
        const char* what;
        int type;
        bool firstFull, firstDead;
        int collector;  // -1: nobody
    } cases[] = {
        {"armour pack", 10, false, false, 0},
        {"armour pack, first full", 10, true, false, -1},
        {"armour pack, first dead", 10, false, true, 1},
        {"warp zone", 24, false, false, 0},
        {"warp zone, first dead", 34, false, true, 1},
    };
    // The first position lies between the two actors, within reach of both; the other is out of
    // reach and serves as the warp's destination.
    const Vector3 at{10100, 500, 10100}, away{30000, 800, 30000};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int slot : {0, 1}) {
            Actor& a = actor(slot);
            a.flags = 0;
            a.armor = 100;
            a.noticeText[0] = '\0';
            a.lifeState = LIFE_ALIVE;
            a.warpPoint = -1;
            a.warpCooldown = 0.0f;
            // A warp shows up in the next position, so it has to equal the current one beforehand
            // for "not warped" to be testable.
            a.next.position = a.current.position;
        }
        // The flag alone makes the actor full here; its armour is 100 as in the other rows.
        if (c.firstFull) actor(0).flags = ACTOR_ARMOR_FULL;
        if (c.firstDead) actor(0).lifeState = LIFE_DESTROYED;
        ItemPoint& p = point(0, c.type, at, 1);
        point(1, c.type == 10 ? -1 : c.type, away, 0);
        stage().processItemStateBy(0.1f);
        for (int slot : {0, 1}) {
            const Actor& a = actor(slot);
            const bool collected = slot == c.collector;
            if (c.type == 10) {
                EXPECT_EQ(a.armor, collected ? 110 : 100) << slot;
                EXPECT_STREQ(a.noticeText, collected ? "+10 ARMOR" : "") << slot;
            } else {
                EXPECT_EQ(a.next.position, collected ? away : a.current.position) << slot;
                EXPECT_EQ(a.warpPoint, collected ? 1 : -1) << slot;
            }
        }
        // Only a collected pack becomes taken (state 1). A warp zone stays at 0 even after use.
        EXPECT_EQ(p.state, c.type == 10 && c.collector >= 0 ? 1 : 0);
    }
}

TEST_F(Items, TheExtendedPacksGoAHundredPastTheMaximum) {
    Actor& a = actor(0);
    a.armorMax = 150;
    // The cap is 150 + 100 = 250: 95 and 10 gain the full hundred, while 240 would reach 340 and
    // stops at 250.
    for (auto [before, after] : {std::pair{95, 195}, {240, 250}, {10, 110}}) {
        a.armor = before;
        point(0, 14, a.current.position);
        stage().processItemStateBy(0.1f);
        EXPECT_EQ(a.armor, after) << before;
    }
    // An ordinary pack never lowers what an extended one gave.
    a.armor = 240;
    point(0, 12, a.current.position);
    stage().processItemStateBy(0.1f);
    EXPECT_EQ(a.armor, 240);
}

TEST_F(Items, RespawnAfterItsTimeWithItsSound) {
    // Far from both actors, so nobody takes the item again as soon as it returns.
    ItemPoint& p = point(0, 1, {30000, 500, 30000});
    p.state = 1;
    p.timer = 9.95f;
    stage().processItemStateBy(0.1f);  // 9.95 is not past 10
    EXPECT_EQ(p.state, 1);
    // The first pass compared 9.95 and only then added its 0.1, so this one sees 10.05, which is
    // past 10. The timer restarts from zero and gains this pass's 0.1.
    stage().processItemStateBy(0.1f);
    EXPECT_EQ(p.state, 0);
    EXPECT_FLOAT_EQ(p.timer, 0.1f);
    EXPECT_EQ(soundsPlayed(), (std::vector<int>{11}));
    const float spin = p.yaw;
    stage().processItemStateBy(0.5f);
    // 300 in half a second is 600 a second. Yaw is in tenths of a degree, so the item turns 60
    // degrees a second.
    EXPECT_FLOAT_EQ(p.yaw, spin + 300.0f);
}

TEST_F(Items, LinkedWarpZonesDoNotBounce) {
    Actor& a = actor(0);
    point(0, 34, a.current.position, 1);
    ItemPoint& far = point(1, 34, {30000, 800, 30000}, 0);
    // The arriving actor's pitch is ten times this field, 5 giving 50, while the yaw is taken over
    // unchanged.
    far.pitchTenth = 5;
    far.yaw = 900.0f;
    const int serial = a.serialId;
    stage().processItemStateBy(1.0f / 60.0f);
    EXPECT_EQ(a.next.position, (Vector3{30000, 800, 30000}));
    EXPECT_EQ(a.next.pitch, 50.0f);
    EXPECT_EQ(a.next.yaw, 900.0f);
    EXPECT_EQ(a.warpPoint, 1);
    EXPECT_EQ(a.warpCooldown, 2.0f);
    EXPECT_NE(a.serialId, serial);
    EXPECT_STREQ(a.noticeText, "WARP ZONE");
    EXPECT_EQ(stage().itemPoint[0].state, 0);  // the zone stays

    // Arrived on the linked zone after its cooldown, it stays until it steps off and on.
    a.current.position = a.next.position;
    // With the cooldown gone, only warpPoint, still 1, keeps the actor from being sent straight
    // back. Stepping off resets it to -1, and the next step on warps to point 0.
    a.warpCooldown = 0.0f;
    for (int i = 0; i < 3; ++i) stage().processItemStateBy(1.0f / 60.0f);
    EXPECT_EQ(a.next.position, (Vector3{30000, 800, 30000}));
    a.current.position = {25000, 800, 25000};
    stage().processItemStateBy(1.0f / 60.0f);
    EXPECT_EQ(a.warpPoint, -1);
    a.current.position = {30000, 800, 30000};
    stage().processItemStateBy(1.0f / 60.0f);
    EXPECT_EQ(a.next.position, (Vector3{10000, 500, 10000}));
}

TEST_F(Items, ARemoteActorWarpsOnlyOnItsOwnStation) {
    Actor& r = placeRemote(5, 1, {20000, 500, 20000});
    // Equal positions make any warp visible. The remote actor is only marked as standing on a
    // zone.
    r.next.position = r.current.position;
    point(0, 24, r.current.position, 1);
    point(1, 24, {30000, 500, 30000}, 0);
    stage().processItemStateBy(0.1f);
    EXPECT_EQ(r.next.position, (Vector3{20000, 500, 20000}));
    EXPECT_EQ(r.isOnWarp, 1);
}

TEST_F(Items, AnUnknownCategoryIsReportedOncePerPoint) {
    // Raised above 45 so that the type number is within the count and the failure comes from its
    // category.
    stage().numOfItemType = 60;
    point(0, 45, actor(0).current.position);
    errors.clear();
    for (int i = 0; i < 5; ++i) stage().processItemStateBy(0.1f);
    ASSERT_EQ(errors.reports().size(), 1u);
    EXPECT_NE(errors.reports()[0].message.find("can't figure out the item type (45) - processItemStateBy()"),
              std::string::npos);
    EXPECT_EQ(stage().itemPoint[0].state, 0);
    // The reported point keeps counting time: five passes of 0.1 s, compared loosely because the
    // float sum is inexact.
    EXPECT_NEAR(stage().itemPoint[0].timer, 0.5f, 1e-5f);
}

TEST_F(Items, DrawnAsShapesOrAsCellsOfTheItemSheet) {
    Stage& s = stage();
    s.viewRange = 50000.0f;
    s.cameraEye = {10000, 500, 0};
    s.commonTextureId[9] = 77;
    point(0, 13, {10000, 500, 5000}).timer = 5.0f;
    ItemPoint& fading = point(1, 27, {12000, 500, 5000});
    // Items fade in over one second: 0.5 × 255 = 127.5, cut to 127. The point at 5 s is fully
    // opaque.
    fading.timer = 0.5f;
    point(2, 4, {12000, 500, 5000}).state = 1;      // taken: not drawn
    point(3, 4, {12000, 500, 90000});                // out of range
    ViewVolume& q = console->viewVolume;
    Matrix4 projection{};  // everything in view, eye positions the world's
    // x = 12000 scales to 0.0012, while depth is a constant 0.5 and w is 1, so no position used
    // here falls outside the view.
    projection[0] = projection[5] = 1.0e-7f;
    projection[14] = 0.5f;
    projection[15] = 1.0f;
    q.setMatricesBy(&projection, &Matrix4::identity);
    const int savedDetail = videoSettings.polygonDetail;

    videoSettings.polygonDetail = 0;
    q.clear();
    s.renderItems(q);
    ASSERT_EQ(q.quadCount, 2);
    EXPECT_EQ(q.quads[0].textureId, 77);
    // The sheet has eight cells a row, each 0.125 wide: 13 = 1 × 8 + 5 and 27 = 3 × 8 + 3.
    EXPECT_EQ(q.quads[0].texCoordA.x, 5 * 0.125f);  // type 13: column 5, row 1
    EXPECT_EQ(q.quads[0].texCoordA.y, 0.125f);
    EXPECT_EQ(q.quads[0].texCoordB.x, 6 * 0.125f);
    EXPECT_EQ(q.quads[0].color.alpha, 255);
    EXPECT_EQ(q.quads[1].texCoordA.y, 3 * 0.125f);  // type 27: row 3
    EXPECT_EQ(q.quads[1].color.alpha, 127);          // half faded in

    // At HIGH detail the item's shape is queued under its point, spun about y; a type without
    // a shape is not drawn.
    auto shape = coltest::loadShape(coltest::wallShape(0, -100, 100));
    // Type 27 keeps its null model, which is why a single element is queued below.
    s.itemTypeInfo[13].model = shape.get();
    s.itemPoint[0].yaw = 900.0f;
    videoSettings.polygonDetail = 1;
    q.clear();
    s.renderItems(q);
    EXPECT_EQ(q.quadCount, 0);
    ASSERT_EQ(q.elementCount, 1);
    const Matrix4& m = *q.elements[0].model;
    EXPECT_EQ(m[12], 10000.0f);
    EXPECT_EQ(m[14], 5000.0f);
    EXPECT_NEAR(m[8], 1.0f, 1e-6f);  // z turned onto x
    EXPECT_EQ(q.elements[0].tint, nullptr);
    videoSettings.polygonDetail = savedDetail;
}

}  // namespace
