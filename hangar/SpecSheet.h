#pragma once
#include "hangar/HangarPreview.h"

// The Parts tab's sheet of the chosen category: each entry's label, value text and the bonus
// the pilot, the special items or an overload add, in the Korean or the English layout.

inline constexpr int kSpecTextSize = 50;       // composed texts hold at most 49 characters
inline constexpr int kSpecBonusPartSize = 20;  // the English bonus part at most 19
inline constexpr int kSpecEntryCapacity = 10;

struct SpecEntry {
    int labelLine;
    char value[kSpecTextSize];
    char bonus[kSpecTextSize];  // Korean layout: drawn behind the value; English: already appended
    bool bonusYellow;
};

struct SpecSheetInputs {
    PartReadout parts;
    PerformanceReadout performance;
    ItemBonuses items;
    float totalLoad;
    float loadCapacity;
    float pilotBonus[10];  // index n: the pilot's n-th bonus (1-9) as a fraction
};

struct SpecSheetEntries {
    int count;
    SpecEntry entries[kSpecEntryCapacity];
    char speedLine[kSpecTextSize];  // the booster's speed bonuses (category 4)
};

// The load penalty of a value: -(overload / capacity) x 4 x value; a capacity of 0 or less
// under load gives the penalty's limit, -value.
float loadPenalty(float value, float totalLoad, float loadCapacity);
// A booster speed's bonus from the pilot, the leg's percentage and the penalty.
float speedBonus(float speed, float legPercent, const SpecSheetInputs& in);
void specSheetEntries(int category, bool english, const SpecSheetInputs& in, SpecSheetEntries& out);
// The inputs from the readouts and the pilot in use.
void currentSpecSheetInputs(SpecSheetInputs& out);
void drawSpecSheet();
