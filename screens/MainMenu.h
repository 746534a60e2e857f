#pragma once

// The main menu (screen 300), the hub after the pilot screen: a cylinder of six choices
// (single play, arena, online lobby, options, hangar, back to the pilots) with the demo list
// over it on F1. A game that starts without a lobby on screen flies in from here.

enum MainMenuChoice {
    MAIN_SINGLE_PLAY,
    MAIN_ARENA,
    MAIN_ONLINE_LOBBY,
    MAIN_OPTIONS,
    MAIN_HANGAR,
    MAIN_PILOTS,
};

inline constexpr int kHangarFromMainMenu = 1;

// The idle hint's clock and blink, kept by the main menu's cylinder.
extern float mainMenuIdleTime;
extern float hintBlink;
extern float hintBlinkStep;

void mainMenuEnter();
void mainMenuFrame();
void mainMenuMouse();
void mainMenuKeys();

// What a choice does, by mouse or key.
void chooseMainMenu(int choice);
// Back to the pilot screen; the X key, the choice and a right click save the profile first.
void backToPilots(bool saveFirst);
