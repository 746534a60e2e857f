#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/render/RenderDevice.h"

namespace platform::render {

// A device for tests: it draws nothing and keeps what it was asked to do. Every call is a
// line of calls() ("depthTest 1", "blendFunc SrcAlpha InvSrcAlpha", "draw TriangleList 6",
// "present", ...); every draw keeps its vertices and the whole state it was made with;
// every texture keeps its pixels by level.
class RecordingDevice : public Device {
public:
    struct DrawCall {
        Primitive primitive;
        std::vector<Vertex> vertices;
        RenderState state;
    };
    struct ClearCall {
        bool color, depth;
        std::uint32_t argb;
        float z;
    };
    struct TextureRecord {
        int width, height, levels;
        TextureFormat format;
        std::vector<std::vector<std::uint32_t>> pixels;  // by level; 4444 words widened
        int uploads = 0;
    };

    RecordingDevice();

    const std::vector<std::string>& calls() const { return calls_; }
    const std::vector<DrawCall>& draws() const { return draws_; }
    const std::vector<ClearCall>& clears() const { return clears_; }
    // Null for a handle that is not (or no longer) a texture.
    const TextureRecord* texture(TextureHandle handle) const;
    int liveTextures() const { return static_cast<int>(textures_.size()); }
    void forget();  // empties calls, draws and clears (textures stay)

    // What the device claims to support; both formats by default.
    void setSupportedFormats(bool argb8888, bool argb4444);
    // The next n texture creations fail.
    void failNextCreations(int n) { failCreations_ = n; }
    // The next n level uploads fail.
    void failNextUploads(int n) { failUploads_ = n; }

    void setViewport(int x, int y, int width, int height, float depthMin, float depthMax) override;
    void setProjection(const float m[16]) override;
    void setWorld(const float m[16]) override;
    void setDepthTest(bool on) override;
    void setDepthFunc(Compare func) override;
    void setBlend(bool on) override;
    void setBlendFunc(Blend src, Blend dst) override;
    void setCull(Cull cull) override;
    void setFill(Fill fill) override;
    void setFog(bool on) override;
    void setTexture(TextureHandle texture) override;
    void setStageOps(StageOp color, StageOp alpha) override;
    void setMinFilter(Filter f) override;
    void setMagFilter(Filter f) override;
    void setMipFilter(MipFilter f) override;
    void setAddress(Address a) override;

    void clear(bool color, bool depth, std::uint32_t argb, float z) override;
    void draw(Primitive primitive, const Vertex* vertices, int count) override;
    bool supportsFormat(TextureFormat format) const override;
    TextureHandle createTexture(int width, int height, int levels, TextureFormat format) override;
    bool uploadLevel(TextureHandle texture, int level, const void* pixels) override;
    void releaseTexture(TextureHandle texture) override;
    void present() override;
    bool readFrame(std::vector<std::uint16_t>& rgb565) override;

private:
    void log(std::string line) { calls_.push_back(std::move(line)); }

    std::vector<std::string> calls_;
    std::vector<DrawCall> draws_;
    std::vector<ClearCall> clears_;
    std::map<TextureHandle, TextureRecord> textures_;
    TextureHandle nextHandle_ = 1;
    bool support8888_ = true, support4444_ = true;
    int failCreations_ = 0, failUploads_ = 0;
};

}  // namespace platform::render
