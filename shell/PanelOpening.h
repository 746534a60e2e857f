#pragma once
#include "engine/RealColor.h"

// The opening animation of a menu panel: cyan lines sweep in along the panel's edges (phases 1
// and 2), then green ones fade while a translucent box grows from the top-left corner (phase 3).
extern int panelBusy;   // a panel is opening; set by the screens, cleared when the animation ends
extern int panelPhase;  // 1, 2 or 3
extern int panelStep;   // frames within the phase

struct PanelLine {
    float x1, y1, x2, y2;
    RealColor colour;
};

struct PanelOpeningFrame {
    int lineCount = 0;
    PanelLine lines[4];
    bool hasBox = false;  // filled in (0, 0, 0.5, 0.3)
    int boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
};

// What one frame draws, advancing the animation by one frame at the given frame factor.
PanelOpeningFrame stepPanelOpening(int x1, int y1, int x2, int y2, float frameFactor);
