/*
 * Holds the one settings record, all zero until something fills it.
 */
#include "engine/SoundSettings.h"

SoundSettings soundSettings{};
