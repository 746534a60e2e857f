// Seeds of the combat fuzz target: a fight of the local player against two computer players
// over supply and warp zones, the reports of another station's actor, and states, reports and
// damage no station should send.
#include <cmath>
#include <limits>
#include <string>

#include "CombatScenario.h"
#include "Registry.h"

namespace qorvdata {
namespace {

CombatScenarioEvent framesOf(int count, float dt = 1.0f / 60) {
    CombatScenarioEvent e;
    e.kind = COMBAT_EVENT_FRAMES;
    e.value = static_cast<uint8_t>(count - 1);
    e.dt = dt;
    return e;
}

// A rifle, a homing missile that locks quickly, a three-shot burst cannon and an upgrade; the
// local player (slot 0) with all of them, a computer player of each kind, supply and warp zones
// beside the start. The fight itself is left to fightWith.
CombatScenario fightSetUp() {
    CombatScenario s;
    s.weapons = {{0, 1, 1, 0.1f, 0.0f, 0.0f, 0.0f, 2000, 0, 0, 8},
                 {3, 1, 1, 1.0f, 0.0f, 0.3f, 1500.0f, 600, 60, 3, 30},
                 {1, 1, 3, 0.5f, 0.05f, 0.0f, 0.0f, 1500, 0, 1, 12},
                 {-1, 0, 1, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0}};
    s.actors = {{0, 0, 0, {5000, 600, 5000}, {0, 2, -1, 3, 1, -1}},
                {1, 1, 1, {5000, 600, 9000}, {0, -1, -1, -1, 1, -1}},
                {2, 2, 1, {9000, 600, 9000}, {2, -1, -1, -1, -1, -1}}};
    for (auto [type, at] : {std::pair{1, Vector3{5000, 300, 5400}}, {14, Vector3{5300, 300, 5300}},
                            {20, Vector3{4700, 300, 5300}}, {34, Vector3{5000, 300, 5800}},
                            {34, Vector3{15000, 300, 15000}}})
        s.items.push_back({static_cast<uint8_t>(type), static_cast<uint8_t>(s.items.size() == 3 ? 4 : 3), at});
    return s;
}

// The fight with one weapon slot (-1 the current one), firing and walking forward, for the
// target's frame budget (eight frames of 1/15 s), a cheat of the first computer player before
// it when asked.
CombatScenario fightWith(int weapon, bool cheat) {
    CombatScenario s = fightSetUp();
    if (cheat) {
        CombatScenarioEvent e;
        e.kind = COMBAT_EVENT_CHEAT;
        e.actor = 1;
        e.c = 4;
        s.events.push_back(e);
    }
    CombatScenarioEvent fire;
    fire.kind = COMBAT_EVENT_CONTROL;
    fire.a = weapon;
    fire.b = 1 << 4 | 1;  // fire and forward
    fire.angle = 5.0f;
    s.events.push_back(fire);
    s.events.push_back(framesOf(8, 1.0f / 15));
    return s;
}

// The fight with slot 5 of another station: its states, shots and reported hits.
CombatScenario remote() {
    CombatScenario s = fightSetUp();
    s.actors.push_back({5, 3, 1, {15000, 600, 5000}, {0, -1, -1, -1, 1, -1}});
    for (int i = 0; i < 8; ++i) {
        CombatScenarioEvent state;
        state.kind = COMBAT_EVENT_STATE;
        state.actor = 3;
        state.a = i % 6 == 5 ? 4 : 0;
        state.point = {15000.0f - 200 * i, 600, 5000.0f + 300 * i};
        state.angle = 2700.0f;
        s.events.push_back(state);
        CombatScenarioEvent shot;
        shot.kind = COMBAT_EVENT_SHOT;
        shot.actor = 3;
        shot.a = i % 4 == 0 ? 0 : -1;
        shot.b = i % 3 == 0 ? 2 : -1;
        shot.c = (i % 5) | 1 << 3 | (i % 2) << 4 | (i % 4 == 0) << 5;
        shot.point = i % 3 == 0 ? Vector3{0, 600, 5000} : Vector3{5000, 600, 5000};
        s.events.push_back(shot);
        s.events.push_back(framesOf(1));
    }
    return s;
}

// What no station sends: slots, hit actors and planes far outside their tables, points that
// are no numbers, damage by nobody, weapon slots that do not exist.
CombatScenario hostile() {
    CombatScenario s = remote();
    s.events.clear();
    // Fire and burst intervals that are no divisor of a frame: next to nothing, nothing at all.
    s.weapons[0].fireInterval = 1e-30f;
    s.weapons[2].burstInterval = 1e-30f;
    s.weapons[1].fireInterval = 0.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    CombatScenarioEvent fire;
    fire.kind = COMBAT_EVENT_CONTROL;
    fire.b = 1 << 4;
    s.events.push_back(fire);
    for (int n = 0; n < 8; ++n) {
        CombatScenarioEvent state;
        state.kind = COMBAT_EVENT_STATE;
        state.actor = 3;
        state.a = n % 2 ? 1000 : -7;
        state.b = -1;
        state.point = n % 3 == 0 ? Vector3{nan, nan, nan} : Vector3{inf, -inf, 1e30f};
        state.angle = n % 2 ? nan : 1e30f;
        s.events.push_back(state);
        CombatScenarioEvent shot;
        shot.kind = COMBAT_EVENT_SHOT;
        shot.actor = 3;
        shot.a = n == 0 ? 99 : (n == 1 ? -100 : 1 << 30);
        shot.b = n == 2 ? 39999 : 1 << 20;
        shot.c = (n % 5) | 1 << 3 | 1 << 4 | (n % 2) << 5;
        shot.point = n % 2 ? Vector3{nan, 0, 0} : Vector3{1e30f, -1e30f, 1e30f};
        s.events.push_back(shot);
        CombatScenarioEvent damage;
        damage.kind = COMBAT_EVENT_DAMAGE;
        damage.a = n == 0 ? -1 : (n == 1 ? 150 : 7);
        damage.b = n % 2 ? 0 : 1;
        damage.c = n;
        damage.d = (n == 3 ? 0x7fffff : 40) << 8 | (n * 3);
        s.events.push_back(damage);
        s.events.push_back(framesOf(1, n == 4 ? inf : 0.05f));
    }
    return s;
}

bool combatSeeds(const std::string& dir) {
    return writeFile(dir + "/fight", encodeCombatScenario(fightWith(-1, false))) &&
           writeFile(dir + "/fight-missile", encodeCombatScenario(fightWith(4, false))) &&
           writeFile(dir + "/fight-burst", encodeCombatScenario(fightWith(1, true))) &&
           writeFile(dir + "/remote", encodeCombatScenario(remote())) &&
           writeFile(dir + "/hostile", encodeCombatScenario(hostile()));
}
QORVDATA_REGISTER(qorvdata::SeedMaker{"combat", combatSeeds});

}  // namespace
}  // namespace qorvdata
