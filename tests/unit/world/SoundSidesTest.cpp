// Every 3D sound of the world is heard from the camera's eye: a source on the right of the
// view (looking along -z with y up, that is +x) pans right, one on the left pans left.
#include <functional>
#include <vector>

#include "tests/unit/world/CombatFixture.h"
#include "tests/unit/world/EffectFixture.h"

namespace {
class SoundSides : public EffectWorld {
protected:
    // The pans the sound of the given id was played with since the last call.
    std::vector<int> pansOf(int id) {
        std::vector<int> pans;
        for (const auto& e : sink.eventsOf(platform::audio::RecordingSoundSink::Kind::pan))
            if (soundTable[id] && soundTable[id]->voiceSet == e.set) pans.push_back(e.value);
        sink.clearEvents();
        return pans;
    }
};

class ActorSoundSides : public CombatWorld {
protected:
    // The pans the sound of the given id was played with since the events were cleared.
    std::vector<int> pansOf(int id) {
        std::vector<int> pans;
        for (const auto& e : sink.eventsOf(platform::audio::RecordingSoundSink::Kind::pan))
            if (soundTable[id] && soundTable[id]->voiceSet == e.set) pans.push_back(e.value);
        return pans;
    }
};
}  // namespace

TEST_F(SoundSides, BlastsShotsAndHitsPanToTheSideTheyAreOn) {
    constexpr int kFire = 5, kHit = 6;
    loadSounds({40, 42, kFire, kHit});
    const int gun = addWeapon({.kind = 1, .fireSound = kFire, .hitSound = kHit});
    placeActor(0, Vector3{0, 0, 5000});  // the local player, elsewhere
    struct Case {
        const char* what;
        int sound;
        std::function<void(const Vector3&)> make;
    } cases[] = {
        {"small explosion", 42, [&](const Vector3& p) { stage().addEffectBy(request(EFFECT_SMALL_EXPLOSION, p)); }},
        {"large explosion", 40, [&](const Vector3& p) { stage().addEffectBy(request(EFFECT_LARGE_EXPLOSION, p)); }},
        {"another station's shot", kFire,
         [&](const Vector3& p) {
             placeActor(1, p, 1);
             stage().addBulletBy(-1, 1, -1, aimedShot(gun, p, Vector3::unitZ), 0);
         }},
        {"a hit on a mech", kHit,
         [&](const Vector3& p) {
             placeActor(2, p, 1);
             placeActor(1, Vector3{0, 0, 3000}, 1);
             const int i = stage().addBulletBy(-1, 1, -1, aimedShot(gun, Vector3{0, 0, 3000}, Vector3::unitZ), 0);
             ASSERT_GE(i, 0);
             bullet(i).head = bullet(i).endPoint = p;
             bullet(i).hitActor = 2;
             pansOf(kHit);  // not the shot's own sound
             stage().processActorImpactBy(i);
         }},
    };
    for (const Case& c : cases)
        for (const float side : {1.0f, -1.0f}) {
            stage().clearEffects();
            stage().clearBullets();
            pansOf(c.sound);
            c.make(Vector3{side * 2000.0f, 0.0f, -2000.0f});
            const std::vector<int> pans = pansOf(c.sound);
            ASSERT_EQ(pans.size(), 1u) << c.what;
            if (side > 0)
                EXPECT_GT(pans[0], 0) << c.what << " on the right";
            else
                EXPECT_LT(pans[0], 0) << c.what << " on the left";
        }
}

TEST_F(ActorSoundSides, AnItemComingBackPansToTheSideItIsOn) {
    Stage& s = stage();
    s.cameraEye = Vector3{0, 500, 0};
    s.cameraDirection = Vector3{0, 0, -1};
    s.numOfItemType = 1;
    ItemTypeInfo& type = s.itemTypeInfo[0];
    std::memset(type.image.bytes, 0, sizeof type.image.bytes);
    type.image.setIntAt(itemTypeWord::respawnSound, 11);
    type.image.setFloatAt(itemTypeWord::respawnTime, 1.0f);
    type.model = nullptr;
    s.numOfItemPoint = 1;
    for (const float side : {1.0f, -1.0f}) {
        ItemPoint& p = s.itemPoint[0];
        p = ItemPoint{0, -1, 0, Vector3{side * 3000.0f, 500, -3000}, 0.0f, 0.0f, kItemTaken, 2.0f};  // due back
        sink.clearEvents();
        s.processItemStateBy(0.1f);
        ASSERT_EQ(p.state, 0);
        const std::vector<int> pans = pansOf(11);
        ASSERT_EQ(pans.size(), 1u);
        if (side > 0)
            EXPECT_GT(pans[0], 0) << "on the right";
        else
            EXPECT_LT(pans[0], 0) << "on the left";
    }
}

TEST_F(ActorSoundSides, AnotherMechsEnginePansToTheSideItIsOn) {
    loadSounds({0});  // the engine sound of booster kind 0
    Stage& s = stage();
    s.cameraEye = Vector3{0, 500, 0};
    s.cameraDirection = Vector3{0, 0, -1};
    for (const float side : {1.0f, -1.0f}) {
        Actor& a = place(1, 1, Vector3{side * 3000.0f, 500, -3000});
        a.engineSoundClock = 1.0f;  // its sound is due
        sink.clearEvents();
        s.processBoosterBy(1, 0.01f);
        const std::vector<int> pans = pansOf(0);
        ASSERT_EQ(pans.size(), 1u);
        if (side > 0)
            EXPECT_GT(pans[0], 0) << "on the right";
        else
            EXPECT_LT(pans[0], 0) << "on the left";
        s.removeActorBy(1);
    }
}
