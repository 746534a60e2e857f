// Fights on a small stage (a floor and a wall): the local player, computer players and actors
// of other stations stepped by the actor update with their weapons, locks, targets, damage and
// item pick-ups, while remote states and shot reports arrive with any slot, hit actor, plane and
// point, numbers or not, and damage names any attacker. Every pool stays within its capacity,
// every shot slot names a projectile or none, and no armour or shield falls below 0.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "engine/ViewVolume.h"
#include "shell/SettingsRecords.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/qorvdata/CombatScenario.h"
#include "world/Stage.h"
#include "world/StageFileFormat.h"

namespace {
using namespace qorvdata;

constexpr float kRoom = 20000.0f;
constexpr int kItemTypes = 60;

Stage* stage;
ViewVolume* queue;

void buildRoom(CollisionVolume& v) {
    v.setBy({0, 0, 0}, {kRoom, kRoom, kRoom}, 2, 2, 2, 500.0f, 16, 3);
    v.addPlaneBy(16, {0, 0, 0}, {0, 0, kRoom}, {kRoom, 0, 0}, nullptr, -1, -1, -1, -1);
    v.addPlaneBy(16, {kRoom, 0, 0}, {0, 0, kRoom}, {kRoom, 0, kRoom}, nullptr, -1, -1, -1, -1);
    v.addPlaneBy(0, {0, 0, 0}, {0, kRoom, 0}, {0, 0, kRoom}, nullptr, -1, -1, -1, -1);
    v.addPlaneBy(0, {0, kRoom, 0}, {0, kRoom, kRoom}, {0, 0, kRoom}, nullptr, -1, -1, -1, -1);
}

// The volume as the room's build leaves it, taken once: every play start empties the volume,
// and putting the room back byte for byte costs a small part of building it again. The room
// has no objects, so nothing in a fight changes its planes. Only what the build sets is kept:
// the block and the pools' memory stay where initBy put them.
struct RoomVolume {
    std::vector<unsigned char> data;
    CollisionVolume::Pool<CollisionPlane> planes;
    CollisionVolume::Pool<CollisionNode> nodes;
    CollisionVolume::Pool<CollisionUnit> units;
    CollisionVolume::Pool<CollisionBlock> blocks;
    int32_t cellCount, countZ, countX, countY, splitCount, depth;
    Vector3 boxMin, boxMax;
    float sizeZ, sizeX, sizeY, margin;
} room;

template <typename To, typename From>
void copyBuiltFields(To& to, const From& from) {
    to.planes = from.planes;
    to.nodes = from.nodes;
    to.units = from.units;
    to.blocks = from.blocks;
    to.cellCount = from.cellCount;
    to.countZ = from.countZ;
    to.countX = from.countX;
    to.countY = from.countY;
    to.splitCount = from.splitCount;
    to.depth = from.depth;
    to.boxMin = from.boxMin;
    to.boxMax = from.boxMax;
    to.sizeZ = from.sizeZ;
    to.sizeX = from.sizeX;
    to.sizeY = from.sizeY;
    to.margin = from.margin;
}

void keepRoom(const CollisionVolume& v) {
    room.data.assign(v.dataMemory, v.dataMemory + v.dataSize);
    copyBuiltFields(room, v);
}

void putRoomBack(CollisionVolume& v) {
    std::memcpy(v.dataMemory, room.data.data(), room.data.size());
    copyBuiltFields(v, room);
}

// The weapon record of one of the scenario's weapons, every field the fight reads written, so
// that a record keeps nothing of an earlier input.
void writeWeapon(ActorItemInfo& r, const CombatScenarioWeapon& w) {
    r.setTextAt(0, 64, "WP00 Weapon");
    r.setIntAt(itemWord::ammoKind, w.ammoKind);
    r.setIntAt(itemWord::ammoPerShot, w.perShot);
    r.setIntAt(itemWord::shotsPerCycle, w.perCycle);
    r.setFloatAt(itemWord::fireInterval, w.fireInterval);
    r.setFloatAt(itemWord::burstInterval, w.burstInterval);
    r.setFloatAt(itemWord::lockTime, w.lockTime);
    r.setFloatAt(itemWord::minFireDistance, w.nearest);
    r.setFloatAt(itemWord::bulletSpeed, w.speed * 10.0f);
    r.setFloatAt(itemWord::range, 30000.0f);
    r.setFloatAt(itemWord::homingRate, w.homing % 1800);
    r.setIntAt(itemWord::weaponKind, w.kind);
    r.setIntAt(itemWord::damage, w.damage);
    r.setIntAt(itemWord::fireSound, -1);
    r.setIntAt(itemWord::hitSound, -1);
}

// One record of every part (an arm that carries 200 of each ammunition, a chest of 200 armour
// and 100 shield) and the scenario's weapons, repeated up to the items the arena game types
// force, so that those fight with the scenario's weapons too (plain equipment without any).
// The records were zeroed once; each input writes what it reads.
void setUpComponents(Stage& s, const CombatScenario& scenario) {
    const int weapons = static_cast<int>(scenario.weapons.size());
    s.actorItemInfo.count = weapons > kForcedItemCount ? weapons : kForcedItemCount;
    const CombatScenarioWeapon equipment{-1, 0, 1, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0};
    for (int i = 0; i < s.actorItemInfo.count; ++i)
        writeWeapon(s.actorItemInfo.records[i], weapons > 0 ? scenario.weapons[static_cast<size_t>(i % weapons)] : equipment);
}

void setUpParts(Stage& s) {
    auto one = [](auto& table) {
        table.count = 1;
        for (unsigned char& b : table.records[0].bytes) b = 0;
        table.records[0].setTextAt(0, 64, "PART");
    };
    one(s.actorHeadInfo);
    one(s.actorChestInfo);
    one(s.actorArmInfo);
    one(s.actorLegInfo);
    one(s.actorBoosterInfo);
    s.actorChestInfo.records[0].setIntAt(chestWord::armor, 200);
    s.actorChestInfo.records[0].setIntAt(chestWord::shield, 100);
    for (int k = 0; k < kAmmoKindCount; ++k) s.actorArmInfo.records[0].setIntAt(armWord::ammoMax + k, 200);
    for (auto& record : s.actorItemInfo.records)
        for (unsigned char& b : record.bytes) b = 0;
}

// Every actor has a type of its own. The types are set up before the first actor comes, as a
// battle sets up its players' types before it places them: a type's set-up then has no actors
// of the type to rebuild, whichever order, and does not walk an actor pool of up to 100 slots.
void setUpActors(Stage& s, const CombatScenario& scenario, int* slots) {
    const int weapons = static_cast<int>(scenario.weapons.size());
    for (size_t i = 0; i < scenario.actors.size(); ++i) {
        const CombatScenarioActor& source = scenario.actors[i];
        int items[6];
        for (int k = 0; k < 6; ++k) items[k] = source.items[k] < 0 || weapons == 0 ? -1 : source.items[k] % weapons;
        s.setActorTypeBy(static_cast<int>(i), "FUZZ", 0, source.team, 0, 0, 0, 0, 0, items[0], items[1], items[2],
                         items[3], items[4], items[5]);
    }
    for (size_t i = 0; i < scenario.actors.size(); ++i) {
        const CombatScenarioActor& source = scenario.actors[i];
        const int type = static_cast<int>(i);
        const int slot = source.slot % Stage::kActorCount;
        slots[i] = slot;
        const ActorInit init{type, source.role == 1 || source.role == 2 ? source.role : 0, source.position, 0.0f, 0.0f};
        if (source.role == 0 && s.localActorIndex < 0)
            s.addLocalActorBy(slot, -1, slot, init);
        else if (source.role == 3)
            s.addActorBy(slot, -1, slot == s.localActorIndex ? slot + 1 : slot, init);
        else
            s.addActorBy(slot, -1, s.localActorIndex, ActorInit{type, source.role == 2 ? 2 : 1, source.position, 0, 0});
        if (!s.isActorUsedBy(slot)) continue;
        Actor& a = s.actorPool[slot];
        a.age = 4.0f;  // faded in: it may fire and be hit
        a.deadline = 1000.0f;
    }
}

// The item types, silent and back half a second after they are taken. Nothing in a fight
// writes them, so they are set up once.
void setUpItemTypes(Stage& s) {
    for (int t = 0; t < kItemTypes; ++t) {
        ItemTypeInfo& type = s.itemTypeInfo[t];
        for (unsigned char& b : type.image.bytes) b = 0;
        type.image.setIntAt(itemTypeWord::respawnSound, -1);
        type.image.setIntAt(itemTypeWord::pickupSound, -1);
        type.image.setFloatAt(itemTypeWord::respawnTime, 0.5f);
        type.model = nullptr;
    }
}

void setUpItems(Stage& s, const CombatScenario& scenario) {
    s.numOfItemType = kItemTypes;
    // Types 6 to 9 end the game when taken: the stage reader refuses none of them, so they stay.
    s.numOfItemPoint = static_cast<int32_t>(scenario.items.size());
    for (size_t i = 0; i < scenario.items.size(); ++i) {
        const CombatScenarioItem& p = scenario.items[i];
        s.itemPoint[i] = ItemPoint{p.type % kItemTypes, p.link % static_cast<int>(scenario.items.size()), 0,
                                   p.position, 0.0f, 0.0f, 0, 0.0f};
    }
}

void check(const Stage& s) {
    if (s.actorPool.count > Stage::kActorCount || s.bulletPool.count > Stage::kBulletCount ||
        s.effectPool.count > Stage::kEffectCount || s.lockCount < 0 || s.lockCount > Stage::kActorCount)
        __builtin_trap();
    for (int i = 0; i < s.lockCount; ++i)
        if (!s.isActorUsedBy(s.lockList[i].actor)) __builtin_trap();
    for (int i = 0; i < s.actorPool.count; ++i) {
        if (!s.isActorUsedBy(i)) continue;
        const Actor& a = s.actorPool[i];
        if (a.armor < 0 || a.shield < 0) __builtin_trap();
        for (int32_t b : a.shotBullet)
            if (b < -1 || b >= Stage::kBulletCount) __builtin_trap();
    }
}

// Frames an input may step: half a second at the longest frame, in which the seeds fire a
// weapon (the missile's lock among them) and reach the supplies. A frame of a fight costs as
// much as the rest of an input, so the budget keeps the run at its thousands of inputs a
// second: many short fights rather than a few long ones.
constexpr int kFrameBudget = 8;
int framesLeft = 0;

void frames(Stage& s, int count, float dt) {
    for (int f = 0; f < count && framesLeft > 0; ++f, --framesLeft) {
        s.processActors(dt);
        s.processBullets(dt);
        s.processEffects(dt);
        s.processItemStateBy(dt);
        s.processDynamicLights();
        queue->clear();
        s.renderItems(*queue);
        check(s);
    }
}

void apply(Stage& s, const CombatScenarioEvent& e, const int* slots, int actors) {
    const int slot = actors > 0 ? slots[e.actor % actors] : e.actor % Stage::kActorCount;
    const bool used = s.isActorUsedBy(slot);
    switch (e.kind) {
    case COMBAT_EVENT_FRAMES: {
        // A battle frame's time lies within 0 and 1/15 s.
        const float dt = std::isfinite(e.dt) ? std::fmod(std::fabs(e.dt), 1.0f / 15) : 1.0f / 60;
        frames(s, e.value % 8 + 1, dt);
        break;
    }
    case COMBAT_EVENT_STATE:
        // What the battle messages set on an actor of another station.
        if (!used || s.actorPool[slot].ownerSlot == s.localActorIndex) break;
        {
            Actor& a = s.actorPool[slot];
            a.network.position = e.point;
            a.network.yaw = e.angle;
            a.network.pitch = e.angle * 0.25f;
            a.flags = e.b;
            a.deadline = a.age + 10.0f;
            s.selectWeaponBy(slot, e.a);
            a.networkFire = 1;
        }
        break;
    case COMBAT_EVENT_SHOT:
        if (!used) break;
        {
            Actor& a = s.actorPool[slot];
            NetworkShot& shot = a.networkShot[(e.c & 0x7) % Actor::kShotSlots];
            shot = NetworkShot{(e.c >> 3) & 1, (e.c >> 4) & 1, e.a, e.b, (e.c >> 5) & 1, e.point};
            a.networkFire = 1;
        }
        break;
    case COMBAT_EVENT_DAMAGE:
        s.damageActorBy(e.a, e.b, e.c, e.d >> 8, static_cast<int8_t>(e.d & 0xff), e.a);
        break;
    case COMBAT_EVENT_CONTROL:
        if (s.isActorUsedBy(s.localActorIndex))
            s.setActorControlBy(s.localActorIndex, e.b & 1, (e.b >> 1) & 1, (e.b >> 2) & 1, (e.b >> 3) & 1,
                                std::isfinite(e.angle) ? std::fmod(e.angle, 900.0f) : 0.0f, e.angle * 0.5f,
                                (e.b >> 4) & 1, (e.b >> 5) & 1, (e.b >> 6) & 1, e.a, (e.b >> 7) & 1, (e.b >> 8) & 1);
        break;
    default:
        if (used) s.actorPool[slot].cheatCommand = e.c;
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzKeepPathsAbsolute(argc, argv);
    fuzzInstallHooks();
    mkdir("fuzz_combat.game", 0755);
    if (chdir("fuzz_combat.game") != 0) std::abort();
    stage = new Stage;  // tens of megabytes: made once
    stage->initBy("Stage", "Map", "Texture", "Shape", "Skeleton", "Actor", "Bullet", "Effect", "Scene");
    stage->collisionVolume.initBy(64, 256, 4, 64, 16, nullptr, 0);  // the room needs no more
    buildRoom(stage->collisionVolume);
    keepRoom(stage->collisionVolume);
    setUpParts(*stage);
    setUpItemTypes(*stage);
    queue = new ViewVolume;
    queue->initBy(200, 50, 4000, 1000, 400, 50, nullptr, 0);
    Matrix4 projection{};
    projection[0] = projection[5] = 1.0e-5f;
    projection[14] = 0.5f;
    projection[15] = 1.0f;
    queue->setMatricesBy(&projection, &Matrix4::identity);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzInstallHooks();
    static CombatScenario scenario;  // its lists keep their memory from one input to the next
    CombatScenarioReader(data, size).readInto(scenario);
    Stage& s = *stage;
    try {
        setUpComponents(s, scenario);
        s.setGameTypeBy(scenario.gameType % 14);
        s.resetPlayers();
        s.resetPlayState();
        putRoomBack(s.collisionVolume);
        s.viewRange = 50000.0f;
        s.cameraEye = {kRoom / 2, 1000, kRoom / 2};
        s.isCeaseFire = 0;
        videoSettings.polygonDetail = scenario.gameType & 0x80 ? 0 : 1;
        int slots[CombatScenario::kMaxActors];
        setUpActors(s, scenario, slots);
        setUpItems(s, scenario);
        const int actors = static_cast<int>(scenario.actors.size());
        framesLeft = kFrameBudget;
        for (const CombatScenarioEvent& e : scenario.events) apply(s, e, slots, actors);
    } catch (const FuzzTerminated&) {
    }
    return 0;
}
