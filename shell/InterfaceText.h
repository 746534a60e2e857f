#pragma once
#include "engine/RealColor.h"
#include "shell/TextLayout.h"

// Interface text on the 640 x 480 virtual screen: KS X 1001 Korean (drawn as three overlaid
// Hangul pieces) mixed with ASCII, in four sizes, with colour marks, line breaks and a clip.
extern RealColor textColor;
extern int textClipRight;   // x at which a line wraps
extern int textClipBottom;  // y at which drawing stops
extern int textClipped;     // a text stopped at textClipBottom; cleared by its readers
extern int textEndX, textEndY;
extern RealColor interfaceColors[7];  // white, red, green, blue, cyan, yellow, magenta

// Texture ids of the four font sheets, from start-up.
extern int hanChoTexture, hanJungJongTexture, english8Texture, english16Texture;
// Start-up: the glyph tables, the clip at the screen's edges, no text clipped yet.
void initInterfaceText();
// Start-up, once the texture manager stands.
void loadFontTextures();
void fillInterfaceColors();

void drawText(int x, int y, const char* text);
void drawTextMedium(int x, int y, const char* text);
void drawTextLarge(int x, int y, const char* text);
void drawTextSmall(int x, int y, const char* text);
void drawTextCentered(int x1, int y, int x2, const char* text);
void drawTextMediumCentered(int x1, int y, int x2, const char* text);
void drawTextLargeCentered(int x1, int y, int x2, const char* text);
void drawTextSmallCentered(int x1, int y, int x2, const char* text);
// Size 5 small, 8 standard, 16 medium, 32 large; any other size draws nothing.
void drawTextBySize(int x, int y, const char* text, int size);
void drawTextCenteredBySize(int x1, int y, int x2, const char* text, int size);

void setTextColor(float r, float g, float b, float a);
void setTextClipRight(int x);
void setTextClipBottom(int y);

// The battle's one-line entry (chat line, replay name); gameTextLine holds what was entered.
extern char gameTextLine[1024];
void openGameTextEntry(int x, int y, int maxLength);
void closeGameTextEntry();
