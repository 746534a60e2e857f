/*
 * Defines five process-wide settings records, all zero until something fills them.
 */
#include "shell/SettingsRecords.h"

PlayerSettings playerSettings{};
RoomSettings roomSettings{};
VideoSettings videoSettings{};
KeyBindings keyBindings{};
MouseSettings mouseSettings{};
