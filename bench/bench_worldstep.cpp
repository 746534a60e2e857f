// One world step of a battle on Dunes (map 0) at 1/60 s, from the assembled game folder: the
// mechs, projectiles and 1000 effects kept live in a battle's mix of the demo weapons (the
// top-ups are timed with the step), then actors, projectiles, effects, items and dynamic
// lights; beside it the actors alone, computer players fighting, and the queueing of the same
// scene. The stage's mission is switched off, so no spawn of its own takes a slot. Each case
// counts the mechs that lived through its run; one that lost any, or a fight without a shot,
// fails as a figure that cannot be.
//
//   bench_worldstep [--mechs=N] [--projectiles=N] [benchmark flags]
//     (16 mechs and 400 projectiles unless told; at most the pools' 100 and 400)
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/DemoStage.h"
#include "engine/MathFunction.h"
#include "shell/HangarSelection.h"

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;

// The scene's size, from the command line.
int mechCount = 16;
int projectileCount = Stage::kBulletCount;

// The demo weapons a battle fires: rifle, cannon, ion rifle, laser, shotgun, rocket pod, homing
// and heavy missiles (weapon kinds 0, 1, 2, 7, 4, 5, 3, 6).
constexpr int kWeapons[] = {0, 1, 2, 4, 5, 9, 13, 14};

int liveBullets(const Stage& s) {
    int n = 0;
    for (int i = 0; i < s.bulletPool.count; ++i) n += s.bulletPool[i].isUsed;
    return n;
}
int liveEffects(const Stage& s) {
    int n = 0;
    for (int i = 0; i < s.effectPool.count; ++i) n += s.effectPool[i].isUsed;
    return n;
}

// The mechs of slots 0 .. count - 1 still in the fight as they were set up: alive, and the
// slot still holds the actor made there (its serial id unchanged).
int livingMechs(const Stage& s, const std::vector<int>& ids) {
    int n = 0;
    for (int i = 0; i < static_cast<int>(ids.size()); ++i)
        n += s.actorPool.isUsed(i) && s.actorPool[i].lifeState == 1 && s.actorPool[i].serialId == ids[i];
    return n;
}

// An empty battle field: collision volume, pools, and no mission, whose triggers would
// spawn the stage's own computer players into the slots.
void prepareStage(Stage& s) {
    s.initCollisionVolume(20000.0f, 20000.0f, 20000.0f, 500.0f, 16, 3);
    s.clearBullets();
    s.clearEffects();
    s.resetActorPool();
    for (int t = 0; t < s.numOfTrigger; ++t) s.trigger[t].enabled = s.trigger[t].fired = 0;
    s.viewRange = 60000.0f;
}

struct Battle : DemoStage {
    std::mt19937 random{40};
    std::vector<int> ids;  // the serial id of each mech set up

    Battle() : DemoStage("Dunes") {
        if (loaded) setUp();
    }

    void setUp() {
        Stage& s = stage();
        prepareStage(s);
        s.localActorIndex = 0;
        s.cameraActorIndex = 0;
        // Two rings on two sides, half of them simulated by another station, built from the
        // starting hangar selection with one of the battle's weapons in hand (the sixteen
        // actor types are shared beyond sixteen mechs).
        resetHangarSelection();
        const HangarSelection& pick = savedSelection;
        ids.clear();
        std::uniform_real_distribution<float> jitter(-1500.0f, 1500.0f);
        for (int i = 0; i < Stage::kActorTypeCount; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "MECH%02d", i);
            s.setActorTypeBy(i, name, 0, i % 2, pick.parts[0], pick.parts[1], pick.parts[2], pick.parts[3],
                             pick.parts[4], kWeapons[i % 8], -1, -1, -1, -1, -1);
        }
        for (int i = 0; i < mechCount; ++i) {
            const float angle = static_cast<float>(i) * 6.2831853f / static_cast<float>(mechCount);
            const float radius = i % 2 ? 6000.0f : 12000.0f;
            const Vector3 at{radius * std::cos(angle) + jitter(random), 800.0f + jitter(random) * 0.3f,
                             radius * std::sin(angle) + jitter(random)};
            const int owner = i < mechCount / 2 ? 0 : 1;
            s.addActorBy(i, -1, owner,
                         ActorInit{i % Stage::kActorTypeCount, owner == 0 ? 1 : 0, at, 0.0f, static_cast<float>(i * 225)});
            Actor& a = s.actorPool[i];
            a.age = 30.0f;
            a.deadline = 1.0e9f;             // another station's mechs stay without its messages
            a.armor = a.armorMax = 1000000;  // nobody falls during the run
            ids.push_back(a.serialId);
        }
        const Vector3 eye = s.actorPool[0].next.position + Vector3{0.0f, 600.0f, 0.0f};
        Vector3 direction = Vector3{0.0f, 800.0f, 0.0f} - eye;
        direction.normalize();
        s.setCameraBy(eye, direction, Vector3::unitY, 45.0f, 640, 480, 10.0f, 100000.0f, kFrameTime);
    }

    const Stage& stage() const { return console->stage; }
    using DemoStage::stage;

    // Shots from a mech at a mech of the other side, aimed a little off, until the asked
    // number fly.
    void topUpBullets() {
        Stage& s = stage();
        std::uniform_int_distribution<int> actor(0, mechCount - 1), weapon(0, 7);
        std::uniform_real_distribution<float> off(-0.08f, 0.08f);
        for (int n = liveBullets(s); n < projectileCount; ++n) {
            const int from = actor(random);
            const int to = (from + 1 + 2 * (actor(random) % (mechCount / 2))) % mechCount;  // the other side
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
        for (int n = liveEffects(stage()); n < Stage::kEffectCount; ++n) {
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

// Computer players in two teams, all simulated here, that find, chase and fire at each other
// with the demo's rifle and homing missiles through the weapon code itself: targets, bursts,
// locks and shots, the projectiles they make, the hits, the effects and the items. It sets up
// the battle's stage for itself (one Console holds the demo data).
struct Fight {
    Stage& s;
    std::vector<int> ids;
    int shotsFired = 0;

    explicit Fight(Stage& stage) : s(stage) {}

    void setUp() {
        // The turns of the computer players' aim and moves read the maths tables.
        loadMathFunctionTableFrom(buildMathFunctionTableBytes());
        prepareStage(s);
        s.localActorIndex = -1;  // no player: every computer player is simulated here
        s.cameraActorIndex = -1;
        resetHangarSelection();
        const HangarSelection& pick = savedSelection;
        for (int i = 0; i < Stage::kActorTypeCount; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "CP%02d", i);
            s.setActorTypeBy(i, name, 0, i % 2, pick.parts[0], pick.parts[1], pick.parts[2], pick.parts[3],
                             pick.parts[4], 0, -1, -1, -1, 13, -1);
        }
        ids.clear();
        for (int i = 0; i < mechCount; ++i) {
            // The teams face each other across the valley, 8000 apart, in rows of eight.
            const int column = (i / 2) % 8, row = i / 16;
            const float depth = 1500.0f * static_cast<float>(row);
            const Vector3 at{-7000.0f + 2000.0f * static_cast<float>(column), 800.0f,
                             i % 2 ? 6000.0f + depth : -2000.0f - depth};
            s.addActorBy(i, -1, -1, ActorInit{i % Stage::kActorTypeCount, 2, at, 0.0f, i % 2 ? 1800.0f : 0.0f});
            Actor& a = s.actorPool[i];
            a.age = 30.0f;
            a.deadline = 1.0e9f;
            a.armor = a.armorMax = 1000000;  // nobody falls during the run
            a.rangeSquared = 1.0e10f;
            ids.push_back(a.serialId);
        }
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

// The scene's figures after a run; false (the run failed) when a mech it set up was lost.
bool countScene(benchmark::State& state, const Stage& s, const std::vector<int>& ids) {
    const int living = livingMechs(s, ids);
    state.counters["mechs"] = living;
    state.counters["projectiles"] = liveBullets(s);
    state.counters["effects"] = liveEffects(s);
    if (living == static_cast<int>(ids.size())) return true;
    const std::string why = "only " + std::to_string(living) + " of the " + std::to_string(ids.size()) +
                            " mechs lived through the run";
    state.SkipWithError(why.c_str());
    return false;
}

void BM_WorldStep(benchmark::State& state) {
    Battle& b = battle();
    if (!b.loaded) return state.SkipWithError("the demo stage Dunes could not be loaded");
    for (auto _ : state) b.step();
    countScene(state, b.stage(), b.ids);
}
BENCHMARK(BM_WorldStep)->Unit(benchmark::kMicrosecond);

// The same mechs alone: the actors' share of the step.
void BM_WorldStepActorsOnly(benchmark::State& state) {
    Battle& b = battle();
    if (!b.loaded) return state.SkipWithError("the demo stage Dunes could not be loaded");
    for (auto _ : state) b.stage().processActors(kFrameTime);
    countScene(state, b.stage(), b.ids);
}
BENCHMARK(BM_WorldStepActorsOnly)->Unit(benchmark::kMicrosecond);

// Computer players fighting: the step with the weapon and computer-player code at work.
void BM_WorldStepFighting(benchmark::State& state) {
    Battle& b = battle();
    if (!b.loaded) return state.SkipWithError("the demo stage Dunes could not be loaded");
    Fight f(b.stage());
    f.setUp();
    // A few seconds first, so the computer players have found their targets and fire; a fight
    // without a shot in its first minute is none.
    for (int i = 0; i < 300 || (f.shotsFired == 0 && i < 3600); ++i) f.step();
    if (f.shotsFired == 0) {
        b.setUp();
        return state.SkipWithError("nobody fired in a minute of fight");
    }
    f.shotsFired = 0;
    for (auto _ : state) f.step();
    state.counters["shots/step"] = static_cast<double>(f.shotsFired) / static_cast<double>(state.iterations());
    countScene(state, f.s, f.ids);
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
    if (!countScene(state, b.stage(), b.ids)) return;
    const ViewVolume& v = b.console->viewVolume;
    state.counters["quads"] = v.quadCount;
    state.counters["triangles"] = v.triangleCount;
    state.counters["elements"] = v.elementCount;
}
BENCHMARK(BM_WorldQueue)->Unit(benchmark::kMicrosecond);

// A count option "--NAME=N" taken out of the arguments; false with a message when it is not a
// number within 2 .. most (even for the mechs, which stand in two sides).
bool takeCount(int& argc, char** argv, const char* name, int& value, int most, bool even) {
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) != 0) continue;
        char* end = nullptr;
        const long v = std::strtol(argv[i] + prefix.size(), &end, 10);
        if (*end != '\0' || v < 2 || v > most || (even && v % 2 != 0)) {
            std::fprintf(stderr, "bench_worldstep: %s takes %s2 to %d (the pool's size)\n", argv[i],
                         even ? "an even number of " : "", most);
            return false;
        }
        value = static_cast<int>(v);
        for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        --i;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!takeCount(argc, argv, "mechs", mechCount, Stage::kActorCount, true) ||
        !takeCount(argc, argv, "projectiles", projectileCount, Stage::kBulletCount, false))
        return 2;
    std::printf("bench_worldstep: %d mechs, %d projectiles, %d effects\n", mechCount, projectileCount,
                Stage::kEffectCount);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
