#pragma once
#include <memory>
#include <string>

#include "platform/render/RenderDevice.h"

struct SDL_Window;

namespace platform::render {

enum class GlDeviceStatus { Ok, NoVideo, NoContext };

// The OpenGL 3.3 core device. It draws into a 640 x 480 RGB565 target with a depth buffer and
// presents it scaled into the window's real size, aspect kept and centred. On a real display a
// present waits for the vertical blank and never comes sooner than the display's refresh period
// (60 Hz when it cannot be read); a window of its own, SDL's headless drivers and the fixed clock
// (QORV_FRAME_TIME) never wait.
// window: a window made with SDL_WINDOW_OPENGL; null makes a hidden window of its own (tests,
// benchmarks; SDL's offscreen driver works). Null result: status says why, error the detail.
std::unique_ptr<Device> createGlDevice(SDL_Window* window, GlDeviceStatus* status = nullptr,
                                       std::string* error = nullptr);

}  // namespace platform::render
