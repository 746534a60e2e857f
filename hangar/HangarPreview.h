#pragma once
#include <cstdint>

class Stage;
struct Actor;

// The hangar's live model of the local mech and the values shown about it: the five chosen
// parts' records, the mech's derived performance, the load against its capacity and the
// bonuses of the special items carried.

inline constexpr int kReadoutNameSize = 64;

struct PartReadout {
    char headName[kReadoutNameSize];
    float headWeight;
    float headStat1, headStat2;
    int32_t headStat3;
    float headStat4, headStat5;
    char chestName[kReadoutNameSize];
    float chestStat1;
    int32_t chestStat2, chestStat3;
    char armName[kReadoutNameSize];
    float armWeight;
    int32_t armStat1, armStat2, armStat3, armStat4, armStat5;
    char legName[kReadoutNameSize];
    float legWeight;
    float legStat1, legStat2, legStat3, legStat4, legStat5, legStat6;
    char boosterName[kReadoutNameSize];
    float boosterWeight;
    int32_t boosterKind;
    float boosterStat2, boosterStat3, boosterStat4;
    float boosterSpeed1, boosterSpeed2, boosterSpeed3, boosterSpeed4;  // km/h
};

struct PerformanceReadout {
    float perfStat1;  // m
    float value1;
    int32_t perfStat2;
    float value3, value4;
    int32_t perfStat3, perfStat4, perfStat5;
    int32_t perfStat6[4];
    float perfStat7;
    float legValues[5];
    int32_t boosterKind;
    float perfStat8a, perfStat8b, value21;
    float perfSpeed1, perfSpeed2, perfSpeed3, perfSpeed4;  // km/h
    float loadCapacity;
    float value26;
};

// Effects of special items 27 to 35 while one is in an item slot (once, however many carry it).
struct ItemBonuses {
    float bonus27, bonus28, bonus29, bonus30, bonus31;
    float bonus32Head, bonus32Factor, bonus32Level, bonus32HoldFactor;
    float bonus33Duration, bonus33Recharge;
    float bonus34, bonus35;
};

extern PartReadout partReadout;
extern PerformanceReadout performanceReadout;
extern ItemBonuses itemBonuses;
extern float totalLoad;

// The records of the five parts (head, chest, arm, leg, booster); an index outside a table
// leaves that part's values 0 and its name empty.
void readPartRecordsFrom(const Stage& stage, const int parts[5], PartReadout& out);
void readActorPerformanceFrom(const Actor& actor, const Stage& stage, const int parts[5], PerformanceReadout& out);
ItemBonuses specialItemBonusesOf(int item1, int item2);
// A record's name for display: every "\" and "/" turned into "-".
void partDisplayName(const char* name, char out[kReadoutNameSize]);

// From the local player of the Console.
void readPartRecords();
void readActorPerformance();
void applySpecialItemEffects();
// The six slots' weights and the booster, leg, arm and head (the chest carries, it is not carried).
float sumLoad(const float slotWeights[6], const PartReadout& parts);

// The Console's local player from the pilot and the working selection.
void setLocalPlayerFromWorkingSelection();
void startHangarPreview();
void drawPartsPreview();
void drawEquipmentPreview();
void drawLoadReadout();
// The part lit on the preview: Parts tab the category (none for the summary), Equipment tab 5
// for a weapon slot and slot + 2 for an item slot (none for an empty one), Paint tab none.
int previewHighlight(int tab, int partsCategory, int equipSlot, bool slotEmpty);
// The turn of one frame while turning by itself: 8 tenths of a degree a frame unit, 0 at 3600.
float advancePreviewAngle(float angle, float frameFactor);
