#pragma once

// Panel ornaments and the overlays the menu frame draws: the text field with its caret, the
// frame corners, the panel opening, the notice box, the title picture and the mouse cursor.
extern int editMasked;  // the field shows one "*" per character
extern float caretPhase;
extern int cursorFrame;  // 0-14
extern float cursorTimer;
extern int cornerTexture, mouseTexture, titleTextures[4], titleOverlayTextures[4], loadingPictureId;
extern int titleBreaking, titleBreakStep;
extern float titleOverlayAlpha, titleOverlayStep, titleFlash;

void drawEditField(int x, int y);
void drawFrameCorners(int x1, int y1, int x2, int y2);
void drawFrameCornerTopRight(int x1, int y1, int x2, int y2);
void drawPanelOpening(int x1, int y1, int x2, int y2);
void drawNoticeBox();
void drawTitle();
void drawMouseCursor();

// Pixels each title quarter has moved outward at a step of its break-apart (0-19).
int titleBreakOffset(int step);
