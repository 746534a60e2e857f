#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/MathFunction.h"
#include "engine/ViewVolume.h"
#include "tests/unit/world/WorldTestSupport.h"
#include "world/Stage.h"

// A Console's Stage with its effect and projectile pools empty, the camera at the origin with
// a wide view range, the common textures numbered 100 + i, and the Console's render queue set
// so that every point it is given is in view and its eye positions are the world positions.
class EffectWorld : public ConsoleWorld {
protected:
    static void SetUpTestSuite() {
        TempDir dir;
        ScopedChdir cd(dir.path());
        initMathFunction();
    }

    void SetUp() override {
        ConsoleWorld::SetUp();
        make();
        Stage& s = stage();
        s.clearEffects();
        s.clearBullets();
        s.actorItemInfo.count = 0;
        s.localActorIndex = 0;
        s.viewRange = 1.0e6f;
        s.cameraEye = Vector3::zero;
        s.cameraDirection = {0.0f, 0.0f, -1.0f};
        s.cameraActorIndex = -1;
        for (int i = 0; i < Stage::kCommonTextureCount; ++i) s.commonTextureId[i] = 100 + i;
        Matrix4 projection{};
        projection[0] = projection[5] = 1.0e-7f;
        projection[14] = 0.5f;  // every depth lies between the near and the far plane
        projection[15] = 1.0f;
        queue().setMatricesBy(&projection, &Matrix4::identity);
        queue().clear();
        randomCounter = 0;
    }

    Stage& stage() { return console->stage; }
    ViewVolume& queue() { return console->viewVolume; }
    EffectInfo& effect(int i) { return stage().effectPool[i]; }

    static EffectSpawnInfo request(int type, const Vector3& position = Vector3::zero,
                                   const Vector3& target = Vector3::zero, float size = 0.0f, int param = 0) {
        EffectSpawnInfo r{};
        r.type = type;
        r.param = param;
        r.position = position;
        r.target = target;
        r.size = size;
        return r;
    }

    // One update and one drawing of every effect, as a battle frame runs them.
    void frame(float dt) {
        queue().clear();
        stage().processEffects(dt);
        stage().renderEffects(queue());
    }

    // Projectiles: a weapon record of the given values, an actor placed in a slot, a shot.
    struct Weapon {
        int kind = 0;
        float speed = 10000.0f;
        float range = 30000.0f;
        float spread = 0.0f;
        float effectSize = 0.0f;
        float splash = 0.0f;
        float homing = 0.0f;
        int damage = 100;
        int fireSound = -1;
        int hitSound = -1;
        float knockback = 0.0f;
    };
    int addWeapon(const Weapon& w) {
        ComponentTable<ActorItemInfo>& table = stage().actorItemInfo;
        const int i = table.count++;
        ActorItemInfo& r = table.records[i];
        std::memset(r.bytes, 0, sizeof r.bytes);
        r.setIntAt(itemWord::weaponKind, w.kind);
        r.setFloatAt(itemWord::bulletSpeed, w.speed);
        r.setFloatAt(itemWord::range, w.range);
        r.setFloatAt(itemWord::spread, w.spread);
        r.setFloatAt(itemWord::effectSize, w.effectSize);
        r.setFloatAt(itemWord::splashRadius, w.splash);
        r.setFloatAt(itemWord::homingRate, w.homing);
        r.setIntAt(itemWord::damage, w.damage);
        r.setIntAt(itemWord::fireSound, w.fireSound);
        r.setIntAt(itemWord::hitSound, w.hitSound);
        r.setFloatAt(itemWord::knockback, w.knockback);
        return i;
    }
    // An alive actor of its own team, old enough to be hit, simulated by the given station.
    Actor& placeActor(int slot, const Vector3& position, int ownerSlot = 0) {
        stage().actorPool.takeAt(slot);
        Actor& a = stage().actorPool[slot];
        a.lifeState = LIFE_ALIVE;
        a.age = 10.0f;
        a.radius = 500.0f;
        a.current.position = a.next.position = position;
        a.ownerSlot = ownerSlot;
        a.team = slot;
        a.isSuspended = 0;
        a.isInvulnerable = 0;
        a.flags = 0;
        a.armor = 1000;
        a.shield = 0;
        a.hitClock = 0.0f;
        a.knockBack = Vector3::zero;
        for (int32_t& shot : a.shotBullet) shot = -1;
        return a;
    }
    static BulletSpawnInfo aimedShot(int item, const Vector3& start, const Vector3& direction) {
        BulletSpawnInfo r{};
        r.item = item;
        r.start = start;
        r.planeNumber = -1;
        r.direction = direction;
        return r;
    }
    BulletInfo& bullet(int i) { return stage().bulletPool[i]; }
    std::vector<const EffectInfo*> liveEffectsOf(int type) {
        std::vector<const EffectInfo*> out;
        for (int i = 0; i < stage().effectPool.count; ++i)
            if (effect(i).isUsed && effect(i).type == type) out.push_back(&effect(i));
        return out;
    }

    std::vector<RenderQuadInfo> quads() {
        return std::vector<RenderQuadInfo>(queue().quads, queue().quads + queue().quadCount);
    }
    std::vector<int> liveEffectTypes() {
        std::vector<int> types;
        for (int i = 0; i < stage().effectPool.count; ++i)
            if (effect(i).isUsed) types.push_back(effect(i).type);
        return types;
    }
};

inline Matrix4 translation(const Vector3& t) {
    Matrix4 m = Matrix4::identity;
    translateMatrixBy(m, t.x, t.y, t.z);
    return m;
}

inline void expectNear(const Vector3& a, const Vector3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// What a billboard's record tells: its centre (with the depth offset in z) and half size.
struct Billboard {
    Vector3 centre;
    float half;
};
inline Billboard billboardOf(const RenderQuadInfo& q) {
    const Vector3& a = q.eyePositions[0];
    const Vector3& b = q.eyePositions[2];
    return {{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, a.z}, (b.x - a.x) * 0.5f};
}
