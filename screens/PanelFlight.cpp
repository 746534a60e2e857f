/*
 * Eases the menu camera and menuAspect between the rest view and the far point, one step per call.
 * The two fly functions return false on the way and, on arrival, set the exact final view, because
 * easing alone never quite reaches its goal. They work on the shared camera globals, so the
 * starting view must be in place before the first step.
 */
#include "screens/PanelFlight.h"

#include "shell/ScreenState.h"
#include "shell/Startup.h"

namespace {
constexpr float kPanelEye[3] = {0, -200, 1500};
constexpr float kPanelTarget[3] = {0, -200, 0};

// The flights count a slow frame as one.
float flightFactor() { return frameFactor > 10.0f ? 1.0f : frameFactor; }

// Each value eases toward its goal; a step never carries it past the goal.
void ease(float* values, const float* goal, float rate) {
    if (rate > 1.0f) rate = 1.0f;
    for (int i = 0; i < 3; ++i) values[i] += (goal[i] - values[i]) * rate;
}
}  // namespace

void placeMenuCamera(const float eye[3], const float target[3]) {
    for (int i = 0; i < 3; ++i) {
        menuCameraPosition[i] = eye[i];
        menuCameraTarget[i] = target[i];
    }
}

float screenAspect() {
    return screenHeight > 0 ? static_cast<float>(screenWidth) / static_cast<float>(screenHeight) : 640.0f / 480.0f;
}

bool flyOutToPanel() {
    const float f = flightFactor();
    ease(menuCameraPosition, kPanelFarEye, f * 0.1f);
    ease(menuCameraTarget, kPanelFarTarget, f * 0.1f);
    if (menuAspect > 0.0f) menuAspect -= 0.07f * f;
    // The target's z serves as the progress measure. From -550 with a factor of 1, each frame
    // keeps nine tenths of the distance, so it passes -1 after 60 frames.
    if (menuCameraTarget[2] <= -1.0f) return false;
    placeMenuCamera(kPanelEye, kPanelTarget);
    menuAspect = screenAspect();
    return true;
}

bool flyBackFromPanel() {
    const float f = flightFactor();
    // Within 1 unit of the goal the rate rises from 0.1 to 0.5, so the last stretch to -549.99
    // takes about 7 frames at a factor of 1 instead of a long crawl.
    const bool far = menuCameraTarget[2] > -549.0f;
    ease(menuCameraPosition, kPanelRestEye, f * (far ? 0.1f : 0.5f));
    ease(menuCameraTarget, kPanelRestTarget, f * (far ? 0.1f : 0.5f));
    if (menuAspect < screenAspect()) menuAspect += (far ? 0.05f : 0.01f) * f;
    if (menuCameraTarget[2] > -549.99f) return false;
    placeMenuCamera(kPanelRestEye, kPanelRestTarget);
    menuAspect = screenAspect();
    return true;
}

void startPanelFlightBack() {
    menuAspect = 0.1f;
    placeMenuCamera(kPanelFarEye, kPanelFarTarget);
}
