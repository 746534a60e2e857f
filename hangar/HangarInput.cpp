// The hangar's button rectangles, hit tests, keys and mouse.
#include <cstddef>

#include "engine/Input.h"
#include "hangar/EquipmentPage.h"
#include "hangar/HangarScreen.h"
#include "hangar/PaintPage.h"
#include "hangar/UnlockTables.h"
#include "shell/DefaultKeys.h"
#include "shell/InterfaceSounds.h"
#include "shell/MenuMouse.h"
#include "shell/PanelOpening.h"

namespace {
constexpr int kSoundSelect = 0, kSoundMove = 2, kSoundArmEquip = 8;
HangarState& h = hangar;

// Places the five buttons that open all three tab layouts: 0 to 2 are the tabs, 3 and 4 the pair
// at the lower left. The array must hold at least five; each tab's layout function fills the rest.
template <size_t N>
void layoutCommon(Rect (&r)[N]) {
    const Rect& p = h.panel;
    for (int i = 0; i < 3; ++i) setRect(r[i], p.left + 16 + 100 * i, p.top - 8, p.left + 112 + 100 * i, p.top + 24);
    for (int i = 0; i < 2; ++i)
        setRect(r[3 + i], p.left + 16 + 100 * i, p.bottom - 32, p.left + 112 + 100 * i, p.bottom);
}

// Returns the index of the first rectangle that holds the point, edges included, so the lower
// index wins where two overlap. A miss gives -1, which the mouse handlers drop in their default
// case.
template <size_t N>
int firstHolding(const Rect (&r)[N], int x, int y) {
    for (size_t i = 0; i < N; ++i)
        if (x >= r[i].left && x <= r[i].right && y >= r[i].top && y <= r[i].bottom) return static_cast<int>(i);
    return -1;
}

// Takes capital letters only, since the distance from 'A' is the index into the key table.
int letter(char c) { return isKeyPressed(keys.letters[c - 'A']); }

// True during the camera flights and while the panel is busy; keys and clicks then have no effect.
bool inputHeld() { return h.phase != HANGAR_ACTIVE || panelBusy; }

void toggleRotate() {
    playInterfaceSound(kSoundMove);
    h.autoRotate = !h.autoRotate;
}

// Choosing the category already shown does nothing and makes no sound.
void setPartsCategory(int k) {
    if (k == h.partsCategory) return;
    playInterfaceSound(kSoundMove);
    h.partsCategory = k;
}

void setPaintPart(int k) {
    if (k == h.paintPart) return;
    playInterfaceSound(kSoundMove);
    h.paintPart = k;
}

void toEquipmentTab() {
    if (h.tab == HANGAR_TAB_EQUIPMENT) return;
    playInterfaceSound(kSoundMove);
    openEquipmentTab();
}
void toPaintTab() {
    if (h.tab == HANGAR_TAB_PAINT) return;
    playInterfaceSound(kSoundMove);
    openPaintTab();
}
void toPartsTab() {
    if (h.tab == HANGAR_TAB_PARTS) return;
    playInterfaceSound(kSoundMove);
    openPartsTab();
}
void leaveFromEquipment(void (*open)()) {
    playInterfaceSound(kSoundMove);
    // Slot 0 is selected before the other tab opens, while the equipment tab is still the current
    // one.
    selectEquipSlot(0);
    open();
}

// The commit value goes straight to leaveHangar. The O key and button 3 pass 1; the C key, Escape
// and button 4 pass 0.
void leaveWith(int sound, int commit) {
    playInterfaceSound(sound);
    leaveHangar(commit);
}

void cycleShownPart(int direction) {
    // The summary stands for no single part, so there is nothing to step through.
    if (h.partsCategory == kSummaryCategory) return;
    playInterfaceSound(kSoundArmEquip);
    cyclePart(h.partsCategory, direction);
}

// More than a change of view: choosing the summary on the paint tab also copies the chest's paint
// to all parts.
void chooseAllPaint() {
    playInterfaceSound(kSoundMove);
    h.paintPart = kSummaryCategory;
    copyChestPaintToAll();
}

// The numbers are indexes into the rectangles set by layoutPartsTab, so the two must change
// together. Button 0 is this tab itself and has no case.
void partsTabMouse(int b) {
    switch (b) {
    case 1: toEquipmentTab(); break;
    case 2: toPaintTab(); break;
    case 3: leaveWith(kSoundSelect, 1); break;
    case 4: leaveWith(kSoundSelect, 0); break;
    // Buttons 6 to 11 map to categories 0 to 5, the last being the summary.
    case 6: case 7: case 8: case 9: case 10: case 11: setPartsCategory(b - 6); break;
    // Button 14 is the left arrow and passes direction 1, the right arrow passes 0; the left and
    // right keys do the same.
    case 14: cycleShownPart(1); break;
    case 15: cycleShownPart(0); break;
    case 16: toggleRotate(); break;
    default: break;
    }
}

// The first key found pressed ends the function, so one frame brings at most one action and the
// order of the tests decides which.
void partsTabKeys() {
    static constexpr char kCategoryKeys[5] = {'H', 'E', 'S', 'G', 'B'};
    if (letter('W')) return toEquipmentTab();
    if (letter('L')) return toPaintTab();
    if (letter('R')) return toggleRotate();
    for (int k = 0; k < 5; ++k)
        if (letter(kCategoryKeys[k])) return setPartsCategory(k);
    if (letter('A')) {
        playInterfaceSound(kSoundMove);
        h.partsCategory = kSummaryCategory;
        return;
    }
    if (isKeyPressed(keys.up)) {
        playInterfaceSound(kSoundMove);
        // Stepping up from category 0 wraps to the summary, and stepping down from the summary
        // wraps to 0.
        h.partsCategory = h.partsCategory - 1 < 0 ? kSummaryCategory : h.partsCategory - 1;
        return;
    }
    if (isKeyPressed(keys.down)) {
        playInterfaceSound(kSoundMove);
        h.partsCategory = h.partsCategory + 1 > kSummaryCategory ? 0 : h.partsCategory + 1;
        return;
    }
    if (isKeyPressed(keys.left)) return cycleShownPart(1);
    if (isKeyPressed(keys.right)) return cycleShownPart(0);
    if (letter('O')) return leaveWith(kSoundSelect, 1);
    if (letter('C') || isKeyPressed(keys.escape)) return leaveWith(kSoundSelect, 0);
}

// Indexes follow layoutEquipmentTab. The two ways to other tabs go through leaveFromEquipment, so
// that the slot is reset first.
void equipmentTabMouse(int b) {
    switch (b) {
    case 0:
        if (h.tab != HANGAR_TAB_PARTS) leaveFromEquipment(openPartsTab);
        break;
    case 2:
        if (h.tab != HANGAR_TAB_PAINT) leaveFromEquipment(openPaintTab);
        break;
    case 3: leaveWith(kSoundSelect, 1); break;
    case 4: leaveWith(kSoundSelect, 0); break;
    case 6: case 7: case 8: case 9: case 10: case 11:
        // Buttons 6 to 11 become slots 0 to 5.
        selectEquipSlot(b - 6);
        playInterfaceSound(kSoundMove);
        break;
    case 12: stepEquipment(-1); break;
    case 13: stepEquipment(1); break;
    case 14: toggleRotate(); break;
    default: break;
    }
}

void equipmentTabKeys() {
    if (isKeyPressed(keys.escape)) return leaveWith(kSoundSelect, 0);
    if (letter('O')) return leaveWith(kSoundSelect, 1);
    if (letter('C')) return leaveWith(kSoundSelect, 0);
    // Reuses the mouse case for the tab button, which brings the slot reset along.
    if (letter('P')) return equipmentTabMouse(0);
    if (letter('L')) return equipmentTabMouse(2);
    if (letter('R')) return toggleRotate();
    // Digit keys 1 to 6 select slots 0 to 5, hence the shift by one.
    for (int k = 0; k < kEquipSlots; ++k)
        if (isKeyPressed(keys.digits[1 + k])) return selectEquipSlot(k);
    if (isKeyPressed(keys.right)) return stepEquipment(1);
    if (isKeyPressed(keys.left)) return stepEquipment(-1);
    // Up and Down are both read in one frame.
    if (isKeyPressed(keys.up)) {
        playInterfaceSound(kSoundMove);
        const int slot = equipment.equipSlot - 1;
        // Wraps from the first slot to the last; the Down key below wraps the other way.
        selectEquipSlot(slot < 0 ? kEquipSlots - 1 : slot);
    }
    if (isKeyPressed(keys.down)) {
        playInterfaceSound(kSoundMove);
        const int slot = equipment.equipSlot + 1;
        selectEquipSlot(slot >= kEquipSlots ? 0 : slot);
    }
}

// Indexes follow layoutPaintTab, where the parts start at button 5 and not at 6 as on the other
// tabs.
void paintTabMouse(int b) {
    switch (b) {
    case 0: toPartsTab(); break;
    case 1: toEquipmentTab(); break;
    case 3: leaveWith(kSoundMove, 1); break;
    case 4: leaveWith(kSoundMove, 0); break;
    case 5: case 6: case 7: case 8: case 9: setPaintPart(b - 5); break;
    case 10:
        // With the summary already chosen, a click doesn't copy the chest's paint again.
        if (h.paintPart != kSummaryCategory) chooseAllPaint();
        break;
    // Six sliders, 0 to 5. The cursor's x at the click goes along, since the place within the bar
    // matters.
    case 11: case 12: case 13: case 14: case 15: case 16: setPaintFromSlider(b - 11, menuCursorX); break;
    case 17: toggleRotate(); break;
    default: break;
    }
}

void paintTabKeys() {
    static constexpr char kPartKeys[5] = {'H', 'E', 'S', 'G', 'B'};
    if (letter('O')) return leaveWith(kSoundSelect, 1);
    if (letter('C')) return leaveWith(kSoundSelect, 0);
    if (letter('P')) {
        playInterfaceSound(kSoundMove);
        openPartsTab();
        return;
    }
    if (letter('W')) return toEquipmentTab();
    for (int k = 0; k < 5; ++k)
        if (letter(kPartKeys[k])) return setPaintPart(k);
    if (letter('A')) return chooseAllPaint();
    if (letter('R')) return toggleRotate();
    if (isKeyPressed(keys.up)) {
        playInterfaceSound(kSoundMove);
        // Wrapping upwards past part 0 lands on the summary and copies the chest's paint, as its
        // button does.
        if (--h.paintPart < 0) {
            h.paintPart = kSummaryCategory;
            copyChestPaintToAll();
        }
        return;
    }
    if (isKeyPressed(keys.down)) {
        playInterfaceSound(kSoundMove);
        if (++h.paintPart > kSummaryCategory) h.paintPart = 0;
        return;
    }
    if (isKeyPressed(keys.escape)) return leaveWith(kSoundSelect, 0);
}
}  // namespace

// Fills every rectangle from the panel's position, so it has to run again whenever the panel
// moves. The indexes are what partsTabMouse switches on.
void layoutPartsTab() {
    Rect(&r)[kPartsTabButtons] = h.partsButtons;
    const Rect& p = h.panel;
    layoutCommon(r);
    // An empty rectangle keeps the numbering of the later buttons. It holds only the point 0, 0,
    // and the mouse handler has no case for it.
    setRect(r[5], 0, 0, 0, 0);
    // Rows are 48 apart and 44 high, so a gap of 4 remains between them: the second runs from 112
    // to 156 below the panel's top.
    for (int k = 0; k < 6; ++k) setRect(r[6 + k], p.left + 16, p.top + 64 + 48 * k, p.left + 176, p.top + 108 + 48 * k);
    setRect(r[12], 0, 0, 0, 0);
    setRect(r[13], p.left + 276, p.bottom - 32, p.left + 372, p.bottom);
    setRect(r[14], p.left + 228, p.bottom - 28, p.left + 276, p.bottom - 4);
    setRect(r[15], p.left + 372, p.bottom - 28, p.left + 420, p.bottom - 4);
    setRect(r[16], p.right - 160, p.bottom - 32, p.right, p.bottom);
}

void layoutEquipmentTab() {
    Rect(&r)[kEquipmentTabButtons] = h.equipmentButtons;
    const Rect& p = h.panel;
    layoutCommon(r);
    setRect(r[5], 0, 0, 0, 0);
    // The same rows that drawEquipmentPage draws, with a step of 63 and not 48.
    for (int k = 0; k < 6; ++k) setRect(r[6 + k], p.left + 16, p.top + 40 + 63 * k, p.left + 160, p.top + 84 + 63 * k);
    setRect(r[12], p.right - 234, p.top + 354, p.right - 194, p.top + 386);
    setRect(r[13], p.right - 34, p.top + 354, p.right + 6, p.top + 386);
    setRect(r[14], p.right - 160, p.bottom - 32, p.right, p.bottom);
}

void layoutPaintTab() {
    Rect(&r)[kPaintTabButtons] = h.paintButtons;
    const Rect& p = h.panel;
    layoutCommon(r);
    for (int k = 0; k < 6; ++k) setRect(r[5 + k], p.left + 16, p.top + 64 + 48 * k, p.left + 176, p.top + 108 + 48 * k);
    // Two blocks of three sliders, 11 to 13 above and 14 to 16 lying 176 lower. Each pass places
    // one of either block.
    for (int k = 0; k < 3; ++k) {
        setRect(r[11 + k], p.right - 184, p.top + 88 + 48 * k, p.right - 24, p.top + 108 + 48 * k);
        setRect(r[14 + k], p.right - 184, p.top + 264 + 48 * k, p.right - 24, p.top + 284 + 48 * k);
    }
    setRect(r[17], p.right - 160, p.bottom - 32, p.right, p.bottom);
}

int partsTabButtonAt(int x, int y) { return firstHolding(h.partsButtons, x, y); }
int equipmentTabButtonAt(int x, int y) { return firstHolding(h.equipmentButtons, x, y); }
int paintTabButtonAt(int x, int y) { return firstHolding(h.paintButtons, x, y); }

bool panelChordPressed() {
    // The press is taken every frame, so an M pressed before Ctrl and Alt is spent by then.
    const bool m = isKeyPressed(keys.letters['M' - 'A']);
    return m && isKeyDown(keys.leftControl) && isKeyDown(keys.leftAlt);
}

void hangarScreenKeys() {
    if (inputHeld()) return;
    // Tested before the tab's own keys, and it ends the frame's key handling, so the chord
    // triggers nothing else.
    if (panelChordPressed()) {
        h.panelsHidden = !h.panelsHidden;
        return;
    }
    switch (h.tab) {
    case HANGAR_TAB_PARTS: partsTabKeys(); break;
    case HANGAR_TAB_EQUIPMENT: equipmentTabKeys(); break;
    case HANGAR_TAB_PAINT: paintTabKeys(); break;
    default: break;
    }
}

// Acts only in a frame with a left click. The current tab decides which layout the cursor is
// tested against, as the same index means different buttons on different tabs.
void hangarScreenMouse() {
    if (inputHeld() || !leftClick) return;
    const int x = menuCursorX, y = menuCursorY;
    switch (h.tab) {
    case HANGAR_TAB_PARTS: partsTabMouse(partsTabButtonAt(x, y)); break;
    case HANGAR_TAB_EQUIPMENT: equipmentTabMouse(equipmentTabButtonAt(x, y)); break;
    case HANGAR_TAB_PAINT: paintTabMouse(paintTabButtonAt(x, y)); break;
    default: break;
    }
}
