#pragma once
#include <string>
#include <string_view>

#include "shell/SettingsRecords.h"

// qorv.cfg: the settings records as text, one setting a line in a fixed order, read back by
// line position (not by the words on the line).

inline constexpr const char* kConfigHeader = "QORV CONFIGURATION FILE Master ver 1.00.0106";

// All six records together, for the pure reader and writer.
struct ConfigRecords {
    PlayerSettings player;
    RoomSettings room;
    SoundSettings sound;
    VideoSettings video;
    KeyBindings keys;
    MouseSettings mouse;
};

// Writes dataFolder + "\qorv.cfg" from the six global records (atomically; the old file stays
// whole when the new one cannot be written). A save that fails is told in the notice box and
// gives false; the settings stay in use.
bool saveConfig(const char* dataFolder);

// Reads the file into the global records. A missing file or a wrong header gives the
// defaults and a new file, without a message. Called once, before the window exists.
void loadConfig(const char* dataFolder);

// The default key bindings and mouse settings, into the global records.
void resetKeyBindings();

// The pure parts of the three above.
std::string formatConfig(const ConfigRecords& records);
// Clears the name and the title, then false (the rest untouched) when the header is wrong. Lines past the end of a
// short file take their defaults; key names that are not in KeyNameTable leave the binding
// as it was.
bool parseConfig(std::string_view text, ConfigRecords& records);
void setDefaultConfig(ConfigRecords& records);
void setDefaultKeyBindings(KeyBindings& keys, MouseSettings& mouse);

// The names the file spells game types and video modes with.
inline constexpr int kConfigGameTypeCount = 15;
extern const char* const kConfigGameTypeNames[kConfigGameTypeCount];
inline constexpr int kVideoModeCount = 8;
extern const char* const kVideoModeNames[kVideoModeCount];
