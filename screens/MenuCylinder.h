#pragma once
#include "screens/MenuAnimation.h"
#include "shell/MenuView.h"

// The menu screens' 3D backdrop: a short cylinder of textured panels around the line of
// sight, half on the left wall and half on the right, each drawn in four passes: a pulsing
// base, a scrolling band, the hovered panel's highlight and a label strip. As a menu the
// panels are the page's buttons; as a backdrop the same cylinder is only shown.

enum class CylinderStyle { white, violet };

// The constants of one screen's cylinder.
struct CylinderLayout {
    int panelCount;        // 6 or 4: panels 0 to N/2-1 on the left wall, the rest on the right
    const float* depth;    // the screen's own animated depth, or null for fixedDepth
    float fixedDepth;
    CylinderStyle style;
    float labelAlpha;
    const int* textures;   // the label (01) and highlight (02) texture ids
    AnimationRule rule;
    const float* fade;     // the options backdrop's fade: base and label alpha follow it; or null
    // Menu mode only.
    const HitPolygon* polygons;
    const int* moving;     // the screen's fly-in flag: nothing is hovered while it is set
    int firstHintLine;     // text line of panel 0's hint
    int (*hintGate)();     // the hovered panel's hint shows while this answers 1
};

inline constexpr int kNoPanel = -1;
inline constexpr int kHintY = 444;

// The first hit polygon holding the point, kNoPanel when none does or the fly-in runs.
int cylinderPanelAt(const CylinderLayout& layout, int x, int y);
// The hover test's bookkeeping: the sweep starts again when another panel is hovered.
void noteHoveredPanel(int panel);

// The four passes, the hovered panel (or kNoPanel) highlighted; the 3D projection stays set.
void drawCylinderPasses(const CylinderLayout& layout, int hoveredPanel);
// A line of the text table centred at the bottom of the screen, in white, in 2D.
void drawCylinderHint(int line);

// A whole frame of each mode: hover test, passes, animation, hint.
void drawCylinderMenu(const CylinderLayout& layout);
void drawCylinderBackdrop(const CylinderLayout& layout);
