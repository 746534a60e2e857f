#pragma once
#include "engine/RealColor.h"

// The 2D drawing operations that menu panels are built from, on the 640 x 480 virtual screen
// (origin top left, y downward). None sets the projection unless it says so.
struct Rect {
    int left, top, right, bottom;
};
void setRect(Rect& rect, int left, int top, int right, int bottom);

extern RealColor shapeColor;  // colour of rectangles and lines

// Binds a TextureId on its set; a negative id or no texture manager binds nothing.
void bindTextureId(int textureId);

// Filled: one quad; outline: four lines, the last ending a pixel above the corner so that the
// corner pixel is covered.
void drawRect(int x1, int y1, int x2, int y2, int filled);
void drawLine(int x1, int y1, int x2, int y2);
void drawImage(int x1, int y1, int x2, int y2, int textureId);
void drawImageFlipped(int x1, int y1, int x2, int y2, int textureId);

// Buttons of the interface button sheet the caller has bound; highlighted 1 picks the lit form.
void drawButton(int x1, int y1, int x2, int y2, int highlighted);
void drawWideButton(int x1, int y1, int x2, int y2, int highlighted);
void drawLeftArrowButton(int x1, int y1, int x2, int y2, int highlighted);
void drawRightArrowButton(int x1, int y1, int x2, int y2, int highlighted);
void drawUpArrowButton(int x1, int y1, int x2, int y2, int highlighted);
void drawDownArrowButton(int x1, int y1, int x2, int y2, int highlighted);
