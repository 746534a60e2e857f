// The demo arena's ground and background per frame, from the assembled game folder: the ground
// strips and skirt of the view window queued at viewers across the layer, the background drawn
// through the drawing interface, and the objects' update and queueing. Nothing is allocated.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/DemoStage.h"

namespace {

DemoStage& arena() {
    static DemoStage* a = new DemoStage("Arena");  // lives for the run, as the game's Console does
    return *a;
}

// Viewers over the whole area at a mech's height.
std::vector<Vector3> viewers(const Stage& s) {
    std::mt19937 random(30);
    std::uniform_real_distribution<float> x(s.areaMin.x, s.areaMax.x), z(s.areaMin.z, s.areaMax.z);
    std::vector<Vector3> out(1024);
    for (Vector3& v : out) v = {x(random), 1500.0f, z(random)};
    return out;
}

void queueGround(Stage& s, const Vector3& eye) {
    ViewVolume& volume = arena().console->viewVolume;
    s.cameraEye = eye;
    volume.setMatricesBy(&Matrix4::identity, &Matrix4::identity);
    volume.clear();
    s.processRenderingBy(volume, 1000000.0f);
}

void BM_GroundStripsAndSkirt(benchmark::State& state) {
    DemoStage& a = arena();
    if (!a.loaded) return state.SkipWithError("the demo arena could not be loaded");
    Stage& s = a.stage();
    s.viewRange = float(state.range(0));
    const std::vector<Vector3> eyes = viewers(s);
    size_t i = 0;
    long strips = 0, indices = 0;
    for (auto _ : state) {
        queueGround(s, eyes[i++ & 1023]);
        strips += s.groundLayers[0].groupCount;
        indices += s.groundLayers[0].indexCount;
    }
    state.counters["strips"] = benchmark::Counter(double(strips), benchmark::Counter::kAvgIterations);
    state.counters["indices"] = benchmark::Counter(double(indices), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GroundStripsAndSkirt)->Arg(20000)->Arg(60000)->Unit(benchmark::kMicrosecond);

void BM_BackgroundDrawing(benchmark::State& state) {
    DemoStage& a = arena();
    if (!a.loaded) return state.SkipWithError("the demo arena could not be loaded");
    Stage& s = a.stage();
    s.cameraEye = {0.0f, 1500.0f, 0.0f};
    s.cameraDirection = {0.0f, -0.2f, 0.98f};
    s.cameraUp = {0.0f, 1.0f, 0.0f};
    const long before = a.device.vertices;
    for (auto _ : state) {
        s.animateBackgroundBy(1.0f / 60.0f);
        s.renderBackground(1000000.0f);
    }
    state.counters["vertices"] =
        benchmark::Counter(double(a.device.vertices - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BackgroundDrawing)->Unit(benchmark::kMicrosecond);

void BM_ObjectsUpdateAndQueue(benchmark::State& state) {
    DemoStage& a = arena();
    if (!a.loaded) return state.SkipWithError("the demo arena could not be loaded");
    Stage& s = a.stage();
    ViewVolume& volume = a.console->viewVolume;
    s.cameraEye = {0.0f, 1500.0f, -12000.0f};
    for (auto _ : state) {
        volume.setMatricesBy(&Matrix4::identity, &Matrix4::identity);
        volume.clear();
        s.processObjects(1.0f / 60.0f);
        s.renderObjects(volume);
    }
    state.counters["objects"] = s.objectCount;
}
BENCHMARK(BM_ObjectsUpdateAndQueue)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
