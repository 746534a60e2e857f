// One preview frame of the local mech, and the load readout at the panel's top right.
#include <cstdio>
#include <cstring>

#include "engine/GL.h"
#include "hangar/EquipmentPage.h"
#include "hangar/HangarPreview.h"
#include "hangar/HangarScreen.h"
#include "hangar/PaintPage.h"
#include "shell/HangarSelection.h"
#include "shell/InterfaceText.h"
#include "shell/MainWindow.h"
#include "shell/MenuView.h"
#include "shell/ScreenState.h"
#include "shell/Startup.h"
#include "world/Console.h"

using namespace qgl;

namespace {
constexpr int kEnglish = 2;
HangarState& h = hangar;

// The preview's own area on a page: the column between the page's left buttons and its right
// panel (on the Parts page the category buttons end at L+176 and the sheet starts at R-220), from
// under the tab bar to above the bottom buttons.
Rect previewColumn(int tab) {
    const Rect& p = h.panel;
    switch (tab) {
    case HANGAR_TAB_EQUIPMENT: return {p.left + 160, p.top + 24, p.right - 194, p.bottom - 32};
    case HANGAR_TAB_PAINT: return {p.left + 176, p.top + 24, p.right - 200, p.bottom - 32};
    default: return {p.left + 176, p.top + 24, p.right - 220, p.bottom - 32};
    }
}

// The menu camera's picture turns the mech about the screen's middle, where the Parts page leaves
// it 134 pixels on the left and 90 on the right, and a held weapon sweeps some 200 pixels out
// from the axis: the picture is moved to the middle of the Parts page's column (on every page,
// so the mech stays put when the tab changes), and a little down, so that the low view of the
// legs keeps the shoulders clear of the tab bar, and seen through the page's column alone.
// Inside the column it is the whole screen's picture; what turns beyond it passes behind the
// panels.
constexpr int kPreviewDrop = 12;

// Called after the perspective is made: the projection is taken from the left into the moved
// picture's and then into the viewport's device coordinates (rows from the top).
void setPreviewViewport() {
    const Rect c = previewColumn(h.tab);
    const Rect parts = previewColumn(HANGAR_TAB_PARTS);
    const float sx = virtualScaleX, sy = virtualScaleY;
    const int x = static_cast<int>(static_cast<float>(c.left) * sx);
    const int y = static_cast<int>(static_cast<float>(c.top) * sy);
    const int w = static_cast<int>(static_cast<float>(c.right - c.left) * sx);
    const int hgt = static_cast<int>(static_cast<float>(c.bottom - c.top) * sy);
    if (w <= 0 || hgt <= 0) return;
    glViewport(x, y, w, hgt);
    const float W = static_cast<float>(screenWidth), H = static_cast<float>(screenHeight);
    const float fw = static_cast<float>(w), fh = static_cast<float>(hgt);
    const float centre = static_cast<float>(parts.left + parts.right) * 0.5f * sx;
    const float moveX = (2.0f * centre - W) / W, moveY = -2.0f * static_cast<float>(kPreviewDrop) * sy / H;
    // x' = scaleX (x + moveX) + offsetX on the viewport, and the same for y.
    const float scaleX = W / fw, offsetX = (W - 2.0f * static_cast<float>(x) - fw) / fw;
    const float scaleY = H / fh, offsetY = (fh - H + 2.0f * static_cast<float>(y)) / fh;
    float m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    for (int col = 0; col < 4; ++col) {
        float* v = m + 4 * col;
        v[0] = scaleX * (v[0] + moveX * v[3]) + offsetX * v[3];
        v[1] = scaleY * (v[1] + moveY * v[3]) + offsetY * v[3];
    }
    glLoadMatrixf(m);
}

void restoreViewport() { glViewport(0, 0, screenWidth, screenHeight); }

void rebuildPart() {
    Console& c = *console;
    const int k = h.partsCategory;
    if (k >= 0 && k < kHangarPartCount) c.setLocalPlayerPartBy(k, workingSelection.parts[k]);
    readPartRecords();
    c.respawnPreviewActorBy(equipment.equipSlot);
    readActorPerformance();
    h.rebuildPart = 0;
    applyPaintAfterRebuild();
}

void drawPreview(int highlighted) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(menuFov, menuAspect, 100.0, 20000.0);
    setPreviewViewport();
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glRotatef(h.previewAngle * 0.1f, 0.0f, 1.0f, 0.0f);
    console->renderPreviewBy({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, highlighted,
                             static_cast<int>(h.previewAngle), screenWidth, screenHeight);
    restoreViewport();
    if (h.autoRotate) h.previewAngle = advancePreviewAngle(h.previewAngle, frameFactor);
}
}  // namespace

void drawPartsPreview() {
    if (!console) return;
    setProjection(1);
    if (h.rebuildPart) rebuildPart();
    if (paint.dirty) {
        applyPaintPart();
        paint.dirty = 0;
    }
    drawPreview(previewHighlight(h.tab, h.partsCategory, equipment.equipSlot, false));
}

void drawEquipmentPreview() {
    if (!console) return;
    setProjection(1);
    const int slot = equipment.equipSlot;
    const bool empty = slot < 0 || slot >= kEquipSlots || slotItemId(slot) < 0;
    drawPreview(previewHighlight(h.tab, h.partsCategory, slot, empty));
}

void drawLoadReadout() {
    const int T = h.panel.top;
    const bool english = language == kEnglish;
    beginHangar2D();
    setTextColor(1.0f, 1.0f, 1.0f, 1.0f);
    const char* title = hangarText(299);
    drawTextMedium(636 - (english ? 14 : 8) * static_cast<int>(std::strlen(title)), T, title);
    float weights[kEquipSlots];
    for (int k = 0; k < kEquipSlots; ++k) weights[k] = equipment.readouts[k].weight;
    totalLoad = sumLoad(weights, partReadout);
    const float capacity = performanceReadout.loadCapacity;
    char total[32], limit[32];
    std::snprintf(total, sizeof total, "%.0f", static_cast<double>(totalLoad));
    std::snprintf(limit, sizeof limit, "/%.0f", static_cast<double>(capacity));
    const int both = static_cast<int>(std::strlen(total) + std::strlen(limit));
    if (totalLoad <= capacity)
        setTextColor(0.0f, 1.0f, 0.0f, 1.0f);
    else
        setTextColor(1.0f, 0.0f, 0.0f, 1.0f);
    drawTextMedium(638 - 14 * both, T + 16, total);
    setTextColor(1.0f, 1.0f, 1.0f, 1.0f);
    drawTextMedium(638 - 14 * static_cast<int>(std::strlen(limit)), T + 16, limit);
}
