// Seeds of the projectile fuzz target: a battle of every weapon kind on the small stage, shots
// and hit reports of another station, and reports no station should send.
#include <cmath>
#include <limits>
#include <string>

#include "BulletScenario.h"
#include "Registry.h"

namespace qorvdata {
namespace {

// Weapon kinds 0-9 with their flavour: fast tracers, an instant rail, rockets with splash, a
// homing missile, a beam.
BulletScenario battle() {
    BulletScenario s;
    s.weapons = {{0, 1500, 3000, 20, 3, 0, 0, 12, 0},    {1, 0, 4000, 0, 5, 0, 0, 40, 10},
                 {2, 2000, 3000, 40, 4, 0, 0, 8, 0},     {3, 100, 1000, 0, 5, 250, 600, 60, 20},
                 {4, 1800, 2500, 0, 10, 0, 0, 30, 5},    {5, 600, 3000, 0, 6, 200, 0, 70, 30},
                 {6, 500, 3000, 0, 6, 200, 300, 80, 30}, {7, 0, 2000, 0, 8, 0, 0, 25, 0}};
    // The shooter here, a target here, a mech of another station, a young one.
    s.actors = {{1, {5000, 600, 5000}}, {1, {5000, 600, 15000}}, {3, {9000, 600, 9000}}, {9, {3000, 600, 12000}}};
    for (int k = 0; k < 8; ++k) {
        BulletScenarioEvent shot;
        shot.kind = BULLET_EVENT_AIMED;
        shot.item = k;
        shot.owner = 0;
        shot.target = k == 3 || k == 6 ? 1 : -1;
        shot.start = {5000, 900, 5300};
        shot.point = k % 2 ? Vector3{0, 0, 1} : Vector3{-0.6f, -0.1f, 0.79f};
        s.events.push_back(shot);
        BulletScenarioEvent step;
        step.kind = BULLET_EVENT_STEP;
        step.flag = 0;
        step.dt = 1.0f / 60;
        s.events.push_back(step);
    }
    // The flights, within the target's frame budget (40 frames in all): over two seconds.
    BulletScenarioEvent rest;
    rest.kind = BULLET_EVENT_STEP;
    rest.flag = 7;
    rest.dt = 1.0f / 15;
    for (int i = 0; i < 4; ++i) s.events.push_back(rest);
    return s;
}

// Shots of the station that simulates actor 2, and its reports: a hit, a plane, an end.
BulletScenario remote() {
    BulletScenario s = battle();
    s.events.clear();
    for (int k = 0; k < 8; ++k) {
        BulletScenarioEvent given;
        given.kind = BULLET_EVENT_GIVEN;
        given.item = k;
        given.owner = 2;
        given.plane = k % 3 == 0 ? 2 : -1;
        given.start = {9000, 900, 9000};
        given.point = k % 3 == 0 ? Vector3{0, 900, 9000} : Vector3{5000, 600, 15000};
        s.events.push_back(given);
        BulletScenarioEvent report;
        report.kind = BULLET_EVENT_REPORT;
        report.bullet = static_cast<uint16_t>(k);
        report.actor = k % 2 ? 1 : -1;
        report.plane = k % 3 == 0 ? 2 : -1;
        report.point = {7000, 800, 12000};
        report.flag = k % 2;
        s.events.push_back(report);
        BulletScenarioEvent step;
        step.kind = BULLET_EVENT_STEP;
        step.flag = 2;
        step.dt = 0.05f;
        s.events.push_back(step);
    }
    return s;
}

// What no station should send: points that are not finite, planes and actors past the pools,
// items past the database, and the same hit again and again.
BulletScenario hostile() {
    BulletScenario s = remote();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    s.events.clear();
    const int32_t items[] = {-1, 8, 100000, 3};
    for (int n = 0; n < 4; ++n) {
        BulletScenarioEvent given;
        given.kind = BULLET_EVENT_GIVEN;
        given.item = items[n];
        given.owner = static_cast<uint8_t>(2 + 8 * n);
        given.plane = n == 3 ? 1 << 30 : -7;
        given.start = n == 1 ? Vector3{nan, 0, 0} : Vector3{9000, 900, 9000};
        given.point = n == 2 ? Vector3{inf, 0, 0} : Vector3{1e30f, -1e30f, 1e30f};
        s.events.push_back(given);
    }
    for (int n = 0; n < 6; ++n) {
        BulletScenarioEvent report;
        report.kind = BULLET_EVENT_REPORT;
        report.bullet = static_cast<uint16_t>(n % 2);
        report.actor = n == 0 ? 99 : (n == 1 ? -100 : 1);
        report.plane = n == 2 ? 39999 : 1 << 20;
        report.point = n % 3 == 0 ? Vector3{nan, nan, nan} : Vector3{inf, 0, -inf};
        report.flag = n == 5;
        s.events.push_back(report);
        BulletScenarioEvent step;
        step.kind = BULLET_EVENT_STEP;
        step.flag = 1;
        step.dt = 0.1f;
        s.events.push_back(step);
    }
    return s;
}

bool bulletSeeds(const std::string& dir) {
    return writeFile(dir + "/battle", encodeBulletScenario(battle())) &&
           writeFile(dir + "/remote", encodeBulletScenario(remote())) &&
           writeFile(dir + "/hostile", encodeBulletScenario(hostile()));
}
QORVDATA_REGISTER(qorvdata::SeedMaker{"bullets", bulletSeeds});

}  // namespace
}  // namespace qorvdata
