#pragma once
#include <cstdint>

#include "shell/SettingsRecords.h"

// The registry keys that connect the game with the outside launcher and keep the last
// online game room (all under HKEY_CURRENT_USER, platform/registry).
inline constexpr const char* kSelectServerKey = "SOFTWARE\\QorvArena\\SelectServer";
inline constexpr const char* kCharacterKey = "SOFTWARE\\QorvArena\\Character";
inline constexpr const char* kLauncherKey = "SOFTWARE\\QorvArena\\Launcher";

// The online account name and the last ladder room, from the Character key.
extern char ladderAccountName[31];  // up to 30 characters, always zero-terminated
extern RoomSettings registryRoomSettings;

// Reads the launcher's server selection into serverSelection (ServerSelection.h); call
// clearServerSelection first. Values that are missing or too long leave their fields as they
// were. When the key is missing it shows the launcher message in the given language
// (1 Korean, else English) and returns false: the caller then posts the main window's close
// (the program ends once the main loop runs) and goes on starting up.
[[nodiscard]] bool readServerSelection(int language);

// Fills ladderAccountName and registryRoomSettings from the Character key, creating it with
// the defaults on a first start and writing back the default of any value that cannot be
// read. Without a usable store the defaults hold for this run.
void readCharacterSettings();

// Sets "EndMode" under the Launcher key (which is not created); nothing when it is missing.
void writeEndMode(int value);
