/*
 * Moves the highlight sweep, the pulse and the scrolling band that the cylinder menus share, one
 * step per call scaled by frameFactor. The rule decides whether the sweep moves and which values
 * are clamped at their ends.
 */
#include "screens/MenuAnimation.h"

MenuAnimation menuAnimation;
int lastHoveredPanel = kNoHoveredPanel;

namespace {
constexpr float kSweepLow = 2.0f, kSweepHigh = 38.0f;
constexpr float kPulseLow = 0.0f, kPulseHigh = 100.0f;
constexpr float kScrollEnd = 200.0f;

// One bouncing value; clamped ends hold the value at the end they passed.
void bounce(float& value, float& direction, float step, float low, float high, bool clamp) {
    // The direction is set, not negated, so a value still past its end cannot turn outward again:
    // unclamped at 100.5, a step of 0.2 gives 100.3 and the value keeps falling.
    value += direction * step;
    if (value <= low) {
        if (clamp) value = low;
        direction = 1.0f;
    } else if (value >= high) {
        if (clamp) value = high;
        direction = -1.0f;
    }
}
}  // namespace

void advanceMenuAnimation(AnimationRule rule, float frameFactor) {
    MenuAnimation& a = menuAnimation;
    if (a.sweepActive && rule != AnimationRule::noSweep)
        bounce(a.sweep, a.sweepDirection, frameFactor, kSweepLow, kSweepHigh, rule == AnimationRule::clamp);
    bounce(a.pulse, a.pulseDirection, frameFactor, kPulseLow, kPulseHigh, rule != AnimationRule::turnsOnly);
    a.scroll += a.scrollSpeed * frameFactor;
    // No jump shows here, since panelQuads draws the same band at 200 as at 0.
    if (a.scroll >= kScrollEnd) a.scroll = 0.0f;
}

// The sweep and lastHoveredPanel stay as they are.
void restartMenuAnimation() {
    menuAnimation.scroll = 0.0f;
    menuAnimation.scrollSpeed = 1.0f;
    menuAnimation.pulse = 0.0f;
    menuAnimation.pulseDirection = 1.0f;
}
