#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "engine/MathFunction.h"
#include "shell/CharacterProfiles.h"
#include "tests/unit/world/StageFileTestFixture.h"
#include "world/Stage.h"

namespace actortest {

// A set-up Stage with a component database of four records per kind (all values zero) and actor
// type 0 built from record 0 of every kind, in a folder of its own; the character profiles
// are cleared for the test and put back after it.
class ActorStage : public testing::Test {
protected:
    void SetUp() override {
        std::memcpy(savedProfiles, characterProfiles, sizeof savedProfiles);
        savedProfileCount = characterProfileCount;
        std::memset(characterProfiles, 0, sizeof characterProfiles);
        characterProfileCount = kMaxCharacterProfiles;
        initMathFunction();  // the turns of the actor rules use its tables
        try {
            s().initBy("Stage", "Map", "Texture", "Shape", "Skeleton", "Actor", "Bullet", "Effect", "Scene");
            folder.giveComponents(4);
            s().setActorTypeBy(0, "Ace", 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1);
        } catch (const Terminated& t) {
            FAIL() << t.message;
        }
    }
    void TearDown() override {
        std::memcpy(characterProfiles, savedProfiles, sizeof savedProfiles);
        characterProfileCount = savedProfileCount;
    }

    Stage& s() { return *folder.stage; }
    Actor& actor(int slot) { return s().actorPool[slot]; }
    ActorHeadInfo& head(int i = 0) { return s().actorHeadInfo.records[i]; }
    ActorChestInfo& chest(int i = 0) { return s().actorChestInfo.records[i]; }
    ActorArmInfo& arm(int i = 0) { return s().actorArmInfo.records[i]; }
    ActorLegInfo& leg(int i = 0) { return s().actorLegInfo.records[i]; }
    ActorBoosterInfo& booster(int i = 0) { return s().actorBoosterInfo.records[i]; }
    ActorItemInfo& item(int i) { return s().actorItemInfo.records[i]; }

    static ActorInit initOf(int type, Vector3 at = {0, 0, 0}, float pitch = 0.0f, float yaw = 0.0f, int kind = 0) {
        return ActorInit{type, kind, at, pitch, yaw};
    }
    // The local player's actor in slot 0, simulated here.
    void placeLocal(Vector3 at = {0, 0, 0}) { ASSERT_EQ(s().addLocalActorBy(0, -1, 0, initOf(0, at)), 0); }

    stagefiletest::StageFolder folder;
    CharacterProfile savedProfiles[kMaxCharacterProfiles];
    int savedProfileCount = 0;
};

}  // namespace actortest
