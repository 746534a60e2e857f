#pragma once

// The animation all menu cylinders share, so that the pulse and the scrolling band carry on
// from screen to screen.
struct MenuAnimation {
    float scroll = 0.0f;  // the scrolling band, 0 up to 200
    float scrollSpeed = 1.0f;
    float pulse = 0.0f;  // the base pass, 0 to 100
    float pulseDirection = 1.0f;
    float sweep = 40.0f;  // the highlight's fade, 2 to 38 (40 right after a new hover)
    float sweepDirection = -1.0f;
    int sweepActive = 0;  // a panel of a cylinder menu is hovered
};
extern MenuAnimation menuAnimation;

// The panel hovered last by any cylinder menu; 999 is none.
inline constexpr int kNoHoveredPanel = 999;
extern int lastHoveredPanel;

// How one cylinder advances the animation after drawing it.
enum class AnimationRule {
    clamp,          // sweep (while active) and pulse stop at their ends and turn
    sweepTurnsOnly,  // the sweep only turns at 2 and 38; the pulse clamps
    turnsOnly,      // sweep and pulse only turn at their ends, unclamped
    noSweep,        // the sweep stays; the pulse clamps
};

// Sweep, pulse and scroll, in that order, by the frame factor.
void advanceMenuAnimation(AnimationRule rule, float frameFactor);

// Back to the start: what the loading screen and the options screen's entry do.
void restartMenuAnimation();
