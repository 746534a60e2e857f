/*
 * Stands in for a real device by writing each call down as a line of text and drawing nothing. The
 * setters update the state in the base class first and then log, while draws, clears and textures
 * are also kept as data to be looked at later. Counters can make the next texture creations or
 * uploads fail, which lets a caller's error paths be run. Since the lines are built from the
 * arguments, changing a format string changes what a comparison of logs sees.
 */
#include "platform/render/RecordingDevice.h"

#include <cstdio>
#include <cstring>

namespace platform::render {
namespace {
// Puts single spaces between the parts; a null b adds nothing, not even a space.
std::string joined(const char* name, const char* a, const char* b = nullptr) {
    std::string s = name;
    s += ' ';
    s += a;
    if (b) {
        s += ' ';
        s += b;
    }
    return s;
}

// Writes the 16 values in the order they are stored. %g keeps six significant digits, so
// 0.12345678 appears as 0.123457 and matrices that differ less than that give the same line.
std::string matrixLine(const char* name, const float m[16]) {
    std::string s = name;
    char buf[32];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(buf, sizeof buf, " %g", static_cast<double>(m[i]));
        s += buf;
    }
    return s;
}
}  // namespace

RecordingDevice::RecordingDevice() = default;

// Null for a handle that was never made or has been released. The record belongs to the device, so
// the pointer must not be used after releaseTexture on that handle.
const RecordingDevice::TextureRecord* RecordingDevice::texture(TextureHandle handle) const {
    auto it = textures_.find(handle);
    return it == textures_.end() ? nullptr : &it->second;
}

// Drops the recorded calls, draws and clears only. Textures and the current state stay, so handles
// remain usable afterwards.
void RecordingDevice::forget() {
    calls_.clear();
    draws_.clear();
    clears_.clear();
}

// Affects later creations; textures that already exist can still be uploaded to.
void RecordingDevice::setSupportedFormats(bool argb8888, bool argb4444) {
    support8888_ = argb8888;
    support4444_ = argb4444;
}

void RecordingDevice::setViewport(int x, int y, int width, int height, float depthMin, float depthMax) {
    Device::setViewport(x, y, width, height, depthMin, depthMax);
    char buf[96];
    std::snprintf(buf, sizeof buf, "viewport %d %d %d %d %g %g", x, y, width, height, static_cast<double>(depthMin),
                  static_cast<double>(depthMax));
    log(buf);
}
void RecordingDevice::setProjection(const float m[16]) {
    Device::setProjection(m);
    log(matrixLine("projection", m));
}
void RecordingDevice::setWorld(const float m[16]) {
    Device::setWorld(m);
    log(matrixLine("world", m));
}
void RecordingDevice::setDepthTest(bool on) {
    Device::setDepthTest(on);
    log(on ? "depthTest 1" : "depthTest 0");
}
void RecordingDevice::setDepthFunc(Compare func) {
    Device::setDepthFunc(func);
    log(joined("depthFunc", compareName(func)));
}
void RecordingDevice::setBlend(bool on) {
    Device::setBlend(on);
    log(on ? "blend 1" : "blend 0");
}
void RecordingDevice::setBlendFunc(Blend src, Blend dst) {
    Device::setBlendFunc(src, dst);
    log(joined("blendFunc", blendName(src), blendName(dst)));
}
void RecordingDevice::setCull(Cull cull) {
    Device::setCull(cull);
    log(joined("cull", cullName(cull)));
}
void RecordingDevice::setFill(Fill fill) {
    Device::setFill(fill);
    log(joined("fill", fillName(fill)));
}
void RecordingDevice::setFog(bool on) {
    Device::setFog(on);
    log(on ? "fog 1" : "fog 0");
}
// The handle is logged as a number and not checked against the known textures.
void RecordingDevice::setTexture(TextureHandle texture) {
    Device::setTexture(texture);
    log("texture " + std::to_string(texture));
}
void RecordingDevice::setStageOps(StageOp color, StageOp alpha) {
    Device::setStageOps(color, alpha);
    log(joined("stageOps", stageOpName(color), stageOpName(alpha)));
}
void RecordingDevice::setMinFilter(Filter f) {
    Device::setMinFilter(f);
    log(joined("minFilter", filterName(f)));
}
void RecordingDevice::setMagFilter(Filter f) {
    Device::setMagFilter(f);
    log(joined("magFilter", filterName(f)));
}
void RecordingDevice::setMipFilter(MipFilter f) {
    Device::setMipFilter(f);
    log(joined("mipFilter", mipFilterName(f)));
}
void RecordingDevice::setAddress(Address a) {
    Device::setAddress(a);
    log(joined("address", addressName(a)));
}

// Clearing colour only to opaque black with z = 1 logs "clear 1 0 0xFF000000 1"; the colour and z
// are written even when their flag is off.
void RecordingDevice::clear(bool color, bool depth, std::uint32_t argb, float z) {
    clears_.push_back({color, depth, argb, z});
    char buf[80];
    std::snprintf(buf, sizeof buf, "clear %d %d 0x%08X %g", color ? 1 : 0, depth ? 1 : 0, argb,
                  static_cast<double>(z));
    log(buf);
}

// Copies the vertices and the whole current state, so later setters or a reused array do not alter
// the record. A count of 0 or less is still recorded, with no vertices.
void RecordingDevice::draw(Primitive primitive, const Vertex* vertices, int count) {
    DrawCall d{primitive, {}, state_};
    if (count > 0) d.vertices.assign(vertices, vertices + count);
    draws_.push_back(std::move(d));
    log(std::string("draw ") + primitiveName(primitive) + " " + std::to_string(count));
}

bool RecordingDevice::supportsFormat(TextureFormat format) const {
    return format == TextureFormat::Argb8888 ? support8888_ : support4444_;
}

// The line is logged before any check, so refused creations show up as well.
TextureHandle RecordingDevice::createTexture(int width, int height, int levels, TextureFormat format) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "createTexture %d %d %d %s", width, height, levels, textureFormatName(format));
    log(buf);
    // A planned failure is used up before the arguments are looked at: with the counter at 2, the
    // next two calls return 0 whatever they ask for.
    if (failCreations_ > 0) {
        --failCreations_;
        return 0;
    }
    if (width <= 0 || height <= 0 || levels <= 0 || !supportsFormat(format)) return 0;
    TextureRecord t{width, height, levels, format, {}};
    t.pixels.resize(static_cast<size_t>(levels));
    for (int i = 0; i < levels; ++i) {
        // Sides stop at 1: an 8 x 2 texture with 4 levels gets 16, 4, 2 and 1 pixels, all zero.
        int w = width >> i, h = height >> i;
        t.pixels[static_cast<size_t>(i)].assign(static_cast<size_t>((w > 0 ? w : 1) * (h > 0 ? h : 1)), 0u);
    }
    TextureHandle handle = nextHandle_++;
    textures_.emplace(handle, std::move(t));
    return handle;
}

bool RecordingDevice::uploadLevel(TextureHandle texture, int level, const void* pixels) {
    log("uploadLevel " + std::to_string(texture) + " " + std::to_string(level));
    auto it = textures_.find(texture);
    if (it == textures_.end() || level < 0 || level >= it->second.levels || !pixels) return false;
    // Unlike in createTexture, only an otherwise valid upload uses up a planned failure.
    if (failUploads_ > 0) {
        --failUploads_;
        return false;
    }
    auto& dst = it->second.pixels[static_cast<size_t>(level)];
    if (it->second.format == TextureFormat::Argb8888) {
        std::memcpy(dst.data(), pixels, dst.size() * 4);
    } else {
        const auto* src = static_cast<const std::uint16_t*>(pixels);
        // 4444 texels are widened without conversion: 0xF00F is kept as 0x0000F00F.
        for (size_t i = 0; i < dst.size(); ++i) dst[i] = src[i];
    }
    // Counts successful uploads only, over all levels together.
    ++it->second.uploads;
    return true;
}

void RecordingDevice::releaseTexture(TextureHandle texture) {
    log("releaseTexture " + std::to_string(texture));
    textures_.erase(texture);
}

// The count and the line come before the listener runs, so it already sees this present in the
// log.
void RecordingDevice::present() {
    ++presents_;
    log("present");
    notifyFrameListener(*this);
}

// There is no picture to read, so the vector is left as it was.
bool RecordingDevice::readFrame(std::vector<std::uint16_t>& rgb565) { return false; }

}  // namespace platform::render
