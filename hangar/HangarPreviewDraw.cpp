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

// The order matters: the chosen part goes to the local player and its records are read, the actor
// is respawned, and only then is performance read, since it comes from the new actor. Paint goes
// on last. A category outside the part range changes no part, but the actor is still respawned.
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
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    // The angle is kept in tenths of a degree, so 900 turns the model by 90 degrees. It advances
    // only after drawing, so the matrix and the angle passed to the renderer agree within a frame.
    glRotatef(h.previewAngle * 0.1f, 0.0f, 1.0f, 0.0f);
    console->renderPreviewBy({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, highlighted,
                             static_cast<int>(h.previewAngle), screenWidth, screenHeight);
    if (h.autoRotate) h.previewAngle = advancePreviewAngle(h.previewAngle, frameFactor);
}
}  // namespace

void drawPartsPreview() {
    if (!console) return;
    setProjection(1);
    // A pending rebuild runs before pending paint, so the paint lands on the new actor and not on
    // the one being replaced.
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
    // The range tests come first, so slotItemId is asked only about a real slot.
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
    // A load equal to the capacity still counts as within it. The unrounded values are compared,
    // so 1000.3 against 1000 reads 1000/1000 but in red.
    if (totalLoad <= capacity)
        setTextColor(0.0f, 1.0f, 0.0f, 1.0f);
    else
        setTextColor(1.0f, 0.0f, 0.0f, 1.0f);
    // Both strings end at x 638 with 14 pixels a character: "850" and "/1200" make 8 characters,
    // so the total starts at 526 and the limit at 568, right behind it.
    drawTextMedium(638 - 14 * both, T + 16, total);
    setTextColor(1.0f, 1.0f, 1.0f, 1.0f);
    drawTextMedium(638 - 14 * static_cast<int>(std::strlen(limit)), T + 16, limit);
}
