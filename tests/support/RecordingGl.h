#pragma once
#include "engine/GL.h"
#include "platform/render/RecordingDevice.h"

// The drawing interface on a recording device for the length of one test: the interface
// state starts fresh and the device sees every state change, draw and texture.
class RecordingGl {
public:
    RecordingGl();
    ~RecordingGl();
    RecordingGl(const RecordingGl&) = delete;
    RecordingGl& operator=(const RecordingGl&) = delete;

    platform::render::RecordingDevice device;
};
