#pragma once

// The sound settings the sound and music code read. The shell owns the settings records
// and installs a reader, so a change in the options is seen at the next call.
struct AudioSettings {
    int effectVolume = 100;  // 0..100
    int musicVolume = 100;   // 0..100
    int stereoReverse = 0;
};

using AudioSettingsReader = AudioSettings (*)();
void setAudioSettingsReader(AudioSettingsReader reader);  // null: the defaults above
AudioSettings currentAudioSettings();
