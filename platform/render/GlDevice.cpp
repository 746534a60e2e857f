/*
 * Draws for the game through an OpenGL 3.3 core context into an offscreen framebuffer of fixed
 * size, which present scales into the window. The state setters only store values in the base
 * class and mark them as changed; draw calls applyState, which sends the changes to OpenGL just
 * before the vertices go out. Textures are made, filled and released through handles that are
 * OpenGL's own names, and each such call marks the state as changed because it disturbs the
 * texture binding. open has to succeed before any drawing, and the destructor takes down whatever
 * open managed to build, even after a failure half way.
 */
#include "platform/render/GlDevice.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/base/Counter.h"
#include "platform/render/Display.h"
#include "platform/render/FramePacer.h"

namespace platform::render {
namespace {

// uPixel holds one over the viewport size. Clip space is 2 units wide, so with a 640 pixel
// viewport 1/640 is half a pixel; the factor p.w makes the shift survive the perspective divide.
// The flip of y comes before the shift, so adding to y moves towards higher target rows, which is
// down in the picture.
const char* vertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uProjection;
uniform mat4 uWorld;
uniform vec2 uPixel;
out vec4 vColor;
out vec2 vUv;
void main() {
    vec4 p = uProjection * (uWorld * vec4(aPosition, 1.0));
    // The game's projections put depth from 0 to w; OpenGL clips from -w to w.
    p.z = 2.0 * p.z - p.w;
    // The target is kept top row first, as the game's device had it, so that ties on
    // triangle edges go the same way (top and left edges in).
    p.y = -p.y;
    // Pixel centres on integer coordinates: half a pixel right and down.
    p.xy += uPixel * p.w;
    gl_Position = p;
    vColor = aColor;
    vUv = aUv;
}
)";

// The fragment programs, one for each texture stage set-up (made by the defines put in front),
// so that no pixel pays for a choice or a texture read it does not need.
const char* fragmentSource = R"(
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
#if TEXTURING
    vec4 t = texture(uTexture, vUv);
#if COLOR_MODULATE
    fragColor.rgb = t.rgb * vColor.rgb;
#else
    fragColor.rgb = t.rgb;
#endif
#if ALPHA_MODULATE
    fragColor.a = t.a * vColor.a;
#else
    fragColor.a = t.a;
#endif
#else
    fragColor = vColor;
#endif
}
)";

// Program 0 draws untextured; 1 + colour modulate + 2 x alpha modulate draw textured.
constexpr int kProgramCount = 5;

// Textured with both operations on Modulate gives 1 + 1 + 2 = 4, the last program; any other
// operation counts as 0 and passes the texture's value through. fragmentDefinesOf undoes this sum,
// so the two and kProgramCount have to change together.
int programIndexOf(bool texturing, StageOp colorOp, StageOp alphaOp) {
    if (!texturing) return 0;
    return 1 + (colorOp == StageOp::Modulate ? 1 : 0) + (alphaOp == StageOp::Modulate ? 2 : 0);
}

// Builds the head of the fragment shader for one index. Program 3 gives stage 2: bit 0 is clear
// and bit 1 set, so alpha is modulated and colour is not. For program 0 the stage is -1, which has
// all its bits set, hence the test for program > 0 in front of each bit test. The version line
// sits here because GLSL wants it ahead of the defines.
std::string fragmentDefinesOf(int program) {
    const int stage = program - 1;
    return std::string("#version 330 core\n#define TEXTURING ") + (program > 0 ? "1" : "0") +
           "\n#define COLOR_MODULATE " + (program > 0 && (stage & 1) ? "1" : "0") + "\n#define ALPHA_MODULATE " +
           (program > 0 && (stage & 2) ? "1" : "0") + "\n";
}

// A value outside the enumeration leaves the switch and becomes less-or-equal.
GLenum glCompare(Compare c) {
    switch (c) {
        case Compare::Never: return GL_NEVER;
        case Compare::Less: return GL_LESS;
        case Compare::Equal: return GL_EQUAL;
        case Compare::LessEqual: return GL_LEQUAL;
        case Compare::Greater: return GL_GREATER;
        case Compare::NotEqual: return GL_NOTEQUAL;
        case Compare::GreaterEqual: return GL_GEQUAL;
        case Compare::Always: return GL_ALWAYS;
    }
    return GL_LEQUAL;
}

// A value outside the enumeration blends with factor one.
GLenum glBlend(Blend b) {
    switch (b) {
        case Blend::Zero: return GL_ZERO;
        case Blend::One: return GL_ONE;
        case Blend::SrcAlpha: return GL_SRC_ALPHA;
        case Blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    }
    return GL_ONE;
}

// A value outside the enumeration is drawn as a triangle list.
GLenum glPrimitive(Primitive p) {
    switch (p) {
        case Primitive::LineList: return GL_LINES;
        case Primitive::LineStrip: return GL_LINE_STRIP;
        case Primitive::TriangleList: return GL_TRIANGLES;
        case Primitive::TriangleStrip: return GL_TRIANGLE_STRIP;
        case Primitive::TriangleFan: return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

// Hands prefix and source to OpenGL as two strings that it reads as one text. On failure the
// shader is deleted, the log (cut to the buffer) goes to the caller if asked for, and 0 comes
// back; otherwise the caller owns the shader. A context must be current.
GLuint compile(GLenum kind, const char* prefix, const char* source, std::string* log) {
    GLuint s = glCreateShader(kind);
    const char* parts[2] = {prefix, source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {};
        glGetShaderInfoLog(s, sizeof buf - 1, nullptr, buf);
        if (log) *log = buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Vertices the stream holds before it is renewed: many frames of interface drawing.
constexpr int kStreamVertices = 1 << 16;

// Size of level 0, the level count and the format as given to createTexture. uploadLevel derives
// each level's size from it and refuses levels beyond the count.
struct TextureInfo {
    int width, height, levels;
    TextureFormat format;
};

// state_ in the base class holds what the game wants, the OpenGL context what was last applied;
// dirty_ and matrixSerial_ record that the two may differ. New code that changes a binding, the
// viewport or the program behind applyState's back must set dirty_ or restore what it changed.
class GlDevice final : public Device {
public:
    ~GlDevice() override;
    bool open(SDL_Window* window, GlDeviceStatus* status, std::string* error);

    void setViewport(int x, int y, int width, int height, float depthMin, float depthMax) override {
        Device::setViewport(x, y, width, height, depthMin, depthMax);
        dirty_ = true;
    }
    // Matrices go by a serial instead of dirty_, since a single flag could not tell which of the
    // programs already has the newest pair.
    void setProjection(const float m[16]) override {
        Device::setProjection(m);
        ++matrixSerial_;
    }
    void setWorld(const float m[16]) override {
        Device::setWorld(m);
        ++matrixSerial_;
    }
    // The setters from here on make no OpenGL call, so they need no current context, and several
    // changes between two draws cost a single pass through applyState.
    void setDepthTest(bool on) override { Device::setDepthTest(on), dirty_ = true; }
    void setDepthFunc(Compare func) override { Device::setDepthFunc(func), dirty_ = true; }
    void setBlend(bool on) override { Device::setBlend(on), dirty_ = true; }
    void setBlendFunc(Blend src, Blend dst) override { Device::setBlendFunc(src, dst), dirty_ = true; }
    void setCull(Cull cull) override { Device::setCull(cull), dirty_ = true; }
    void setFill(Fill fill) override { Device::setFill(fill), dirty_ = true; }
    void setTexture(TextureHandle texture) override { Device::setTexture(texture), dirty_ = true; }
    void setStageOps(StageOp color, StageOp alpha) override { Device::setStageOps(color, alpha), dirty_ = true; }
    void setMinFilter(Filter f) override { Device::setMinFilter(f), dirty_ = true; }
    void setMagFilter(Filter f) override { Device::setMagFilter(f), dirty_ = true; }
    void setMipFilter(MipFilter f) override { Device::setMipFilter(f), dirty_ = true; }
    void setAddress(Address a) override { Device::setAddress(a), dirty_ = true; }

    void clear(bool color, bool depth, std::uint32_t argb, float z) override;
    void draw(Primitive primitive, const Vertex* vertices, int count) override;
    bool supportsFormat(TextureFormat format) const override { return true; }
    TextureHandle createTexture(int width, int height, int levels, TextureFormat format) override;
    bool uploadLevel(TextureHandle texture, int level, const void* pixels) override;
    void releaseTexture(TextureHandle texture) override;
    void present() override;
    bool readFrame(std::vector<std::uint16_t>& rgb565) override;

private:
    // Another context may have been made current on this thread since the last call, so each
    // method that talks to OpenGL comes through here first. Asking before switching avoids a
    // needless context change.
    void makeCurrent() {
        if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
    }
    void applyState();

    SDL_Window* window_ = nullptr;
    // True only when open made the window; the destructor then destroys it, while a caller's
    // window is left alone.
    bool ownWindow_ = false;
    SDL_GLContext context_ = nullptr;
    // Each program keeps its own uniforms: what it was last given is remembered.
    struct Program {
        GLuint id = 0;
        // Stays -1 for a uniform the linked program does not have; OpenGL ignores writes to that
        // location.
        GLint uProjection = -1, uWorld = -1, uPixel = -1;
        // The matrixSerial_ of the last upload. It starts at 0 and the device's serial at 1, so
        // the first use of a program uploads its matrices.
        std::uint64_t matrices = 0;
        // One over a viewport size is positive, so -1 cannot match and the first use uploads.
        float pixel[2] = {-1.0f, -1.0f};
    };
    Program programs_[kProgramCount];
    // Index of the program in use. It has to agree with the last glUseProgram, because applyState
    // skips that call when the index stays the same.
    int current_ = 0;
    std::uint64_t matrixSerial_ = 1;
    GLuint vao_ = 0, vbo_ = 0, sampler_ = 0;
    GLuint framebuffer_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
    // Set once the context has proved to be new enough; before that the destructor makes no OpenGL
    // calls except through SDL.
    bool glReady_ = false;
    // Tells readFrame whether the colour buffer already has the 565 layout or must be converted.
    bool target565_ = true;
    // The vertex stream: each draw writes behind the last one; a full buffer is orphaned
    // and the stream starts again at its front.
    GLsizeiptr vboBytes_ = 0, vboHead_ = 0;
    // Starts true so that the first draw applies the complete state.
    bool dirty_ = true;
    std::unordered_map<TextureHandle, TextureInfo> textures_;
    bool paced_ = false;
    FramePacer pacer_;
};

// Objects go first, while their context is current, then the context, then the window it was made
// for. OpenGL ignores the deletion of name 0, so members that open never reached do no harm here.
GlDevice::~GlDevice() {
    if (context_ && glReady_) {
        makeCurrent();
        for (auto& t : textures_) {
            GLuint name = t.first;
            glDeleteTextures(1, &name);
        }
        glDeleteSamplers(1, &sampler_);
        glDeleteBuffers(1, &vbo_);
        glDeleteVertexArrays(1, &vao_);
        for (const Program& p : programs_)
            if (p.id) glDeleteProgram(p.id);
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &colorBuffer_);
        glDeleteRenderbuffers(1, &depthBuffer_);
    }
    if (context_) {
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
    }
    if (ownWindow_ && window_) SDL_DestroyWindow(window_);
}

// On failure it returns at once and leaves what it has built in the members; createGlDevice then
// destroys the device, which releases it. The exception is the vertex shader, which no member
// holds and which must be deleted on each way out.
bool GlDevice::open(SDL_Window* window, GlDeviceStatus* status, std::string* error) {
    // SDL's message is appended to the reason when there is one. Both output pointers may be null.
    auto fail = [&](GlDeviceStatus why, const char* what) {
        if (status) *status = why;
        if (error) *error = std::string(what) + (SDL_GetError()[0] ? std::string(": ") + SDL_GetError() : "");
        return false;
    };
    if (!window) {
        // A device of its own keeps video and the OpenGL library for the rest of the process.
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return fail(GlDeviceStatus::NoVideo, "no video");
        if (!holdOpenGlLibrary()) return fail(GlDeviceStatus::NoContext, "no OpenGL library");
    } else if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        return fail(GlDeviceStatus::NoVideo, "no video");
    }
    // SDL reads these attributes when it creates a window and a context, so they are set before
    // both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (!window) {
        window = SDL_CreateWindow("qorv", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, targetWidth, targetHeight,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return fail(GlDeviceStatus::NoContext, "no window");
        ownWindow_ = true;
    }
    window_ = window;
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return fail(GlDeviceStatus::NoContext, "no OpenGL 3.3 core context");
    makeCurrent();
    // epoxy reports ten times the major version plus the minor one, so 3.3 is 33. It asks the
    // current context, hence makeCurrent before it.
    if (epoxy_gl_version() < 33) return fail(GlDeviceStatus::NoContext, "OpenGL below 3.3");
    glReady_ = true;
    // A frame on a real display waits for its vertical blank (adaptive where the driver can),
    // as a flipped full-screen surface did; headless and fixed-clock runs never wait.
    const char* driver = SDL_GetCurrentVideoDriver();
    bool headless = ownWindow_ || counterIsFixed() ||
                    (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0));
    // SDL returns 0 on success, so the chain tries adaptive waiting (-1), then plain waiting (1),
    // and ends at 0 when both are refused. A headless run skips the attempts and goes straight to
    // 0.
    if (headless || (SDL_GL_SetSwapInterval(-1) != 0 && SDL_GL_SetSwapInterval(1) != 0)) SDL_GL_SetSwapInterval(0);
    // Some displays accept a swap interval and still never wait (an X server without vertical
    // blank): presents are paced to the refresh rate as well, which a waiting swap never feels.
    paced_ = !headless;
    SDL_DisplayMode mode{};
    // Passing 0 for an unreadable mode makes the pacer assume 60 Hz, a period of 1000000000 / 60 =
    // 16666666 ns.
    pacer_.setRefreshRate(SDL_GetWindowDisplayMode(window_, &mode) == 0 ? mode.refresh_rate : 0);

    std::string log;
    // One vertex shader serves all the programs. Its source carries its own version line, so the
    // prefix is empty.
    GLuint vs = compile(GL_VERTEX_SHADER, "", vertexSource, &log);
    if (!vs) return fail(GlDeviceStatus::NoContext, log.c_str());
    for (int i = 0; i < kProgramCount; ++i) {
        const std::string defines = fragmentDefinesOf(i);
        GLuint fs = compile(GL_FRAGMENT_SHADER, defines.c_str(), fragmentSource, &log);
        if (!fs) {
            glDeleteShader(vs);
            return fail(GlDeviceStatus::NoContext, log.c_str());
        }
        Program& p = programs_[i];
        p.id = glCreateProgram();
        glAttachShader(p.id, vs);
        glAttachShader(p.id, fs);
        glLinkProgram(p.id);
        // A shader attached to a program is only marked by this call and goes away with the
        // program.
        glDeleteShader(fs);
        GLint linked = 0;
        glGetProgramiv(p.id, GL_LINK_STATUS, &linked);
        if (!linked) {
            glDeleteShader(vs);
            return fail(GlDeviceStatus::NoContext, "shader link failed");
        }
        // glUniform1i writes to the program in use, so the program is bound before its sampler is
        // set.
        glUseProgram(p.id);
        p.uProjection = glGetUniformLocation(p.id, "uProjection");
        p.uWorld = glGetUniformLocation(p.id, "uWorld");
        p.uPixel = glGetUniformLocation(p.id, "uPixel");
        const GLint texture = glGetUniformLocation(p.id, "uTexture");
        // The untextured program does not read uTexture, so the linker may drop it and the
        // location is then -1. The others read texture unit 0, the unit applyState binds to.
        if (texture >= 0) glUniform1i(texture, 0);
    }
    glDeleteShader(vs);
    // The loop left the last program in use; this brings OpenGL and current_ back into step.
    current_ = 0;
    glUseProgram(programs_[0].id);

    // The core profile draws only with a vertex array bound. This one stays bound, and it refers
    // to vbo_ by name, so renewing the buffer's store in draw does not call for setting the
    // attributes again.
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    vboBytes_ = static_cast<GLsizeiptr>(sizeof(Vertex)) * kStreamVertices;
    glBufferData(GL_ARRAY_BUFFER, vboBytes_, nullptr, GL_STREAM_DRAW);
    vboHead_ = 0;
    // Attributes 0, 1 and 2 match the layout locations in vertexSource.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    // 0xAARRGGBB little-endian is B, G, R, A in memory.
    glEnableVertexAttribArray(1);
    // GL_BGRA in place of a component count requires normalised unsigned bytes. The colour
    // 0xFFFF0000 lies in memory as 00 00 FF FF and reaches the shader as red 1, green 0, blue 0,
    // alpha 1.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));

    glGenSamplers(1, &sampler_);
    // A sampler object overrides the filter and wrap settings of whichever texture is on unit 0,
    // so applyState sets them in one place and no texture needs its own.
    glBindSampler(0, sampler_);

    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &colorBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, targetWidth, targetHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, targetWidth, targetHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Without 16-bit colour targets: 8 bits per channel, read back as 565.
        target565_ = false;
        // The buffer is still attached to the framebuffer, so giving it new storage is enough
        // before the second check.
        glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, targetWidth, targetHeight);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return fail(GlDeviceStatus::NoContext, "no render target");
    }
    // Rows are packed without padding. With the default alignment of 4, a 4444 level one texel
    // wide would be read as 4 bytes a row instead of 2.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    // New storage has undefined contents; a present before the first clear shows black.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (status) *status = GlDeviceStatus::Ok;
    return true;
}

// Called by draw with the context current and the framebuffer bound. The first part runs only
// after a change of state, the second checks the matrices on each draw, because they change
// without setting dirty_.
void GlDevice::applyState() {
    if (dirty_) {
        dirty_ = false;
        const RenderState& s = state_;
        // At least 1 each way, since the pixel size below divides by them.
        int w = std::max(1, s.viewport[2]), h = std::max(1, s.viewport[3]);
        // Rows count from the top in the target and in the viewport alike.
        glViewport(s.viewport[0], s.viewport[1], w, h);
        glDepthRange(s.depthMin, s.depthMax);
        if (s.depthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        glDepthFunc(glCompare(s.depthFunc));
        if (s.blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        glBlendFunc(glBlend(s.blendSrc), glBlend(s.blendDst));
        if (s.cull == Cull::None) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            // Front is the winding that stays; the flipped rows turn the winding OpenGL sees.
            glFrontFace(s.cull == Cull::Clockwise ? GL_CW : GL_CCW);
        }
        // The core profile accepts only front and back together here.
        glPolygonMode(GL_FRONT_AND_BACK,
                      s.fill == Fill::Point ? GL_POINT : s.fill == Fill::Wireframe ? GL_LINE : GL_FILL);

        // A handle this device did not make, or has released, draws untextured instead of binding
        // a name it does not own.
        bool texturing = s.texture != 0 && textures_.count(s.texture) != 0;
        const int wanted = programIndexOf(texturing, s.colorOp, s.alphaOp);
        if (wanted != current_) {
            current_ = wanted;
            glUseProgram(programs_[current_].id);
        }
        Program& p = programs_[current_];
        const float pixel[2] = {1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h)};
        // An exact comparison is enough: the same viewport size divides to the same float.
        if (p.pixel[0] != pixel[0] || p.pixel[1] != pixel[1]) {
            glUniform2f(p.uPixel, pixel[0], pixel[1]);
            p.pixel[0] = pixel[0];
            p.pixel[1] = pixel[1];
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texturing ? s.texture : 0);
        bool linear = s.minFilter == Filter::Linear;
        // Without a mip filter only the base level is read. Linear with MipFilter::Point gives
        // GL_LINEAR_MIPMAP_NEAREST: smooth within a level, with one level chosen.
        GLenum minFilter = linear ? GL_LINEAR : GL_NEAREST;
        if (s.mipFilter == MipFilter::Point) minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        if (s.mipFilter == MipFilter::Linear) minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
        glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, s.magFilter == Filter::Linear ? GL_LINEAR : GL_NEAREST);
        GLint wrap = s.address == Address::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, wrap);
    }
    Program& p = programs_[current_];
    // Each program catches up when it is next used. If the serial is 7 and the program now chosen
    // last saw 5, both matrices go up; a second draw with it uploads nothing. GL_FALSE sends the
    // 16 floats in the order they are stored.
    if (p.matrices != matrixSerial_) {
        glUniformMatrix4fv(p.uProjection, 1, GL_FALSE, state_.projection);
        glUniformMatrix4fv(p.uWorld, 1, GL_FALSE, state_.world);
        p.matrices = matrixSerial_;
    }
}

// glClear pays no heed to the viewport, so the whole target is cleared, whatever setViewport was
// given.
void GlDevice::clear(bool color, bool depth, std::uint32_t argb, float z) {
    makeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    GLbitfield mask = 0;
    if (color) {
        // Takes 0xAARRGGBB apart: 0xFF804020 gives red 128/255, green 64/255, blue 32/255 and
        // alpha 1.
        glClearColor(static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        glClearDepth(static_cast<double>(z));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    glClear(mask);
}

// The vertices are copied into the stream before the call returns, so the caller may reuse its
// array at once. An empty or null draw returns before any state is applied, and the changes wait
// for the next one.
void GlDevice::draw(Primitive primitive, const Vertex* vertices, int count) {
    if (count <= 0 || !vertices) return;
    makeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    applyState();
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(sizeof(Vertex)) * count;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // With 100 bytes left and 240 needed, the rest is given up and writing starts at 0 in a new
    // store. A draw larger than the store enlarges it for good.
    if (bytes > vboBytes_ - vboHead_) {
        // A fresh store: the driver keeps the old one for the draws still reading it.
        vboBytes_ = std::max(vboBytes_, bytes);
        glBufferData(GL_ARRAY_BUFFER, vboBytes_, nullptr, GL_STREAM_DRAW);
        vboHead_ = 0;
    }
    // Only the vertices of this draw go up, into a range no earlier draw reads.
    void* to = glMapBufferRange(GL_ARRAY_BUFFER, vboHead_, bytes,
                                GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (to) {
        std::memcpy(to, vertices, static_cast<size_t>(bytes));
        glUnmapBuffer(GL_ARRAY_BUFFER);
    } else {
        // Mapping can fail; the copy then goes through OpenGL into the same range.
        glBufferSubData(GL_ARRAY_BUFFER, vboHead_, bytes, vertices);
    }
    // The head advances by whole vertices, so the division is exact: after draws of 4 and 6
    // vertices the next one starts at vertex 10.
    glDrawArrays(glPrimitive(primitive), static_cast<GLint>(vboHead_ / static_cast<GLsizeiptr>(sizeof(Vertex))), count);
    vboHead_ += bytes;
}

// Returns 0 for sizes or level counts out of range and when OpenGL refuses the storage. The levels
// have undefined contents until uploadLevel fills them.
TextureHandle GlDevice::createTexture(int width, int height, int levels, TextureFormat format) {
    if (width <= 0 || height <= 0 || levels <= 0 || levels > 16) return 0;
    makeCurrent();
    // Clears errors left by earlier calls, so that the check after the allocation speaks for this
    // texture alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Exactly the levels made: the chain is complete whatever the filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    bool wide = format == TextureFormat::Argb8888;
    // Each level halves both sides, but never below 1: 64 x 16 goes on to 32 x 8, 16 x 4, 8 x 2, 4
    // x 1, 2 x 1 and 1 x 1.
    for (int i = 0; i < levels; ++i)
        glTexImage2D(GL_TEXTURE_2D, i, wide ? GL_RGBA8 : GL_RGBA4, std::max(1, width >> i), std::max(1, height >> i),
                     0, GL_BGRA, wide ? GL_UNSIGNED_INT_8_8_8_8_REV : GL_UNSIGNED_SHORT_4_4_4_4_REV, nullptr);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        // Deleting a bound texture leaves the unit with none, so the next draw has to bind again.
        dirty_ = true;
        return 0;
    }
    textures_[name] = {width, height, levels, format};
    dirty_ = true;  // the texture unit's binding changed
    return name;
}

// Replaces one whole level. The pixels must be tightly packed, in the format given at creation and
// enough for that level: level 2 of a 64 x 16 texture takes 16 x 4 texels. No other level is
// derived from it.
bool GlDevice::uploadLevel(TextureHandle texture, int level, const void* pixels) {
    auto it = textures_.find(texture);
    if (it == textures_.end() || level < 0 || level >= it->second.levels || !pixels) return false;
    makeCurrent();
    while (glGetError() != GL_NO_ERROR) {
    }
    const TextureInfo& t = it->second;
    bool wide = t.format == TextureFormat::Argb8888;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, std::max(1, t.width >> level), std::max(1, t.height >> level), GL_BGRA,
                    wide ? GL_UNSIGNED_INT_8_8_8_8_REV : GL_UNSIGNED_SHORT_4_4_4_4_REV, pixels);
    // The upload bound this texture in place of the one in use for drawing.
    dirty_ = true;
    return glGetError() == GL_NO_ERROR;
}

void GlDevice::releaseTexture(TextureHandle texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    makeCurrent();
    GLuint name = texture;
    glDeleteTextures(1, &name);
    textures_.erase(it);
    // OpenGL may hand the same name out again; a handle kept here would then pick up an unrelated
    // new texture.
    if (state_.texture == texture) state_.texture = 0;
    dirty_ = true;
}

// Counts the frame and tells the listener before waiting and swapping, so the listener finds the
// finished picture still in the target. The target is not cleared afterwards.
void GlDevice::present() {
    makeCurrent();
    ++presents_;
    notifyFrameListener(*this);
    if (paced_) pacer_.waitForPresent();
    int w = 0, h = 0;
    // The size in pixels, which on high-density displays can differ from the window's size. If
    // either side is 0, there is no blit and no swap.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w > 0 && h > 0) {
        // Scaled to fit, aspect kept, bars black.
        const PictureRect picture = pictureRectIn(w, h);
        // The blit flips the picture by naming the destination's bottom edge second: with y0 = 60
        // and dh = 960 the target's first row lands at window height 1020 and its last at 60.
        const int dw = picture.width, dh = picture.height, x0 = picture.x, y0 = picture.y;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, w, h);
        // Bars only where the picture leaves room for them.
        if (dw != w || dh != h) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        // The target's first row is the top of the picture; the window's is the bottom.
        glBlitFramebuffer(0, 0, targetWidth, targetHeight, x0, y0 + dh, x0 + dw, y0, GL_COLOR_BUFFER_BIT,
                          dw == targetWidth && dh == targetHeight ? GL_NEAREST : GL_LINEAR);
        SDL_GL_SwapWindow(window_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        dirty_ = true;  // the viewport was borrowed
    }
}

// Fills the vector with the target's rows, top one first, because the vertex shader already stores
// them in that order. The vector is resized to the target whatever it held.
bool GlDevice::readFrame(std::vector<std::uint16_t>& rgb565) {
    makeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    const size_t n = static_cast<size_t>(targetWidth) * targetHeight;
    rgb565.resize(n);
    if (target565_) {
        glReadPixels(0, 0, targetWidth, targetHeight, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, rgb565.data());
    } else {
        std::vector<std::uint8_t> rows(n * 3);
        glReadPixels(0, 0, targetWidth, targetHeight, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
        for (int y = 0; y < targetHeight; ++y)
            for (int x = 0; x < targetWidth; ++x) {
                // Keeps the upper 5, 6 and 5 bits: 255, 128, 64 becomes 31, 32 and 8, which pack
                // into 0xFC08.
                const std::uint8_t* p = &rows[(static_cast<size_t>(y) * targetWidth + x) * 3];
                rgb565[static_cast<size_t>(y) * targetWidth + x] =
                    static_cast<std::uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
            }
    }
    return glGetError() == GL_NO_ERROR;
}

}  // namespace

// When open fails, the device is destroyed on return and with it whatever was already created;
// status and error have been filled in by then.
std::unique_ptr<Device> createGlDevice(SDL_Window* window, GlDeviceStatus* status, std::string* error) {
    auto device = std::make_unique<GlDevice>();
    if (!device->open(window, status, error)) return nullptr;
    return device;
}

}  // namespace platform::render
