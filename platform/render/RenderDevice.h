#pragma once
#include <cstdint>
#include <functional>
#include <vector>

// The device under the engine's drawing interface: a 640 x 480 target with a depth buffer,
// transforms, a few render states, textures and batches of vertices. Two implementations:
// the OpenGL device (GlDevice.h) and the recording device for tests (RecordingDevice.h).
namespace platform::render {

inline constexpr int targetWidth = 640;
inline constexpr int targetHeight = 480;

// Where the target is shown in a drawable of width x height pixels: scaled to fit with its
// aspect kept, centred. The input layer maps the pointer back through the same rectangle.
struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
};
inline PictureRect pictureRectIn(int width, int height) {
    PictureRect r{0, 0, width, width * targetHeight / targetWidth};
    if (r.height > height) {
        r.height = height;
        r.width = height * targetWidth / targetHeight;
    }
    r.x = (width - r.width) / 2;
    r.y = (height - r.height) / 2;
    return r;
}

// 24 bytes, as the drawing interface stores them; colour is 0xAARRGGBB.
struct Vertex {
    float x, y, z;
    std::uint32_t color;
    float u, v;
};
static_assert(sizeof(Vertex) == 24, "the vertex batch layout is 24 bytes");

enum class Primitive : std::uint8_t { LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan };
enum class Compare : std::uint8_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class Blend : std::uint8_t { Zero, One, SrcAlpha, InvSrcAlpha };
// Which faces are dropped, by their winding as seen on screen.
enum class Cull : std::uint8_t { None, Clockwise, CounterClockwise };
enum class Fill : std::uint8_t { Point, Wireframe, Solid };
enum class Filter : std::uint8_t { Point, Linear };
enum class MipFilter : std::uint8_t { None, Point, Linear };
// Clamp is clamp-to-edge.
enum class Address : std::uint8_t { Wrap, Clamp };
// Texture stage 0: the texture's value alone, or texture x vertex colour. Without a texture
// the vertex colour passes through either way.
enum class StageOp : std::uint8_t { Select, Modulate };
// 8888: one 32-bit word 0xAARRGGBB per pixel; 4444: one 16-bit word 0xARGB.
enum class TextureFormat : std::uint8_t { Argb8888, Argb4444 };

using TextureHandle = std::uint32_t;  // 0 = no texture

struct RenderState {
    float projection[16];  // column order, as the drawing interface keeps them
    float world[16];
    int viewport[4];  // x, y, width, height in target pixels, y from the top
    float depthMin, depthMax;
    bool depthTest;
    Compare depthFunc;
    bool blend;
    Blend blendSrc, blendDst;
    Cull cull;
    Fill fill;
    bool fog;
    TextureHandle texture;
    StageOp colorOp, alphaOp;
    Filter minFilter, magFilter;
    MipFilter mipFilter;
    Address address;
};

// The state a new device starts with (identity transforms, full viewport, depth test off,
// less-or-equal, no blending with one/zero, no culling, solid, wrap, point filters, select).
RenderState defaultRenderState();

const char* primitiveName(Primitive p);
const char* compareName(Compare c);
const char* blendName(Blend b);
const char* cullName(Cull c);
const char* fillName(Fill f);
const char* filterName(Filter f);
const char* mipFilterName(MipFilter f);
const char* addressName(Address a);
const char* stageOpName(StageOp op);
const char* textureFormatName(TextureFormat f);

class Device {
public:
    Device();
    virtual ~Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const RenderState& state() const { return state_; }

    virtual void setViewport(int x, int y, int width, int height, float depthMin, float depthMax);
    virtual void setProjection(const float m[16]);
    virtual void setWorld(const float m[16]);
    virtual void setDepthTest(bool on);
    virtual void setDepthFunc(Compare func);
    virtual void setBlend(bool on);
    virtual void setBlendFunc(Blend src, Blend dst);
    virtual void setCull(Cull cull);
    virtual void setFill(Fill fill);
    virtual void setFog(bool on);
    virtual void setTexture(TextureHandle texture);
    virtual void setStageOps(StageOp color, StageOp alpha);
    virtual void setMinFilter(Filter f);
    virtual void setMagFilter(Filter f);
    virtual void setMipFilter(MipFilter f);
    virtual void setAddress(Address a);

    // Clears the whole target; colour is 0xAARRGGBB.
    virtual void clear(bool color, bool depth, std::uint32_t argb, float z) = 0;
    // One draw of count vertices with the current state.
    virtual void draw(Primitive primitive, const Vertex* vertices, int count) = 0;

    virtual bool supportsFormat(TextureFormat format) const = 0;
    // levels >= 1, level i is (width >> i) x (height >> i). 0 when it cannot be made.
    virtual TextureHandle createTexture(int width, int height, int levels, TextureFormat format) = 0;
    // pixels: the level's width x height words in the texture's format, first row first.
    virtual bool uploadLevel(TextureHandle texture, int level, const void* pixels) = 0;
    virtual void releaseTexture(TextureHandle texture) = 0;

    // Shows the finished frame.
    virtual void present() = 0;
    int presentCount() const { return presents_; }
    // The target as RGB565 words, 640 x 480, top row first; false when the device has no pixels.
    virtual bool readFrame(std::vector<std::uint16_t>& rgb565) = 0;

protected:
    RenderState state_;
    int presents_ = 0;
};

// Called by every device after a frame is finished and before it is shown, so that the
// window layer can capture frames. An empty function removes the listener.
using FrameListener = std::function<void(Device&)>;
void setFrameListener(FrameListener listener);
void notifyFrameListener(Device& device);

}  // namespace platform::render
