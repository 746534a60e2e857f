#pragma once
#include <benchmark/benchmark.h>

#include "platform/render/RecordingDevice.h"

// Counts vertices instead of logging them, so a benchmark measures our code's own cost.
class CountingDevice : public platform::render::RecordingDevice {
public:
    void setProjection(const float m[16]) override { Device::setProjection(m); }
    void setWorld(const float m[16]) override { Device::setWorld(m); }
    void draw(platform::render::Primitive, const platform::render::Vertex* v, int count) override {
        vertices += count;
        benchmark::DoNotOptimize(v);
    }
    long vertices = 0;
};
