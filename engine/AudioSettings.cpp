/*
 * Hands out the sound settings through an installed reader, or the defaults without one.
 */
#include "engine/AudioSettings.h"

namespace {
AudioSettingsReader settingsReader = nullptr;
}

void setAudioSettingsReader(AudioSettingsReader reader) { settingsReader = reader; }

AudioSettings currentAudioSettings() { return settingsReader ? settingsReader() : AudioSettings{}; }
