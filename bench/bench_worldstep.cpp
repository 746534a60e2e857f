// One world step of a battle on Dunes (map 0) at 1/60 s, from the assembled game folder: 16
// fighting mechs, 400 projectiles and 1000 effects kept live in a battle's mix of the demo
// weapons (the top-ups are timed with the step), then actors, projectiles, effects, items and
// dynamic lights. The step is reported as its time and as a share of its 0.5 ms budget
// ("budget" at most 1.0), beside the actors alone and the queueing of the same scene.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/DemoStage.h"
#include "engine/MathFunction.h"
#include "shell/HangarSelection.h"

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
constexpr int kActors = 16;
constexpr double kBudgetSeconds = 0.0005;

// The demo weapons a battle fires: rifle, cannon, ion rifle, laser, shotgun, rocket pod, homing
// and heavy missiles (weapon kinds 0, 1, 2, 7, 4, 5, 3, 6).
constexpr int kWeapons[] = {0, 1, 2, 4, 5, 9, 13, 14};

struct Battle : DemoStage {
    std::mt19937 random{40};

    Battle() : DemoStage("Dunes") {
        if (loaded) setUp();
    }

    void setUp() {
        Stage& s = stage();
        s.initCollisionVolume(20000.0f, 20000.0f, 20000.0f, 500.0f, 16, 3);
        s.clearBullets();
        s.clearEffects();
        s.resetActorPool();
        s.localActorIndex = 0;
        s.cameraActorIndex = 0;
        s.viewRange = 60000.0f;
        // Two rings of eight on two sides, half of them simulated by another station, each
        // built from the starting hangar selection with one of the battle's weapons in hand.
        resetHangarSelection();
        const HangarSelection& pick = savedSelection;
        std::uniform_real_distribution<float> jitter(-1500.0f, 1500.0f);
        for (int i = 0; i < kActors; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "MECH%02d", i);
            s.setActorTypeBy(i, name, 0, i % 2, pick.parts[0], pick.parts[1], pick.parts[2], pick.parts[3],
                             pick.parts[4], kWeapons[i % 8], -1, -1, -1, -1, -1);
            const float angle = static_cast<float>(i) * 0.3926991f;
            const float radius = i % 2 ? 6000.0f : 12000.0f;
            const Vector3 at{radius * std::cos(angle) + jitter(random), 800.0f + jitter(random) * 0.3f,
                             radius * std::sin(angle) + jitter(random)};
            const int owner = i < kActors / 2 ? 0 : 1;
            s.addActorBy(i, -1, owner, ActorInit{i, owner == 0 ? 1 : 0, at, 0.0f, static_cast<float>(i * 225)});
            Actor& a = s.actorPool[i];
            a.age = 30.0f;
            a.deadline = 1.0e9f;             // another station's mechs stay without its messages
            a.armor = a.armorMax = 1000000;  // nobody falls during the run
        }
        const Vector3 eye = s.actorPool[0].next.position + Vector3{0.0f, 600.0f, 0.0f};
        Vector3 direction = Vector3{0.0f, 800.0f, 0.0f} - eye;
        direction.normalize();
        s.setCameraBy(eye, direction, Vector3::unitY, 45.0f, 640, 480, 10.0f, 100000.0f, kFrameTime);
    }

    int liveBullets() const {
        int n = 0;
        for (int i = 0; i < stage().bulletPool.count; ++i) n += stage().bulletPool[i].isUsed;
        return n;
    }
    int liveEffects() const {
        int n = 0;
        for (int i = 0; i < stage().effectPool.count; ++i) n += stage().effectPool[i].isUsed;
        return n;
    }
    const Stage& stage() const { return console->stage; }
    using DemoStage::stage;

    // Shots from a mech at a mech of the other side, aimed a little off, until 400 fly.
    void topUpBullets() {
        Stage& s = stage();
        std::uniform_int_distribution<int> actor(0, kActors - 1), weapon(0, 7);
        std::uniform_real_distribution<float> off(-0.08f, 0.08f);
        for (int n = liveBullets(); n < Stage::kBulletCount; ++n) {
            const int from = actor(random);
            const int to = (from + 1 + 2 * (actor(random) % (kActors / 2))) % kActors;  // the other side
            const Vector3 start = s.actorPool[from].next.position + Vector3{0.0f, 300.0f, 0.0f};
            Vector3 aim = s.actorPool[to].next.position - start;
            aim.normalize();
            aim += Vector3{off(random), off(random), off(random)};
            aim.normalize();
            BulletSpawnInfo r{0, kWeapons[weapon(random)], start, -1, aim, nullptr};
            if (s.addBulletBy(-1, from, to, r, n % 3) < 0) break;
        }
    }

    // A battle's effects besides those the projectiles make: smoke, explosions, sparks,
    // impacts, exhaust and wreck parts, until 1000 are live.
    void topUpEffects() {
        Stage& s = stage();
        static constexpr int kMix[] = {0, 0, 0, 2, 8, 30, 31, 32, 33, 35, 36, 5, 6, 7, 9, 0};
        std::uniform_real_distribution<float> x(-15000.0f, 15000.0f), y(0.0f, 2500.0f), spread(-1.0f, 1.0f);
        std::uniform_int_distribution<int> pick(0, 15);
        for (int n = liveEffects(); n < Stage::kEffectCount; ++n) {
            EffectSpawnInfo r{};
            r.type = kMix[pick(random)];
            r.position = {x(random), y(random), x(random)};
            r.target = {spread(random) * 1500.0f, 1000.0f + spread(random) * 500.0f, spread(random) * 1500.0f};
            if (r.type >= 5 && r.type <= 7) r.target = {1.0f, 0.8f, 0.0f};
            r.size = 60.0f;
            if (s.addEffectBy(r) < 0) break;
        }
    }

    void step() {
        Stage& s = stage();
        // The projectiles' own effects come first; the rest of the battle fills the pool.
        topUpBullets();
        s.processActors(kFrameTime);
        s.processBullets(kFrameTime);
        topUpEffects();
        s.processEffects(kFrameTime);
        s.processItemStateBy(kFrameTime);
        s.processDynamicLights();
    }

    void queue() {
        Stage& s = stage();
        ViewVolume& v = console->viewVolume;
        v.setMatricesBy(&s.cameraProjectionMatrix, &s.cameraViewMatrix);
        v.clear();
        s.renderActors(v, 0);
        s.renderBullets(v);
        s.renderEffects(v);
        s.renderItems(v);
    }
};

// Sixteen computer players in two teams, all simulated here, that find, chase and fire at each
// other with the demo's rifle and homing missiles through the weapon code itself: targets,
// bursts, locks and shots, the projectiles they make, the hits, the effects and the items. It
// sets up the battle's stage for itself (one Console holds the demo data).
struct Fight {
    Stage& s;
    int shotsFired = 0;

    explicit Fight(Stage& stage) : s(stage) {}

    void setUp() {
        // The turns of the computer players' aim and moves read the maths tables.
        loadMathFunctionTableFrom(buildMathFunctionTableBytes());
        s.initCollisionVolume(20000.0f, 20000.0f, 20000.0f, 500.0f, 16, 3);
        s.clearBullets();
        s.clearEffects();
        s.resetActorPool();
        s.localActorIndex = -1;  // no player: every computer player is simulated here
        s.cameraActorIndex = -1;
        s.viewRange = 60000.0f;
        resetHangarSelection();
        const HangarSelection& pick = savedSelection;
        for (int i = 0; i < kActors; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "CP%02d", i);
            s.setActorTypeBy(i, name, 0, i % 2, pick.parts[0], pick.parts[1], pick.parts[2], pick.parts[3],
                             pick.parts[4], 0, -1, -1, -1, 13, -1);
            // The teams face each other across the valley, 8000 apart.
            const Vector3 at{-7000.0f + 2000.0f * static_cast<float>(i / 2), 800.0f, i % 2 ? 6000.0f : -2000.0f};
            s.addActorBy(i, -1, -1, ActorInit{i, 2, at, 0.0f, i % 2 ? 1800.0f : 0.0f});
            Actor& a = s.actorPool[i];
            a.age = 30.0f;
            a.deadline = 1.0e9f;
            a.armor = a.armorMax = 1000000;  // nobody falls during the run
            a.rangeSquared = 1.0e10f;
        }
    }

    int liveBullets() const {
        int n = 0;
        for (int i = 0; i < s.bulletPool.count; ++i) n += s.bulletPool[i].isUsed;
        return n;
    }

    void step() {
        const int before = s.bulletPool.serial;
        s.processActors(kFrameTime);
        shotsFired += s.bulletPool.serial - before;
        s.processBullets(kFrameTime);
        s.processEffects(kFrameTime);
        s.processItemStateBy(kFrameTime);
        s.processDynamicLights();
    }
};

Battle& battle() {
    static Battle* b = new Battle;  // lives for the run, as the game's Console does
    return *b;
}

void countScene(benchmark::State& state, Battle& b) {
    state.counters["projectiles"] = b.liveBullets();
    state.counters["effects"] = b.liveEffects();
}

void BM_WorldStep(benchmark::State& state) {
    Battle& b = battle();
    if (!b.loaded) return state.SkipWithError("the demo stage Dunes could not be loaded");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) b.step();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    countScene(state, b);
    // The step's share of its 0.5 ms.
    state.counters["budget"] = spent.count() / static_cast<double>(state.iterations()) / kBudgetSeconds;
}
BENCHMARK(BM_WorldStep)->Unit(benchmark::kMicrosecond);

// The same mechs alone: the actors' share of the step.
void BM_WorldStepActorsOnly(benchmark::State& state) {
    Battle& b = battle();
    if (!b.loaded) return state.SkipWithError("the demo stage Dunes could not be loaded");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) b.stage().processActors(kFrameTime);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["actors"] = kActors;
    state.counters["budget"] = spent.count() / static_cast<double>(state.iterations()) / kBudgetSeconds;
}
BENCHMARK(BM_WorldStepActorsOnly)->Unit(benchmark::kMicrosecond);

// Sixteen computer players fighting: the step with the weapon and computer-player code at work.
void BM_WorldStepFighting(benchmark::State& state) {
    Battle& b = battle();
    if (!b.loaded) return state.SkipWithError("the demo stage Dunes could not be loaded");
    Fight f(b.stage());
    f.setUp();
    // A few seconds first, so the computer players have found their targets and fire.
    for (int i = 0; i < 300; ++i) f.step();
    f.shotsFired = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) f.step();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["actors"] = kActors;
    state.counters["projectiles"] = f.liveBullets();
    state.counters["shots/step"] = static_cast<double>(f.shotsFired) / static_cast<double>(state.iterations());
    state.counters["budget"] = spent.count() / static_cast<double>(state.iterations()) / kBudgetSeconds;
    b.setUp();  // the battle's scene again for the cases after this one
}
BENCHMARK(BM_WorldStepFighting)->Unit(benchmark::kMicrosecond);

void BM_WorldQueue(benchmark::State& state) {
    Battle& b = battle();
    if (!b.loaded) return state.SkipWithError("the demo stage Dunes could not be loaded");
    for (auto _ : state) {
        state.PauseTiming();
        b.step();
        state.ResumeTiming();
        b.queue();
    }
    countScene(state, b);
    const ViewVolume& v = b.console->viewVolume;
    state.counters["quads"] = v.quadCount;
    state.counters["triangles"] = v.triangleCount;
    state.counters["elements"] = v.elementCount;
}
BENCHMARK(BM_WorldQueue)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
