// Immediate-mode throughput: vertices per second through glBegin/glEnd, into the recording
// device (the interface's own cost) and into the OpenGL device at 640 x 480.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/GL.h"
#include "bench/CountingDevice.h"
#include "platform/render/RecordingDevice.h"

using namespace qgl;

namespace {
// A screen of small textured quads, as interface drawing sends them.
void drawQuads(int quads) {
    glBegin(GL_QUADS);
    for (int i = 0; i < quads; ++i) {
        float x = static_cast<float>(i % 64) * 10.0f, y = static_cast<float>(i / 64 % 48) * 10.0f;
        glColor4ub(255, static_cast<GLubyte>(i), 128, 255);
        glTexCoord2f(0, 0);
        glVertex3f(x, y, 0);
        glTexCoord2f(1, 0);
        glVertex3f(x + 8, y, 0);
        glTexCoord2f(1, 1);
        glVertex3f(x + 8, y + 8, 0);
        glTexCoord2f(0, 1);
        glVertex3f(x, y + 8, 0);
    }
    glEnd();
}

void setUp2D() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, 640, 0, 480);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
}


void BM_ImmediateIntoInterface(benchmark::State& state) {
    CountingDevice device;
    createDeviceOn(device);
    setUp2D();
    int quads = static_cast<int>(state.range(0));
    for (auto _ : state) drawQuads(quads);
    state.SetItemsProcessed(state.iterations() * quads * 4);
    releaseDevice(nullptr);
}
BENCHMARK(BM_ImmediateIntoInterface)->Arg(16)->Arg(1000)->Arg(3333);

// The OpenGL device on a hidden window of its own, set up for 2D; false (and the benchmark
// skipped) without one.
bool openGlIn2D(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (createDevice(nullptr, 640, 480, 16, 1) != RESULT_OK) {
        state.SkipWithError("no OpenGL device");
        return false;
    }
    setUp2D();
    return true;
}

void BM_ImmediateIntoOpenGl(benchmark::State& state) {
    if (!openGlIn2D(state)) return;
    int quads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        drawQuads(quads);
        presentFrame();
    }
    state.SetItemsProcessed(state.iterations() * quads * 4);
    releaseDevice(nullptr);
}
BENCHMARK(BM_ImmediateIntoOpenGl)->Arg(16)->Arg(1000)->Arg(3333)->Unit(benchmark::kMicrosecond);

// A menu frame's shape: many short glBegin/glEnd runs (one quad each), then one present.
void BM_ShortDrawsIntoOpenGl(benchmark::State& state) {
    if (!openGlIn2D(state)) return;
    int draws = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < draws; ++i) drawQuads(1);
        presentFrame();
    }
    state.SetItemsProcessed(state.iterations() * draws);
    releaseDevice(nullptr);
}
BENCHMARK(BM_ShortDrawsIntoOpenGl)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
