// Projectiles and their effects on a small stage (a floor and a wall): aimed shots, and given
// shots and hit reports of another station with any item, plane, actor and point, stepped and
// drawn. Every projectile and effect stays finite and within its pool.
#include <cmath>

#include "engine/ViewVolume.h"
#include "shell/SettingsRecords.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/qorvdata/BulletScenario.h"
#include "world/Stage.h"

namespace {
using namespace qorvdata;

constexpr float kRoom = 20000.0f;
// Frames an input may step: over two seconds at the longest frame, in which a homing missile
// crosses half the room. A frame of a busy battle costs as much as a whole short input, so the
// budget keeps the run at thousands of inputs a second.
constexpr int kFrameBudget = 40;

void buildRoom(Stage& s) {
    CollisionVolume& v = s.collisionVolume;
    v.setBy({0, 0, 0}, {kRoom, kRoom, kRoom}, 2, 2, 2, 500.0f, 16, 3);
    v.addPlaneBy(16, {0, 0, 0}, {0, 0, kRoom}, {kRoom, 0, 0}, nullptr, -1, -1, -1, -1);
    v.addPlaneBy(16, {kRoom, 0, 0}, {0, 0, kRoom}, {kRoom, 0, kRoom}, nullptr, -1, -1, -1, -1);
    v.addPlaneBy(0, {0, 0, 0}, {0, kRoom, 0}, {0, 0, kRoom}, nullptr, -1, -1, -1, -1);
    v.addPlaneBy(0, {0, kRoom, 0}, {0, kRoom, kRoom}, {0, 0, kRoom}, nullptr, -1, -1, -1, -1);
}

void setUpWeapons(Stage& s, const BulletScenario& scenario) {
    s.actorItemInfo.count = static_cast<int32_t>(scenario.weapons.size());
    for (size_t i = 0; i < scenario.weapons.size(); ++i) {
        const BulletScenarioWeapon& w = scenario.weapons[i];
        ActorItemInfo& r = s.actorItemInfo.records[i];
        std::memset(r.bytes, 0, sizeof r.bytes);  // 11,800 bytes: one call, not a loop instrumented per byte
        r.setIntAt(itemWord::weaponKind, w.kind);
        r.setFloatAt(itemWord::bulletSpeed, w.speed * 10.0f);
        r.setFloatAt(itemWord::range, w.range * 10.0f);
        r.setFloatAt(itemWord::spread, w.spread);
        r.setFloatAt(itemWord::effectSize, w.effectSize * 4.0f);
        r.setFloatAt(itemWord::splashRadius, w.splash * 4.0f);
        r.setFloatAt(itemWord::homingRate, w.homing);
        r.setIntAt(itemWord::damage, w.damage);
        r.setFloatAt(itemWord::knockback, w.knockback);
        r.setIntAt(itemWord::fireSound, -1);
        r.setIntAt(itemWord::hitSound, -1);
    }
}

void setUpActors(Stage& s, const BulletScenario& scenario) {
    s.resetActorPool();
    s.localActorIndex = 0;
    s.cameraActorIndex = 0;
    for (size_t i = 0; i < scenario.actors.size(); ++i) {
        const BulletScenarioActor& source = scenario.actors[i];
        s.actorPool.takeAt(static_cast<int>(i));
        Actor& a = s.actorPool[static_cast<int>(i)];
        a.lifeState = (source.state & 1) ? LIFE_ALIVE : LIFE_DESTROYED;
        a.ownerSlot = (source.state & 2) ? 1 : 0;
        a.isSuspended = (source.state & 4) ? 1 : 0;
        a.age = (source.state & 8) ? 1.0f : 10.0f;
        a.flags = (source.state & 16) ? ACTOR_SHIELD_EMPTY : 0;
        a.current.position = a.next.position = source.position;
        a.radius = 500.0f;
        a.team = static_cast<int32_t>(i);
        a.isInvulnerable = 0;
        a.armor = 1000;
        a.shield = 100;
        a.knockBack = Vector3::zero;
        for (int32_t& shot : a.shotBullet) shot = -1;
    }
}

// What a report of the owner's station does to the projectile.
void applyReport(Stage& s, const BulletScenarioEvent& e, float dt) {
    BulletInfo& b = s.bulletPool[e.bullet % Stage::kBulletCount];
    if (!b.isUsed) return;
    b.hitActor = e.actor;
    b.hitPlane = s.collisionVolume.findPlaneBy(e.plane);
    b.reportedHead = b.endPoint = e.point;
    b.hasMoved = 1;
    if (e.flag & 1) b.flightTime = b.age - dt;
}

void check(const Stage& s) {
    if (s.bulletPool.count > Stage::kBulletCount || s.effectPool.count > Stage::kEffectCount) __builtin_trap();
    for (int i = 0; i < s.bulletPool.count; ++i) {
        const BulletInfo& b = s.bulletPool[i];
        if (b.isUsed && (!isFiniteVector(b.tail) || !isFiniteVector(b.head) || !isFiniteVector(b.endPoint)))
            __builtin_trap();
    }
    for (int i = 0; i < s.effectPool.count; ++i) {
        const EffectInfo& e = s.effectPool[i];
        if (e.isUsed && e.type != EFFECT_BEAM_QUAD && !isFiniteVector(e.position)) __builtin_trap();
    }
    for (int i = 0; i < s.actorPool.count; ++i)
        if (!isFiniteVector(s.actorPool[i].knockBack)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzInstallHooks();
    static Stage* stage = [] {
        auto* s = new Stage;  // tens of megabytes: made once
        s->collisionVolume.initBy(64, 256, 4, 64, 16, nullptr, 0);
        return s;
    }();
    static ViewVolume* queue = [] {
        auto* v = new ViewVolume;
        v->initBy(200, 50, 4000, 1000, 400, 50, nullptr, 0);
        Matrix4 projection{};
        projection[0] = projection[5] = 1.0e-5f;
        projection[14] = 0.5f;
        projection[15] = 1.0f;
        v->setMatricesBy(&projection, &Matrix4::identity);
        return v;
    }();
    const BulletScenario scenario = BulletScenarioReader(data, size).read();
    Stage& s = *stage;
    try {
        buildRoom(s);
        s.clearBullets();
        s.clearEffects();
        s.viewRange = 50000.0f;
        s.cameraEye = {kRoom / 2, 1000, kRoom / 2};
        for (int32_t& id : s.commonTextureId) id = -1;
        videoSettings.polygonDetail = scenario.polygonDetail;
        setUpWeapons(s, scenario);
        setUpActors(s, scenario);
        const int actors = scenario.actors.empty() ? 1 : static_cast<int>(scenario.actors.size());
        float dt = 1.0f / 60;
        int frames = 0;
        for (const BulletScenarioEvent& e : scenario.events) {
            if (e.kind == BULLET_EVENT_AIMED || e.kind == BULLET_EVENT_GIVEN) {
                BulletSpawnInfo r{};
                r.isGiven = e.kind == BULLET_EVENT_GIVEN;
                r.item = e.item;
                r.start = e.start;
                r.planeNumber = r.isGiven ? e.plane : -1;
                r.direction = e.point;
                if (!r.isGiven) r.direction.normalize();  // the firing code aims with unit directions
                s.addBulletBy(-1, e.owner % actors, e.target, r, e.flag % 3);
            } else if (e.kind == BULLET_EVENT_REPORT) {
                applyReport(s, e, dt);
            } else {
                // A battle frame's time lies within 0 and 1/15 s.
                dt = std::isfinite(e.dt) ? std::fmod(std::fabs(e.dt), 1.0f / 15) : 1.0f / 60;
                for (int f = 0; f <= e.flag % 8 && frames < kFrameBudget; ++f, ++frames) {
                    s.processBullets(dt);
                    s.processEffects(dt);
                    queue->clear();
                    s.renderBullets(*queue);
                    s.renderEffects(*queue);
                    check(s);
                }
            }
        }
    } catch (const FuzzTerminated&) {
    }
    return 0;
}
