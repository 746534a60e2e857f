/*
 * Holds the state bookkeeping shared by render devices. Each setter here stores its arguments in
 * state_ and draws nothing, and state() hands that record back. The setters are virtual, so an
 * override replaces the store as well, and state() stays current only if the override calls the
 * base version or writes state_ itself. Apart from the devices there is one frame listener for the
 * whole program: setting it replaces the previous one, and whichever device is passed to the
 * notification is handed to it.
 */
#include "platform/render/RenderDevice.h"

#include <algorithm>
#include <utility>

namespace platform::render {
namespace {
// Symmetric, so it reads the same in row or column order.
const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The function-local static is built on first use, so a listener can be set even while other
// files' globals are still being constructed.
FrameListener& listenerSlot() {
    static FrameListener listener;
    return listener;
}
}  // namespace

RenderState defaultRenderState() {
    // The braces zero the whole struct, so a field added without a line below starts at zero or
    // its first enumerator, which for a Compare would be Never.
    RenderState s{};
    std::copy(identity, identity + 16, s.projection);
    std::copy(identity, identity + 16, s.world);
    s.viewport[0] = 0;
    s.viewport[1] = 0;
    s.viewport[2] = targetWidth;
    s.viewport[3] = targetHeight;
    s.depthMin = 0.0f;
    s.depthMax = 1.0f;
    s.depthTest = false;
    s.depthFunc = Compare::LessEqual;
    s.blend = false;
    // One and Zero give source x 1 + target x 0, so turning blending on before choosing factors
    // leaves the drawn colour unchanged.
    s.blendSrc = Blend::One;
    s.blendDst = Blend::Zero;
    s.cull = Cull::None;
    s.fill = Fill::Solid;
    s.fog = false;
    s.texture = 0;
    s.colorOp = StageOp::Select;
    s.alphaOp = StageOp::Select;
    s.minFilter = Filter::Point;
    s.magFilter = Filter::Point;
    s.mipFilter = MipFilter::None;
    s.address = Address::Wrap;
    return s;
}

const char* primitiveName(Primitive p) {
    switch (p) {
        case Primitive::LineList: return "LineList";
        case Primitive::LineStrip: return "LineStrip";
        case Primitive::TriangleList: return "TriangleList";
        case Primitive::TriangleStrip: return "TriangleStrip";
        case Primitive::TriangleFan: return "TriangleFan";
    }
    // Reached only by a value outside the enumerators. With no default case in the switch,
    // compilers can warn when a new enumerator has no name.
    return "?";
}

const char* compareName(Compare c) {
    switch (c) {
        case Compare::Never: return "Never";
        case Compare::Less: return "Less";
        case Compare::Equal: return "Equal";
        case Compare::LessEqual: return "LessEqual";
        case Compare::Greater: return "Greater";
        case Compare::NotEqual: return "NotEqual";
        case Compare::GreaterEqual: return "GreaterEqual";
        case Compare::Always: return "Always";
    }
    return "?";
}

const char* blendName(Blend b) {
    switch (b) {
        case Blend::Zero: return "Zero";
        case Blend::One: return "One";
        case Blend::SrcAlpha: return "SrcAlpha";
        case Blend::InvSrcAlpha: return "InvSrcAlpha";
    }
    return "?";
}

const char* cullName(Cull c) {
    switch (c) {
        case Cull::None: return "None";
        case Cull::Clockwise: return "Clockwise";
        case Cull::CounterClockwise: return "CounterClockwise";
    }
    return "?";
}

const char* fillName(Fill f) {
    switch (f) {
        case Fill::Point: return "Point";
        case Fill::Wireframe: return "Wireframe";
        case Fill::Solid: return "Solid";
    }
    return "?";
}

// Whatever is not Point reads as Linear, so a third enumerator would need a switch like the
// others.
const char* filterName(Filter f) { return f == Filter::Point ? "Point" : "Linear"; }

const char* mipFilterName(MipFilter f) {
    switch (f) {
        case MipFilter::None: return "None";
        case MipFilter::Point: return "Point";
        case MipFilter::Linear: return "Linear";
    }
    return "?";
}

const char* addressName(Address a) { return a == Address::Wrap ? "Wrap" : "Clamp"; }
const char* stageOpName(StageOp op) { return op == StageOp::Select ? "Select" : "Modulate"; }
const char* textureFormatName(TextureFormat f) { return f == TextureFormat::Argb8888 ? "Argb8888" : "Argb4444"; }

// The base is constructed first, so a derived constructor already finds the defaults in state_.
Device::Device() : state_(defaultRenderState()) {}

// Stored as given, without clamping to the target.
void Device::setViewport(int x, int y, int width, int height, float depthMin, float depthMax) {
    state_.viewport[0] = x;
    state_.viewport[1] = y;
    state_.viewport[2] = width;
    state_.viewport[3] = height;
    state_.depthMin = depthMin;
    state_.depthMax = depthMax;
}
// An array parameter is only a pointer, so the compiler does not check its size: the caller must
// supply 16 readable floats. They are copied, and the caller may reuse the array afterwards.
void Device::setProjection(const float m[16]) { std::copy(m, m + 16, state_.projection); }
void Device::setWorld(const float m[16]) { std::copy(m, m + 16, state_.world); }
void Device::setDepthTest(bool on) { state_.depthTest = on; }
void Device::setDepthFunc(Compare func) { state_.depthFunc = func; }
void Device::setBlend(bool on) { state_.blend = on; }
void Device::setBlendFunc(Blend src, Blend dst) {
    state_.blendSrc = src;
    state_.blendDst = dst;
}
void Device::setCull(Cull cull) { state_.cull = cull; }
void Device::setFill(Fill fill) { state_.fill = fill; }
void Device::setFog(bool on) { state_.fog = on; }
// The handle is recorded without checking that it names a live texture; 0 selects none.
void Device::setTexture(TextureHandle texture) { state_.texture = texture; }
void Device::setStageOps(StageOp color, StageOp alpha) {
    state_.colorOp = color;
    state_.alphaOp = alpha;
}
void Device::setMinFilter(Filter f) { state_.minFilter = f; }
void Device::setMagFilter(Filter f) { state_.magFilter = f; }
void Device::setMipFilter(MipFilter f) { state_.mipFilter = f; }
void Device::setAddress(Address a) { state_.address = a; }

void setFrameListener(FrameListener listener) { listenerSlot() = std::move(listener); }

void notifyFrameListener(Device& device) {
    // Calling an empty std::function throws, hence the test first.
    if (listenerSlot()) listenerSlot()(device);
}

}  // namespace platform::render
