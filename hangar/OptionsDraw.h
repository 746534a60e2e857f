#pragma once
#include "shell/InterfaceKit.h"

// Drawing pieces the options pages share, on the 640 x 480 virtual screen.

inline bool optionsRectHolds(const Rect& r, int x, int y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}
// The text line n, or an empty text outside the table.
const char* optionsLine(int n);
// The flat projection, then the panel picture: each page starts with it.
void drawOptionsPanelBackground(const Rect& panel);
// A sheet button with its label centred in medium text, lit under the cursor.
void drawOptionsButton(const Rect& r, int line, bool lit);
// A slider arrow of the button sheet (0 left, 1 right), drawn pressed while it flashes.
void drawSliderArrow(const Rect& r, int arrow, bool pressed);
// The slider's bar, then its fill from the left: width pixels, textured up to u.
void drawSliderBar(const Rect& bar, int width, float u);
// A setting's value: orange over a dark shadow while its row is hovered, else the text colour.
void drawOptionValue(int x, int y, const char* text, bool hovered);
