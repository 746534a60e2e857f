/*
 * Holds the working and saved mech set-ups and puts both back to the same starting state.
 */
#include "shell/HangarSelection.h"

HangarSelection workingSelection{};
HangarSelection savedSelection{};
int savedCharacterIndex = 0;

void resetHangarSelection() {
    HangarSelection s{};
    s.weapons[0] = 0;
    for (int w = 1; w < kHangarWeaponSlots; ++w) s.weapons[w] = -1;
    for (int& item : s.items) item = -1;
    // Stops before the last row, so the whole-mech row stays 0.
    for (int row = 0; row < kHangarPaintRows - 1; ++row) {
        s.paint[row][1] = 1.0f;
        s.paint[row][4] = 1.0f;
    }
    savedSelection = s;
    workingSelection = s;
}
