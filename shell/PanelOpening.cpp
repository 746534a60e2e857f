/*
 * Animates the opening of a panel, one step per call. Phase 1 grows two lines through the first
 * corner, phase 2 fades them and grows two through the second, and phase 3 fades those while the
 * box grows; then the phase returns to 1 and panelBusy is cleared. Phase and step are shared
 * globals, so only one panel can open at a time.
 */
#include "shell/PanelOpening.h"

#include <algorithm>

int panelBusy = 0;
int panelPhase = 1;
int panelStep = 0;

namespace {
constexpr float screenW = 640.0f;
constexpr float screenH = 480.0f;

// At ff 1, step 4 gives 0.6, and from step 10 on the line is invisible.
float fading(float t, float ff) { return std::max(0.0f, 1.0f - 0.1f * t * ff); }
}  // namespace

PanelOpeningFrame stepPanelOpening(int x1, int y1, int x2, int y2, float ff) {
    PanelOpeningFrame frame;
    const float t = static_cast<float>(panelStep);
    auto line = [&frame](float ax, float ay, float bx, float by, RealColor c) {
        frame.lines[frame.lineCount++] = {ax, ay, bx, by, c};
    };
    if (panelPhase == 2) {
        RealColor faded{0, 1, 1, fading(t, ff)};
        line(0, y1, screenW, y1, faded);
        line(x1, screenH, x1, 0, faded);
        RealColor cyan{0, 1, 1, 1};
        line(screenW - std::min(64 * t * ff, float(x2)), y2, screenW, y2, cyan);
        line(x2, std::min(48 * t * ff, float(y2)), x2, 0, cyan);
        panelStep += 1;
        // At ff 1 the phase takes 11 calls, steps 0 to 10, so the full 640 is drawn once.
        if (64.0f * panelStep * ff > 640.0f) panelPhase = 3, panelStep = 0;
    } else if (panelPhase == 3) {
        RealColor faded{0, 1, 0, fading(t, ff)};
        line(0, y2, screenW, y2, faded);
        line(x2, screenH, x2, 0, faded);
        int dx = (x2 - x1) / 10, dy = (y2 - y1) / 10;
        frame.hasBox = true;
        frame.boxLeft = x1;
        frame.boxTop = y1;
        // With a steady ff the previous call would have ended the phase had this width reached x2;
        // the height grows at its own rate and needs the clamp.
        frame.boxRight = x1 + static_cast<int>(dx * t * ff);
        frame.boxBottom = std::min(y1 + static_cast<int>(dy * t * ff), y2);
        panelStep += 1;
        float travelled = dx * static_cast<float>(panelStep) * ff;
        // A panel under 10 pixels wide grows by nothing; it is done after the ten steps of the others.
        bool done = dx != 0 ? x1 + travelled >= x2 : panelStep * ff >= 10.0f;
        if (done) panelPhase = 1, panelStep = 0, panelBusy = 0;
    } else {
        RealColor cyan{0, 1, 1, 1};
        line(0, y1, std::min(64 * t * ff, float(x2)), y1, cyan);
        line(x1, screenH, x1, screenH - std::min(48 * t * ff, float(y2)), cyan);
        panelStep += 1;
        if (64.0f * panelStep * ff > 640.0f) panelPhase = 2, panelStep = 0;
    }
    return frame;
}
