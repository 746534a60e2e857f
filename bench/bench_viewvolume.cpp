// One frame of the render queue: 200 lit shapes of 100 triangles, 1000 billboards and 500
// lines queued and flushed, into the recording device (the queue's and the interface's own
// cost) and into the OpenGL device at 640 x 480.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/GL.h"
#include "engine/Light.h"
#include "engine/Shape.h"
#include "engine/ViewVolume.h"
#include "bench/CountingDevice.h"
#include "platform/render/RecordingDevice.h"
#include "tools/qorvdata/ShpWriter.h"

using namespace qgl;

namespace {


// A grid of 100 triangles (a 10 x 5 patch of quads), lit, one part.
std::unique_ptr<Shape> gridShape() {
    // The patch is built as 6 rows of 11 vertices, 66 in all, so neighbouring quads share their
    // corners through the indices.
    qorvdata::ShpPartSource part;
    for (int y = 0; y <= 5; ++y)
        for (int x = 0; x <= 10; ++x) {
            part.positions.push_back({static_cast<float>(x) * 4.0f, static_cast<float>(y) * 4.0f, 0.0f});
            part.normals.push_back({0, 0, 1});
            part.texCoords.push_back({static_cast<float>(x) / 10.0f, static_cast<float>(y) / 5.0f});
        }
    part.colors.assign(part.positions.size(), {200, 200, 200, 255});
    qorvdata::ShpGroupSource group;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x) {
            // A row holds 11 vertices, so the vertex one row up is 11 further on. For x = 3, y = 2
            // the corners are a = 25, b = 26, c = 37 and d = 36, and the quad is split along a to
            // c.
            int a = y * 11 + x, b = a + 1, c = a + 12, d = a + 11;
            group.indices.insert(group.indices.end(), {a, b, c, a, c, d});
        }
    part.groups = {group};
    std::string bytes, error;
    // Without an encoded shape there is nothing to measure, so a failed encoding ends the program.
    if (!qorvdata::encodeShp({{part}}, bytes, error)) std::abort();
    auto shape = std::make_unique<Shape>();
    // The shape loader reads from a FILE, so the encoded bytes pass through a temporary one.
    // Writing leaves the position at the end, hence the rewind before loading; the file deletes
    // itself when closed.
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    shape->loadShpFormatFrom(f, nullptr, 0, "BENCH.SHP");
    std::fclose(f);
    return shape;
}

// The shapes, light and queue that every frame reuses, built once outside the timed loop. Both
// benchmarks create the device before a Scene and destroy the Scene before releasing the device;
// keep that order.
struct Scene {
    std::unique_ptr<Shape> shape = gridShape();
    std::vector<Matrix4> models;
    Light light;
    ViewVolume volume;

    Scene() {
        // The game's capacities, but room for all 1000 billboards (the game keeps 400 quads).
        volume.initBy(10000, 1000, 20000, 4000, 1000, 10000, nullptr, 0);
        light.addAmbientFactorBy({64, 64, 64, 255});
        light.addDirectionalFactorBy({255, 255, 255, 255}, {-1, -1, -1});
        for (int i = 0; i < 200; ++i) {
            Matrix4 m = Matrix4::identity;
            // Elements 12 to 14 hold the translation, laid out in 20 columns and 10 rows with
            // seven depths. Shape 45 is in column 5, row 2, at (-250, -120, -690).
            m[12] = static_cast<float>(i % 20) * 50.0f - 500.0f;
            m[13] = static_cast<float>(i / 20) * 40.0f - 200.0f;
            m[14] = -600.0f - static_cast<float>(i % 7) * 30.0f;
            models.push_back(m);
        }
    }

    // Queues the whole scene anew and flushes it. The queue is cleared before anything is added,
    // so each frame starts from the same state and costs the same work.
    void frame() {
        volume.setMatricesBy(nullptr, nullptr);
        volume.clear();
        for (const Matrix4& m : models) volume.addShapeBy(*shape, nullptr, &m, &light, nullptr, 1, -1, nullptr);
        for (int i = 0; i < 1000; ++i) {
            // The billboards stand in 40 columns and 25 rows at 13 depths: number 999 is in column
            // 39, row 24, at (475, 160, -620).
            Vector3 centre{static_cast<float>(i % 40) * 25.0f - 500.0f, static_cast<float>(i / 40) * 15.0f - 200.0f,
                           -400.0f - static_cast<float>(i % 13) * 20.0f};
            volume.addBillboardBy(-1, 0, 0, 1, 1, 100.0f, {255, 200, 100, 128}, {-6, -6}, {6, 6}, centre, 2, 1);
        }
        for (int i = 0; i < 500; ++i) {
            // The lines start 2 units apart, from x = -500 to 498, and each runs away from the
            // viewer from z = -300 to -900.
            float x = static_cast<float>(i) * 2.0f - 500.0f;
            volume.addLineBy({0, 255, 0, 255}, {x, -100, -300}, {x + 20, 100, -900}, 1);
        }
        volume.renderBy(0, 0.0f);
    }
};

// Needs a current device, so both benchmarks call it after creating theirs. The model view stays
// the identity, which makes the scene's coordinates eye coordinates looking down -z; its depths,
// from -300 to -900, lie between the near plane at 100 and the far one at 100000.
void setUpView() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(90.0, 640.0 / 480.0, 100.0, 100000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void BM_ViewVolumeFrameIntoInterface(benchmark::State& state) {
    CountingDevice device;
    createDeviceOn(device);
    setUpView();
    auto scene = std::make_unique<Scene>();
    for (auto _ : state) scene->frame();
    state.counters["triangles"] = static_cast<double>(scene->volume.trianglesDrawn) / static_cast<double>(state.iterations());
    // The scene lives on the heap so that it can be destroyed here, while the device still exists,
    // and not at the end of the function.
    scene.reset();
    releaseDevice(nullptr);
}
BENCHMARK(BM_ViewVolumeFrameIntoInterface)->Unit(benchmark::kMicrosecond);

void BM_ViewVolumeFrameIntoOpenGl(benchmark::State& state) {
    // The last argument 0 keeps a video driver already chosen in the environment; offscreen is
    // only the default.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (createDevice(nullptr, 640, 480, 16, 1) != RESULT_OK) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    setUpView();
    auto scene = std::make_unique<Scene>();
    for (auto _ : state) {
        // Clearing and presenting are inside the timed loop, so this figure covers them as well as
        // the queueing and drawing.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene->frame();
        presentFrame();
    }
    scene.reset();
    releaseDevice(nullptr);
}
BENCHMARK(BM_ViewVolumeFrameIntoOpenGl)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
