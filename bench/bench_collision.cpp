// The collision volume of the demo arena, from the assembled game folder: its build as the
// loading step runs it, sphere moves of a mech over 1/60 s (radius and step 500), and 20000-unit
// line tests.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "bench/DemoStage.h"

namespace {

struct Arena : DemoStage {
    Arena() : DemoStage("Arena") {
        if (loaded) build();
    }
    void build() { stage().initCollisionVolume(20000.0f, 20000.0f, 20000.0f, 500.0f, 16, 3); }
};

Arena& arena() {
    static Arena* a = new Arena;  // lives for the run, as the game's Console does
    return *a;
}

struct Move {
    Vector3 start, motion;
};

// A mech at up to 300 km/h (8333 units a second) over one frame, near the ground or up to
// 2500 above it, falling a little.
std::vector<Move> mechMoves(const Stage& s) {
    std::mt19937 random(20);
    std::uniform_real_distribution<float> x(s.moveAreaMin.x, s.moveAreaMax.x), z(s.moveAreaMin.z, s.moveAreaMax.z);
    std::uniform_real_distribution<float> height(400.0f, 3000.0f), speed(-139.0f, 139.0f), fall(-40.0f, 0.0f);
    std::vector<Move> moves(4096);
    for (Move& m : moves) m = {{x(random), height(random), z(random)}, {speed(random), fall(random), speed(random)}};
    return moves;
}

// Lines of sight and shots: 20000 units from a mech's height, level or falling slightly.
std::vector<Move> lines(const Stage& s) {
    std::mt19937 random(21);
    std::uniform_real_distribution<float> x(s.moveAreaMin.x, s.moveAreaMax.x), z(s.moveAreaMin.z, s.moveAreaMax.z);
    std::uniform_real_distribution<float> height(500.0f, 3000.0f), around(-1.0f, 1.0f), down(-0.15f, 0.02f);
    std::vector<Move> out(4096);
    for (Move& m : out) {
        Vector3 d{around(random), down(random), around(random)};
        d.normalize();
        m = {{x(random), height(random), z(random)}, d * 20000.0f};
    }
    return out;
}

void BM_CollisionBuildArena(benchmark::State& state) {
    Arena& a = arena();
    if (!a.loaded) return state.SkipWithError("the demo arena could not be loaded");
    for (auto _ : state) a.build();
    const CollisionVolume& v = a.stage().collisionVolume;
    state.counters["planes"] = v.planes.used;
    state.counters["nodes"] = v.nodes.used;
    state.counters["blocks"] = v.blocks.used;
}
BENCHMARK(BM_CollisionBuildArena)->Unit(benchmark::kMillisecond);

void BM_CollisionSphereMoves(benchmark::State& state) {
    Arena& a = arena();
    if (!a.loaded) return state.SkipWithError("the demo arena could not be loaded");
    const std::vector<Move> moves = mechMoves(a.stage());
    size_t i = 0;
    int contacts = 0;
    for (auto _ : state) {
        const Move& m = moves[i++ & 4095];
        Vector3 end, slide;
        float remaining, plane[4];
        contacts +=
            a.stage().moveSphereBy(500.0f, m.start, m.motion, 500.0f, 0.0f, end, slide, remaining, plane, nullptr);
        benchmark::DoNotOptimize(end);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["contacts"] = benchmark::Counter(contacts, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CollisionSphereMoves);

void BM_CollisionLines(benchmark::State& state) {
    Arena& a = arena();
    if (!a.loaded) return state.SkipWithError("the demo arena could not be loaded");
    const std::vector<Move> segments = lines(a.stage());
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const Move& m = segments[i++ & 4095];
        Vector3 point;
        hits += a.stage().getLineHitBy(m.start, m.start + m.motion, point) != nullptr;
        benchmark::DoNotOptimize(point);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["hits"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CollisionLines);

}  // namespace

BENCHMARK_MAIN();
