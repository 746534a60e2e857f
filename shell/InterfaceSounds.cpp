/*
 * Owns one sound buffer for each menu sound, loaded together, played by index and deleted
 * together. An empty entry is a valid state that playing skips.
 */
#include "shell/InterfaceSounds.h"

#include "shell/Startup.h"

SoundBuffer* interfaceSounds[interfaceSoundCount] = {};

const char* const interfaceSoundFiles[interfaceSoundCount] = {
    "sound/if_menu_select.wav",   "sound/if_menu_cancel.wav", "sound/if_menu_move.wav",
    "sound/if_tunnel_select.wav", "sound/if_tunnel_in.wav",   "sound/if_tunnel_out.wav",
    "sound/if_error.wav",         "sound/if_negative.wav",    "sound/if_arm_equip.wav",
    "sound/if_arm_equipslide.wav",
};

void loadInterfaceSounds() {
    for (int i = 0; i < interfaceSoundCount; ++i) {
        // Frees the buffer of an earlier load, so loading again does not leak; on the first load
        // the entry is null.
        deleteSoundBuffer(interfaceSounds[i]);
        interfaceSounds[i] = createSoundBufferFrom(interfaceSoundFiles[i]);
    }
}

void deleteInterfaceSounds() {
    // Taken by reference so that the null reaches the table and no later play uses a deleted
    // buffer.
    for (SoundBuffer*& sound : interfaceSounds) {
        deleteSoundBuffer(sound);
        sound = nullptr;
    }
}

void playInterfaceSound(int index) {
    if (!soundEnabled || index < 0 || index >= interfaceSoundCount) return;
    SoundBuffer* sound = interfaceSounds[index];
    if (!sound) return;
    // Set at every play, so a changed interfaceVolume is heard from the next sound on.
    setSoundBufferVolumeBy(sound, interfaceVolume);
    playSoundBuffer(sound);
}
