#pragma once
#include <cstdint>

// The custom map set: per map a flag that puts it in the set and a game type of its own. A game
// created with the set in use plays its maps in turn. It lives for the run and is not saved.
struct CustomMapEntry {
    int32_t isOn;
    int32_t gameType;  // GameType 0-13
};
inline constexpr int kCustomMapCapacity = 1024;
extern CustomMapEntry customMapSet[kCustomMapCapacity];
