#include "shell/SettingsRecords.h"

PlayerSettings playerSettings{};
RoomSettings roomSettings{};
SoundSettings soundSettings{};
VideoSettings videoSettings{};
KeyBindings keyBindings{};
MouseSettings mouseSettings{};
