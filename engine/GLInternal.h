#pragma once
// Process-wide state shared by the drawing interface's units (not for game code).
#include "engine/GL.h"
#include "platform/render/RenderDevice.h"

namespace qgl::detail {

struct TextureEntry {
    GLuint name;
    platform::render::TextureHandle surface;  // 0 = none yet
    int width, height, levels;
    platform::render::TextureFormat format;
    platform::render::Address address;
    bool mipmapped;
};

// A caller's array and the elements it said it holds (-1: not said, or no array).
template <typename T>
struct ClientArray {
    const T* data;
    int count;
    void clear() {
        data = nullptr;
        count = -1;
    }
};

struct State {
    GLenum matrixMode;
    float modelview[MODELVIEW_DEPTH][16];
    float projection[PROJECTION_DEPTH][16];
    int modelviewTop, projectionTop;

    std::uint32_t color;
    float u, v;

    GLenum mode;
    platform::render::Vertex buffer[VERTEX_BUFFER_SIZE];
    int count;
    bool overflowReported;

    std::uint32_t clearColor;
    float clearDepth;
    GLenum cullFace, frontFace;

    ClientArray<float> vertexArray, texCoordArray;
    ClientArray<GLubyte> colorArray;

    TextureEntry textures[TEXTURE_NAME_TABLE_SIZE];
    int namesHandedOut;
    int surfaces;  // entries that have one
    int bound;     // entry index, -1 = none
};

State& state();
platform::render::Device* device();
void setIdentity(float* m);
void initialise(State& s);
// Entry k carries name k + 1 and no surface; no names handed out, nothing bound.
void resetTextureTable(State& s);
void releaseTextureSurfaces();
void applyBinding();  // stage 0 settings of the bound entry

}  // namespace qgl::detail
