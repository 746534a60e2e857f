#pragma once
#include "engine/SoundBuffer.h"

// The ten sounds of the menus: 0 select, 1 cancel, 2 move, 3 tunnel select, 4 tunnel in,
// 5 tunnel out, 6 error, 7 negative, 8 arm equip, 9 arm equip slide.
inline constexpr int interfaceSoundCount = 10;
extern SoundBuffer* interfaceSounds[interfaceSoundCount];
extern const char* const interfaceSoundFiles[interfaceSoundCount];

// Made from their files once sound is on; a missing file leaves its entry empty.
void loadInterfaceSounds();
void deleteInterfaceSounds();
// Plays once at interfaceVolume while sound is on; an index outside 0-9 plays nothing.
void playInterfaceSound(int index);
