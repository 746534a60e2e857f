#pragma once
#include <cstdint>

#include "engine/SoundSettings.h"

// The player's settings: six process-wide records, read from qorv.cfg at start-up
// (loadConfig) and written back by saveConfig whenever a screen changes them.

struct PlayerSettings {
    char playerName[32];  // zero-terminated
    int playerColor;      // 0 red, 1 blue, 2 yellow
    int playerCustomize;  // flag
};

// The last game room of the lobbies; the registry keeps a second copy (registryRoomSettings).
struct RoomSettings {
    char roomTitle[32];
    int8_t mapIndex;        // 0-21
    int8_t maxPlayers;      // 0-16
    uint8_t roomCustomize;  // the custom map list is used
    int8_t roomGameType;    // GameType 0-14
    uint8_t roomFragLimit;
    uint8_t roomTimeLimit;
    char roomPassword[8];      // not kept in the file
    uint8_t roomPasswordFlag;  // not kept in the file
};

struct VideoSettings {
    int videoMode;      // 0-7: 640x480, 800x600, 1024x768, 1280x1024, 1600x1200, 512x384, 400x300, 1152x864
    int colorDepth;     // 0 16 bits, 1 32 bits
    int polygonDetail;  // 1 high, 0 low
    int linearFiltering;
    int mipmapping;
    int viewFps;  // count and show frames per second
    int simpleMenu;
};

// The actions in record order; the battle input and the options screen index by them.
enum KeyAction {
    ACTION_FORWARD,
    ACTION_BACKWARD,
    ACTION_LEFT_STEP,
    ACTION_RIGHT_STEP,
    ACTION_LEFT_TURN,
    ACTION_RIGHT_TURN,
    ACTION_FIXED_ALTITUDE,
    ACTION_BOOSTER,
    ACTION_MOVE_UP,
    ACTION_MOVE_DOWN,
    ACTION_FIRE,
    ACTION_PREVIOUS_WEAPON,
    ACTION_NEXT_WEAPON,
    ACTION_RIGHT_SHOULDER_WEAPON,
    ACTION_LEFT_SHOULDER_WEAPON,
    ACTION_HAND_WEAPON_1,
    ACTION_HAND_WEAPON_2,
    ACTION_HAND_WEAPON_3,
    ACTION_HAND_WEAPON_4,
    ACTION_ZOOM,
    ACTION_ALT_SHOOT,
    ACTION_TALK,
    ACTION_TEAM_TALK,
    ACTION_USE_ITEM,
    ACTION_FEEDBACK,
    ACTION_CALL_MENU,
    ACTION_QUICK_SAVE,
    ACTION_QUICK_LOAD,
    ACTION_SCORE,
    ACTION_MISSION_OBJECTIVE,
    ACTION_CHANGE_VIEWMODE,
    ACTION_HELP,
    KEY_ACTION_COUNT
};

// Two KeyCodes per action (KeyNameTable.h): keys[2 * action] the first, keys[2 * action + 1]
// the second; 0 means no key.
struct KeyBindings {
    int keys[2 * KEY_ACTION_COUNT];
};

struct MouseSettings {
    int convertMouse;  // invert vertical
    int smoothMouse;
    int sensitivity;  // 0-100
    int crosshair;    // 0-7
};

extern PlayerSettings playerSettings;
extern RoomSettings roomSettings;
// soundSettings: engine/SoundSettings.h, where the sound code reads it.
extern VideoSettings videoSettings;
extern KeyBindings keyBindings;
extern MouseSettings mouseSettings;
