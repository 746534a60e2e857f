#pragma once

// The HUD's quads on the 640 x 480 virtual screen (origin top left, y down), scaled to the
// window by its width / 640 and height / 480 over the 2D projection of the window's pixels.

// The state every HUD piece starts from: no depth test, alpha blending, no texture.
void beginHudDrawing();
void setHudColor(float r, float g, float b, float a);
// A vertex of the virtual screen.
void hudVertex(float x, float y);
// A filled rectangle in the current colour.
void hudFillRect(float left, float top, float right, float bottom);
// A rectangle of texture id (u0, v0) to (u1, v1), v down the image, in the current colour;
// texturing is switched on for it and off after it. A negative id draws nothing.
void hudTexturedQuad(int textureId, float left, float top, float right, float bottom, float u0, float v0, float u1,
                     float v1);
// The same quad with another texture already bound (a run of cells of one texture).
void hudQuadCell(float left, float top, float right, float bottom, float u0, float v0, float u1, float v1);
