#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/MathFunction.h"
#include "shell/CharacterProfiles.h"
#include "tests/unit/world/CollisionFixture.h"
#include "tests/unit/world/WorldTestSupport.h"
#include "world/Stage.h"

// A Console's Stage set for fights: a database of 40 items (all values zero until a test sets
// them) and one record of every part, actor types 0 (team 0) and 1 (team 1) of any items a
// test gives, the collision room of the collision tests (floor y = 0, wall x = 0), the combat
// sounds recorded, the maths tables, the character profiles cleared and the random counter at 0.
class CombatWorld : public ConsoleWorld {
protected:
    static constexpr int kItemCount = 40;

    static void SetUpTestSuite() {
        TempDir dir;
        ScopedChdir cd(dir.path());
        initMathFunction();
    }

    void SetUp() override {
        ConsoleWorld::SetUp();
        std::memcpy(savedProfiles, characterProfiles, sizeof savedProfiles);
        savedProfileCount = characterProfileCount;
        std::memset(characterProfiles, 0, sizeof characterProfiles);
        characterProfileCount = kMaxCharacterProfiles;
        make();
        Stage& s = stage();
        auto fill = [](auto& table, int n) {
            table.count = n;
            for (int i = 0; i < n; ++i) {
                std::memset(table.records[i].bytes, 0, sizeof table.records[i].bytes);
                std::snprintf(reinterpret_cast<char*>(table.records[i].bytes), 64, "IT%02d Item %d", i, i);
            }
        };
        fill(s.actorHeadInfo, 1);
        fill(s.actorChestInfo, 1);
        fill(s.actorArmInfo, 1);
        fill(s.actorLegInfo, 1);
        fill(s.actorBoosterInfo, 1);
        fill(s.actorItemInfo, kItemCount);
        for (int i = 0; i < kItemCount; ++i) item(i).setIntAt(itemWord::ammoKind, -1);
        coltest::buildRoomIn(s.collisionVolume);
        giveType(0, 0, {-1, -1, -1, -1, -1, -1});
        giveType(1, 1, {-1, -1, -1, -1, -1, -1});
        loadSounds({11, 12, 13, 17, 18, 20, 165});
        randomCounter = 0;
    }
    void TearDown() override {
        ConsoleWorld::TearDown();
        std::memcpy(characterProfiles, savedProfiles, sizeof savedProfiles);
        characterProfileCount = savedProfileCount;
    }

    Stage& stage() { return console->stage; }
    Actor& actor(int slot) { return stage().actorPool[slot]; }
    ActorItemInfo& item(int i) { return stage().actorItemInfo.records[i]; }

    // A weapon: ammunition kind, ammunition per shot, shots per cycle, fire interval.
    ActorItemInfo& weapon(int i, int ammoKind, int perShot = 1, int perCycle = 1, float interval = 0.1f) {
        ActorItemInfo& w = item(i);
        w.setIntAt(itemWord::ammoKind, ammoKind);
        w.setIntAt(itemWord::ammoPerShot, perShot);
        w.setIntAt(itemWord::shotsPerCycle, perCycle);
        w.setFloatAt(itemWord::fireInterval, interval);
        w.setFloatAt(itemWord::range, 30000.0f);
        w.setFloatAt(itemWord::bulletSpeed, 10000.0f);
        return w;
    }

    void giveType(int type, int team, std::array<int, 6> items) {
        stage().setActorTypeBy(type, type == 0 ? "Ace" : "Foe", 0, team, 0, 0, 0, 0, 0, items[0], items[1], items[2],
                               items[3], items[4], items[5]);
    }

    // An actor of a type at a point, simulated here; slot 0 is the local player's.
    Actor& place(int slot, int type, Vector3 at, int computerKind = 0) {
        const ActorInit init{type, computerKind, at, 0.0f, 0.0f};
        if (slot == 0)
            EXPECT_EQ(stage().addLocalActorBy(0, -1, 0, init), 0);
        else
            EXPECT_EQ(stage().addActorBy(slot, -1, stage().localActorIndex, init), slot);
        Actor& a = actor(slot);
        a.armorMax = a.armor = 200;
        a.shieldMax = a.shield = 100;
        a.level = 1;
        return a;
    }
    // An actor simulated by the station of another slot.
    Actor& placeRemote(int slot, int type, Vector3 at) {
        const ActorInit init{type, 0, at, 0.0f, 0.0f};
        EXPECT_EQ(stage().addActorBy(slot, -1, slot, init), slot);
        return actor(slot);
    }

    // A wall across the room in z = at, facing -z, so that actors on either side do not see
    // each other.
    void wallAcross(float at) {
        const float L = coltest::kRoom;
        coltest::addQuad(stage().collisionVolume, {0, 0, at}, {L, 0, at}, {L, L, at}, {0, L, at});
    }

    CharacterProfile savedProfiles[kMaxCharacterProfiles];
    int savedProfileCount = 0;
};
