/*
 * Keeps the one render device that the drawing calls go to, and turns render error numbers into
 * message boxes. initDevice wraps createDevice, which makes and owns a device for a window, while
 * createDeviceOn borrows one from its caller; both release the device in use first and run
 * prepareDevice on the new one. presentFrame does nothing while no device is active.
 */
#include <memory>

#include "engine/GLInternal.h"
#include "platform/base/MessageBox.h"
#include "platform/render/GlDevice.h"

namespace qgl {
namespace pr = platform::render;

namespace {
// Non-null while a device is in use; owned holds the same device only when createDevice made it,
// so a borrowed one is never deleted here.
pr::Device* active = nullptr;
std::unique_ptr<pr::Device> owned;

// The steps after the device exists: viewport, default states, stacks, name table.
void prepareDevice(pr::Device& d) {
    d.setViewport(0, 0, pr::targetWidth, pr::targetHeight, 0.0f, 1.0f);
    d.setDepthTest(true);
    d.setStageOps(pr::StageOp::Select, pr::StageOp::Select);
    d.setMinFilter(pr::Filter::Linear);
    d.setMagFilter(pr::Filter::Linear);
    d.setMipFilter(pr::MipFilter::None);
    d.setTexture(0);

    auto& s = detail::state();
    s.modelviewTop = 0;
    s.projectionTop = 0;
    detail::setIdentity(s.modelview[0]);
    detail::setIdentity(s.projection[0]);
    s.matrixMode = GL_PROJECTION;
    detail::resetTextureTable(s);
}
}  // namespace

namespace detail {
pr::Device* device() { return active; }
}  // namespace detail

pr::Device* currentDevice() { return active; }

void reportRenderError(int kind, std::uint32_t number, const char* caption) {
    const char* text = nullptr;
    if (kind == 0)
        text = renderOwnText(static_cast<int>(number));
    else if (kind == 1)
        text = renderResultText(number);
    // A kind other than 0 or 1, or an own-text number outside its table, shows no box.
    if (!text) return;
    platform::showMessageBox(caption ? caption : "Error", text);
}

std::uint32_t createDevice(void* window, int width, int height, int colorBits, int fullScreen) {
    if (active) releaseDevice(window);
    std::string error;
    pr::GlDeviceStatus status = pr::GlDeviceStatus::Ok;
    auto gl = pr::createGlDevice(static_cast<SDL_Window*>(window), &status, &error);
    if (!gl) {
        if (status == pr::GlDeviceStatus::NoVideo) return RESULT_NOT_LOADED;
        reportRenderError(0, 0, nullptr);
        return RESULT_NO_DEVICE;
    }
    owned = std::move(gl);
    active = owned.get();
    prepareDevice(*active);
    return RESULT_OK;
}

std::uint32_t createDeviceOn(pr::Device& device) {
    if (active) releaseDevice(nullptr);
    active = &device;
    prepareDevice(device);
    return RESULT_OK;
}

int initDevice(void* window, int width, int height, int colorBits, int fullScreen) {
    std::uint32_t result = createDevice(window, width, height, colorBits, fullScreen);
    if (result == RESULT_OK) return 1;
    reportRenderError(1, result, nullptr);
    return 0;
}

void presentFrame() {
    if (active) active->present();
}

void releaseDevice(void* window) {
    // Surfaces go back through the device, so this must run before active is cleared and owned
    // deletes it.
    detail::releaseTextureSurfaces();
    detail::state().bound = -1;
    active = nullptr;
    owned.reset();
}

}  // namespace qgl
