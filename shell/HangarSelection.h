#pragma once

// One mech set-up of the hangar: five parts, two items, four weapons and a two-zone paint per
// part. The hangar edits the working one; the saved one is what a pilot's profile, the online
// account and the battle set-up read and write.
inline constexpr int kHangarPartCount = 5;  // head, chest, arm, leg, booster
inline constexpr int kHangarItemSlots = 2;
inline constexpr int kHangarWeaponSlots = 4;
inline constexpr int kHangarPaintRows = 6;    // the five parts, then the whole mech
inline constexpr int kHangarPaintValues = 6;  // hue, saturation, value of zone 1, then of zone 2

struct HangarSelection {
    int parts[kHangarPartCount];
    int items[kHangarItemSlots];      // item ids, -1 none
    int weapons[kHangarWeaponSlots];  // weapon ids, -1 none
    float paint[kHangarPaintRows][kHangarPaintValues];
};

extern HangarSelection workingSelection;
extern HangarSelection savedSelection;
// The character (CharacterProfile index) of the pilot whose mech the saved selection holds.
extern int savedCharacterIndex;

// The start of the program: every part 0, the first weapon 0 and the other slots empty, each
// part painted hue 0, saturation 1, value 0 in both zones and the whole-mech row all 0. The
// working selection starts as a copy.
void resetHangarSelection();
