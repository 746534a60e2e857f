#pragma once

// The interface textures the menus, the kit and the tunnel draw with, looked up by name while
// the interface loads. The corner, cursor, title and loading-picture ids are the kit's.
extern int panelTexture;   // "iftex/boxscreen"
extern int buttonTexture;  // "iftex/option"
extern int characterTexture;
extern int gameConnectTexture;
extern int menu34Texture;
// Label (01) and highlight (02) textures of the four ring menus.
extern int mainMenuTextures[2];
extern int arenaMenuTextures[2];
extern int ctrlMenuTextures[2];
extern int ladderMenuTextures[2];

// One loading step: one texture, or the two of a ring menu.
struct InterfaceTextureSlot {
    const char* name;  // null: no second texture
    int* id;
};
struct InterfaceTextureStep {
    InterfaceTextureSlot slots[2];
};
inline constexpr int interfaceTextureStepCount = 27;
// In loading order: title quarters, overlay quarters, corner, box, ring pairs, spirals, the rest.
const InterfaceTextureStep* interfaceTextureSteps();

inline constexpr const char* loadingPictureName = "iftex/qorv_title";

// A plain lookup without recolouring; -1 before the texture manager exists.
int interfaceTextureIdBy(const char* name);
