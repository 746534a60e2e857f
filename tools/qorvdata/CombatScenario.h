#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ByteAppend.h"
#include "engine/Vector3.h"

// What the combat fuzz target plays on its small stage (a floor and a wall): the weapons, the
// actors (the local player, computer players, actors of other stations), the item points, and
// a run of events: frames of the actor update, remote actor states and shot reports as a peer
// could send them (any slot, hit actor, plane and point, numbers or not), damage naming any
// attacker, controls and cheats. Little-endian, field by field; a short input ends where its
// bytes end.
namespace qorvdata {

struct CombatScenarioWeapon {
    int8_t ammoKind = 0;    // -1 equipment, 0-3 (others taken modulo 5, less 1)
    uint8_t perShot = 1;
    uint8_t perCycle = 1;   // 1 at least
    float fireInterval = 0;
    float burstInterval = 0;
    float lockTime = 0;
    float nearest = 0;      // the splash radius, also a computer player's nearest range
    uint16_t speed = 0;     // x 10 units per second
    uint16_t homing = 0;    // tenths of a degree
    uint8_t kind = 0;       // weaponKind, modulo 10
    uint8_t damage = 0;
};

struct CombatScenarioActor {
    uint8_t slot = 0;       // modulo the pool
    uint8_t role = 0;       // 0 the local player, 1 and 2 computer players of that kind, 3 another station's
    uint8_t team = 0;       // its actor type: team 0 or 1
    Vector3 position{};
    int8_t items[6] = {-1, -1, -1, -1, -1, -1};  // of the actor type, by weapon number
};

struct CombatScenarioItem {
    uint8_t type = 0;  // modulo the item types
    uint8_t link = 0;  // a warp zone's destination, modulo the points
    Vector3 position{};
};

enum CombatEventKind : uint8_t {
    COMBAT_EVENT_FRAMES = 0,  // value: frames; dt: the frame time
    COMBAT_EVENT_STATE = 1,   // a remote actor's state: position, angles, weapon slot, flags
    COMBAT_EVENT_SHOT = 2,    // a remote actor's shot slot report
    COMBAT_EVENT_DAMAGE = 3,  // damage with any attacker and victim
    COMBAT_EVENT_CONTROL = 4, // the local player's controls
    COMBAT_EVENT_CHEAT = 5,   // a cheat command on an actor
    COMBAT_EVENT_COUNT = 6,
};

struct CombatScenarioEvent {
    uint8_t kind = COMBAT_EVENT_FRAMES;
    uint8_t actor = 0;    // the actor index in the scenario (modulo), or a slot
    int32_t a = 0;        // state: weapon slot; shot: hit actor; damage: attacker; control: weapon request
    int32_t b = 0;        // state: flags; shot: plane; damage: victim; control: fire and more (bits)
    int32_t c = 0;        // shot: slot k and its flags (bits); damage: kind; cheat: the command
    int32_t d = 0;        // damage: points and type (low byte)
    float angle = 0;      // state: yaw; control: yaw turn
    float dt = 0;         // frames: the frame time
    uint8_t value = 0;    // frames: how many
    Vector3 point{};      // state: position; shot: end point
};

struct CombatScenario {
    static constexpr int kMaxWeapons = 8;
    static constexpr int kMaxActors = 8;
    static constexpr int kMaxItems = 8;
    static constexpr int kMaxEvents = 96;

    uint8_t gameType = 0;
    std::vector<CombatScenarioWeapon> weapons;
    std::vector<CombatScenarioActor> actors;
    std::vector<CombatScenarioItem> items;
    std::vector<CombatScenarioEvent> events;
};

inline std::string encodeCombatScenario(const CombatScenario& s) {
    std::string out;
    putU8(out, s.gameType);
    putU8(out, static_cast<uint8_t>(s.weapons.size()));
    for (const CombatScenarioWeapon& w : s.weapons) {
        putU8(out, static_cast<uint8_t>(w.ammoKind + 1));
        putU8(out, w.perShot);
        putU8(out, w.perCycle);
        putF32(out, w.fireInterval);
        putF32(out, w.burstInterval);
        putF32(out, w.lockTime);
        putF32(out, w.nearest);
        putU16(out, w.speed);
        putU16(out, w.homing);
        putU8(out, w.kind);
        putU8(out, w.damage);
    }
    putU8(out, static_cast<uint8_t>(s.actors.size()));
    for (const CombatScenarioActor& a : s.actors) {
        putU8(out, a.slot);
        putU8(out, a.role);
        putU8(out, a.team);
        putVector(out, a.position);
        for (int8_t item : a.items) putU8(out, static_cast<uint8_t>(item));
    }
    putU8(out, static_cast<uint8_t>(s.items.size()));
    for (const CombatScenarioItem& i : s.items) {
        putU8(out, i.type);
        putU8(out, i.link);
        putVector(out, i.position);
    }
    for (const CombatScenarioEvent& e : s.events) {
        putU8(out, e.kind);
        putU8(out, e.actor);
        putI32(out, e.a);
        putI32(out, e.b);
        putI32(out, e.c);
        putI32(out, e.d);
        putF32(out, e.angle);
        putF32(out, e.dt);
        putU8(out, e.value);
        putVector(out, e.point);
    }
    return out;
}

class CombatScenarioReader : ByteCursor {
public:
    CombatScenarioReader(const uint8_t* data, size_t size) : ByteCursor(data, size) {}

    CombatScenario read() {
        CombatScenario s;
        readInto(s);
        return s;
    }

    // The same into a scenario whose lists keep their memory from the last read.
    void readInto(CombatScenario& s) {
        s.weapons.clear();
        s.actors.clear();
        s.items.clear();
        s.events.clear();
        s.gameType = u8();
        const int weapons = u8() % (CombatScenario::kMaxWeapons + 1);
        s.weapons.reserve(static_cast<size_t>(weapons));
        for (int i = 0; i < weapons; ++i) {
            CombatScenarioWeapon w;
            w.ammoKind = static_cast<int8_t>(u8() % 5) - 1;
            w.perShot = u8();
            w.perCycle = static_cast<uint8_t>(u8() | 1);
            w.fireInterval = f32();
            w.burstInterval = f32();
            w.lockTime = f32();
            w.nearest = f32();
            w.speed = u16();
            w.homing = u16();
            w.kind = u8() % 10;
            w.damage = u8();
            s.weapons.push_back(w);
        }
        const int actors = u8() % (CombatScenario::kMaxActors + 1);
        s.actors.reserve(static_cast<size_t>(actors));
        for (int i = 0; i < actors; ++i) {
            CombatScenarioActor a;
            a.slot = u8();
            a.role = u8() % 4;
            a.team = u8() % 2;
            a.position = vector();
            for (int8_t& item : a.items) item = static_cast<int8_t>(u8());
            s.actors.push_back(a);
        }
        const int items = u8() % (CombatScenario::kMaxItems + 1);
        s.items.reserve(static_cast<size_t>(items));
        for (int i = 0; i < items; ++i) {
            CombatScenarioItem p;
            p.type = u8();
            p.link = u8();
            p.position = vector();
            s.items.push_back(p);
        }
        // One allocation for the events, however many there are.
        if (!atEnd()) s.events.reserve(CombatScenario::kMaxEvents);
        while (!atEnd() && s.events.size() < CombatScenario::kMaxEvents) {
            CombatScenarioEvent e;
            e.kind = u8() % COMBAT_EVENT_COUNT;
            e.actor = u8();
            e.a = i32();
            e.b = i32();
            e.c = i32();
            e.d = i32();
            e.angle = f32();
            e.dt = f32();
            e.value = u8();
            e.point = vector();
            s.events.push_back(e);
        }
    }
};

}  // namespace qorvdata
