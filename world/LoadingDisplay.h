#pragma once
#include "world/TimeSync.h"

class Console;

// The loading screen: a scrolling textured tube under the play's information and the status
// line, faded in from white when loading starts and out to white when it ends.
extern TimeSync loadingClock;
extern Console* loadingConsole;
extern char loadingStatusText[256];
extern float loadingElapsed;
extern float loadingFade;
extern int loadingTextureId;
// An auto-play file named a map without a stage; the stage end takes it (returns as from a demo).
extern int isAutoPlayStageMissing;

// The progress handler of a load: draws and presents loading frames (the fades block until done).
void showLoadingProgressBy(int kind, int value, const char* text);
// One loading frame, not presented.
void drawLoadingScreenBy(float elapsed);
