#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ByteAppend.h"
#include "engine/Vector3.h"

// What the projectile fuzz target plays on its small stage (a floor and a wall): the weapons,
// the actors and a run of events, among them shots and reports as another station could send
// them, with any item, plane, actor and point. Little-endian, field by field; a short input
// ends where its bytes end.
namespace qorvdata {

struct BulletScenarioWeapon {
    uint8_t kind = 0;    // weaponKind, 0-9 (taken modulo 10)
    uint16_t speed = 0;  // x 10 units per second
    uint16_t range = 0;  // x 10 units
    uint8_t spread = 0;
    uint8_t effectSize = 0;  // x 4 units
    uint16_t splash = 0;     // x 4 units
    uint16_t homing = 0;     // tenths of a degree
    uint8_t damage = 0;
    uint8_t knockback = 0;
};

struct BulletScenarioActor {
    uint8_t state = 0;  // bit 0 alive, bit 1 simulated elsewhere, bit 2 suspended, bit 3 young, bit 4 shield empty
    Vector3 position{};
};

enum BulletEventKind : uint8_t {
    BULLET_EVENT_AIMED = 0,
    BULLET_EVENT_GIVEN = 1,
    BULLET_EVENT_REPORT = 2,
    BULLET_EVENT_STEP = 3,
};

struct BulletScenarioEvent {
    uint8_t kind = BULLET_EVENT_STEP;
    int32_t item = 0;
    uint8_t owner = 0;    // actor slot (modulo the actors)
    int32_t target = -1;  // homing target, any value
    int32_t plane = -1;   // given shot or report: a plane number, any value
    int32_t actor = -1;   // report: the struck actor, any value
    uint16_t bullet = 0;  // report: the projectile slot (modulo the pool)
    uint8_t flag = 0;     // aimed and given: the salvo index; report: 1 ends the flight; step: frames
    Vector3 start{};      // shots: the muzzle
    Vector3 point{};      // aimed: direction; given: end point; report: the reported head and end
    float dt = 0;         // step: the frame time
};

struct BulletScenario {
    static constexpr int kMaxWeapons = 8;
    static constexpr int kMaxActors = 8;
    static constexpr int kMaxEvents = 96;

    uint8_t polygonDetail = 1;
    std::vector<BulletScenarioWeapon> weapons;
    std::vector<BulletScenarioActor> actors;
    std::vector<BulletScenarioEvent> events;
};

inline std::string encodeBulletScenario(const BulletScenario& s) {
    std::string out;
    putU8(out, s.polygonDetail);
    putU8(out, static_cast<uint8_t>(s.weapons.size()));
    for (const BulletScenarioWeapon& w : s.weapons) {
        putU8(out, w.kind);
        putU16(out, w.speed);
        putU16(out, w.range);
        putU8(out, w.spread);
        putU8(out, w.effectSize);
        putU16(out, w.splash);
        putU16(out, w.homing);
        putU8(out, w.damage);
        putU8(out, w.knockback);
    }
    putU8(out, static_cast<uint8_t>(s.actors.size()));
    for (const BulletScenarioActor& a : s.actors) {
        putU8(out, a.state);
        putVector(out, a.position);
    }
    for (const BulletScenarioEvent& e : s.events) {
        putU8(out, e.kind);
        putI32(out, e.item);
        putU8(out, e.owner);
        putI32(out, e.target);
        putI32(out, e.plane);
        putI32(out, e.actor);
        putU16(out, e.bullet);
        putU8(out, e.flag);
        putVector(out, e.start);
        putVector(out, e.point);
        putF32(out, e.dt);
    }
    return out;
}

class BulletScenarioReader : ByteCursor {
public:
    BulletScenarioReader(const uint8_t* data, size_t size) : ByteCursor(data, size) {}

    BulletScenario read() {
        BulletScenario s;
        s.polygonDetail = u8() % 2;
        const int weapons = u8() % (BulletScenario::kMaxWeapons + 1);
        for (int i = 0; i < weapons; ++i) {
            BulletScenarioWeapon w;
            w.kind = u8() % 10;
            w.speed = u16();
            w.range = u16();
            w.spread = u8();
            w.effectSize = u8();
            w.splash = u16();
            w.homing = u16();
            w.damage = u8();
            w.knockback = u8();
            s.weapons.push_back(w);
        }
        const int actors = u8() % (BulletScenario::kMaxActors + 1);
        for (int i = 0; i < actors; ++i) {
            const uint8_t state = u8();
            s.actors.push_back({state, vector()});
        }
        while (!atEnd() && s.events.size() < BulletScenario::kMaxEvents) {
            BulletScenarioEvent e;
            e.kind = u8() % 4;
            e.item = i32();
            e.owner = u8();
            e.target = i32();
            e.plane = i32();
            e.actor = i32();
            e.bullet = u16();
            e.flag = u8();
            e.start = vector();
            e.point = vector();
            e.dt = f32();
            s.events.push_back(e);
        }
        return s;
    }
};

}  // namespace qorvdata
