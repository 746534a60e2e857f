#pragma once

// The player's sound settings: one process-wide record, read from qorv.cfg at start-up and
// changed by the options screen. The sound and music code read it at every call, so a change
// is heard from the next sound on.
struct SoundSettings {
    int effectVolume;  // 0-100
    int musicVolume;   // 0-100; music plays only above 49
    int sound3D;
    int stereoReverse;  // every pan reversed
};

extern SoundSettings soundSettings;
